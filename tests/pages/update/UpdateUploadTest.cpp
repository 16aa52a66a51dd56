/*
 * Tests the upload of local files into an update project on a test server, and two helpers it
 * relies on: the running checksum and in-place zlib compression of a memory stream. The fixture
 * records every event line as "<kind number> <text>", counts parts through the Advanced event so
 * that OnPart can act between parts, and answers Interrupted from Stop. An upload as the journal
 * shows it makes one UpdateFileAddHead per file, UpdateFileAddPart calls in part order, and then
 * UpdateFileAccept. Otherwise it makes UpdateFileRemove when the file is given up, or
 * UpdateFileDelete of an older copy after acceptance. The cases cover refused parts, failed calls,
 * interruption, files changed mid-send, files that are not regular, timeouts and over-long refusal
 * reasons.
 */
#include "pages/update/UpdateUpload.h"

#include "console/soap/ControllerFactory.h"
#include "foundation/Base64.h"
#include "pages/shared/UploadFile.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/shared/UploadAttacks.h"
#include "tests/pages/update/UpdateTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kUploadProject = QStringLiteral("MESTO_PROGRAMY");

// With seed 0, the value of "abc" equals the value chained over "a", an empty part and "bc", so
// parts may be split anywhere.
TEST(UpdateUploadParts, ChecksumStartsFromZeroAndChainsOverParts)
{
    EXPECT_EQ(UpdateCrcUpdate(0, "abc", 3), 0x024A0126U);
    EXPECT_EQ(
        UpdateCrcUpdate(UpdateCrcUpdate(UpdateCrcUpdate(0, "a", 1), "", 0), "bc", 2), 0x024A0126U);
    // Seed 1 gives another value, so the seed is used as given and not replaced by a fixed start.
    EXPECT_EQ(UpdateCrcUpdate(1, "abc", 3), 0x024D0127U);
    // A null pointer with length 0 returns the seed unchanged.
    EXPECT_EQ(UpdateCrcUpdate(0x024A0126U, nullptr, 0), 0x024A0126U);
}

TEST(UpdateUploadParts, CompressMemoryStreamWritesOneZlibStream)
{
    TMemoryStream Stream(QByteArrayLiteral("abc"));
    // The stream's content is replaced by its compressed form, and the position goes back to 0 so
    // that the caller reads from the start.
    ASSERT_TRUE(CompressMemoryStream(Stream, kUpdateLevelDefault));
    EXPECT_EQ(EncodeBinToText(Stream.Bytes()), QStringLiteral("eJxLTEoGAAJNASc="));
    EXPECT_EQ(Stream.GetPosition(), 0);

    // A smaller result than the content it replaces leaves nothing of the old bytes behind.
    const QByteArray Long(100000, 'x');
    // 100000 copies of one byte compress to far fewer bytes, so the stream must be cut to the new
    // length.
    TMemoryStream Shrinking(Long);
    ASSERT_TRUE(CompressMemoryStream(Shrinking, 3));
    // qUncompress expects a four-byte big-endian length ahead of the zlib data; "000186a0" is
    // 100000, the size of Long.
    EXPECT_EQ(qUncompress(QByteArray::fromHex("000186a0") + Shrinking.Bytes()), Long);

    TMemoryStream Unchanged(QByteArrayLiteral("abc"));
    // When the call returns false, the stream keeps the content it was given.
    EXPECT_FALSE(CompressMemoryStream(Unchanged, 4));
    EXPECT_EQ(Unchanged.Bytes(), QByteArrayLiteral("abc"));
}

