#pragma once
#include "foundation/EnumSet.h"

#include <cstdint>

// Handle of one node of a TVtNodeStore: a small index, cheap to copy and compare. A
// default-constructed handle is nil. A handle stays valid until its node is deleted; the store may
// give its number to a later node, so holders drop the handles of deleted nodes (OnFreeNode tells
// them). Operations given a nil handle where a parent is expected work on the invisible root.
class TVtNode
{
public:
    static constexpr std::uint32_t kNil = 0xFFFFFFFFu;

    constexpr TVtNode() = default;
    constexpr explicit TVtNode(std::uint32_t Id)
        : FId(Id)
    {
    }

    constexpr std::uint32_t Id() const { return FId; }
    constexpr explicit operator bool() const { return FId != kNil; }
    friend constexpr bool operator==(TVtNode Left, TVtNode Right) = default;

private:
    std::uint32_t FId = kNil;
};

// The kind of check box a node shows.
enum TVtCheckType : std::uint8_t {
    ctNone,
    ctCheckBox,
    ctTriStateCheckBox,
    ctRadioButton,
};

// Check states; the numbers are stored in saved layouts.
enum TVtCheckState : std::uint8_t {
    csUncheckedNormal = 0,
    csUncheckedPressed = 1,
    csCheckedNormal = 2,
    csCheckedPressed = 3,
    csMixedNormal = 4,
    csMixedPressed = 5,
};

// Where MoveTo and InsertNode put a node relative to the target node.
enum TVtAttachMode {
    amNoWhere,
    amInsertBefore,
    amInsertAfter,
    amAddChildFirst,
    amAddChildLast,
};

enum TVtSortDirection {
    sdAscending = 0,
    sdDescending = 1,
};

// States an OnInitNode handler may give a node that is being initialised.
enum TVtInitState {
    ivsHasChildren,
    ivsExpanded,
    ivsSelected,
    ivsDisabled,
};
using TVtInitStates = TEnumSet<TVtInitState, 4>;

// True for the checked states (normal or pressed).
constexpr bool IsChecked(TVtCheckState State)
{
    return State == csCheckedNormal || State == csCheckedPressed;
}
