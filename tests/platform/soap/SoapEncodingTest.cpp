// The encodings of a SOAP answer: every one that the parse reads reads the same in any pieces (a
// network piece may cut a unit or a surrogate pair anywhere), what is no character of its
// encoding refuses the answer, and a declared encoding is read by its own table or refused by name.
#include "platform/soap/SoapEncoding.h"

#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kEnvelopeHead = QStringLiteral(
    "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><R><return>");
const QString kEnvelopeTail = QStringLiteral("</return></R></S:Body></S:Envelope>");

// An answer whose result is Text, shown and written as Form says; none when its encoding cannot
// write Text.
std::optional<QByteArray> AnswerIn(const TSoapEncodingForm& Form, const QString& Text)
{
    QString Message = kEnvelopeHead + Text + kEnvelopeTail;
    if (Form.Mark == TSoapEncodingForm::emByteOrderMark)
        Message.prepend(QChar(0xFEFF));
    else if (Form.Mark == TSoapEncodingForm::emDeclaration)
        Message.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                            .arg(QLatin1StringView(Form.Name)));
    return SoapEncode(Form.Kind, Message);
}

// The result's text of Message read in two pieces cut at At (the whole at 0), or the failure.
QString ReadCut(const QByteArray& Message, qsizetype At)
{
    try {
        TSoapAnswerParse Parse;
        if (Parse.Feed(QByteArrayView(Message).first(At)))
            Parse.Feed(QByteArrayView(Message).sliced(At));
        const TSoapElement Entry = Parse.Finish();
        const TSoapElement* Return = Entry.Child(u"return");
        return Return != nullptr ? Return->Text() : QStringLiteral("(no result)");
    } catch (const ESoapError& Error) {
        return QStringLiteral("failed: ") + Error.Message();
    }
}

QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray Bytes(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    if (BigEndian) {
        for (qsizetype At = 0; At < Bytes.size(); At += 2)
            std::swap(Bytes[At], Bytes[At + 1]);
    }
    return Bytes;
}

const char* MarkName(TSoapEncodingForm::TMark Mark)
{
    switch (Mark) {
    case TSoapEncodingForm::emNone:
        return "unmarked";
    case TSoapEncodingForm::emByteOrderMark:
        return "byte-order mark";
    case TSoapEncodingForm::emFirstCharacter:
        return "first character";
    case TSoapEncodingForm::emDeclaration:
        return "declared";
    }
    return "";
}

}  // namespace

// Each way of showing each encoding that the parse reads, its names included, reads the same
// text cut at every byte: a cut inside a unit or between the halves of a pair waits for the rest.
TEST(SoapEncoding, EveryEncodingReadsTheSameCutAtAnyByte)
{
    // The richest text that each encoding writes: beyond the basic plane, Czech, ASCII.
    const QString Texts[] = {
        QStringLiteral("Novák (Mapy") + QString::fromUcs4(U"\U0001F5FA") + QStringLiteral(")/ěščř"),
        QStringLiteral("Nováček, Šťastný – Mapy/"),
        QStringLiteral("Novak & Mapy/"),
    };
    for (const TSoapEncodingForm& Form : SoapEncodingForms()) {
        SCOPED_TRACE(std::string(Form.Name) + ", " + MarkName(Form.Mark));
        std::optional<QByteArray> Message;
        QString Text;
        for (const QString& Each : Texts) {
            Text = Each;
            if ((Message = AnswerIn(Form, QString(Each).replace(u'&', QStringLiteral("&amp;")))))
                break;
        }
        ASSERT_TRUE(Message);
        for (qsizetype At = 0; At <= Message->size(); ++At)
            ASSERT_EQ(ReadCut(*Message, At), Text) << "cut at " << At;
    }
}

