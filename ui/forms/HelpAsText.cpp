#include "ui/forms/HelpAsText.h"

#include "foundation/DrawnText.h"
#include "foundation/PlainHint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QTabBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWhatsThis>

#include <utility>
#include <vector>

namespace {

// A help text and where Qt shows it.
struct THelp
{
    QString Text;
    QWidget* ShownBy = nullptr;
    QRect Area;  // the tool tip hides when the mouse leaves it; empty: when it leaves ShownBy
    int Duration = -1;
};

QString TextOf(const QVariant& Value)
{
    // Numbers, dates and the like are formatted by the delegate and never look like markup.
    return Value.metaType().id() == QMetaType::QString ? Value.toString() : QString();
}

// The help of an item of the view Widget belongs to (its viewport's, a header's section) or of a
// tab of the tab bar Widget, at Pos (in Widget's coordinates) of the kind Role, as Qt's own
// handlers of the event find it; an empty text when there is none.
THelp ItemHelpOf(QWidget* Widget, QPoint Pos, Qt::ItemDataRole Role)
{
    const bool Tip = Role == Qt::ToolTipRole;
    auto* View = qobject_cast<QAbstractItemView*>(Widget->parentWidget());
    if (View && View->viewport() == Widget && View->model()) {
        if (auto* Header = qobject_cast<QHeaderView*>(View)) {
            const int Section = Header->logicalIndexAt(Pos);
            if (Section >= 0) {
                const QString Text = TextOf(Header->model()->headerData(Section, Header->orientation(), Role));
                if (!Text.isEmpty())
                    return {Text, Header, QRect(), -1};
            }
        } else if (const QModelIndex Index = View->indexAt(Pos); Index.isValid()) {
            const QString Text = TextOf(Index.data(Role));
            if (!Text.isEmpty())
                return {Text, Tip ? Widget : View, Tip ? View->visualRect(Index) : QRect(), -1};
        }
    }
    if (auto* Bar = qobject_cast<QTabBar*>(Widget)) {
        const int Tab = Bar->tabAt(Pos);
        const QString Text = Tab < 0 ? QString() : Tip ? Bar->tabToolTip(Tab) : Bar->tabWhatsThis(Tab);
        if (!Text.isEmpty())
            return {Text, Bar, QRect(), -1};
    }
    return {};
}

// Gives widgets' toolTip or whatsThis properties the form HelpAsText gives while it exists, and
// their own texts back when it ends.
class TPlainHelpProperties
{
public:
    explicit TPlainHelpProperties(bool Tip)
        : FTip(Tip)
    {
    }
    TPlainHelpProperties(const TPlainHelpProperties&) = delete;
    TPlainHelpProperties& operator=(const TPlainHelpProperties&) = delete;
    ~TPlainHelpProperties()
    {
        for (const auto& [Widget, Help] : FKept)
            if (Widget)
                Set(*Widget, Help);
    }

    // Makes Widget's help plain where it is not.
    void Add(QWidget& Widget)
    {
        const QString Help = FTip ? Widget.toolTip() : Widget.whatsThis();
        const QString Shown = HelpAsText(Help);
        if (Shown == Help)
            return;
        FKept.emplace_back(&Widget, Help);
        Set(Widget, Shown);
    }
    bool Empty() const { return FKept.empty(); }

private:
    // Help is the widget's own, or the form HelpAsText gives of it.
    void Set(QWidget& Widget, const QString& Help) const
    {
        if (FTip)
            Widget.setToolTip(Help);
        else
            Widget.setWhatsThis(Help);
    }

    bool FTip;
    std::vector<std::pair<QPointer<QWidget>, QString>> FKept;
};

}  // namespace

QString HelpAsText(const QString& Help)
{
    if (!Qt::mightBeRichText(Help))
        return DrawnText(Help);
    return PlainHint(PlainHintText(Help));
}

bool ShowHelpAsText(QObject* Receiver, QEvent* Event)
{
    const bool Tip = Event->type() == QEvent::ToolTip;
    if ((!Tip && Event->type() != QEvent::WhatsThis) || !Receiver->isWidgetType())
        return false;
    const auto* Asked = static_cast<QHelpEvent*>(Event);
    QPoint Pos = Asked->pos();
    // Every widget that Qt hands the event on to, from Receiver up to its window, is asked in
    // turn by Qt's own delivery, with its help property in plain form; an item's or a tab's help
    // that needs the plain form is shown here, since Qt's handlers would show it as it stands.
    TPlainHelpProperties Properties(Tip);
    for (auto* Widget = static_cast<QWidget*>(Receiver); Widget; Widget = Widget->parentWidget()) {
        const THelp Help = ItemHelpOf(Widget, Pos, Tip ? Qt::ToolTipRole : Qt::WhatsThisRole);
        if (!Help.Text.isEmpty()) {
            const QString Shown = HelpAsText(Help.Text);
            if (Shown == Help.Text)
                break;
            if (Tip)
                QToolTip::showText(Asked->globalPos(), Shown, Help.ShownBy, Help.Area, Help.Duration);
            else
                QWhatsThis::showText(Asked->globalPos(), Shown, Help.ShownBy);
            Event->accept();
            return true;
        }
        Properties.Add(*Widget);
        if (Widget->isWindow())
            break;
        Pos += Widget->pos();
    }
    if (Properties.Empty())
        return false;
    auto* Application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!Application)
        return false;
    Application->QApplication::notify(Receiver, Event);
    return true;
}
