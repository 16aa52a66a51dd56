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
// it (Event accepted, nothing more to deliver), false when Qt is to deliver Event as usual. The
// help is found as Qt finds it: from Receiver up to its window, the first text of an item of an
// item view (Qt::ToolTipRole, Qt::WhatsThisRole; a header's section), of a tab of a tab bar or of
// a widget itself. A widget that finds its help in a handler of its own (a status bar's panels)
// is taken for the text of its toolTip(), so such a handler is passed over only where that text or
// one of its parents' would have to be made plain. Called by the application object for every
// event it delivers; main thread.
bool ShowHelpAsText(QObject* Receiver, QEvent* Event);
