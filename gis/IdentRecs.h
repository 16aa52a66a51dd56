#pragma once
#include "console/soap/AscTypes.h"
#include "gis/GrfIdt.h"

#include <QString>

#include <cstdint>
#include <vector>

// A small growable list of graphic object identifications.

struct TIdentRec
{
    TLayerType LayerType = ltNone;
    QString TableName;  // the graphic file
    TGrfIdt Idt;
    std::int64_t Gid = 0;  // graphic identifier
};

// The items in use are the first Count() of a store of Capacity() items; the items beyond them hold
// the empty identification. The capacity grows by doubling (at least to 16) and shrinks only by
// Clear.
class TIdentRecs
{
public:
    // Appends the identification unless an item has the same layer type, the same table name
    // ignoring the case of A-Z and an equal Idt; the Gid takes no part, so the first one stays.
    void Add(TLayerType LayerType, const QString& TableName, const TGrfIdt& Idt, std::int64_t Gid);
    // Removes the item at Index (0-based); nothing for an index outside 0 .. Count() - 1.
    void Delete(int Index);
    // Frees the store: no items, capacity 0.
    void Clear();

    int Count() const { return FCount; }
    int Capacity() const { return int(FData.size()); }
    // The item at Index, 0 .. Capacity() - 1.
    const TIdentRec& Item(int Index) const { return FData[std::size_t(Index)]; }

private:
    std::vector<TIdentRec> FData;  // its size is the capacity
    std::int32_t FCount = 0;
};

inline const TIdentRec EmptyIdentRec {};
inline const TIdentRecs EmptyIdentRecs {};
