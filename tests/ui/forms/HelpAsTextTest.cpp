#include "ui/forms/HelpAsText.h"

#include "foundation/DrawnText.h"
#include "foundation/PlainHint.h"
#include "tests/support/ShownAsText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <gtest/gtest.h>

namespace {

// Markup that Qt would lay out for seconds, or load from a file that never ends.
const QString kTables = QStringLiteral("<table><tr><td>").repeated(17) + QStringLiteral("x");
const QString kImage = QStringLiteral("<img src=\"/dev/zero\">");

// The paragraph in which a hint that looks like markup is shown as text: Escaped as it stands.
QString Paragraph(const QString& Escaped)
{
    return QStringLiteral("<p style='white-space:pre'>") + Escaped + QStringLiteral("</p>");
}

TEST(HelpAsText, GivesHelpAsPlainBoundedText)
{
    const QString Long(300'000, QLatin1Char('k'));
    // What is laid out of a long text: its first 4 095 characters and "…".
    const auto Letters = [](qsizetype Count) { return QString(Count, QLatin1Char('k')); };
    const QString Ellipsis = QStringLiteral("…");
    const QString TablesEscaped = QStringLiteral("&lt;table&gt;&lt;tr&gt;&lt;td&gt;").repeated(17)
        + QStringLiteral("x");
    const QString ImageEscaped = QStringLiteral("&lt;img src=&quot;/dev/zero&quot;&gt;");
    const struct
    {
        const char* Name;
        QString Help;
        QString Shown;
    } Cases[] = {
        {"plain", QStringLiteral("Uložit jako"), QStringLiteral("Uložit jako")},
        {"an ampersand Qt shows as it stands", QStringLiteral("R & D"), QStringLiteral("R & D")},
        {"made plain already", Paragraph(TablesEscaped), Paragraph(TablesEscaped)},
        {"markup", kTables, Paragraph(TablesEscaped)},
        {"an image", kImage, Paragraph(ImageEscaped)},
        {"long", Long, Letters(4095) + Ellipsis},
        {"long markup", kImage + Long, Paragraph(ImageEscaped + Letters(4095 - kImage.size()) + Ellipsis)},
        // the paragraph of a hint made plain around a text not escaped
        {"a paragraph around markup", Paragraph(kImage),
            Paragraph(QStringLiteral("&lt;p style='white-space:pre'&gt;") + ImageEscaped
                + QStringLiteral("&lt;/p&gt;"))},
        {"a paragraph around a long text", Paragraph(QStringLiteral("&lt;") + Long),
            Paragraph(QStringLiteral("&lt;") + Letters(4094) + Ellipsis)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(HelpAsText(Case.Help), Case.Shown);
    }
}

// A window whose widgets carry help; help is asked of a widget as the mouse resting on it asks.
class HelpEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        FWindow.resize(300, 200);
        auto* Layout = new QVBoxLayout(&FWindow);
        FPanel = new QWidget(&FWindow);
        FButton = new QWidget(FPanel);
        FButton->setGeometry(0, 0, 100, 20);
        FPanel->setMinimumHeight(30);
        Layout->addWidget(FPanel);
        FTabs = new QTabBar(&FWindow);
        FTabs->addTab(QStringLiteral("První"));
        Layout->addWidget(FTabs);
        FModel.appendRow(new QStandardItem(QStringLiteral("Uživatel")));
        FList = new QListView(&FWindow);
        FList->setModel(&FModel);
        Layout->addWidget(FList);
        FWindow.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        QToolTip::hideText();
        QWhatsThis::hideText();
    }

    // The tool tip shown for the point Pos of Widget; empty when none shows.
    static QString TipAt(QWidget* Widget, QPoint Pos)
    {
        QToolTip::hideText();
        QHelpEvent Help(QEvent::ToolTip, Pos, Widget->mapToGlobal(Pos));
        QApplication::sendEvent(Widget, &Help);
        return Help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QPoint ItemCentre() const { return FList->visualRect(FModel.index(0, 0)).center(); }

    QWidget FWindow;
    QWidget* FPanel = nullptr;
    QWidget* FButton = nullptr;
    QTabBar* FTabs = nullptr;
    QStandardItemModel FModel;
    QListView* FList = nullptr;
};

TEST_F(HelpEvents, EveryWidgetsHintShowsAsText)
{
    for (const QString& Hint : {kTables, kImage, kImage + QString(300'000, QLatin1Char('k'))}) {
        SCOPED_TRACE(Hint.left(30).toStdString());
        FButton->setToolTip(Hint);
        EXPECT_TRUE(ShownAsText(TipAt(FButton, QPoint(5, 5)), DrawnText(Hint)));
        // A widget without a hint shows its parent's, as Qt hands the event on.
        FButton->setToolTip(QString());
        FPanel->setToolTip(Hint);
        EXPECT_TRUE(ShownAsText(TipAt(FButton, QPoint(5, 5)), DrawnText(Hint)));
        FPanel->setToolTip(QString());
        FTabs->setTabToolTip(0, Hint);
        EXPECT_TRUE(ShownAsText(TipAt(FTabs, FTabs->tabRect(0).center()), DrawnText(Hint)));
        FModel.item(0)->setToolTip(Hint);
        EXPECT_TRUE(ShownAsText(TipAt(FList->viewport(), ItemCentre()), DrawnText(Hint)));
        // The value stays whole where it is kept.
        EXPECT_EQ(FModel.item(0)->toolTip(), Hint);
    }
}

TEST_F(HelpEvents, AHintThatShowsAsTextAlreadyIsLeftToQt)
{
    FButton->setToolTip(PlainHint(kTables));
    EXPECT_EQ(TipAt(FButton, QPoint(5, 5)), PlainHint(kTables));
    FModel.item(0)->setToolTip(QStringLiteral("Jan Novák"));
    EXPECT_EQ(TipAt(FList->viewport(), ItemCentre()), QStringLiteral("Jan Novák"));
    // No hint anywhere: nothing shows.
    EXPECT_EQ(TipAt(FTabs, FTabs->tabRect(0).center()), QString());
}

// A widget that finds its hint itself when asked, as a status bar's panels do.
class TOwnHint : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::ToolTip)
            return QWidget::event(Event);
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), QStringLiteral("Panel 2"), this);
        return true;
    }
};

