#pragma once
#include <QString>

// Token lists and character entities.
//
// A token list is a text and a separator: from the left, each token is the text before the next
// separator; the rest after the last separator is the last token unless it is empty. So ";a" has
// the tokens "" and "a", "a;b;" has two tokens, "" none, and an empty separator makes the whole
// text one token. Positions are 1-based (0 = not found), and searches stop at a character U+0000.

// Position of the last occurrence of SubStr in S; 0 when none or SubStr is empty.
int LastPos(const QString& SubStr, const QString& S);
// Position of the first occurrence of SubStr at or after Start (from the start when Start < 1);
// 0 when none, SubStr is empty or Start is past the end of S.
int PosFrom(const QString& SubStr, const QString& S, int Start);
// A, Sep and B; Sep only when neither is empty.
QString JoinStr(const QString& A, const QString& B, const QString& Sep);
int TokenCount(const QString& S, const QString& Sep);
// The token at Index (from 0); empty when there is none.
QString GetToken(const QString& S, int Index, const QString& Sep);
// All tokens but the one at Index, joined by Sep (a trailing separator of S is always lost).
QString DeleteToken(const QString& S, int Index, const QString& Sep);
// True when a token equals Token ignoring letter case (Czech rules).
bool TokenExists(const QString& Token, const QString& S, const QString& Sep);

// Escapes text for XML and HTML: codes 0-31 as "&#n;", the double quote, "&", "<" and ">" as
// named entities; everything else stays.
QString HtmlEncode(const QString& Text);
// Replaces "&nbsp;", "&lt;", "&gt;", "&quot;", "&amp;" (exact case) and "&#n;" (low 16 bits of
// n; 0 when n is no number); any other "&...;" gets "@" for its "&". A replacement is never
// decoded again, and an "&" without a later ";" stays.
QString HtmlDecode(const QString& Text);
