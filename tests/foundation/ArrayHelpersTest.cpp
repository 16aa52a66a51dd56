#include "foundation/ArrayHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace {

// Sorts Values through the callbacks only; counts the calls.
int SortThroughCallbacks(std::vector<int>& Values)
{
    int Calls = 0;
    HeapSort(
        static_cast<int>(Values.size()),
        [&](int I, int J) {
            ++Calls;
            std::swap(Values.at(I), Values.at(J));
        },
        [&](int I, int J) {
            ++Calls;
            return Values.at(I) < Values.at(J) ? -1 : Values.at(I) > Values.at(J) ? 1 : 0;
        });
    return Calls;
}

}  // namespace

TEST(HeapSort, AgreesWithStdSortOnRandomArrays)
{
    std::mt19937 Random(20240611);
    for (int Length = 0; Length <= 50; ++Length) {
        for (int Round = 0; Round < 20; ++Round) {
            // Small value ranges give many equal elements.
            std::uniform_int_distribution<int> Value(0, Round % 2 == 0 ? 5 : 1000);
            std::vector<int> Values(Length);
            for (int& Element : Values)
                Element = Value(Random);
            std::vector<int> Expected = Values;
            std::sort(Expected.begin(), Expected.end());
            SCOPED_TRACE(testing::Message() << "length " << Length << " round " << Round);
            SortThroughCallbacks(Values);
            ASSERT_EQ(Values, Expected);
        }
    }
}

TEST(HeapSort, SmallCollections)
{
    std::vector<int> Empty;
    EXPECT_EQ(SortThroughCallbacks(Empty), 0);
    std::vector<int> One {7};
    EXPECT_EQ(SortThroughCallbacks(One), 0);
    std::vector<int> Three {3, 1, 2};
    SortThroughCallbacks(Three);
    EXPECT_EQ(Three, (std::vector<int> {1, 2, 3}));
    std::vector<int> Two {2, 1};
    SortThroughCallbacks(Two);
    EXPECT_EQ(Two, (std::vector<int> {1, 2}));
}

TEST(BinarySearch, FindsOrMissesWithItsProbeOrder)
{
    const struct
    {
        std::vector<int> Values;
        int Key;
        int Expected;
        int Probes;
    } Cases[] = {
        {{1, 3, 5, 7}, 7, 3, 3},
        {{1, 3, 5, 7}, 4, -1, 3},
        {{1, 3, 5, 7}, 1, 0, 2},
        {{1, 3, 5, 7, 9}, 5, 2, 1},
        {{4}, 2, -1, 2},
        {{4}, 4, 0, 1},
        {{}, 1, -1, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "key " << Case.Key << " of " << Case.Values.size());
        int Probes = 0;
        const int Found = BinarySearch(static_cast<int>(Case.Values.size()), [&](int I) {
            ++Probes;
            return Case.Values.at(I) < Case.Key ? -1 : Case.Values.at(I) > Case.Key ? 1 : 0;
        });
        EXPECT_EQ(Found, Case.Expected);
        EXPECT_EQ(Probes, Case.Probes);
    }
}

TEST(BinarySearch, FindsEveryElementOfSortedArrays)
{
    for (int Length = 1; Length <= 40; ++Length) {
        for (int Key = 0; Key < Length; ++Key) {
            const int Found = BinarySearch(Length, [&](int I) { return I - Key; });
            ASSERT_EQ(Found, Key) << "length " << Length;
        }
        EXPECT_EQ(BinarySearch(Length, [&](int I) { return 2 * I - 1; }), -1);
    }
}