class UpdateUpload : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // The kind is written as its number, so the expected lines below begin with "2 " for a
        // warning (a refused part) or "1 " for an error that ends the upload.
        Events.Line = [this](TMsgType Kind, const QString& Text) {
            Lines.append(QStringLiteral("%1 %2").arg(int(Kind)).arg(Text));
        };
        // PartsSent counts Advanced calls over the whole upload, across files, and OnPart receives
        // that running count.
        Events.Advanced = [this](std::int64_t Bytes) {
            ++PartsSent;
            if (OnPart)
                OnPart(PartsSent, Bytes);
        };
        Events.Interrupted = [this] { return Stop; };
    }

    // EXPECT rather than ASSERT, so that a failed write is reported while the path is still
    // returned to the test.
    QString WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        const QString Path = Scratch.File(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        EXPECT_EQ(File.write(Bytes), Bytes.size());
        return Path;
    }

    // Each call opens its own direct session and uploader; Existing lists the rows already in the
    // project, which a new copy may replace.
    TUpdateUploadOutcome Upload(
        const QString& Proxy, const QStringList& Files, const TUpdateRecs& Existing = {})
    {
        TUpdateUploader Uploader(OpenSession(lkDirect), kUploadProject, Events);
        return Uploader.Upload(Proxy, Files, Existing);
    }

    // The lambda returns the project by value, so this is a snapshot taken under Edit; operator[]
    // creates an empty project if none exists.
    TTestUpdateProject Project()
    {
        return Server.Edit(
            [](TTestServerState& State) { return State.Update.Projects[kUploadProject]; });
    }

    // Only the rows are kept, so projects are compared without their data.
    static std::vector<TUpdateRec> Rows(const std::vector<TTestUpdateFile>& Files)
    {
        std::vector<TUpdateRec> Result;
        for (const TTestUpdateFile& File : Files)
            Result.push_back(File.Rec);
        return Result;
    }

    // The file being sent was taken off the server instead of accepted: the project holds what
    // it held Before.
    void ExpectTakenOff(const TTestUpdateProject& Before)
    {
        EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAccept")).empty());
        EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileRemove")).size(), 1U);
        const TTestUpdateProject After = Project();
        EXPECT_TRUE(After.Uploads.empty());
        EXPECT_EQ(Rows(After.Files), Rows(Before.Files));
        EXPECT_EQ(Rows(After.Released), Rows(Before.Released));
    }

    // Holds the files the tests write; Scratch.File gives a path inside it.
    TScratchDir Scratch;
    TUpdateUploadEvents Events;
    QStringList Lines;
    int PartsSent = 0;
    std::function<void(int Parts, std::int64_t Bytes)> OnPart;
    // Read by Interrupted before the uploader goes on; OnPart sets it to stop mid-upload.
    bool Stop = false;
};

TEST_F(UpdateUpload, MultiPartFileWithARefusedPartArrivesWholeAndIsReleased)
{
    // 3 parts plus 12345 bytes give four parts, 0 to 3; with the third refused once, five part
    // calls are made.
    const QByteArray Bytes = UpdateTestBytes(3 * kUpdatePartSize + 12345, 7);
    const QString Path = WriteFile(QStringLiteral("mapy.grf"), Bytes);
    const TTestUpdateProject Before = Project();
    // The server refuses the third part once, and it is sent again.
    OnPart = [this](int Parts, std::int64_t) {
        // The count reaches 2 after part 1, so the refusal falls on the next call, part 2.
        if (Parts == 2)
            Server.Edit([](TTestServerState& State) { State.Update.RefusedParts = 1; });
    };

    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("MAPY"), {Path});

    ASSERT_EQ(Outcome.Result, TUpdateUploadResult::urDone) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Outcome.Changed);
    // The single line is a warning ("2"), with the part number 2 after the slash.
    EXPECT_EQ(Lines, QStringList({QStringLiteral("2 %1/2: %2").arg(Path, kRefusedPartText)}));
    ASSERT_EQ(Outcome.Accepted.size(), 1U);
    const TUpdateRec& Rec = Outcome.Accepted[0];
    EXPECT_EQ(Rec.Size, Bytes.size());
    EXPECT_EQ(Rec.Crc, UpdateCrcUpdate(0, Bytes.constData(), Bytes.size()));
    EXPECT_EQ(Rec.FileName, QStringLiteral("mapy.grf"));
    EXPECT_EQ(Rec.Proxy, QStringLiteral("MAPY"));
    const auto Parts = Server.Calls(QStringLiteral("UpdateFileAddPart"));
    ASSERT_EQ(Parts.size(), 5U);
    // The refused part is sent again under the same number, 2.
    EXPECT_EQ(Parts[2].Arg(u"Part").AsInteger(), 2);
    EXPECT_EQ(Parts[3].Arg(u"Part").AsInteger(), 2);
    // Each part carries the checksum of all bytes up to its own end: part 2 ends at 3 parts' worth
    // of bytes.
    EXPECT_EQ(Parts[3].Arg(u"Crc").AsCardinal(),
        UpdateCrcUpdate(0, Bytes.constData(), 3 * kUpdatePartSize));

    // The server holds the file in the version being prepared, the release unchanged until the
    // release.
    const TTestUpdateProject After = Project();
    ASSERT_EQ(After.Files.size(), Before.Files.size() + 1);
    EXPECT_EQ(After.Files.back().Rec, Rec);
    EXPECT_EQ(After.Files.back().Data, Bytes);
    EXPECT_TRUE(After.Uploads.empty());
    EXPECT_EQ(Rows(After.Released), Rows(Before.Released));

    // Release makes the prepared version the actual one: version +1, the given comment, and the
    // file among the released ones.
    ASSERT_TRUE(Session->Call([](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.UpdateReleaseVersion(ClientId, Auth, kUploadProject, QStringLiteral("nové mapy"));
    }));
    const TTestUpdateProject Released = Project();
    EXPECT_EQ(Released.Cfg.ActualVersion, Before.Cfg.ActualVersion + 1);
    EXPECT_EQ(Released.Cfg.ActualVersionComment, QStringLiteral("nové mapy"));
    EXPECT_EQ(Released.Released.back().Data, Bytes);
}

