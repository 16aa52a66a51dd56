#pragma once
#include <QString>

// The most of one outside text (a server's or a user's value) that the console lays out in one
// place: a cell of a tree, a hint, a label. Qt lays a text out whole whenever it paints, measures
// or elides it, at a cost that grows with its length: a name of ten million characters held the
// window for half a minute at every paint, and a hint of 300 000 characters for two seconds at
// every hover. 4 096 characters fill one line of the widest screen in use (7 680 pixels) even at
// the narrowest glyphs of the console's fonts (about 2 pixels), and a hint of that length, as
// lines of ordinary words, fills most of a screen; laying out one such cell takes about 3 ms and
// one such hint about 9 ms. Only what is drawn is cut: the value itself stays whole in the models
// and travels back to the server whole.
inline constexpr qsizetype kMaxDrawnText = 4096;

// Text as it is laid out: Text itself up to kMaxDrawnText characters (UTF-16 units); a longer one
// cut so that with "…" at its end it is kMaxDrawnText long, never between the two halves of a
// surrogate pair.
QString DrawnText(const QString& Text);