TEST(ArrayHelpers, StringsCompareIgnoringAsciiCaseOnly)
{
    TStringDynArray Names {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("čas")};
    EXPECT_TRUE(StringArrayContains(Names, QStringLiteral("BETA")));
    EXPECT_FALSE(StringArrayContains(Names, QStringLiteral("Čas")));
    EXPECT_EQ(StringArrayAddUnique(Names, QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(Names.size(), 3);
    EXPECT_EQ(StringArrayAddUnique(Names, QStringLiteral("Čas")), 3);

    TStringDynArray Twice {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("A")};
    StringArrayRemove(Twice, QStringLiteral("a"));
    EXPECT_EQ(Twice, (TStringDynArray {QStringLiteral("b"), QStringLiteral("A")}));
    StringArrayRemove(Twice, QStringLiteral("x"));
    EXPECT_EQ(Twice.size(), 2);

    TCardinalDynArray Ids {5, 4000000000u};
    EXPECT_TRUE(CardinalArrayContains(Ids, 4000000000u));
    EXPECT_EQ(CardinalArrayAddUnique(Ids, 5), 0);
    EXPECT_EQ(CardinalArrayAddUnique(Ids, 6), 2);
}

TEST(ArrayHelpers, JoinsElementTexts)
{
    EXPECT_EQ(IntegerArrayToStr({1, 2, 3}, QStringLiteral(";")), QStringLiteral("1;2;3"));
    EXPECT_EQ(IntegerArrayToStr({}, QStringLiteral(";")), QString());
    EXPECT_EQ(IntegerArrayToStr({-7}, QStringLiteral(";")), QStringLiteral("-7"));
    EXPECT_EQ(
        DoubleArrayToStr({1.5, 1e15, 0.1}, QStringLiteral(", ")), QStringLiteral("1.5, 1E15, 0.1"));
    EXPECT_EQ(CardinalArrayToStr({4294967295u}, QStringLiteral(";")), QStringLiteral("4294967295"));
    EXPECT_EQ(StringArrayToStr(
                  {QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("\\")),
        QStringLiteral("a\\\\b"));
}

TEST(ArrayHelpers, SplitsTrimmedTokens)
{
    const struct
    {
        const char* Text;
        std::vector<std::int32_t> Expected;  // empty with Throws: the call raises
        bool Throws;
    } Cases[] = {
        {"1; 2 ;3", {1, 2, 3}, false},
        {"", {}, false},
        {"  42\t", {42}, false},
        {"1;2;", {}, true},
        {"1;x;3", {}, true},
        {"1.5", {}, true},
        {"9999999999", {}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TIntegerDynArray Values {99};
        if (Case.Throws) {
            EXPECT_THROW(
                StrToIntegerArray(QString::fromUtf8(Case.Text), Values, QStringLiteral(";")),
                EConvertError);
        } else {
            StrToIntegerArray(QString::fromUtf8(Case.Text), Values, QStringLiteral(";"));
            EXPECT_EQ(Values, Case.Expected);
        }
    }

    TByteDynArray Bytes;
    StrToByteArray(QStringLiteral("300"), Bytes, QStringLiteral(";"));
    EXPECT_EQ(Bytes, TByteDynArray {44});
    TWordDynArray Words;
    StrToWordArray(QStringLiteral("65537;-1"), Words, QStringLiteral(";"));
    EXPECT_EQ(Words, (TWordDynArray {1, 65535}));
    TCardinalDynArray Cardinals;
    StrToCardinalArray(QStringLiteral("4294967295;4294967297"), Cardinals, QStringLiteral(";"));
    EXPECT_EQ(Cardinals, (TCardinalDynArray {4294967295u, 1}));
    TDoubleDynArray Doubles;
    StrToDoubleArray(QStringLiteral("1.25 ; -2E3"), Doubles, QStringLiteral(";"));
    EXPECT_EQ(Doubles, (TDoubleDynArray {1.25, -2000.0}));

    TStringDynArray Parts;
    SplitToArray(QStringLiteral("a;b;"), Parts, QStringLiteral(";"));
    EXPECT_EQ(Parts, (TStringDynArray {QStringLiteral("a"), QStringLiteral("b"), QString()}));
    SplitToArray(QStringLiteral(" x -- y "), Parts, QStringLiteral("--"));
    EXPECT_EQ(Parts, (TStringDynArray {QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(ArrayHelpers, FailedSplitKeepsTheTokensConvertedSoFar)
{
    TIntegerDynArray Values;
    EXPECT_THROW(
        StrToIntegerArray(QStringLiteral("1;2;x;4"), Values, QStringLiteral(";")), EConvertError);
    EXPECT_EQ(Values, (TIntegerDynArray {1, 2}));
}
