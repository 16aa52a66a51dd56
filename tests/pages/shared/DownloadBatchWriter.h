#pragma once
// Download batches of the server log and telemetry written as the server packs them, for the
// tests of the batch readers, and what a reader makes of them.
#include "pages/shared/DownloadBatch.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

// A little-endian stream into Bytes, doubles as IEEE 754 binary64.
class TLittleEndianWriter
{
public:
    TLittleEndianWriter()
        : FOut(&FBytes, QIODevice::WriteOnly)
    {
        FOut.setByteOrder(QDataStream::LittleEndian);
    }
    template <typename T> TLittleEndianWriter& operator<<(T Value)
    {
        FOut << Value;
        return *this;
    }
    void WriteRaw(const QByteArray& Raw) { FOut.writeRawData(Raw.constData(), Raw.size()); }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
    QDataStream FOut;
};

// A batch: a leading byte that the readers must step over, Count, then Records as they stand.
inline QByteArray DownloadBatch(std::int32_t Count, const QByteArray& Records = QByteArray())
{
    TLittleEndianWriter Out;
    Out << std::uint8_t(0xA5) << Count;
    return Out.Bytes() + Records;
}

// The text of the error with which Read refuses Bytes, or "(read N records)" when it reads them.
template <typename TRead> QString BatchErrorOf(TRead Read, const QByteArray& Bytes)
{
    try {
        return QStringLiteral("(read %1 records)").arg(Read(Bytes).size());
    } catch (const EDownloadBatchError& Error) {
        return Error.Message();
    }
}

// A batch that a reader refuses, with the whole text of its error.
struct TBatchRefusal
{
    const char* Name;
    QByteArray Bytes;
    const char* Error;
};

template <typename TRead>
void ExpectBatchRefusals(TRead Read, std::initializer_list<TBatchRefusal> Cases)
{
    for (const TBatchRefusal& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(BatchErrorOf(Read, Case.Bytes), QString::fromUtf8(Case.Error));
    }
}
