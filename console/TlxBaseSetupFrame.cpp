/*
 * Gives every page its common start: a unique object name, a size, its own font and the hidden
 * state. The configuration hooks do nothing by default.
 */
#include "console/TlxBaseSetupFrame.h"

#include <QFont>

#include <atomic>

TlxBaseSetupFrame::TlxBaseSetupFrame(QWidget* Owner)
    : QWidget(Owner)
{
    // The counter is shared by all pages, so the first page is "Frame1", the next "Frame2".
    static std::atomic<quint32> NextNumber {1};
    setObjectName(QStringLiteral("Frame") + QString::number(NextNumber++));
    resize(634, 464);
    // A page keeps its own font, whatever its window uses.
    QFont Font(QStringLiteral("Segoe UI"));
    Font.setPointSize(10);
    setFont(Font);
    hide();
}

QString TlxBaseSetupFrame::ClassName() const
{
    return QStringLiteral("TlxBaseSetupFrame");
}

void TlxBaseSetupFrame::LoadConfiguration(TCustomIniFile&) {}

void TlxBaseSetupFrame::SaveConfiguration(TCustomIniFile&) {}
