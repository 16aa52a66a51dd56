#pragma once
#include "foundation/Exception.h"
#include "foundation/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QSettings;

// A value could not be read (missing, or of another type) or written.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// The file that holds the current user's registry: $XDG_CONFIG_HOME/Orvinel/registry.ini (or
// ~/.config/...) unless SetRegistryFileName chose another; tests point it at a scratch file.
QString RegistryFileName();
// An empty name restores the default.
void SetRegistryFileName(const QString& FileName);

// The current user's registry: a tree of keys holding named string, integer and binary values,
// kept in one INI file per user (folder 0700, file 0600). Key paths are written as the Windows
// registry writes them: "\Software\Orvinel\Pelkor\Cfg" from the top, or relative to the open key
// without the leading "\". Key and value names match ignoring letter case and keep the spelling
// they were created with. A path whose segments are empty, "." or "..", or hold "/" or control
// characters, is refused (nothing is opened or created), so no name leaves its key. Changes are
// written to the file at once and other processes see them when they open a key. One thread.
class TRegistry
{
public:
    // Works on RegistryFileName(), or on FileName when given. The file's folder is made private
    // to the user (created 0700, or narrowed to 0700); when that fails, or while the file is a
    // symbolic link, no key opens and nothing is written.
    explicit TRegistry(const QString& FileName = QString());
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Makes Key the current key; creates it (and its missing parents) when CanCreate is set.
    // False when the key is missing and may not be created, or the path is refused.
    bool OpenKey(const QString& Key, bool CanCreate);
    void CloseKey();
    // The current key's path without the leading "\"; empty when none is open.
    QString CurrentPath() const;

    bool KeyExists(const QString& Key);
    bool CreateKey(const QString& Key);
    // Deletes the key with everything below it; closes the current key when it was inside.
    bool DeleteKey(const QString& Key);
    // Names of the current key's sub-keys and values.
    QStringList GetKeyNames();
    QStringList GetValueNames();

    bool ValueExists(const QString& Name);
    bool DeleteValue(const QString& Name);

    // Reading a string that is missing gives the empty text; reading any other missing value
    // throws ERegistryException ("Failed to get data for 'Name'"), and reading a value of another
    // type throws too ("Invalid data type for 'Name'"). Writing without an open key, under a name
    // that is refused (empty, "@", or holding "/" or "\"), or to a file that cannot be written
    // throws ERegistryException ("Failed to set data for 'Name'").
    QString ReadString(const QString& Name);
    void WriteString(const QString& Name, const QString& Value);
    std::int32_t ReadInteger(const QString& Name);
    void WriteInteger(const QString& Name, std::int32_t Value);
    // An integer value: non-zero is true; written as 1 or 0.
    bool ReadBool(const QString& Name);
    void WriteBool(const QString& Name, bool Value);
    QByteArray ReadBinaryData(const QString& Name);
    void WriteBinaryData(const QString& Name, const QByteArray& Value);
    // Binary values of the eight bytes of the date-time's double.
    TDateTime ReadDateTime(const QString& Name);
    void WriteDateTime(const QString& Name, TDateTime Value);
    TDateTime ReadDate(const QString& Name) { return ReadDateTime(Name); }
    void WriteDate(const QString& Name, TDateTime Value) { WriteDateTime(Name, Value); }
    TDateTime ReadTime(const QString& Name) { return ReadDateTime(Name); }
    void WriteTime(const QString& Name, TDateTime Value) { WriteDateTime(Name, Value); }

private:
    struct TLocation
    {
        QString Group;  // stored spelling, "/"-separated, as far as the key exists
        bool Exists = false;
    };
    // The key's segments from the top; false for a refused path.
    bool Resolve(const QString& Key, QStringList& Segments) const;
    TLocation Locate(const QStringList& Segments);
    bool Create(const QStringList& Segments, QString& Group);
    // The stored name of a value of the current key matching Name, or empty.
    QString FindValue(const QString& Name);
    // The stored text of a value and its kind prefix; false when missing.
    bool ReadRaw(const QString& Name, QString& Kind, QString& Data);
    void WriteRaw(const QString& Name, const QString& Text);
    // Whether the file may be read and written: its folder is private and the file is no
    // symbolic link.
    bool Usable() const;
    bool Flush();

    std::unique_ptr<QSettings> FSettings;
    QString FFileName;
    bool FUsable = false;  // the folder of the file could be made private
    QString FCurrentGroup;  // empty when no key is open
};