// A part whose call fails may have reached the server all the same: it is sent once only, its
// error line ends the upload, and the unfinished file stays on the server with what it took.
TEST_F(UpdateUpload, APartWhoseCallFailsIsNeverSentAgainAndTheUploadStops)
{
    // Stored is the NextPart the server holds afterwards: with NoReply part 1 was taken, so 2;
    // with Drop or a SOAP fault only part 0 is held, so 1.
    const struct
    {
        const char* Name;
        TTestFault Fault;
        const char* Told;  // in the error line
        std::int32_t Stored;  // parts the server holds afterwards
    } Cases[] = {
        {"connection closed after the part was taken", TTestFault::NoReply(),
            "není známo, zda jej server provedl", 2},
        {"connection broken before the answer", TTestFault::Drop(), "není známo, zda jej server provedl",
            1},
        {"the server's fault", TTestFault::SoapFault(QStringLiteral("porucha disku")), "porucha disku", 1},
    };
    const QByteArray Bytes = UpdateTestBytes(2 * kUpdatePartSize + 100, 11);
    const QString Path = WriteFile(QStringLiteral("b.grf"), Bytes);
    const QString Other = WriteFile(QStringLiteral("c.grf"), UpdateTestBytes(100, 12));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Server.ClearJournal();
        Lines.clear();
        OnPart = [&](int Parts, std::int64_t) {
            // The count is 1 after part 0, so the fault falls on the call for part 1 and lasts one
            // call only.
            if (Parts == 1)
                Server.InjectFault(QStringLiteral("UpdateFileAddPart"), Case.Fault.Times(1));
        };
        PartsSent = 0;

        const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("MAPY"), {Path, Other});

        EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
        EXPECT_TRUE(Outcome.Changed);
        EXPECT_TRUE(Outcome.Accepted.empty());
        ASSERT_EQ(Lines.size(), 1) << Lines.join('\n').toStdString();
        // An error line ("1") for part 1 of the first file.
        EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("1 %1/1: ").arg(Path))) << Lines[0].toStdString();
        EXPECT_TRUE(Lines[0].contains(QString::fromUtf8(Case.Told))) << Lines[0].toStdString();
        const auto Sent = Server.Calls(QStringLiteral("UpdateFileAddPart"));
        QList<std::int32_t> Parts;
        for (const auto& Call : Sent)
            Parts << Call.Arg(u"Part").AsInteger();
        // Part 1 is not sent again, since it may already be held.
        EXPECT_EQ(Parts, QList<std::int32_t>({0, 1}));
        // One head only: the second file is never started.
        EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddHead")).size(), 1U);
        EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileRemove")).empty());
        EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAccept")).empty());
        ASSERT_FALSE(Sent.empty());
        // The unfinished upload is found by the Id the first part call carried.
        const std::map<std::int32_t, TTestUpdateUpload> Uploads = Project().Uploads;
        const auto Held = Uploads.find(Sent[0].Arg(u"Id").AsInteger());
        ASSERT_NE(Held, Uploads.end());
        EXPECT_EQ(Held->second.NextPart, Case.Stored);
    }
}

