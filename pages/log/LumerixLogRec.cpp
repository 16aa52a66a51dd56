/*
 * Gives display names for modules and message types and reads the server's packed message records.
 */
#include "pages/log/LumerixLogRec.h"

#include "pages/shared/DownloadBatch.h"

QString LogModuleName(TLumerixLogModule Module)
{
    return Module < kLogModuleCount ? LogModuleNames[Module] : QString::number(Module);
}

QString LogMsgTypeSign(TMsgType MsgType)
{
    // A negative ordinal cast to size_t becomes huge, so it also falls back to decimal.
    return static_cast<std::size_t>(MsgType) < MsgTypeSigns.size() ? MsgTypeSigns[MsgType]
                                                                   : QString::number(MsgType);
}

TLumerixLogLXL::TLumerixLogLXL(QByteArrayView Bytes)
    : FBytes(Bytes)
{
}

TLumerixLogRec TLumerixLogLXL::ToRec() const
{
    TPackedRecordReader Reader(FBytes);
    TLumerixLogRec Rec;
    // The reader takes no offsets, so the calls must follow the byte layout: 4+1+1+33+4+8 puts Msg
    // at byte 51.
    Rec.Number = Reader.Int32("Number");
    Rec.Module = static_cast<TLumerixLogModule>(Reader.Byte("Module"));
    Rec.MsgType = static_cast<TMsgType>(Reader.Byte("MsgType"));
    Rec.Project = Reader.ShortString(kProjectLength, "Project");
    Rec.ThreadId = Reader.UInt32("ThreadId");
    Rec.Time = Reader.DateTime("Time");
    Rec.Msg = Reader.ShortString(kMsgLength, "Msg");
    return Rec;
}

TLumerixLogRecs1 ReadLogBatch(QByteArrayView Batch)
{
    // ReadDownloadBatch hands each 172-byte slice to this lambda.
    return ReadDownloadBatch<TLumerixLogRec>("ReadLogBatch", Batch, TLumerixLogLXL::kSize,
        [](QByteArrayView Record) { return TLumerixLogLXL(Record).ToRec(); });
}