// Each widget is asked for its hint as Qt asks it, before its parents: one that finds its own
// keeps it, though a parent carries a hint that must be shown as text.
TEST_F(HelpEvents, AWidgetThatFindsItsOwnHintShowsIt)
{
    auto* Own = new TOwnHint(FButton);
    Own->setGeometry(0, 0, 50, 20);
    Own->show();
    FPanel->setToolTip(kTables);
    EXPECT_EQ(TipAt(Own, QPoint(5, 5)), QStringLiteral("Panel 2"));
    EXPECT_EQ(FPanel->toolTip(), kTables);
    EXPECT_TRUE(ShownAsText(TipAt(FButton, QPoint(70, 5)), DrawnText(kTables)));
}

// What's-this texts take the same way; the window Qt shows for one has the size of its text.
TEST_F(HelpEvents, WhatsThisShowsAsText)
{
    auto ShownSize = [] {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (Top->isVisible() && QByteArray(Top->metaObject()->className()) == "QWhatsThat")
                return Top->size();
        return QSize();
    };
    const QString Heading = QStringLiteral("<h1>Nadpis</h1>");
    QWhatsThis::showText(QPoint(10, 10), PlainHint(Heading), FButton);
    const QSize Expected = ShownSize();
    QWhatsThis::hideText();
    QWhatsThis::showText(QPoint(10, 10), Heading, FButton);
    ASSERT_NE(ShownSize(), Expected);  // the heading laid out as markup differs
    QWhatsThis::hideText();

    FButton->setWhatsThis(Heading);
    QHelpEvent Help(QEvent::WhatsThis, QPoint(5, 5), FButton->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(FButton, &Help);
    EXPECT_TRUE(Help.isAccepted());
    EXPECT_EQ(ShownSize(), Expected);
}

}  // namespace
