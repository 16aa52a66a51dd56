#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh scratch folder per test, removed afterwards.
class TScratchDir
{
public:
    TScratchDir();
    // Absolute path of a file name inside the folder.
    QString File(const QString& Name) const;
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};