TEST_F(UpdateUpload, PartSequenceFollowsTheFileSize)
{
    struct TCase
    {
        qsizetype Size;
        int Parts;
    };
    // 0 bytes make no part call but are still accepted with size 0; exactly one part's size makes
    // one call; one byte more makes two.
    for (const TCase& Case :
        {TCase {0, 0}, TCase {kUpdatePartSize, 1}, TCase {kUpdatePartSize + 1, 2}}) {
        SCOPED_TRACE(Case.Size);
        Server.ClearJournal();
        const QByteArray Bytes = UpdateTestBytes(Case.Size, 3);
        const QString Path = WriteFile(QStringLiteral("f%1.bin").arg(Case.Size), Bytes);
        const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path});
        ASSERT_EQ(Outcome.Result, TUpdateUploadResult::urDone);
        EXPECT_EQ(int(Server.Calls(QStringLiteral("UpdateFileAddPart")).size()), Case.Parts);
        const auto Accept = Server.Calls(QStringLiteral("UpdateFileAccept"));
        ASSERT_EQ(Accept.size(), 1U);
        EXPECT_EQ(Accept[0].Arg(u"Size").AsInt64(), Case.Size);
        EXPECT_EQ(Accept[0].Arg(u"Crc").AsCardinal(),
            UpdateCrcUpdate(0, Bytes.constData(), Bytes.size()));
        EXPECT_EQ(Project().Files.back().Data, Bytes);
    }
}

TEST_F(UpdateUpload, InterruptionTakesTheUnfinishedFileOutAndKeepsTheRelease)
{
    const QByteArray First = UpdateTestBytes(1000, 1);
    const QByteArray Second = UpdateTestBytes(2 * kUpdatePartSize, 2);
    // a.dll has one part (count 1), and b.dll's first part brings the count to 2, which sets Stop
    // before its second part.
    const QStringList Paths = {WriteFile(QStringLiteral("a.dll"), First),
        WriteFile(QStringLiteral("b.dll"), Second), WriteFile(QStringLiteral("c.dll"), First)};
    const TTestUpdateProject Before = Project();
    // The user stops after the first part of the second file.
    OnPart = [this](int Parts, std::int64_t) { Stop = Parts == 2; };

    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), Paths);

    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urInterrupted);
    ASSERT_EQ(Outcome.Accepted.size(), 1U);
    EXPECT_EQ(Outcome.Accepted[0].FileName, QStringLiteral("a.dll"));
    const auto Heads = Server.Calls(QStringLiteral("UpdateFileAddHead"));
    // Two heads: c.dll is never started.
    ASSERT_EQ(Heads.size(), 2U);
    const auto Removed = Server.Calls(QStringLiteral("UpdateFileRemove"));
    ASSERT_EQ(Removed.size(), 1U);
    // The test server numbers heads in turn, so the removed upload is the one after a.dll's.
    EXPECT_EQ(Removed[0].Arg(u"Id").AsInteger(), Outcome.Accepted[0].Id + 1);
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAccept")).size(), 1U);

    const TTestUpdateProject After = Project();
    EXPECT_TRUE(After.Uploads.empty());
    ASSERT_EQ(After.Files.size(), Before.Files.size() + 1);
    EXPECT_EQ(After.Files.back().Data, First);
    EXPECT_EQ(Rows(After.Released), Rows(Before.Released));
    // The accepted a.dll sits in the prepared version; the released files and the version number
    // stay as before.
    EXPECT_EQ(After.Cfg.ActualVersion, Before.Cfg.ActualVersion);
}

TEST_F(UpdateUpload, APartTheServerKeepsRefusingIsNeverReportedAsUploaded)
{
    const QByteArray Bytes = UpdateTestBytes(kUpdatePartSize + 10, 5);
    const QString Path = WriteFile(QStringLiteral("tisk.dll"), Bytes);
    const TTestUpdateProject Before = Project();
    OnPart = [this](int, std::int64_t) {
        // Set again at every part, so the next part is refused on each of its attempts.
        Server.Edit([](TTestServerState& State) { State.Update.RefusedParts = kUpdatePartAttempts; });
    };

    // The same path twice: after the failure the second copy is never started, hence one head.
    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path, Path});

    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
    EXPECT_TRUE(Outcome.Accepted.empty());
    const QString Where = QStringLiteral("%1/1: %2").arg(Path, kRefusedPartText);
    // The earlier refusals are warnings; the last, when the attempts run out, is written as the
    // error that ends the upload.
    EXPECT_EQ(Lines, QStringList({"2 " + Where, "2 " + Where, "1 " + Where}));
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddHead")).size(), 1U);
    ExpectTakenOff(Before);
}

