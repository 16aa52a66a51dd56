#pragma once
// Inner workings of the tree view and its header: how a column's alignment lays a text out.
#include "platform/vtree/VtOptions.h"

#include <Qt>

// The column's alignment horizontally, the text centred vertically.
inline Qt::Alignment QtAlignment(TVtAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
