#include "console/TlxBaseSetupFrame.h"

#include "ui/reports/Progress.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>

#include <atomic>

TlxBaseSetupFrame::TlxBaseSetupFrame(QWidget* Owner)
    : QWidget(Owner)
{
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

namespace {

int WorkMarks = 0;

}  // namespace

TPageWork::TPageWork()
{
    ++WorkMarks;
}

TPageWork::~TPageWork()
{
    --WorkMarks;
}

bool PagesAtWork()
{
    return WorkMarks > 0 || ProgressDepth() > 0 || QApplication::activeModalWidget() != nullptr
        || QGuiApplication::modalWindow() != nullptr;
}
