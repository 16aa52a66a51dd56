#include "ui/dialogs/FileDialogs.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "ui/style/DialogWait.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHash>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>

namespace {

const QLocale& CzechLocale()
{
    static const QLocale Czech(QLocale::Czech, QLocale::CzechRepublic);
    return Czech;
}

// The Czech name of a file type from the shared MIME database's own file of the type
// ($XDG_DATA_DIRS/mime/<type>.xml, the file that QMimeType reads its names from in the locale's
// language); empty when the database has none.
QString CzechMimeComment(const QString& Type)
{
    // A database file is a few kilobytes; a larger one is not read.
    constexpr qint64 kMaxFileSize = 1 << 20;
    static const QRegularExpression TypeName(QStringLiteral("^[A-Za-z0-9.+_-]+/[A-Za-z0-9.+_-]+$"));
    if (!TypeName.match(Type).hasMatch())
        return QString();
    const QString Path = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime/") + Type + QStringLiteral(".xml"));
    QFile File(Path);
    if (Path.isEmpty() || File.size() > kMaxFileSize || !File.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader Reader(&File);
    if (!Reader.readNextStartElement())
        return QString();
    while (Reader.readNextStartElement()) {
        const QStringView Language
            = Reader.attributes().value(QStringLiteral("http://www.w3.org/XML/1998/namespace"),
                QStringLiteral("lang"));
        if (Reader.name() == QLatin1String("comment")
            && (Language == QLatin1String("cs") || Language == QLatin1String("cs_CZ")))
            return Reader.readElementText().simplified();
        Reader.skipCurrentElement();
    }
    return QString();
}

// The type column in Czech. Called from the file dialog's model and from its thread that reads
// folders, so the names found are kept under a lock.
class TCzechFileIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo& Info) const override
    {
        if (Info.isRoot())
            return QStringLiteral("Jednotka");
        if (Info.isDir())
            return QStringLiteral("Složka");
        if (!Info.isFile())
            return Info.isSymLink() ? QStringLiteral("Odkaz") : QStringLiteral("Neznámý");
        const QMimeType Mime = FMimeTypes.mimeTypeForFile(Info);
        const QMutexLocker Lock(&FLock);
        auto Found = FNames.constFind(Mime.name());
        if (Found == FNames.constEnd()) {
            QString Name = CzechMimeComment(Mime.name());
            if (Name.isEmpty())
                Name = Mime.comment().isEmpty() ? Mime.name() : Mime.comment();
            Found = FNames.insert(Mime.name(), Name);
        }
        return *Found;
    }

private:
    QMimeDatabase FMimeTypes;
    mutable QMutex FLock;
    mutable QHash<QString, QString> FNames;
};

