/*
 * Gives each Nexus test a started server engine, an open session and the read-write database
 * "Data" in a fresh scratch folder, plus helpers built on them. SetUp sets up encryption with
 * cheap password iterations, starts the engine, opens the session, adds the alias and opens the
 * database. Tests then call BuildLog or OpenCursor against FDatabase, read Numbers back with
 * NumberOf, and can search the database folder for clear text with FilesHolding. TearDown ends the
 * encryption set up first.
 */
#pragma once
#include "platform/nexus/NxEncryptionEngine.h"
#include "platform/nexus/NxEngine.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

// gtest uses this to print a TnxResult in a failed assertion: the code number followed by its
// text.
inline void PrintTo(const TnxResult& Result, std::ostream* Stream)
{
    *Stream << Result.Code() << " (" << Result.Text().toStdString() << ")";
}

// A running engine with one session and the database "Data" (an alias of a scratch folder).
class TNxFixture : public ::testing::Test
{
public:
    // The message log's layout: Number (unique, default index), Module, MsgType, Project
    // (Czech text key ignoring case), ThreadId, Time (duplicates allowed), Msg.
    static TnxDataDictionary LogDictionary()
    {
        TnxDataDictionary Dictionary;
        // Field numbers follow the order of the AddField calls, 0 (Number) to 6 (Msg). The key
        // fields below and LogRecord use these numbers.
        Dictionary.AddField("Number", {}, nxtInt32, 0, 0, false);
        Dictionary.AddField("Module", {}, nxtByte, 0, 0, false);
        Dictionary.AddField("MsgType", {}, nxtByte, 0, 0, false);
        Dictionary.AddField("Project", {}, nxtWideString, 32, 0, false);
        Dictionary.AddField("ThreadId", {}, nxtWord32, 0, 0, false);
        Dictionary.AddField("Time", {}, nxtDateTime, 0, 0, false);
        Dictionary.AddField("Msg", {}, nxtWideString, 120, 0, false);
        const int Number = Dictionary.AddIndex("Number", false, {});
        // Key fields are given by field number: 0 is Number, 5 is Time and 3 is Project. The third
        // flag is set only for Project, the key that ignores case.
        Dictionary.AddKeyField(Number, {0, true, false, 5});
        const int Time = Dictionary.AddIndex("Time", true, {});
        Dictionary.AddKeyField(Time, {5, true, false, 5});
        const int Project = Dictionary.AddIndex("Project", true, {});
        Dictionary.AddKeyField(Project, {3, true, true, 5});
        // Number's index is the default, so a cursor opened with no index name walks records in
        // Number order.
        Dictionary.SetDefaultIndex(Number);
        return Dictionary;
    }

protected:
    void SetUp() override
    {
        InitializeOrvinelEncryption();
        // Table passwords cost a fraction of a millisecond to try instead of seconds.
        ASSERT_TRUE(NxCryptSetPasswordIterations(kTestIterations));
        FEngine.SetDataFolder(FScratch.Path());
        ASSERT_EQ(FEngine.SetActive(true), nxeOk);
        ASSERT_EQ(FEngine.SessionOpen(FSession, {}, {}, {}, 10000), nxeOk);
        ASSERT_TRUE(QDir(FScratch.Path()).mkdir(QStringLiteral("db")));
        // The alias points at the "db" folder that SetUp has just made. Every table file the tests
        // build lands there, which is the folder FilesHolding searches.
        ASSERT_EQ(FSession->AliasAdd(QStringLiteral("Data"), FScratch.File("db"), true), nxeOk);
        FDatabase = OpenDatabase();
        ASSERT_TRUE(FDatabase);
    }

    // Ends the encryption that SetUp started first.
    void TearDown() override { FinalizeOrvinelEncryption(); }

    static constexpr quint32 kTestIterations = 1000;

    std::unique_ptr<TnxDatabase> OpenDatabase()
    {
        std::unique_ptr<TnxDatabase> Database;
        // On failure the EXPECT records the error and a null pointer is returned. SetUp asserts on
        // that pointer.
        EXPECT_EQ(FSession->DatabaseOpen(
                      nxakName, QStringLiteral("data"), omReadWrite, smShared, 10000, Database),
            nxeOk);
        return Database;
    }

    // Module, MsgType and ThreadId are fixed at 1, 3 and the largest 32-bit unsigned value, so
    // tests vary only Number, Time, Project and Msg.
    static TnxRecord LogRecord(int Number, double Time, const QString& Project = {},
        const QString& Msg = QStringLiteral("message"))
    {
        TnxRecord Record(LogDictionary());
        Record.SetRecordField(0, qint64(Number));
        Record.SetRecordField(1, qint64(1));
        Record.SetRecordField(2, qint64(3));
        Record.SetRecordField(3, Project);
        Record.SetRecordField(4, qint64(4294967295LL));
        Record.SetRecordField(5, Time);
        Record.SetRecordField(6, Msg);
        return Record;
    }

    std::unique_ptr<TnxCursor> OpenCursor(
        const QString& Table, const QString& Index = {}, TnxShareMode Share = smShared)
    {
        std::unique_ptr<TnxCursor> Cursor;
        EXPECT_EQ(
            FDatabase->CursorOpen(Table, {}, omReadWrite, Share, 10000, Index, -1, 500, Cursor),
            nxeOk);
        return Cursor;
    }

    // Builds the log table "Log" with the given records.
    void BuildLog(const std::vector<TnxRecord>& Records)
    {
        ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Log"), {}, LogDictionary()), nxeOk);
        // An empty list leaves the table built but opens no cursor.
        if (Records.empty())
            return;
        auto Cursor = OpenCursor(QStringLiteral("Log"));
        ASSERT_EQ(Cursor->RecordInsertBatch(Records), nxeOk);
    }

    // The files of the database folder (journals and job copies included) that hold Text in the
    // clear, as UTF-8 or as the UTF-16 in which tables keep their texts.
    QStringList FilesHolding(const QString& Text) const
    {
        const QByteArray Utf8 = Text.toUtf8();
        // These bytes are the QString's UTF-16 code units in the machine's byte order, taken as
        // they lie in memory.
        const QByteArray Utf16(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
        const QDir Folder(FScratch.File("db"));
        QStringList Found;
        // Hidden files are searched as well, so side files in the folder are not missed.
        for (const QString& Name : Folder.entryList(QDir::Files | QDir::Hidden)) {
            QFile File(Folder.filePath(Name));
            EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
            const QByteArray Bytes = File.readAll();
            if (Bytes.contains(Utf8) || Bytes.contains(Utf16))
                Found.append(Name);
        }
        return Found;
    }

    static int NumberOf(const TnxRecord& Record)
    {
        // The Number field must hold a qint64. std::get throws std::bad_variant_access otherwise,
        // for example when the field is null.
        return int(std::get<qint64>(Record.GetRecordField(0)));
    }

    // Members are destroyed in reverse order, so the database, session and engine close before the
    // scratch folder beneath them goes.
    TScratchDir FScratch;
    TnxServerEngine FEngine;
    std::unique_ptr<TnxSession> FSession;
    std::unique_ptr<TnxDatabase> FDatabase;
};
