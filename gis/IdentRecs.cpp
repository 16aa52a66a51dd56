/*
 * Implements TIdentRecs. Add grows the store by doubling and skips duplicates, Delete shifts the
 * later items down, and Clear releases the store.
 */
#include "gis/IdentRecs.h"

#include "foundation/TextRules.h"

#include <algorithm>

void TIdentRecs::Add(
    TLayerType LayerType, const QString& TableName, const TGrfIdt& Idt, std::int64_t Gid)
{
    // A linear scan, so each Add costs time in proportion to Count.
    for (int I = 0; I < FCount; ++I) {
        const TIdentRec& Item = FData[std::size_t(I)];
        if (Item.LayerType == LayerType && CompareText(Item.TableName, TableName) == 0
            && Item.Idt == Idt)
            return;
    }
    if (FCount >= Capacity())
        FData.resize(std::size_t(std::max(2 * Capacity(), 16)));
    FData[std::size_t(FCount)] = TIdentRec {LayerType, TableName, Idt, Gid};
    ++FCount;
}

void TIdentRecs::Delete(int Index)
{
    if (Index < 0 || Index >= FCount)
        return;
    std::move(FData.begin() + Index + 1, FData.begin() + FCount, FData.begin() + Index);
    --FCount;
    // Resets the vacated last slot so that items beyond Count stay empty.
    FData[std::size_t(FCount)] = TIdentRec();
}

void TIdentRecs::Clear()
{
    FData = std::vector<TIdentRec>();
    FCount = 0;
}
