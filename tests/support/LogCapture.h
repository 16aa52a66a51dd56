#pragma once
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

// Points the log at a fresh file for the lifetime of the object and reads back what was written.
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
