#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// A fresh scratch folder per test, removed afterwards.
class TScratchDir
{
public:
    TScratchDir();
    // Absolute path of a file name inside the folder.
    QString File(const QString& Name) const;
    // The bytes of the file Name inside the folder; empty when it cannot be read.
    QByteArray Bytes(const QString& Name) const;
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

// Sets the process's time zone (a TZ value) while it exists.
class TZoneGuard
{
public:
    explicit TZoneGuard(const char* Zone);
    ~TZoneGuard();
    TZoneGuard(const TZoneGuard&) = delete;
    TZoneGuard& operator=(const TZoneGuard&) = delete;

private:
    bool FHad = false;
    std::string FOld;
};

// Limits every file this process writes to Bytes while it exists, as a full disk or a quota
// limits it: a write past the limit fails (EFBIG) instead of ending the process (SIGXFSZ ignored).
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(qint64 Bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    unsigned long long FOldCurrent = 0;  // the soft limit before
    void (*FOldHandler)(int) = nullptr;
};

// Holds the exclusive lock (flock) of the file or folder Path (a file is made when missing)
// through a descriptor of its own, as another process that holds it does, while it exists; lets
// it go by itself after ReleaseAfterMs, so that code that waits for it without a bound ends its
// wait (and its test fails on what follows) instead of hanging.
class THeldLock
{
public:
    explicit THeldLock(const QString& Path, int ReleaseAfterMs = 20000);
    ~THeldLock();
    THeldLock(const THeldLock&) = delete;
    THeldLock& operator=(const THeldLock&) = delete;

    bool Held() const { return FHeld; }

private:
    int FFile = -1;
    bool FHeld = false;
    std::mutex FLock;
    std::condition_variable FEnded;
    bool FEnding = false;
    std::thread FReleaser;
};

// The text of a PDF file as poppler's pdftotext extracts it keeping the layout: page after page,
// a table's row on one line. Empty when the file cannot be read.
QString PdfText(const QString& FileName);

// Readable QString values in test failures.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
