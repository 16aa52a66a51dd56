#include "ui/dialogs/FileDialogs.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {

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
    const QFileInfo PresetInfo(Preset);
    const bool PresetFolder
        = !Preset.isEmpty() && PresetInfo.isAbsolute() && PresetInfo.absoluteDir().exists();
    Dialog.setDirectory(PresetFolder ? PresetInfo.absolutePath() : FileDialogFolder(Kind));
    if (!Preset.isEmpty())
        Dialog.selectFile(PresetInfo.fileName());
    if (Dialog.exec() != QDialog::Accepted)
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
