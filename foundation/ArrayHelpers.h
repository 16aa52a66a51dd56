#pragma once
#include "foundation/TextRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Sorting and searching of any indexable collection through callbacks, and a small family of
// helpers over dynamic arrays (find, add once, remove, join to text, split from text).

// Compares the elements at I and J: negative when I sorts before J, zero when equal, positive
// when after. Only the sign counts.
using TIndexCompareFunc = std::function<int(int I, int J)>;
// Exchanges the elements at I and J.
using TIndexSwapProc = std::function<void(int I, int J)>;
// Compares the element at I with the sought key: negative when it sorts before the key, zero when
// it matches, positive when after.
using TIndexProbeFunc = std::function<int(int I)>;

// Sorts positions 0..Count-1 into ascending order in place (not stable) through the callbacks
// only. Count 0 or 1 calls nothing. An exception of a callback ends the sort and propagates.
void HeapSort(int Count, const TIndexSwapProc& Swap, const TIndexCompareFunc& Compare);
// Halving search over positions 0..Count-1 in ascending order: a position whose probe is zero,
// or -1. Among several matches it returns the first one it meets, not the lowest.
int BinarySearch(int Count, const TIndexProbeFunc& Probe);

using TByteDynArray = std::vector<std::uint8_t>;
using TWordDynArray = std::vector<std::uint16_t>;
using TIntegerDynArray = std::vector<std::int32_t>;
using TCardinalDynArray = std::vector<std::uint32_t>;
using TDoubleDynArray = std::vector<double>;
using TStringDynArray = QStringList;

// Element rules of the generic array operations: strings are equal ignoring the case of A-Z only
// and stand in text as they are; numbers compare numerically, integers are written in decimal and
// doubles in the 15-digit float text. Parsing trims the token; a token that is not a number (the
// empty one included) throws EConvertError; Byte and Word keep the low bits of the 32-bit value,
// Cardinal the low 32 bits of the 64-bit value.
namespace ArrayElement {

template <typename T> bool Equals(const T& Left, const T& Right)
{
    return Left == Right;
}
inline bool Equals(const QString& Left, const QString& Right)
{
    return SameText(Left, Right);
}

QString ToText(std::uint8_t Value);
QString ToText(std::uint16_t Value);
QString ToText(std::int32_t Value);
QString ToText(std::uint32_t Value);
QString ToText(double Value);
inline QString ToText(const QString& Value)
{
    return Value;
}

void FromText(const QString& Token, std::uint8_t& Value);
void FromText(const QString& Token, std::uint16_t& Value);
void FromText(const QString& Token, std::int32_t& Value);
void FromText(const QString& Token, std::uint32_t& Value);
void FromText(const QString& Token, double& Value);
void FromText(const QString& Token, QString& Value);

}  // namespace ArrayElement

// The first position whose element equals Value, or -1.
template <typename TArray>
int ArrayIndexOf(const TArray& Arr, const typename TArray::value_type& Value)
{
    for (std::size_t Index = 0; Index < static_cast<std::size_t>(Arr.size()); ++Index)
        if (ArrayElement::Equals(Arr[Index], Value))
            return static_cast<int>(Index);
    return -1;
}

template <typename TArray>
bool ArrayContains(const TArray& Arr, const typename TArray::value_type& Value)
{
    return ArrayIndexOf(Arr, Value) >= 0;
}

// The position of Value; appended first when the array does not hold it yet.
template <typename TArray> int ArrayAddUnique(TArray& Arr, const typename TArray::value_type& Value)
{
    const int Found = ArrayIndexOf(Arr, Value);
    if (Found >= 0)
        return Found;
    Arr.push_back(Value);
    return static_cast<int>(Arr.size()) - 1;
}

// Removes the first element equal to Value, if any.
template <typename TArray> void ArrayRemove(TArray& Arr, const typename TArray::value_type& Value)
{
    const int Found = ArrayIndexOf(Arr, Value);
    if (Found >= 0)
        Arr.erase(Arr.begin() + Found);
}

// The element texts joined by Separator; empty for an empty array.
template <typename TArray> QString ArrayToStr(const TArray& Arr, const QString& Separator)
{
    QString Result;
    bool First = true;
    for (const auto& Element : Arr) {
        if (!First)
            Result += Separator;
        Result += ArrayElement::ToText(Element);
        First = false;
    }
    return Result;
}

// Replaces Arr by the tokens of Text between the occurrences of Separator, each trimmed and
// converted; the rest after the last Separator is the last token even when empty. An empty Text
// gives an empty array. A token that does not convert throws EConvertError and leaves Arr holding
// the tokens converted so far.
template <typename TArray>
void StrToArray(const QString& Text, TArray& Arr, const QString& Separator)
{
    Arr.clear();
    if (Text.isEmpty())
        return;
    qsizetype Start = 0;
    for (;;) {
        const qsizetype Found = Separator.isEmpty() ? -1 : Text.indexOf(Separator, Start);
        const QString Token
            = TrimText(Found < 0 ? Text.mid(Start) : Text.mid(Start, Found - Start));
        typename TArray::value_type Element {};
        ArrayElement::FromText(Token, Element);
        Arr.push_back(Element);
        if (Found < 0)
            return;
        Start = Found + Separator.size();
    }
}

bool CardinalArrayContains(const TCardinalDynArray& Arr, std::uint32_t Value);
bool StringArrayContains(const TStringDynArray& Arr, const QString& Text);
int CardinalArrayAddUnique(TCardinalDynArray& Arr, std::uint32_t Value);
int StringArrayAddUnique(TStringDynArray& Arr, const QString& Text);
void StringArrayRemove(TStringDynArray& Arr, const QString& Text);

QString ByteArrayToStr(const TByteDynArray& Arr, const QString& Separator);
QString WordArrayToStr(const TWordDynArray& Arr, const QString& Separator);
QString IntegerArrayToStr(const TIntegerDynArray& Arr, const QString& Separator);
QString CardinalArrayToStr(const TCardinalDynArray& Arr, const QString& Separator);
QString DoubleArrayToStr(const TDoubleDynArray& Arr, const QString& Separator);
QString StringArrayToStr(const TStringDynArray& Arr, const QString& Separator);

void StrToByteArray(const QString& Text, TByteDynArray& Arr, const QString& Separator);
void StrToWordArray(const QString& Text, TWordDynArray& Arr, const QString& Separator);
void StrToIntegerArray(const QString& Text, TIntegerDynArray& Arr, const QString& Separator);
void StrToCardinalArray(const QString& Text, TCardinalDynArray& Arr, const QString& Separator);
void StrToDoubleArray(const QString& Text, TDoubleDynArray& Arr, const QString& Separator);
void SplitToArray(const QString& Text, TStringDynArray& Arr, const QString& Separator);
