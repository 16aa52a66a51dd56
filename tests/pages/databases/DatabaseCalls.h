#pragma once
#include "tests/server/TestServer.h"

#include <QStringList>

#include <stdexcept>

// The arguments of each call of Operation that the server received, joined by "|" (the database
// operations' names, folders, new names and values, in that order).
inline QStringList DatabaseCalls(const TTestServer& Server, const char* Operation)
{
    QStringList Result;
    for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation))) {
        QStringList Args;
        for (const char* Name : {"Name", "Location", "NewName", "Value"})
            try {
                Args << Entry.Arg(QString::fromLatin1(Name)).AsString();
            } catch (const std::out_of_range&) {
            }
        Result << Args.join(QLatin1Char('|'));
    }
    return Result;
}