// Sizes and dates of change in the Czech form, where Qt's file model uses the machine's locale.
class TCzechFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const auto* Files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Role != Qt::DisplayRole || !Files || !Index.isValid())
            return QIdentityProxyModel::data(Index, Role);
        const QModelIndex Source = mapToSource(Index);
        switch (Index.column()) {
        case kSizeColumn:
            if (Files->isDir(Source))
                return QIdentityProxyModel::data(Index, Role);
            return CzechLocale().formattedDataSize(Files->size(Source));
        case kDateColumn:
            return CzechLocale().toString(Files->lastModified(Source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(Index, Role);
        }
    }

private:
    // The columns of QFileSystemModel.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// Widens the size, type and date columns of the dialog's detail view to their widest texts (up
// to about forty characters each) whenever the dialog has read a folder: the Czech names of file
// types are longer than Qt's columns.
void FitDetailColumns(QFileDialog& Dialog)
{
    auto* View = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto* Proxy = qobject_cast<const QAbstractProxyModel*>(Dialog.proxyModel());
    auto* Files = Proxy ? qobject_cast<QFileSystemModel*>(Proxy->sourceModel()) : nullptr;
    if (!View || !Files)
        return;
    QObject::connect(Files, &QFileSystemModel::directoryLoaded, View, [View] {
        const int Cap = 40 * View->fontMetrics().averageCharWidth();
        const QAbstractItemView& Items = *View;  // QTreeView hides the size hint of a column
        for (int Column = 1; Column < View->header()->count(); ++Column) {
            const int Widest = std::max(Items.sizeHintForColumn(Column), View->header()->sectionSizeHint(Column));
            if (View->header()->sectionSize(Column) < Widest)
                View->header()->resizeSection(Column, std::min(Widest, Cap));
        }
    });
}

// Makes Dialog's texts Czech (see ExecFileDialog), its columns wide enough for them and its side
// bar as wide as its widest place, up to about forty characters.
void MakeCzech(QFileDialog& Dialog)
{
    static TCzechFileIconProvider Types;
    Dialog.setIconProvider(&Types);
    if (!dynamic_cast<TCzechFileModel*>(Dialog.proxyModel())) {
        Dialog.setProxyModel(new TCzechFileModel(&Dialog));
        FitDetailColumns(Dialog);
    }
    if (auto* Places = Dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        const int Widest = Places->sizeHintForColumn(0) + 2 * Places->frameWidth() + 4;
        const int Cap = 40 * Places->fontMetrics().averageCharWidth();
        Places->setMinimumWidth(std::max(Places->minimumWidth(), std::min(Widest, Cap)));
    }
}

QString FoldersKey()
{
    return QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\FileDialogs");
}

bool IsFolder(const QString& Path)
{
    const QFileInfo Info(Path);
    return Info.isAbsolute() && Info.isDir();
}

void RememberFolder(const QString& Kind, const QString& Folder)
{
    try {
        TRegistry Registry;
        if (Registry.OpenKey(FoldersKey(), true))
            Registry.WriteString(Kind, Folder);
    } catch (const std::exception& Error) {
        WriteLog(mtWrn,
            QStringLiteral("ExecFileDialog: the folder of %1 was not stored: %2")
                .arg(Kind, QString::fromUtf8(Error.what())));
    }
}

}  // namespace

QString FileDialogFolder(const QString& Kind)
{
    try {
        TRegistry Registry;
        if (Registry.OpenKey(FoldersKey(), false)) {
            const QString Stored = Registry.ReadString(Kind);
            if (IsFolder(Stored))
                return QDir::cleanPath(Stored);
        }
    } catch (const std::exception&) {
        // A value of another type: as if none was stored.
    }
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsFolder(Documents))
        return QDir::cleanPath(Documents);
    return QDir::homePath();
}

QStringList ExecFileDialog(QFileDialog& Dialog, const QString& Kind, const QString& Preset)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    MakeCzech(Dialog);
    const QFileInfo PresetInfo(Preset);
    const bool PresetFolder
        = !Preset.isEmpty() && PresetInfo.isAbsolute() && PresetInfo.absoluteDir().exists();
    Dialog.setDirectory(PresetFolder ? PresetInfo.absolutePath() : FileDialogFolder(Kind));
    if (!Preset.isEmpty())
        Dialog.selectFile(PresetInfo.fileName());
    if (WaitForDialog(Dialog) != QDialog::Accepted)
        return {};
    const QStringList Chosen = Dialog.selectedFiles();
    if (Chosen.isEmpty())
        return {};
    const QFileInfo First(Chosen.constFirst());
    RememberFolder(Kind,
        Dialog.fileMode() == QFileDialog::Directory ? First.absoluteFilePath()
                                                    : First.absolutePath());
    return Chosen;
}

QString ExecSaveDialog(QWidget* Parent, const QString& Kind, const QString& Title,
    const QString& Name, const QString& Filter, const QString& Suffix)
{
    QFileDialog Dialog(Parent, Title);
    Dialog.setObjectName(Name);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setDefaultSuffix(Suffix);
    Dialog.setNameFilter(Filter);
    const QStringList Files = ExecFileDialog(Dialog, Kind);
    return Files.isEmpty() ? QString() : Files.constFirst();
}
