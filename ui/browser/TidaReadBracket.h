#pragma once
// Inner workings of the data browser, shared by its source files.
#include "data/IdaInterfaces.h"

#include <memory>

// The reads of one repositioning share one transaction of the source's database, so that the
// engine takes the table's file lock once and not once per record. It writes nothing; the
// bracket ends before control returns to the event loop.
class TReadBracket
{
public:
    explicit TReadBracket(IidaDataSource* Source)
        : FDatabase(Source ? Source->GetDatabase() : nullptr)
    {
        if (FDatabase && !FDatabase->TransactionStart(true))
            FDatabase.reset();
    }
    ~TReadBracket()
    {
        if (FDatabase)
            FDatabase->TransactionRollback();
    }
    TReadBracket(const TReadBracket&) = delete;
    TReadBracket& operator=(const TReadBracket&) = delete;

private:
    std::shared_ptr<IidaDatabase> FDatabase;
};
