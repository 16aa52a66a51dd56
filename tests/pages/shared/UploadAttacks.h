#pragma once
#include <QDateTime>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

// What a file picked for an upload may turn into while it is being sent: another program cuts
// it, appends to it or writes into it.
struct TUploadFileChange
{
    const char* Name;
    std::function<void(const QString& Path)> Change;
};

inline std::vector<TUploadFileChange> UploadFileChanges()
{
    return {
        {"cut after the first part",
            [](const QString& Path) { EXPECT_TRUE(QFile::resize(Path, 100)); }},
        {"grown",
            [](const QString& Path) {
                QFile File(Path);
                ASSERT_TRUE(File.open(QIODevice::Append));
                File.write("more");
            }},
        // Same size; the new time is set outright, since a write within the clock's tick of the
        // file's creation may leave the time as it was.
        {"written to in place",
            [](const QString& Path) {
                QFile File(Path);
                ASSERT_TRUE(File.open(QIODevice::ReadWrite));
                File.write("Z");
                EXPECT_TRUE(File.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                    QFileDevice::FileModificationTime));
            }},
    };
}

// Paths that name no regular file: a pipe without a writer (made in Folder), an endless device
// and a folder. Sending any of them must be refused before it is read.
inline std::vector<std::pair<const char*, QString>> NotRegularFiles(const QString& Folder)
{
    const QString Pipe = Folder + QStringLiteral("/roura.apk");
    EXPECT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    return {
        {"a pipe", Pipe}, {"an endless device", QStringLiteral("/dev/zero")}, {"a folder", Folder}};
}

// The start of the refusal of a path that is no regular file.
inline const QString kNotRegularFileText = QStringLiteral("není obyčejný soubor");
