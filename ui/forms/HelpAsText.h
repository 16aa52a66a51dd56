#pragma once
#include <QString>

class QEvent;
class QObject;

// The form in which a tool tip or a what's-this text is shown: plain text, at most kMaxDrawnText
// characters of it. Help that Qt would read as markup (Qt::mightBeRichText) comes back as
// PlainHint makes it, a result of PlainHint as it stands, and any other help as DrawnText gives
// it, so that help already in that form comes back unchanged.
QString HelpAsText(const QString& Help);

// Shows the help that a QEvent::ToolTip or QEvent::WhatsThis delivered to Receiver would show, in
// the form HelpAsText gives, where that form differs from what Qt would show; true when it showed
// it (Event delivered, nothing more to deliver), false when Qt is to deliver Event as usual. The
// event goes where Qt sends it: to Receiver and on to its parents up to its window until one
// takes it, each asked by its own handler of the event, so that a widget that finds its help
// itself (a status bar's panels, a page's tabs) shows its own. Where a help property (toolTip,
// whatsThis) of one of these widgets is not in that form, the widgets are asked with their
// properties in that form for the delivery; where an item of an item view (Qt::ToolTipRole,
// Qt::WhatsThisRole; a header's section) or a tab of a tab bar has help not in that form, that
// help is shown for it. Called by the application object for every event it delivers; main
// thread.
bool ShowHelpAsText(QObject* Receiver, QEvent* Event);
