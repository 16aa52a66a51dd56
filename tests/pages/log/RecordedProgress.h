#pragma once
// A progress window for the log page's tests: it records the lines written into the run.
#include "ui/reports/Progress.h"

#include <QStringList>

class TRecordedProgress : public TProgressWindow
{
public:
    // Lines is borrowed and must outlive the window.
    explicit TRecordedProgress(QStringList& Lines)
        : FLines(Lines)
    {
    }
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { }
    void ProgressDone() override { }
    void ProgressMessage(const QString& Text) override { FLines << Text; }
    void ProgressIncrement(std::int64_t, bool) override { }

private:
    QStringList& FLines;
};
