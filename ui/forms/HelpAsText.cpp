#include "ui/forms/HelpAsText.h"

#include "foundation/DrawnText.h"
#include "foundation/PlainHint.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTabBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWhatsThis>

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

// The help Widget would show at Pos (in its own coordinates) of the kind Role, as Qt's own
// handlers of the event find it; an empty text when the event goes on to its parent.
THelp HelpOf(QWidget* Widget, QPoint Pos, Qt::ItemDataRole Role)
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
    return {Tip ? Widget->toolTip() : Widget->whatsThis(), Widget, QRect(), Widget->toolTipDuration()};
}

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
    // QApplication hands the event on to the parents itself, past this application object.
    for (auto* Widget = static_cast<QWidget*>(Receiver); Widget; Widget = Widget->parentWidget()) {
        const THelp Help = HelpOf(Widget, Pos, Tip ? Qt::ToolTipRole : Qt::WhatsThisRole);
        if (!Help.Text.isEmpty()) {
            const QString Shown = HelpAsText(Help.Text);
            if (Shown == Help.Text)
                return false;
            if (Tip) {
                // rich text: Shown is in the form HelpAsText gives, which Qt shows as plain text
                QToolTip::showText(Asked->globalPos(), Shown, Help.ShownBy, Help.Area, Help.Duration);
            } else {
                // rich text: the same
                QWhatsThis::showText(Asked->globalPos(), Shown, Help.ShownBy);
            }
            Event->accept();
            return true;
        }
        if (Widget->isWindow())
            break;
        Pos += Widget->pos();
    }
    return false;
}
