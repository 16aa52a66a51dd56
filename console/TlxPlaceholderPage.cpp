/*
 * Builds a page that shows only its caption, in bold 14 pt, above a fixed Czech notice, both
 * centred horizontally.
 */
#include "console/TlxPlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

TlxPlaceholderPage::TlxPlaceholderPage(QString ClassName, QString Caption, QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
    , FClassName(std::move(ClassName))
    , FCaption(std::move(Caption))
{
    auto* Layout = new QVBoxLayout(this);
    auto* Title = new QLabel(FCaption, this);
    QFont TitleFont = Title->font();
    TitleFont.setPointSize(14);
    TitleFont.setBold(true);
    Title->setFont(TitleFont);
    auto* Text = new QLabel(QStringLiteral("Tato stránka zatím není k dispozici."), this);
    // The stretches above and below keep the two labels together in the vertical middle of the
    // page.
    Layout->addStretch();
    Layout->addWidget(Title, 0, Qt::AlignHCenter);
    Layout->addWidget(Text, 0, Qt::AlignHCenter);
    Layout->addStretch();
}