TEST_F(UpdateUpload, AFailedAcceptIsAFailureWithoutRemoval)
{
    const QString Path = WriteFile(QStringLiteral("a.dll"), UpdateTestBytes(100, 9));
    const QString Other = WriteFile(QStringLiteral("b.dll"), UpdateTestBytes(100, 8));
    // Only the first accept fails; the second file is never started, and the file is not removed.
    Server.InjectFault(QStringLiteral("UpdateFileAccept"),
        TTestFault::SoapFault(QStringLiteral("chyba")).Times(1));
    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path, Other});
    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
    EXPECT_TRUE(Outcome.Accepted.empty());
    EXPECT_EQ(Lines, QStringList({"1 " + ServerFault("UpdateFileAccept", QStringLiteral("chyba"))}));
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddHead")).size(), 1U);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileRemove")).empty());
}

TEST_F(UpdateUpload, AnUnreadableFileLeavesNothingOnTheServer)
{
    // The file does not exist, so the failure comes before any server call and Changed stays
    // false.
    const TUpdateUploadOutcome Outcome
        = Upload(QStringLiteral("BIN"), {Scratch.File(QStringLiteral("chybí.dll"))});
    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
    EXPECT_FALSE(Outcome.Changed);
    EXPECT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAddHead")).empty());
}

TEST_F(UpdateUpload, ANewCopyReplacesTheOlderOneAfterItWasAccepted)
{
    const TTestUpdateProject Before = Project();
    TUpdateRecs Bin;
    for (const TTestUpdateFile& File : Before.Files) {
        if (File.Rec.Proxy == QStringLiteral("BIN"))
            Bin.push_back(File.Rec);
    }
    const QByteArray Bytes = UpdateTestBytes(5000, 4);
    const QString Path = WriteFile(QStringLiteral("lumerixmap.EXE"), Bytes);

    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path}, Bin);

    ASSERT_EQ(Outcome.Result, TUpdateUploadResult::urDone);
    // Row 1 of the given BIN rows is replaced by the new copy.
    EXPECT_EQ(Outcome.Replaced, std::vector<std::int32_t>({1}));
    const auto Journal = Server.Journal();
    ASSERT_GE(Journal.size(), 2U);
    // The delete is the last call and comes right after the accept, so the older copy goes only
    // once the new one is in.
    EXPECT_EQ(Journal[Journal.size() - 2].Operation, QStringLiteral("UpdateFileAccept"));
    EXPECT_EQ(Journal.back().Operation, QStringLiteral("UpdateFileDelete"));
    const TTestUpdateProject After = Project();
    EXPECT_EQ(Server.Edit(
                  [](TTestServerState& State) { return State.Update.FindFile(kUploadProject, 1); }),
        nullptr);
    EXPECT_EQ(After.Files.back().Data, Bytes);
    EXPECT_EQ(Rows(After.Released), Rows(Before.Released));
}

TEST_F(UpdateUpload, AFileChangedWhileItIsSentIsTakenOffInsteadOfAccepted)
{
    const TTestUpdateProject Before = Project();
    // Each case gets new content by its own seed.
    int Seed = 20;
    for (const TUploadFileChange& Case : UploadFileChanges()) {
        SCOPED_TRACE(Case.Name);
        Server.ClearJournal();
        Lines.clear();
        PartsSent = 0;
        const QString Path = WriteFile(QString::fromLatin1(Case.Name) + QStringLiteral(".grf"),
            UpdateTestBytes(2 * kUpdatePartSize + 100, ++Seed));
        OnPart = [&](int Parts, std::int64_t) {
            // The change falls between part 0 and part 1, so it is seen before the accept.
            if (Parts == 1)
                Case.Change(Path);
        };

        const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("MAPY"), {Path});

        EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
        EXPECT_TRUE(Outcome.Accepted.empty());
        EXPECT_EQ(Lines, QStringList({"1 " + UploadFileChangedText(Path)}));
        ExpectTakenOff(Before);
    }
}

