#pragma once
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

// Writes the note of the log lines lost before (by an earlier test that made the log fail) to a
// file of its own, so that the next lines logged start with no such note. Leaves LogFileName empty.
void DropLostLogLinesNote();

// Points the log at a fresh file for the lifetime of the object and reads back what was written
// (without a note of lines lost before it).
// The clock's date-time is fixed meanwhile, so lines can be compared whole.
class TLogCapture
{
public:
    TLogCapture();
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // The lines written so far without their date and time ("ERR: text"), oldest first.
    QStringList Lines() const;
    // The same, and starts the log afresh: the next call gives only later lines.
    QStringList Take();

private:
    TScratchDir FScratch;
};
