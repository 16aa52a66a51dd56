#pragma once
#include <QSet>
#include <Qt>

class QEvent;

// What is left of a press or a key that the input gate dropped: the moves with its button held and
// its release, a key's repeats and its release, the rest of a touch or of a pen's stroke. They are
// dropped too, whenever they come, so that no widget sees the end of a gesture whose start it never
// saw. Main thread.
class TDroppedGesture
{
public:
    // True for the rest of a dropped press or key, which is to be dropped too. A new press of a
    // button or a key ends what was left of the last one (its release went elsewhere unseen).
    bool RestOf(const QEvent& Event);
    // Event, input that starts a gesture or asks for something, is dropped: its rest will be too. A
    // press, a key (not its repeat), a touch, a pen's press, a shortcut or an input method's text
    // is told by a beep.
    void Drop(const QEvent& Event);

private:
    Qt::MouseButtons FButtons;  // the buttons still down of dropped presses
    QSet<int> FKeys;  // the keys still down of dropped key presses
    bool FTouch = false;  // a dropped touch goes on
    bool FTablet = false;  // a dropped pen stroke goes on
};
