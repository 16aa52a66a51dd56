/*
 * Implements the callback-driven heap sort and binary search, the per-type text conversions behind
 * the generic array templates, and named wrappers that fix those templates to concrete array
 * types. HeapSort and BinarySearch never touch elements themselves; they only pass positions to
 * the caller's compare, swap and probe callbacks. The ToText and FromText overloads are picked by
 * element type inside ArrayToStr and StrToArray. A failed numeric parse throws EConvertError
 * quoting the token.
 */
#include "foundation/ArrayHelpers.h"

#include <cstdint>

void HeapSort(int Count, const TIndexSwapProc& Swap, const TIndexCompareFunc& Compare)
{
    // Positions are computed in 64 bits so that 2k+2 cannot overflow for large counts.
    using TPos = std::int64_t;
    // Narrowing back is lossless because every position stays below Count.
    auto At = [](TPos Position) { return static_cast<int>(Position); };
    for (TPos I = 1; I < Count; ++I) {
        TPos K = I;
        while (K > 0 && Compare(At(K), At((K - 1) / 2)) > 0) {
            Swap(At(K), At((K - 1) / 2));
            K = (K - 1) / 2;
        }
    }
    // The second phase moves the maximum to position N and sifts the new root down within 0..N-1.
    // With values [1,3,2], the build gives [3,1,2]; N=2 swaps to [2,1,3] and the lone left child 1
    // stays; N=1 swaps to [1,2,3].
    for (TPos N = TPos(Count) - 1; N >= 1; --N) {
        Swap(At(N), 0);
        TPos K = 0;
        // Continues only while both children lie inside 0..N-1 and the node is smaller than at
        // least one of them; it then swaps with the larger child.
        while (2 * K + 2 < N
            && (Compare(At(K), At(2 * K + 1)) < 0 || Compare(At(K), At(2 * K + 2)) < 0)) {
            // On equal children the right one moves up.
            if (Compare(At(2 * K + 1), At(2 * K + 2)) > 0) {
                Swap(At(K), At(2 * K + 1));
                K = 2 * K + 1;
            } else {
                Swap(At(K), At(2 * K + 2));
                K = 2 * K + 2;
            }
        }
        // A last node with only a left child inside the range.
        if (2 * K + 1 == N - 1 && Compare(At(K), At(2 * K + 1)) < 0)
            Swap(At(K), At(2 * K + 1));
    }
}

// Lo never passes Hi, and when they are equal the two final probes hit the same position.
int BinarySearch(int Count, const TIndexProbeFunc& Probe)
{
    if (Count <= 0)
        return -1;
    int Lo = 0;
    int Hi = Count - 1;
    // Halves while at least three candidates remain, then tests both ends. With Count=5 and the
    // key at 4, Mid=2 probes negative so Lo=3; 3+1<4 fails, so positions 3 and 4 are probed and 4
    // is returned.
    while (Lo + 1 < Hi) {
        // Lo plus half the gap, so the sum Lo+Hi is never formed and cannot overflow.
        const int Mid = Lo + (Hi - Lo) / 2;
        const int Result = Probe(Mid);
        if (Result == 0)
            return Mid;
        if (Result > 0)
            Hi = Mid - 1;
        else
            Lo = Mid + 1;
    }
    if (Probe(Lo) == 0)
        return Lo;
    if (Probe(Hi) == 0)
        return Hi;
    return -1;
}

namespace ArrayElement {

namespace {

// Shared by the Byte, Word and Integer parsers; a token ParseInt rejects throws EConvertError
// quoting the token.
std::int32_t ParseInteger32(const QString& Token)
{
    std::int32_t Value = 0;
    if (!ParseInt(Token, Value))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(Token).toStdString());
    return Value;
}

}  // namespace

QString ToText(std::uint8_t Value)
{
    return QString::number(Value);
}

QString ToText(std::uint16_t Value)
{
    return QString::number(Value);
}

QString ToText(std::int32_t Value)
{
    return QString::number(Value);
}

QString ToText(std::uint32_t Value)
{
    return QString::number(Value);
}

QString ToText(double Value)
{
    return FloatToText(Value);
}

// Keeps the low 8 bits of the 32-bit value: 300 gives 44 and -1 gives 255.
void FromText(const QString& Token, std::uint8_t& Value)
{
    Value = static_cast<std::uint8_t>(ParseInteger32(Token));
}

// Keeps the low 16 bits: 70000 gives 4464.
void FromText(const QString& Token, std::uint16_t& Value)
{
    Value = static_cast<std::uint16_t>(ParseInteger32(Token));
}

void FromText(const QString& Token, std::int32_t& Value)
{
    Value = ParseInteger32(Token);
}

// Parsed in 64 bits so values above the Integer range are accepted, then the low 32 bits are kept:
// -1 gives 4294967295.
void FromText(const QString& Token, std::uint32_t& Value)
{
    std::int64_t Wide = 0;
    if (!ParseInt64(Token, Wide))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(Token).toStdString());
    Value = static_cast<std::uint32_t>(Wide);
}

void FromText(const QString& Token, double& Value)
{
    // Same error rule as the integers, with a floating point message.
    if (!ParseFloat(Token, Value))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(Token).toStdString());
}

// Strings take the token as it is, so this overload never throws.
void FromText(const QString& Token, QString& Value)
{
    Value = Token;
}

}  // namespace ArrayElement

// Each named wrapper fixes a generic template to one array type; matching and text conversion
// follow the ArrayElement rules.
bool CardinalArrayContains(const TCardinalDynArray& Arr, std::uint32_t Value)
{
    return ArrayContains(Arr, Value);
}

bool StringArrayContains(const TStringDynArray& Arr, const QString& Text)
{
    return ArrayContains(Arr, Text);
}

int CardinalArrayAddUnique(TCardinalDynArray& Arr, std::uint32_t Value)
{
    return ArrayAddUnique(Arr, Value);
}

int StringArrayAddUnique(TStringDynArray& Arr, const QString& Text)
{
    return ArrayAddUnique(Arr, Text);
}

void StringArrayRemove(TStringDynArray& Arr, const QString& Text)
{
    ArrayRemove(Arr, Text);
}

QString ByteArrayToStr(const TByteDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

QString WordArrayToStr(const TWordDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

QString IntegerArrayToStr(const TIntegerDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

QString CardinalArrayToStr(const TCardinalDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

QString DoubleArrayToStr(const TDoubleDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

QString StringArrayToStr(const TStringDynArray& Arr, const QString& Separator)
{
    return ArrayToStr(Arr, Separator);
}

void StrToByteArray(const QString& Text, TByteDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}

void StrToWordArray(const QString& Text, TWordDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}

void StrToIntegerArray(const QString& Text, TIntegerDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}

void StrToCardinalArray(const QString& Text, TCardinalDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}

void StrToDoubleArray(const QString& Text, TDoubleDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}

// Splits into trimmed strings: "a, b" with "," gives "a" and "b". An empty Separator keeps the
// whole Text as one token.
void SplitToArray(const QString& Text, TStringDynArray& Arr, const QString& Separator)
{
    StrToArray(Text, Arr, Separator);
}
