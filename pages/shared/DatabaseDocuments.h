#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The server's database documents as the pages read them: the database list and the information
// of one database.

// One row of the databases list: a database (the server's "zástupce") and its folder.
struct TDatabaseRow
{
    QString Name;
    QString DiskPath;  // the folder on the server's disk
    bool Exists = false;  // the server found that folder
};

// What the information document tells of one database, as the page shows it.
struct TDatabaseInfo
{
    QString Name;
    QString TableCount;  // "0" when the document has none
    std::int64_t Size = 0;  // bytes
    QString DiskPath;
};

// The rows of the database list document: one per "database" element, in document order; an
// empty text is an empty list. A database whose name or folder cannot be sent back
// (TLeftOutEntries) is left out alone and told (TellLeftOut). Throws Exception for a text that is
// no document, EListTooLarge for more rows than kDatabaseListBound (ServerLists.h), EAnswerField
// for an "exists" that is no Boolean. Main thread.
QList<TDatabaseRow> ReadDatabaseList(const QString& Text);
// The same without telling: LeftOut receives the message of what was left out (TLeftOutEntries;
// empty when nothing was), for the caller to tell on the window's thread. Any thread.
QList<TDatabaseRow> ReadDatabaseList(const QString& Text, QString& LeftOut);
// The names of the database list document's rows, in document order. Throws as ReadDatabaseList.
QStringList ReadDatabaseNames(const QString& Text);
// The fields of the database information document (an empty text: every field empty or 0).
// Throws Exception for a text that is no document, EAnswerField for a "size" that is no 64-bit
// integer.
TDatabaseInfo ReadDatabaseInfo(const QString& Text);

// The table names that DatabaseListTables answered, in their order: a name that cannot be sent
// back (TLeftOutEntries) is left out alone and told (TellLeftOut). Throws EListTooLarge for more
// names than kTableListBound (ServerLists.h), before any is looked at. Main thread.
QStringList ReadTableNames(const QStringList& Names);
