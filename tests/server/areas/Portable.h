#pragma once
#include "console/soap/PortableServer.h"
#include "foundation/DateTime.h"
#include "tests/server/TestServant.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The portable server and the portable settings, packages and download lists of the applications.
//
// Operations: PortableServerIsRunning, GetPortableAppSettings, SetPortableAppActive,
// PortableApkPackageUploadStart, PortableApkPackageUploadPart, PortableApkPackageUploadAccept,
// PortableDeleteApkPackage, GetPortableDownloadList, SetPortableDownloadListTableUse,
// SetPortableDownloadListSettings, PortableDownloadListRefresh.

// The Android package an application offers; an empty FileName: none.
struct TTestApkPackage
{
    QString FileName;
    QString Comment;
    quint32 Version = 0;
    TDateTime UploadTime;
    QByteArray Bytes;
};

// A package on its way to the server: the parts received so far, published only by an accepted
// upload.
struct TTestApkUpload
{
    QString FileName;
    QByteArray Bytes;
};

// The portable side of one application.
struct TTestPortableApp
{
    bool Active = false;
    TTestApkPackage Package;
    std::optional<TTestApkUpload> Upload;  // the upload started and not yet accepted
    TPortableDownloadList DownloadList;
    // What PortableDownloadListRefresh makes the list (when set; the list stays as it is
    // otherwise), as a rebuild from the application's files would.
    std::optional<TPortableDownloadList> Rebuilt;
};

struct TTestPortableState
{
    bool Running = true;  // the portable server runs
    // By application identifier; an application of the application list without an entry has
    // nothing on the portable server yet (an operation creates its entry).
    QMap<QString, TTestPortableApp> ByApplication;
    // When not empty, GetPortableDownloadList answers this text as it stands in place of the
    // list (a damaged answer).
    QString DownloadListAnswer;
    // The calls of SetPortableDownloadListTableUse so far (the refused ones too); a test sets it
    // back to 0 where it begins to count.
    int TableUseCalls = 0;
    // The call of SetPortableDownloadListTableUse that makes TableUseCalls this number is
    // refused and changes nothing (a server that stops part way through a folder's tables);
    // 0: none is.
    int TableUseRefusedAt = 0;
};

class TTestPortableArea : public virtual TTestServant
{
public:
    bool PortableServerIsRunning(TCID ClientID, const QString& Auth) override;
    // A document "PortableAppSettings" with "Active", "ApkFileName", "ApkComment", "ApkVersion"
    // (the version number as text, empty without a package) and "ApkUploadTime".
    QString GetPortableAppSettings(TCID ClientID, const QString& Auth, const QString& LicName) override;
    void SetPortableAppActive(
        TCID ClientID, const QString& Auth, const QString& LicName, bool Active) override;
    // Starts a new upload of the named package, dropping an unfinished one; the published
    // package stays. Refused for a name that is empty, too long or names a folder.
    void PortableApkPackageUploadStart(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& ApkFileName) override;
    // Appends the Base64 bytes of Data to the upload of that name; refused when no such upload
    // was started, for a part that is not Base64 or larger than a part may be, and for a package
    // growing past the server's limit.
    void PortableApkPackageUploadPart(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& ApkFileName, const QString& Data) override;
    // Publishes the upload of that name as the application's package, with the version, the
    // comment and the time now, when Size and the Adler-32 of its bytes (starting at 1) match
    // what arrived. Otherwise refused, the upload dropped and the previous package kept.
    void PortableApkPackageUploadAccept(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& ApkFileName, qint64 Size, quint32 Crc, quint32 ApkVersion,
        const QString& Comment) override;
    // Deletes the published package and drops an unfinished upload.
    void PortableDeleteApkPackage(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Base64 of the download-list stream (PortableDownloadListToStream); the empty text for an
    // empty list.
    QString GetPortableDownloadList(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Sets Use of the table in every section of that layer and key path (ignoring case);
    // refused when no such section has the table, and when TableUseRefusedAt says so. One look-up
    // of the path, so that a list at its bound takes the changes of all its tables in linear time.
    void SetPortableDownloadListTableUse(TCID ClientID, const QString& Auth, const QString& LicName,
        TLayerType Layer, const QString& Section, const QString& TableName, bool Use) override;
    // Sets the flags of every section of that layer and key path (ignoring case); a path no
    // section has (a folder of the tree) changes nothing.
    void SetPortableDownloadListSettings(TCID ClientID, const QString& Auth, const QString& LicName,
        TLayerType Layer, const QString& Section, bool Default, bool ReadOnly) override;
    void PortableDownloadListRefresh(TCID ClientID, const QString& Auth, const QString& LicName) override;

private:
    // The positions of an application's sections by layer and key path (A-Z in upper case), with
    // the list they were found in. The index holds that list (a shared copy): while it does, any
    // change of the application's list, or another list in its place, makes the application's
    // list a block of its own, so that the two differ exactly when the index no longer holds.
    struct TSectionIndex
    {
        TPortableDownloadList Of;
        QHash<QString, QList<qsizetype>> Positions;
    };
    // The positions of App's sections of that layer and key path, the index made again when it
    // no longer holds.
    QList<qsizetype> SectionsOf(const QString& LicName, const TTestPortableApp& App,
        TLayerType Layer, const QString& Path) const;

    // The portable side of a served application; refused for an application the server lacks.
    TTestPortableApp& AppOf(const QString& LicName) const;
    // The upload of that name; refused when none runs.
    static TTestApkUpload& UploadOf(TTestPortableApp& App, const QString& ApkFileName);

    mutable QHash<QString, TSectionIndex> FSectionIndexes;  // by application
};

// The largest package the server takes, and the largest part (in bytes, once decoded).
inline constexpr qsizetype kTestApkLimit = qsizetype(32) << 20;
inline constexpr qsizetype kTestApkPartLimit = 262144;

// The sample download list of an application: sections of the digital map and of the
// reference layer with a shared folder, a pile file, a section with no tables.
TPortableDownloadList SamplePortableDownloadList();

// A list of Sections sections of the graphic layer, in a shuffled order, each with four tables
// (five nodes of the page's tree): the list at the tree's bound.
TPortableDownloadList PortableDownloadListOfSections(int Sections);

// The town's application active with a package and a download list; the water company's
// inactive without a package, with a short list.
void SeedPortableSample(TTestServerState& State);
