#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <ctime>

TScratchDir::TScratchDir()
    : FDir(QDir::tempPath() + QStringLiteral("/lumerix-test-XXXXXX"))
{
}

QString TScratchDir::File(const QString& Name) const
{
    return FDir.filePath(Name);
}

QByteArray TScratchDir::Bytes(const QString& Name) const
{
    QFile Read(File(Name));
    return Read.open(QIODevice::ReadOnly) ? Read.readAll() : QByteArray();
}

QString PdfText(const QString& FileName)
{
    QProcess Extract;
    Extract.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), FileName,
            QStringLiteral("-")});
    if (!Extract.waitForFinished(-1) || Extract.exitStatus() != QProcess::NormalExit
        || Extract.exitCode() != 0)
        return {};
    return QString::fromUtf8(Extract.readAllStandardOutput());
}

TZoneGuard::TZoneGuard(const char* Zone)
{
    const char* Old = std::getenv("TZ");
    FHad = Old != nullptr;
    if (FHad)
        FOld = Old;
    ::setenv("TZ", Zone, 1);
    ::tzset();
}

TZoneGuard::~TZoneGuard()
{
    if (FHad)
        ::setenv("TZ", FOld.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
