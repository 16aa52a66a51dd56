/*
 * Tests the stream helpers: the exact byte layout of string, wide string, word, integer and nested
 * stream fields, reading them back, tolerant or failing reads of short and damaged data, content
 * comparison that keeps positions, the adapter with Stat and Clone, and memory and file streams.
 * Content reads a whole stream and seeks back, so checks do not move the stream under test.
 */
#include "foundation/Streams.h"

#include "foundation/DateTime.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Hex(const char* Text)
{
    return QByteArray::fromHex(Text);
}

// Saves the position, reads GetSize bytes from offset 0, then seeks back to the saved position.
QByteArray Content(IStream& S)
{
    const std::int64_t Position = S.GetPosition();
    QByteArray Bytes(static_cast<qsizetype>(S.GetSize()), '\0');
    S.Seek(0, soBeginning);
    S.Read(Bytes.data(), Bytes.size());
    S.Seek(Position, soBeginning);
    return Bytes;
}

}  // namespace

TEST(Streams, FieldLayouts)
{
    // Word 0x1234 comes out low byte first, so fields are little-endian. Str counts bytes of a
    // one-byte encoding (Řě takes 2), while UniStr counts UTF-16 units of two bytes each. An empty
    // string writes only its count.
    const struct
    {
        const char* Name;
        std::function<void(IStream&)> Write;
        const char* Bytes;
    } Cases[] = {
        {"Str ABC", [](IStream& S) { IStreamWriteStr(S, QStringLiteral("ABC")); },
            "03000000414243"},
        {"UniStr ABC", [](IStream& S) { IStreamWriteUniStr(S, QStringLiteral("ABC")); },
            "03000000410042004300"},
        {"Str empty", [](IStream& S) { IStreamWriteStr(S, QString()); }, "00000000"},
        {"UniStr empty", [](IStream& S) { IStreamWriteUniStr(S, QString()); }, "00000000"},
        {"Str Czech", [](IStream& S) { IStreamWriteStr(S, QStringLiteral("Řě")); }, "02000000d8ec"},
        {"UniStr Czech", [](IStream& S) { IStreamWriteUniStr(S, QStringLiteral("Ř")); },
            "010000005801"},
        {"Word", [](IStream& S) { IStreamWriteWord(S, 0x1234); }, "3412"},
        {"Integer", [](IStream& S) { IStreamWriteInteger(S, -2); }, "feffffff"},
        {"missing stream", [](IStream& S) { IStreamWriteStream(S, nullptr); }, "0000000000000000"},
        {"nested stream",
            [](IStream& S) {
                // The nested stream is written as a 64-bit length and its whole content from
                // offset 0, although it sat at 4. Afterwards it is left at its end, 10.
                TMemoryStream Nested(QByteArray("0123456789"));
                Nested.Seek(4, soBeginning);
                IStreamWriteStream(S, &Nested);
                EXPECT_EQ(Nested.GetPosition(), 10);
            },
            "0a000000000000003031323334353637383"
            "9"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TMemoryStream S;
        Case.Write(S);
        EXPECT_EQ(S.Bytes().toHex(), Hex(Case.Bytes).toHex());
    }
}

TEST(Streams, FieldsReadBack)
{
    TMemoryStream S;
    IStreamWriteStr(S, QStringLiteral("Žluťoučký"));
    // The emoji is a surrogate pair, so UniStr must keep both UTF-16 units.
    IStreamWriteUniStr(S, QStringLiteral("中\U0001F600"));
    IStreamWriteWord(S, 65535);
    IStreamWriteInteger(S, -123456);
    TMemoryStream Nested(QByteArray("0123456789"));
    IStreamWriteStream(S, &Nested);
    IStreamWriteStream(S, nullptr);
    S.Seek(0, soBeginning);
    EXPECT_EQ(IStreamReadStr(S), QStringLiteral("Žluťoučký"));
    EXPECT_EQ(IStreamReadUniStr(S), QStringLiteral("中\U0001F600"));
    EXPECT_EQ(IStreamReadWord(S), 65535);
    EXPECT_EQ(IStreamReadInteger(S), -123456);
    const std::shared_ptr<IStream> Read = IStreamReadStream(S);
    ASSERT_NE(Read, nullptr);
    // A stream read back starts at position 0. A null stream written earlier reads back as
    // nullptr.
    EXPECT_EQ(Read->GetPosition(), 0);
    EXPECT_EQ(Content(*Read), QByteArray("0123456789"));
    EXPECT_EQ(IStreamReadStream(S), nullptr);
    // Every field was consumed exactly, with nothing left over.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
}

TEST(Streams, ShortDataReadsAsZerosAndZeroBytesBecomeCarriageReturns)
{
    TMemoryStream Short(Hex("3412"));
    // Missing high bytes read as zero, and a Word read past the end gives 0 without throwing.
    EXPECT_EQ(IStreamReadInteger(Short), 0x1234);
    EXPECT_EQ(IStreamReadWord(Short), 0);
    TMemoryStream WithZeros(Hex("03000000410042"));
    EXPECT_EQ(IStreamReadStr(WithZeros), QStringLiteral("A\rB"));
}

TEST(Streams, DamagedCountsFailBeforeAllocating)
{
    const struct
    {
        const char* Bytes;
        std::function<void(IStream&)> Read;
        bool Throws;
    } Cases[] = {
        {"ffffffff41", [](IStream& S) { EXPECT_EQ(IStreamReadStr(S), QString()); }, false},
        {"00000080", [](IStream& S) { EXPECT_EQ(IStreamReadUniStr(S), QString()); }, false},
        {"f6ffffffffffffff", [](IStream& S) { EXPECT_EQ(IStreamReadStream(S), nullptr); }, false},
        {"04000000414243", [](IStream& S) { IStreamReadStr(S); }, true},
        {"ffffff7f", [](IStream& S) { IStreamReadStr(S); }, true},
        {"020000004100", [](IStream& S) { IStreamReadUniStr(S); }, true},
        {"ffffff3f41", [](IStream& S) { IStreamReadUniStr(S); }, true},
        {"0b000000000000003031323334353637383"
         "9",
            [](IStream& S) { IStreamReadStream(S); }, true},
        {"ffffffffffffff7f", [](IStream& S) { IStreamReadStream(S); }, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Bytes);
        TMemoryStream S(Hex(Case.Bytes));
        if (Case.Throws)
            EXPECT_THROW(Case.Read(S), EStreamError);
        else
            Case.Read(S);
    }
}

TEST(Streams, CompareByContentKeepsPositions)
{
    const QByteArray Long(12000, 'x');
    const struct
    {
        QByteArray A;
        QByteArray B;
        // Bytes compare as unsigned (0x80 above 0x7f), and a proper prefix is smaller. The
        // 12000-byte cases show that a difference at the very end still decides the result.
        int Result;
    } Cases[] = {
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"\x80", "\x7f", 1},
        {Long, Long, 0},
        {Long, Long + "y", -1},
        {Long + "b", Long + "a", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE((Case.A.left(8) + "/" + Case.B.left(8)).toHex().toStdString());
        TMemoryStream A(Case.A);
        TMemoryStream B(Case.B);
        // Starting positions differ from 0 so that the position checks after the call prove both
        // were restored.
        A.Seek(Case.A.size() / 2, soBeginning);
        B.Seek(Case.B.size(), soBeginning);
        EXPECT_EQ(CompareIStreams(&A, &B), Case.Result);
        EXPECT_EQ(A.GetPosition(), Case.A.size() / 2);
        EXPECT_EQ(B.GetPosition(), Case.B.size());
    }
    TMemoryStream Some(QByteArray("a"));
    EXPECT_EQ(CompareIStreams(&Some, &Some), 0);
    // A null stream orders below any stream, and two nulls are equal.
    EXPECT_EQ(CompareIStreams(nullptr, nullptr), 0);
    EXPECT_EQ(CompareIStreams(nullptr, &Some), -1);
    EXPECT_EQ(CompareIStreams(&Some, nullptr), 1);
    // Bytes decide before length: 'a' is below 'b', so the longer buffer is smaller.
    EXPECT_EQ(CompareByteBuffers("ab", "b", 2, 1), -1);
}

TEST(Streams, AdapterStatCloneAndForwarding)
{
    // A fixed clock makes the Stat times exact.
    SetNowFunction([] { return EncodeDateTime(2026, 1, 1, 12, 0, 0, 0); });
    auto Memory = std::make_shared<TMemoryStream>(QByteArray(1000, 'q'));
    auto Adapter = std::make_shared<TStreamAdapter2>(Memory);
    EXPECT_EQ(Adapter->GetStream(), Memory);
    TStatStg Stat;
    EXPECT_EQ(Adapter->Stat(&Stat), S_OK);
    // Stat with nullptr still answers S_OK.
    EXPECT_EQ(Adapter->Stat(nullptr), S_OK);
    EXPECT_EQ(Stat.Type, kStgTyStream);
    EXPECT_EQ(Stat.Size, 1000);
    // 2026-01-01 12:00 local as 100 ns units since 1601.
    EXPECT_EQ(Stat.ModificationTime, 134117424000000000);
    EXPECT_EQ(Stat.CreationTime, Stat.ModificationTime);
    EXPECT_EQ(Stat.AccessTime, Stat.ModificationTime);
    EXPECT_EQ(Stat.LocksSupported, kLockWrite);
    SetNowFunction(nullptr);

    Adapter->Seek(10, soBeginning);
    std::shared_ptr<IStream> Clone;
    // After Clone both the clone and the adapter sit at the end, 1000, rather than at 10.
    EXPECT_EQ(Adapter->Clone(Clone), S_OK);
    ASSERT_NE(Clone, nullptr);
    EXPECT_EQ(Content(*Clone), Memory->Bytes());
    EXPECT_EQ(Clone->GetPosition(), 1000);
    EXPECT_EQ(Adapter->GetPosition(), 1000);

    TIStreamAdapter Plain(Clone);
    Plain.Seek(-3, soEnd);
    char Tail[4] = {};
    // Asking for 4 bytes from 3 before the end returns the 3 available.
    EXPECT_EQ(Plain.Read(Tail, 4), 3);
    EXPECT_TRUE(Plain.SetSize(5));
    // SetSize through the plain adapter reaches the wrapped clone.
    EXPECT_EQ(GetIStreamSize(Clone.get()), 5);
    EXPECT_EQ(GetIStreamSize(nullptr), 0);
    // A seek before the start fails with -1.
    EXPECT_EQ(Plain.Seek(-1, soBeginning), -1);
}

TEST(Streams, MemoryWritePastTheEndFillsTheGap)
{
    TMemoryStream S(QByteArray("ab"));
    S.Seek(4, soBeginning);
    // Writing at offset 4 of a 2-byte stream fills the gap with zero bytes. SetSize grows with
    // zeros and refuses a negative size.
    S.Write("z", 1);
    EXPECT_EQ(S.Bytes(), QByteArray("ab\0\0z", 5));
    EXPECT_TRUE(S.SetSize(7));
    EXPECT_EQ(S.Bytes(), QByteArray("ab\0\0z\0\0", 7));
    EXPECT_FALSE(S.SetSize(-1));
}

TEST(Streams, FileStreamWritesReadsAndReportsMissingFiles)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("data.bin"));
    {
        TFileStream File(Name, fmCreate);
        IStreamWriteStr(File, QStringLiteral("Příliš"));
        IStreamWriteInteger(File, 7);
        // 14 bytes: a 4-byte count plus 6 one-byte characters, then a 4-byte integer.
        EXPECT_EQ(File.GetSize(), 14);
    }
    {
        TFileStream File(Name, fmOpenRead);
        EXPECT_EQ(IStreamReadStr(File), QStringLiteral("Příliš"));
        EXPECT_EQ(IStreamReadInteger(File), 7);
        // Writing to a stream opened for reading returns 0 instead of throwing.
        EXPECT_EQ(File.Write("x", 1), 0);
    }
    try {
        TFileStream Missing(Scratch.File(QStringLiteral("missing.bin")), fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EStreamError& Error) {
        // The message names both the failure and the file.
        EXPECT_NE(std::string(Error.what()).find("Cannot open file"), std::string::npos);
        EXPECT_NE(std::string(Error.what()).find("missing.bin"), std::string::npos);
    }
    // A read that fails (here: the "file" is a folder) is an error, not the end of the data.
    TFileStream Folder(Scratch.Path(), fmOpenRead);
    char Byte = 0;
    // Reading a folder opened as a file throws EStreamError.
    EXPECT_THROW(Folder.Read(&Byte, 1), EStreamError);
}
