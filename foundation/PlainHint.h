#pragma once
#include <QString>

// Text as a tool tip or a what's-this text that Qt shows as it stands, at most kMaxDrawnText
// characters of it (DrawnText). Qt lays such a text out as rich text whenever it looks like markup
// (Qt::mightBeRichText), and then loads what the markup asks for: a server's text of nested tables
// or of an image of a device would block the window. A text holding "<" or "&" therefore comes back
// escaped inside one paragraph that keeps its blanks and line breaks and does not wrap, which Qt
// draws as the plain text would be drawn; any other text never looks like markup and comes back
// as DrawnText gives it. Apply it once: the result of a second call shows the escaped form.
QString PlainHint(const QString& Text);

// The text that Hint shows when it is a result of PlainHint (the escaped paragraph unescaped);
// Hint itself otherwise.
QString PlainHintText(const QString& Hint);