// Answers written by other means than the parse's own encoder: a pair of UTF-16 units in either
// byte order, the console's code page by its bytes, each cut at every byte.
TEST(SoapEncoding, AnswersOfOtherWritersReadAsTheirBytesSay)
{
    const QString Pair = QString::fromUcs4(U"Nov\u00E1k \U0001F600");
    const QString Answer = kEnvelopeHead + Pair + kEnvelopeTail;
    const QByteArray Bytes1250 = QByteArray("<?xml version='1.0' encoding='%s'?>")
        + (kEnvelopeHead.toLatin1() + "\x8A\xE8\x9E\xB9\xE1" + kEnvelopeTail.toLatin1());
    const struct
    {
        const char* What;
        QByteArray Message;
        QString Text;
    } Cases[] = {
        {"UTF-16LE with a mark", "\xFF\xFE" + Utf16(Answer, false), Pair},
        {"UTF-16BE with a mark", "\xFE\xFF" + Utf16(Answer, true), Pair},
        {"UTF-16LE without one", Utf16(Answer, false), Pair},
        {"UTF-16BE without one", Utf16(Answer, true), Pair},
        {"windows-1250", QByteArray(Bytes1250).replace("%s", "windows-1250"),
            QStringLiteral("Ščžąá")},
        {"CP1250", QByteArray(Bytes1250).replace("%s", "CP1250"), QStringLiteral("Ščžąá")},
        {"us-ascii",
            "<?xml version=\"1.0\" encoding=\"us-ascii\"?>"
                + (kEnvelopeHead + QStringLiteral("Mapy/") + kEnvelopeTail).toLatin1(),
            QStringLiteral("Mapy/")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (qsizetype At = 0; At <= Case.Message.size(); ++At)
            ASSERT_EQ(ReadCut(Case.Message, At), Case.Text) << "cut at " << At;
    }
}

// What is no character of its encoding refuses the answer, wherever the pieces are cut: a lone
// half of a UTF-16 pair, a unit or a pair that the answer's end cuts, a UTF-32 code of a surrogate
// or past U+10FFFF, a byte past ASCII in an ASCII answer. An encoding the parse does not read is
// refused by its name.
TEST(SoapEncoding, WhatItsEncodingCannotReadRefusesTheAnswer)
{
    const QString High(QChar(0xD83D));
    const QString Low(QChar(0xDE00));
    const auto Utf16Answer = [](const QString& Text, bool BigEndian) {
        return (BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE"))
            + Utf16(kEnvelopeHead + Text + kEnvelopeTail, BigEndian);
    };
    const auto Utf32Answer = [](char32_t Code) {
        QByteArray Bytes = *SoapEncode(sekUtf32LE, kEnvelopeHead);
        for (int Shift = 0; Shift < 32; Shift += 8)
            Bytes.append(char((Code >> Shift) & 0xFF));
        return Bytes + *SoapEncode(sekUtf32LE, kEnvelopeTail);
    };
    const auto Declared = [](const char* Name, const QByteArray& Text) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(Name) + "\"?>"
            + kEnvelopeHead.toLatin1() + Text + kEnvelopeTail.toLatin1();
    };
    const QString Unreadable = QStringLiteral("text neodpovídá svému kódování");
    const struct
    {
        const char* What;
        QByteArray Message;
        QString Failure;
    } Cases[] = {
        {"a first half and a character", Utf16Answer(High + QStringLiteral("a"), false),
            Unreadable},
        {"a first half and another", Utf16Answer(High + High + Low, true), Unreadable},
        {"a second half alone", Utf16Answer(QStringLiteral("a") + Low, false), Unreadable},
        {"a first half at the end", Utf16Answer(QString(), false) + Utf16(High, false), Unreadable},
        {"a unit cut by the end", Utf16Answer(QString(), true) + QByteArray(1, '\0'), Unreadable},
        {"a UTF-32 surrogate", Utf32Answer(0xD800), Unreadable},
        {"a UTF-32 code past U+10FFFF", Utf32Answer(0x110000), Unreadable},
        {"a byte past ASCII", Declared("US-ASCII", "Nov\xE1k"), Unreadable},
        {"ISO-8859-2", Declared("ISO-8859-2", "Nov\xE1k"),
            QStringLiteral("neznámé kódování ISO-8859-2")},
        {"windows-1252", Declared("windows-1252", "Nov\xE1k"),
            QStringLiteral("neznámé kódování windows-1252")},
        {"the locale's", Declared("Locale", "Novak"), QStringLiteral("neznámé kódování Locale")},
        {"UTF-16 named in single bytes", Declared("UTF-16", "Novak"),
            QStringLiteral("neznámé kódování UTF-16")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (qsizetype At = 0; At <= Case.Message.size(); ++At) {
            const QString Read = ReadCut(Case.Message, At);
            ASSERT_TRUE(Read.startsWith(u"failed: ") && Read.contains(Case.Failure))
                << "cut at " << At << ": " << Read.toStdString();
        }
    }
}

// The bound of an answer's bytes is of an answer in single bytes: each character takes at most
// twice its bytes in UTF-16 and four times them in UTF-32, so the same answer in those is taken
// at twice and four times the bytes, and refused a byte past them.
TEST(SoapEncoding, TheByteBoundGrowsWithTheUnitsOfTheEncoding)
{
    const QString Answer = kEnvelopeHead + QString(1000, u'a') + kEnvelopeTail;
    const struct
    {
        TSoapEncodingKind Kind;
        qsizetype Times;
    } Cases[] = {{sekUtf8, 1}, {sekLatin1, 1}, {sekUtf16LE, 2}, {sekUtf16BE, 2}, {sekUtf32BE, 4}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Kind));
        const QByteArray Declaration
            = Case.Kind == sekLatin1 ? "<?xml version=\"1.0\" encoding=\"latin1\"?>" : "";
        const QByteArray Message = Declaration + *SoapEncode(Case.Kind, Answer);
        for (const qsizetype Past : {0, 1}) {
            TSoapTextBounds Bounds;
            Bounds.Bytes = (Message.size() - Past) / Case.Times;
            TSoapAnswerParse Parse({}, Bounds);
            bool Taken = true;
            for (qsizetype From = 0; From < Message.size() && Taken; From += 100)
                Taken = Parse.Feed(QByteArrayView(Message).sliced(
                    From, std::min<qsizetype>(100, Message.size() - From)));
            EXPECT_EQ(Taken, Past == 0) << Past;
            if (!Taken) {
                ASSERT_TRUE(Parse.Refusal());
                EXPECT_EQ(Parse.Refusal()->Kind, TSoapRefusal::rkBytes);
                EXPECT_EQ(Parse.Refusal()->Bound, Bounds.Bytes * Case.Times);
            }
        }
    }
}
