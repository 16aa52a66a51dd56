#pragma once
#include <QString>

// The server's version list made safe to lay out: the list comes from outside, and Qt's rich
// text lays out some structures (tables nested in tables) in time that grows exponentially
// with their depth.
//
// The result holds only the elements a version table needs (html, head, title, body, h1-h6, p,
// br, hr, b, i, u, strong, em, pre, table, caption, thead, tbody, tfoot, tr, th, td, ul, ol, li)
// with a few attributes whose values are checked (align, valign, width, border, cellspacing,
// cellpadding), at most kMaxVersionListDepth elements inside each other, at
// most kMaxVersionListTables tables inside each other and at most kMaxVersionListElements
// elements in all. Every element is closed, in order: a cell, row, list item or paragraph left
// open is closed by the next one, as a browser closes it, and whatever is open at the end is
// closed there. Comments, declarations, processing instructions, links and meta data are
// dropped, and so is a style sheet or a script with its content. Any other
// tag, or one past a bound, is shown as the text it is, and so is every "<", ">" and "&" of the
// text that is not markup (character entities stay). A run of more than 64 characters without a
// blank gets a break opportunity (a zero width space) after every 64, so that it can wrap.
QString VersionListHtml(const QString& Text);

inline constexpr int kMaxVersionListDepth = 16;
inline constexpr int kMaxVersionListTables = 2;
inline constexpr int kMaxVersionListElements = 1000;
