#include "foundation/XmlNode.h"

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"
#include "foundation/XmlText.h"

#include <limits>

namespace {

const QString kCodeAttribute = QStringLiteral("code");
const QString kCode3to4 = QStringLiteral("3to4");

bool HoldsBackslash(const QString& Name)
{
    return Name.contains(QLatin1Char('\\'));
}

}  // namespace

TXmlNode::TXmlNode(const QString& NodeName)
    : FName(NodeName)
{
}

std::shared_ptr<IXmlNode> TXmlNode::Create(const QString& NodeName)
{
    return std::make_shared<TXmlNode>(NodeName);
}

Variant TXmlNode::GetAttributes(const QString& AttribName) const
{
    return FindXmlAttribute(FAttributes, AttribName);
}

Variant TXmlNode::GetAttributesDef(const QString& AttribName, const Variant& Default) const
{
    return FindXmlAttribute(FAttributes, AttribName, Default);
}

std::shared_ptr<IXmlNode> TXmlNode::GetChildNodes(int Index) const
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= FNodes.size())
        return nullptr;
    return FNodes[static_cast<std::size_t>(Index)];
}

Variant TXmlNode::GetChildValues(const QString& Name, int Index) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    return Child ? Child->GetValue() : Variant();
}

void TXmlNode::SetAttributes(const QString& AttribName, const Variant& Value)
{
    StoreXmlAttribute(FAttributes, AttribName, Value);
}

void TXmlNode::SetChildValues(const QString& Name, int Index, const Variant& Value)
{
    if (const std::shared_ptr<IXmlNode> Child = Find(Name, Index))
        Child->SetValue(Value);
    else
        Write(Name, Value, QString(), QString(), false);
}

void TXmlNode::WriteData(IStream& Data, int Level) const
{
    TXmlTextWriter Writer(Data);
    Writer.WriteNode(*this, Level);
    Writer.Flush();
}

bool TXmlNode::ReadData(IStream& Data, bool aNoCoding)
{
    TXmlTextReader Reader(Data);
    const bool Result = Reader.ReadNode(*this, aNoCoding);
    Reader.Finish();
    return Result;
}

int TXmlNode::DataLength() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    return static_cast<int>(
        std::min<std::int64_t>(Data.Bytes().size(), std::numeric_limits<int>::max()));
}

std::shared_ptr<IXmlNode> TXmlNode::Duplicate() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    auto Copy = std::make_shared<TXmlNode>(FName);
    Data.Seek(0, soBeginning);
    Copy->ReadData(Data, false);
    return Copy;
}

void TXmlNode::Add(std::shared_ptr<IXmlNode> Node)
{
    if (Node)
        FNodes.push_back(std::move(Node));
}

std::shared_ptr<IXmlNode> TXmlNode::Write(const QString& Name, const Variant& Value,
    const QString& Caption, const QString& Description, bool aNoCoding)
{
    if (HoldsBackslash(Name)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.Write: Unsupported GUS in XmlNode name"));
        return nullptr;
    }
    auto Child = std::make_shared<TXmlNode>(Name);
    Child->FValue = Value;
    Child->FCaption = Caption;
    Child->FDescription = Description;
    Child->FNoCoding = aNoCoding;
    FNodes.push_back(Child);
    return Child;
}

std::shared_ptr<IXmlNode> TXmlNode::WriteCodedStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code, bool Utf16)
{
    if (Code == xcNone)
        return Write(Name, Value, Caption, Description, false);
    if (Code != xc3to4)
        return nullptr;
    const QString Encoded = Utf16 ? EncodeUniStrToText(Value) : EncodeStrToText(Value);
    std::shared_ptr<IXmlNode> Child = Write(Name, Encoded, Caption, Description, false);
    if (Child)
        Child->SetAttributes(kCodeAttribute, kCode3to4);
    return Child;
}

