/*
 * Gives each test a local engine session whose data lives in a scratch folder, with the alias DB
 * open in Db. SetUp registers the back end and points the registry file and XDG_DATA_HOME into the
 * scratch folder. It then creates the session and the alias and opens the alias. TearDown releases
 * Db before closing the session and restores the environment. Engine, ReadAll and Insert bypass
 * the back-end objects and use the engine's own cursors on raw records.
 */
#pragma once
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "platform/nexus/NxEngine.h"
#include "platform/registry/Registry.h"
#include "platform/system/ProgramFolders.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A local session whose program data folder lies in a scratch folder, with the alias "DB" for
// its subfolder "db".
class TNexusFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterNexusBackEnd();
        SetRegistryFileName(Dir.File(QStringLiteral("registry.ini")));
        // Both the old value and whether it was set are kept, so TearDown can restore the variable
        // or unset it when it was absent.
        FOldXdg = qgetenv("XDG_DATA_HOME");
        FHadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Dir.Path().toUtf8());
        Session = std::make_shared<TidaNexusSession>(nullptr, QStringLiteral("Lumerix"),
            ctLocalServer, QString(), 0, QString(), QString(), QString(), QString());
        // The folder is made first because the alias's only parameter is this folder's path.
        ASSERT_TRUE(QDir().mkpath(Dir.File(QStringLiteral("db"))));
        ASSERT_TRUE(Session->DatabaseCreate(
            QStringLiteral("DB"), {TidaValue(Dir.File(QStringLiteral("db")))}));
        Db = Session->DatabaseOpen(QStringLiteral("DB"));
        ASSERT_TRUE(Db) << Session->GetLastErrorText().toStdString();
    }

    void TearDown() override
    {
        // Db goes first, so no open database outlives the session's Close.
        Db.reset();
        if (Session)
            Session->Close();
        Session.reset();
        SetRegistryFileName(QString());
        if (FHadXdg)
            qputenv("XDG_DATA_HOME", FOldXdg);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    TnxDatabase* Engine() const
    {
        return dynamic_cast<IidaNexusDatabase*>(Db.get())->GetNexusDatabase();
    }

    // Every record of a table in the order they were added.
    std::vector<TnxRecord> ReadAll(const QString& Table) const
    {
        std::unique_ptr<TnxCursor> Cursor;
        EXPECT_TRUE(Engine()
                        ->CursorOpen(
                            Table, QString(), omReadOnly, smShared, 5000, QString(), 0, 500, Cursor)
                        .Ok());
        std::vector<TnxRecord> Records;
        // The expectation has already recorded a failed open; an empty list lets the caller carry
        // on.
        if (!Cursor)
            return Records;
        TnxRecord Record(Cursor->Dictionary());
        // One record, shaped by the cursor's dictionary, is refilled on each pass and copied into
        // the list; the loop stops at the first result that is not Ok.
        while (Cursor->RecordGetNext(nxltNoLock, &Record).Ok())
            Records.push_back(Record);
        return Records;
    }

    void Insert(const QString& Table, std::vector<TnxValue> Values) const
    {
        std::unique_ptr<TnxCursor> Cursor;
        // ASSERT in a void helper returns from the helper only; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(Engine()
                        ->CursorOpen(Table, QString(), omReadWrite, smShared, 5000, QString(), -1,
                            500, Cursor)
                        .Ok());
        ASSERT_TRUE(Cursor->RecordInsert(nxltNoLock, TnxRecord(std::move(Values))).Ok());
    }

    TScratchDir Dir;
    std::shared_ptr<TidaNexusSession> Session;
    std::shared_ptr<IidaDatabase> Db;

private:
    QByteArray FOldXdg;
    bool FHadXdg = false;
};
