#pragma once
// The engine's filter dialect and the pieces of its SQL dialect that statements share with it:
// tokens, typed date literals, and the LIKE matcher registered on every connection.
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxKeyOrder.h"
#include "platform/nexus/NxResult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

enum TnxTokenKind : quint8 {
    nxtkEnd,
    nxtkWord,  // a bare word: keyword or identifier
    nxtkQuotedName,  // "name" (also [name] and `name` in statements); Text is the name
    nxtkString,  // 'text'; Text is the text with doubled quotes undone
    nxtkNumber,
    nxtkSymbol,  // ( ) , ; . = <> != < <= > >= + - * / % || & | ~ << >>
    nxtkParameter,  // ? :name @name $name
};

struct TnxToken
{
    TnxTokenKind Kind = nxtkEnd;
    QString Text;
    int Start = 0;  // position in the source text
    int End = 0;
};

// Splits SQL or filter text into tokens (the last one nxtkEnd). Only with Statement are comments
// skipped and [name] and `name` read as quoted names. nxeSqlSyntax for an unterminated string,
// name or comment, or a character that starts no token, with its position as detail.
TnxResult NxTokenize(const QString& Text, bool Statement, std::vector<TnxToken>& Tokens);

enum TnxDateLiteral : quint8 { nxdlTimestamp, nxdlDate, nxdlTime };

// The value of a TIMESTAMP, DATE or TIME literal ("2024-05-06 07:08:09", "2024-05-06",
// "07:08:09", seconds optional, fractions of a second allowed) in the stored unit of a field of
// type Target: days for nxtDate, milliseconds of the day for nxtTime, milliseconds of the day
// count for the others. False for a text that is no such date or time.
bool NxDateLiteralValue(
    TnxDateLiteral Kind, const QString& Text, TnxFieldType Target, TnxValue& Value);

// Translates a filter into a WHERE condition over the fields of Dictionary, each field written
// as Column(FieldNo). Every literal becomes a parameter; identifiers (bare or in double quotes,
// letter case ignored) must name fields (nxeUnknownField otherwise). The dialect: OR, AND, NOT
// (any letter case), parentheses, TRUE, FALSE, a Boolean field standing alone, the comparisons
// = <> != < <= > >=, [NOT] LIKE with ESCAPE and IGNORE CASE, IS [NOT] NULL, [NOT] BETWEEN,
// [NOT] IN (list), and TIMESTAMP/DATE/TIME literals. Anything else: nxeSqlSyntax with the place.
TnxResult NxTranslateFilter(const QString& Text, const TnxDataDictionary& Dictionary,
    const std::function<QByteArray(int FieldNo)>& Column, TnxCondition& Condition);

// LIKE matching: % any run, _ one character, Escape (0: none) makes the next character literal.
// With IgnoreCase letters are compared case-folded (Czech letters too).
bool NxLikeMatch(const QString& Text, const QString& Pattern, char16_t Escape, bool IgnoreCase);

// Registers nx_like(text, pattern, escape, ignore-case) and replaces SQLite's like() so that
// LIKE compares letter case, unless its pattern went through nx_ci() (the statement
// translation's IGNORE CASE). SQLite's result code.
int NxRegisterFunctions(sqlite3* Db);
