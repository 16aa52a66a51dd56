#pragma once
#include "foundation/IniFile.h"
#include "platform/registry/Registry.h"

// Settings kept in the registry below one key: a section is a sub-key (nested by "\"), an
// identifier a string value of it. The store the main window hands to its pages. While the
// settings file cannot be read (no regular file, unreadable, too large: TRegistry::ReadError),
// reads give the defaults and writes are dropped, so that the file stays as it is and the session
// runs on the default settings, which the console's start says once. A value too large for the
// settings file is refused alone: logged in Czech and kept for TakeRefused, while the other
// settings are stored. A write that fails otherwise (a full disk, or a settings file that another
// program spoiled after the start: a link or something else in its place, a size past the bound)
// throws ERegistryException with a Czech text that names the setting, the file and why; a spoiled
// file's refused settings stay in memory and go with the next write that finds it usable
// (TRegistry). A write that waits for another console's lock is kept and made later (TRegistry).
// One thread.
class TRegistryIniFile : public TCustomIniFile
{
public:
    // Root: a key path from the top, such as "\Software\lumerix".
    explicit TRegistryIniFile(QString Root, const QString& RegistryFile = QString());

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, QStringList& Strings) override;
    void ReadSections(QStringList& Strings) override;
    using TCustomIniFile::ReadSections;
    void ReadSectionValues(const QString& Section, QStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override {}

    TRegistry& Registry() { return FRegistry; }
    // The Czech texts of the values refused for their size since the last call, each once.
    QStringList TakeRefused();

private:
    QString KeyOf(const QString& Section) const;

    QString FRoot;
    TRegistry FRegistry;
    QStringList FRefused;
};