TEST_F(UpdateUpload, OnlyARegularFileIsSent)
{
    // An endless source that got through would be stopped by the user after a few parts.
    OnPart = [this](int Parts, std::int64_t) { Stop = Parts >= 3; };
    // Each path is something other than a regular file; none may reach the server, and the error
    // names kNotRegularFileText.
    for (const auto& [Name, Path] : NotRegularFiles(Scratch.Path())) {
        SCOPED_TRACE(Name);
        Lines.clear();
        const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path});
        EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
        EXPECT_FALSE(Outcome.Changed);
        ASSERT_EQ(Lines.size(), 1);
        EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("1 "))) << Lines[0].toStdString();
        EXPECT_TRUE(Lines[0].contains(kNotRegularFileText)) << Lines[0].toStdString();
        EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAddHead")).empty());
    }

    // A link to a regular file is that file.
    const QByteArray Bytes = UpdateTestBytes(700, 12);
    const QString Link = Scratch.File(QStringLiteral("odkaz.dll"));
    // The link points at a regular file with known content.
    ASSERT_TRUE(QFile::link(WriteFile(QStringLiteral("cil.dll"), Bytes), Link));
    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Link});
    ASSERT_EQ(Outcome.Result, TUpdateUploadResult::urDone) << Lines.join('\n').toStdString();
    // The accepted row takes the link's name, while the data is the target's.
    EXPECT_EQ(Outcome.Accepted[0].FileName, QStringLiteral("odkaz.dll"));
    EXPECT_EQ(Project().Files.back().Data, Bytes);
}

TEST_F(UpdateUpload, ASilentServerEndsTheUploadAtTheFirstPartAndIsAskedNothingMore)
{
    // A part's call ends at the shorter of its own limit and the one set around it: the held
    // part alone gets a short one, long before the part's minute; the login and the head keep
    // the console's own limits.
    Server.InjectFault(QStringLiteral("UpdateFileAddPart"), TTestFault::Delay(120000));
    const QString Path = WriteFile(QStringLiteral("a.dll"), UpdateTestBytes(100, 1));
    const QString Other = WriteFile(QStringLiteral("b.dll"), UpdateTestBytes(100, 2));
    const TlxSession& Live = OpenSession(lkDirect);
    // Only UpdateFileAddPart gets the short kHeldCallMs limit, while the part waits for 120000 ms.
    const TControllerCallTimeout Held(Live.Lumerix(), kHeldCallMs, u"UpdateFileAddPart");

    TUpdateUploader Uploader(Live, kUploadProject, Events);
    const TUpdateUploadOutcome Outcome = Uploader.Upload(QStringLiteral("BIN"), {Path, Other}, {});

    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urFailed);
    EXPECT_TRUE(Outcome.Changed);
    ASSERT_EQ(Lines.size(), 1) << Lines.join('\n').toStdString();
    // The error falls on part 0 of the first file and tells that the server did not answer in
    // time.
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("1 %1/0: ").arg(Path))) << Lines[0].toStdString();
    EXPECT_TRUE(Lines[0].contains(QStringLiteral("neodpověděl v časovém limitu")))
        << Lines[0].toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddHead")).size(), 1U);
    // After the timeout nothing more is asked: no further part, no removal, no accept, and b.dll
    // is never started.
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddPart")).size(), 1U);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileRemove")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateFileAccept")).empty());
}

}  // namespace

// A server's reason for refusing a part is only a reason: a long one is written cut, as a
// warning, and the part goes again; the upload goes on.
TEST_F(UpdateUpload, ARefusedPartsLongReasonIsWrittenCutAndThePartGoesAgain)
{
    const QByteArray Bytes = UpdateTestBytes(100, 3);
    const QString Path = WriteFile(QStringLiteral("dlouhy.dll"), Bytes);
    // The server answers the first two part calls with a 5000-character reason, which the uploader
    // treats as a refusal; the third call is accepted.
    Server.InjectFault(QStringLiteral("UpdateFileAddPart"), TTestFault::Answer(QString(5000, QLatin1Char('d'))).Times(2));

    const TUpdateUploadOutcome Outcome = Upload(QStringLiteral("BIN"), {Path});

    EXPECT_EQ(Outcome.Result, TUpdateUploadResult::urDone) << Lines.join('\n').toStdString();
    ASSERT_EQ(Outcome.Accepted.size(), 1U);
    EXPECT_EQ(Outcome.Accepted[0].Size, Bytes.size());
    // The reason is cut to 4096 characters, followed by a note giving the full length, 5 000, with
    // a space between thousands.
    const QString Where = QStringLiteral("2 %1/0: ").arg(Path) + QString(4096, QLatin1Char('d'))
        + QStringLiteral("… (zkráceno, text má 5 000 znaků)");
    EXPECT_EQ(Lines, QStringList({Where, Where}));
    // One part, sent three times: two refused, one taken.
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateFileAddPart")).size(), 3U);
}
