#include "console/TlxBaseSetupFrame.h"

#include <atomic>

TlxBaseSetupFrame::TlxBaseSetupFrame(QWidget* Owner)
    : QWidget(Owner)
{
    static std::atomic<quint32> NextNumber {1};
    setObjectName(QStringLiteral("Frame") + QString::number(NextNumber++));
    resize(634, 464);
    hide();
}

QString TlxBaseSetupFrame::ClassName() const
{
    return QStringLiteral("TlxBaseSetupFrame");
}

void TlxBaseSetupFrame::LoadConfiguration(TCustomIniFile&) {}

void TlxBaseSetupFrame::SaveConfiguration(TCustomIniFile&) {}
