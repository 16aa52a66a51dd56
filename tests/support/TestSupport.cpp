#include "tests/support/TestSupport.h"

#include <QDir>

TScratchDir::TScratchDir()
    : FDir(QDir::tempPath() + QStringLiteral("/lumerix-test-XXXXXX"))
{
}

QString TScratchDir::File(const QString& Name) const
{
    return FDir.filePath(Name);
}
