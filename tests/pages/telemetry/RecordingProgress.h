#pragma once
#include "ui/reports/Progress.h"

#include <QStringList>

// The progress window of the telemetry tests' runs: writes each run's opening ("init" with its
// caption and count), its lines and its end ("done") into Lines, and shows nothing.
class TRecordingProgress : public TProgressWindow
{
public:
    explicit TRecordingProgress(QStringList& Lines)
        : FLines(Lines)
    {
    }
    void ProgressInit(TProgressMode, std::int64_t Count, const QString& Caption, const TMarkup&) override
    {
        FLines.append(QStringLiteral("init %1 %2").arg(Caption).arg(Count));
    }
    void ProgressDone() override { FLines.append(QStringLiteral("done")); }
    void ProgressMessage(const QString& LogText) override { FLines.append(LogText); }
    void ProgressIncrement(std::int64_t, bool) override { }

private:
    QStringList& FLines;
};
