#pragma once
#include <QSet>
#include <Qt>

class QEvent;

// What is left of a press or a key whose start the input gate took in one way: the moves with its
// button held and its release, a key's repeats and its release, the rest of a touch or of a pen's
// stroke. The gate keeps one for the input it dropped, whose rest is dropped too whenever it comes
// (no widget sees the end of a gesture whose start it never saw), and one for the input it
// delivered at once while a call waited, whose rest goes at once too. Main thread.
class TGestureRest
{
public:
    // Event starts a gesture (a press, a double click, a key, a touch, a pen's press): RestOf tells
    // its rest until it ends.
    void Start(const QEvent& Event);
    // True for the rest of a started gesture. A new press of a button or of a key ends what was
    // left of the last one (its release went elsewhere unseen): false for it.
    bool RestOf(const QEvent& Event);

private:
    Qt::MouseButtons FButtons;  // the buttons still down
    QSet<int> FKeys;  // the keys still down
    bool FTouch = false;  // a touch goes on
    bool FTablet = false;  // a pen's stroke goes on
};

// Whether dropping Event is told by a beep: a press, a key (not its repeat), a touch, a pen's
// press, a shortcut and an input method's text are; the rest of a gesture, a double click (its
// press beeped) and a context menu (its button's press beeped) are not. The wheel is told by the
// gate, once for a run of turns.
bool BeepsWhenDropped(const QEvent& Event);