std::shared_ptr<IXmlNode> TXmlNode::WriteStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code)
{
    return WriteCodedStr(Name, Value, Caption, Description, Code, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteUniStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code)
{
    return WriteCodedStr(Name, Value, Caption, Description, Code, true);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteInteger(
    const QString& Name, std::int64_t Value, const QString& Caption, const QString& Description)
{
    return Write(Name, QString::number(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteFloat(const QString& Name, double Value, int DecPlaces,
    const QString& Caption, const QString& Description)
{
    return Write(Name, FloatToStrDot(Value, DecPlaces, false), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteDateTime(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, DateTimeToIso(Value, true), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteDate(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, DateToIso(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteTime(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, TimeToIso(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteBoolean(
    const QString& Name, bool Value, const QString& Caption, const QString& Description)
{
    return Write(Name, BoolToText(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::Find(const QString& Name, int Index) const
{
    if (HoldsBackslash(Name)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.Find: Unsupported GUS in XmlNode name"));
        return nullptr;
    }
    if (Index < 0)
        return nullptr;
    int Count = 0;
    for (const std::shared_ptr<IXmlNode>& Child : FNodes) {
        if (AnsiSameText(Child->GetName(), Name) && Count++ == Index)
            return Child;
    }
    return nullptr;
}

bool TXmlNode::Delete(const QString& Name, int Index)
{
    if (Index < 0)
        return false;
    int Count = 0;
    for (auto Child = FNodes.begin(); Child != FNodes.end(); ++Child) {
        if (SameText((*Child)->GetName(), Name) && Count++ == Index) {
            FNodes.erase(Child);
            return true;
        }
    }
    return false;
}

std::shared_ptr<IXmlNode> TXmlNode::GetNode(const QString& Name, int Index)
{
    std::shared_ptr<IXmlNode> Result = Find(Name, Index);
    if (Result || Index < 0 || HoldsBackslash(Name))
        return Result;
    // Each new child is found by its own name, so Index + 1 appends always suffice.
    for (int Added = 0; !Result && Added <= Index; ++Added) {
        FNodes.push_back(Create(Name));
        Result = Find(Name, Index);
    }
    return Result;
}

int TXmlNode::NameCount(const QString& Name) const
{
    int Count = 0;
    for (const std::shared_ptr<IXmlNode>& Child : FNodes) {
        if (SameText(Child->GetName(), Name))
            ++Count;
    }
    return Count;
}

Variant TXmlNode::Read(const QString& Name, int Index, const Variant& Default) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    if (!Child)
        return Default;
    Variant Value = Child->GetValue();
    return Value.IsNull() ? Default : Value;
}

QString TXmlNode::ReadCodedStr(
    const QString& Name, int Index, const QString& Default, bool Utf16) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    if (!Child || Child->GetValue().IsNull())
        return Default;
    const QString Text = VarToStr(Child->GetValue());
    if (VarToStr(Child->GetAttributes(kCodeAttribute)) != kCode3to4)
        return Text;
    try {
        return Utf16 ? DecodeTextToUniStr(Text) : DecodeTextToStr(Text);
    } catch (const Exception& Error) {
        WriteLog(mtErr,
            (Utf16 ? QStringLiteral("TXmlNode.ReadUniStr: ") : QStringLiteral("TXmlNode.ReadStr: "))
                + Error.Message());
        return Default;
    }
}

QString TXmlNode::ReadStr(const QString& Name, int Index, const QString& Default) const
{
    return ReadCodedStr(Name, Index, Default, false);
}

QString TXmlNode::ReadUniStr(const QString& Name, int Index, const QString& Default) const
{
    return ReadCodedStr(Name, Index, Default, true);
}

std::int64_t TXmlNode::ReadInteger(const QString& Name, int Index, std::int64_t Default) const
{
    return Int64OrDefault(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

double TXmlNode::ReadFloat(const QString& Name, int Index, double Default) const
{
    return StrDotToFloat(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

TDateTime TXmlNode::ReadDateTime(const QString& Name, int Index, TDateTime Default) const
{
    return IsoToDateTime(VarToStr(Read(Name, Index, Variant(DateTimeToIso(Default, true)))));
}

TDateTime TXmlNode::ReadDate(const QString& Name, int Index, TDateTime Default) const
{
    return IsoToDate(VarToStr(Read(Name, Index, Variant(DateToIso(Default)))));
}

TDateTime TXmlNode::ReadTime(const QString& Name, int Index, TDateTime Default) const
{
    return IsoToTime(VarToStr(Read(Name, Index, Variant(TimeToIso(Default)))));
}

bool TXmlNode::ReadBoolean(const QString& Name, int Index, bool Default) const
{
    return TextToBool(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

void TXmlNode::WriteAttribute(const QString& Name, const Variant& Value)
{
    SetAttributes(Name, Value);
}

Variant TXmlNode::ReadAttribute(const QString& Name, const Variant& Default) const
{
    const Variant Value = GetAttributes(Name);
    return Value.IsNull() ? Default : Value;
}

bool TXmlNode::LoadFromXml(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    TMemoryStream Data(StringToBytes(Text));
    return ReadData(Data, false);
}

QString TXmlNode::SaveToXml() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    return BytesToString(Data.Bytes());
}
