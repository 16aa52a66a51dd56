#pragma once
#include "console/TlxSession.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include <functional>

class QColor;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The small controls the pages build their tool rows and captions from.

// A flat tool button named Name with Caption beside the shared image Image (no caption: the
// image alone) and the text Hint as its tool tip.
QToolButton* PageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// A push button named Name with the shared image Image before Caption and the text Hint (if any)
// as its tool tip.
QPushButton* ImageButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image);

// Family in 8 points, bold when Bold: the font in which a page's lists and labels were laid out.
QFont DesignFont(const char* Family, bool Bold = false);
// A label named Name showing Text as plain text in bold.
QLabel* BoldLabel(QWidget* Parent, const char* Name, const QString& Text = QString());
// Draws Widget's text in Color. A label draws with the text role that its background role
// implies, which it takes from the form, so every text role gets the colour.
void SetTextColor(QWidget& Widget, const QColor& Color);

// Runs Handler of Host at each click of Button as the user's action on Host (TlxSession::Act):
// its server calls wait without holding the window, and Host refuses input meanwhile.
template <class THost> void ActOnClick(QAbstractButton* Button, THost* Host, void (THost::*Handler)())
{
    QObject::connect(Button, &QAbstractButton::clicked, Host,
        [Host, Handler] { TlxSession::Act(Host, [Host, Handler] { (Host->*Handler)(); }); });
}

// Runs Handler of Host at each click of Button as a read of Host (TlxSession::Read): work that
// only reads from the server. Host refuses input while it waits; leaving the page, a login and
// the window's close end it at once and drop its answer, and none of them waits for it.
template <class THost>
void ReadOnClick(QAbstractButton* Button, THost* Host, void (THost::*Handler)())
{
    QObject::connect(Button, &QAbstractButton::clicked, Host,
        [Host, Handler] { TlxSession::Read(Host, [Host, Handler] { (Host->*Handler)(); }); });
}

// Starts Read, the re-read that shows what a change left on the server, as a read of Host of its
// own (TlxSession::Read) once the action that asks for it has ended: inside the action's task it
// would run as part of the action, and leaving, a login and the close would wait for it and name
// it.
void ReadAfterAction(QWidget* Host, std::function<void()> Read);
