#include "pages/about/TlxAboutModel.h"

#include "console/TlxSession.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "foundation/WholeFile.h"
#include "pages/shared/OffThread.h"
#include "ProgramVersion.h"

#include <QSysInfo>

TlxAboutModel::TlxAboutModel(const TlxSession& Session)
    : FSession(Session)
{
}

TlxAboutModel::TVersionLines TlxAboutModel::VersionLines()
{
    const QString ProductVersion = QStringLiteral("%1.%2.%3.%4")
                                       .arg(kProgramVersionMajor)
                                       .arg(kProgramVersionMinor)
                                       .arg(kProgramVersionRelease)
                                       .arg(kProgramVersionBuild);
    const QString Kernel = QSysInfo::kernelType();
    const QString Platform = Kernel.left(1).toUpper() + Kernel.mid(1) + QLatin1Char(' ')
        + QSysInfo::currentCpuArchitecture();
    TVersionLines Lines;
    Lines.FileDescription = QStringLiteral("Lumerix ovládací centrum");
    Lines.Version = QStringLiteral("verze ") + ProductVersion + QStringLiteral("    (platforma: ")
        + Platform + QLatin1Char(')');
    Lines.Build = QStringLiteral("sestaveno ") + ProgramBuildTime();
    Lines.LegalCopyright = QStringLiteral("© Orvinel");
    return Lines;
}

std::optional<QString> TlxAboutModel::LoadVersionList() const
{
    if (!FSession.Connected())
        return std::nullopt;
    const std::optional<QString> Answer = FSession.Call(
        [](LumerixController& Server, TCID, const QString&) { return Server.VersionList(); });
    // The page was left while the list was asked for: the viewer and the file stay as they are.
    if (!Answer && TaskCancelled())
        return std::nullopt;
    const QString Text = Answer.value_or(QString());
    // Whole or not at all, and a link planted in its place is replaced, never written through.
    // The write waits for the disk (WriteFileWhole syncs): it runs off the window's thread.
    AwaitOffThread([Text, FileName = VersionInfoFileName()] {
        if (const auto Watch = WriteWatch.load())
            Watch();
        QString Error;
        if (!WriteFileWhole(FileName, Text.toUtf8(), &Error))
            throw EProgramPathError(Error);
    });
    return ShownText(Text);
}

QString TlxAboutModel::ShownText(const QString& Text)
{
    if (Text.size() <= kMaxShownChars)
        return Text;
    qsizetype Length = kMaxShownChars;
    if (Text.at(Length - 1).isHighSurrogate())
        --Length;
    return QString::fromUtf8(kCutNote) + Text.left(Length);
}

QString TlxAboutModel::VersionInfoFileName()
{
    return ProgramTempDirectory() + QStringLiteral("VersionInfo.htm");
}
