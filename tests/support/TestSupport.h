#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <string>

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

// The text of a PDF file as poppler's pdftotext extracts it keeping the layout: page after page,
// a table's row on one line. Empty when the file cannot be read.
QString PdfText(const QString& FileName);

// Readable QString values in test failures.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
