#pragma once
#include "foundation/EnumSet.h"

// Option sets of a TVtTreeView, grouped as the tree's users set them. Options without an effect
// on this tree (animation, blending) are kept so that users can state them.

enum TVtAnimationOption { toAnimatedToggle };
using TVtAnimationOptions = TEnumSet<TVtAnimationOption, 1>;

enum TVtAutoOption {
    toAutoDropExpand,          // a collapsed node held under a drag for a moment expands
    toAutoScroll,              // a drag near the top or bottom edge scrolls the tree
    toAutoScrollOnExpand,
    toAutoSort,                // the tree is sorted again when the header's sort column changes
    toAutoTristateTracking,    // a user's check of a tri-state box moves the boxes below and above
    toAutoDeleteMovedNodes,    // nodes moved to another tree or program by a drag are deleted here
    toAutoChangeScale,
    toDisableAutoscrollOnFocus,
};
using TVtAutoOptions = TEnumSet<TVtAutoOption, 8>;

enum TVtMiscOption {
    toAcceptOLEDrop,           // the tree takes drops (OnDragOver decides which)
    toCheckSupport,            // nodes with a check type show their boxes
    toFullRepaintOnResize,
    toFullRowDrag,
    toInitOnSave,
    toToggleOnDblClick,        // a double click expands or collapses the node
    toWheelPanning,
    toReadOnly,                // no check box changes and no editing by the user
    toEditOnClick,             // a click on the focused cell starts editing it
    toEditable,                // cells can be edited in place (F2, EditNode, the clicks below)
    toEditOnDblClick,          // a double click on a cell starts editing it
};
using TVtMiscOptions = TEnumSet<TVtMiscOption, 11>;

enum TVtPaintOption {
    toHideFocusRect,
    toPopupMode,
    toShowBackground,
    toShowButtons,             // expand buttons before nodes with children
    toShowDropmark,            // the place a drag would drop at is marked
    toShowHorzGridLines,       // a line along the bottom of every row
    toShowRoot,                // top-level nodes get buttons and lines too
    toShowTreeLines,           // dotted lines join every node to its parent and siblings
    toShowVertGridLines,       // a line at the right edge of every column's cells
    toUseBlendedImages,
    toUseBlendedSelection,
    toFullVertGridLines,       // with toShowVertGridLines, the lines go on below the last row
};
using TVtPaintOptions = TEnumSet<TVtPaintOption, 12>;

enum TVtSelectionOption {
    toDisableDrawSelection,
    toExtendedFocus,           // any column may take the focus, not only the main column
    toFullRowSelect,
    toLevelSelectConstraint,
    toMultiSelect,
    toRightClickSelect,
    toSiblingSelectConstraint,
    toSimpleDrawSelection,
};
using TVtSelectionOptions = TEnumSet<TVtSelectionOption, 8>;

enum TVtStringOption {
    toSaveCaptions,
    toShowStaticText,
    toAutoAcceptEditChange,    // an editor that loses the focus keeps its text (else it is dropped)
};
using TVtStringOptions = TEnumSet<TVtStringOption, 3>;

struct TVtTreeOptions
{
    TVtAnimationOptions AnimationOptions;
    TVtAutoOptions AutoOptions{toAutoDropExpand, toAutoTristateTracking, toAutoScrollOnExpand,
                               toAutoDeleteMovedNodes, toAutoChangeScale};
    TVtMiscOptions MiscOptions{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave,
                               toToggleOnDblClick, toWheelPanning, toEditOnClick};
    TVtPaintOptions PaintOptions{toShowButtons, toShowDropmark, toShowRoot, toShowTreeLines,
                                 toUseBlendedImages};
    TVtSelectionOptions SelectionOptions;
    TVtStringOptions StringOptions{toSaveCaptions, toAutoAcceptEditChange};
};

// Column options.
enum TVtColumnOption {
    coAllowClick,      // a click on the caption raises the header click
    coDraggable,
    coEnabled,
    coParentBidiMode,
    coParentColor,
    coResizable,
    coShowDropMark,
    coVisible,
    coAllowFocus,      // the column may hold the focus
};
using TVtColumnOptions = TEnumSet<TVtColumnOption, 9>;

// Header options.
enum TVtHeaderOption {
    hoAutoResize,      // the auto-size column takes the width the others leave
    hoColumnResize,
    hoDrag,
    hoShowImages,
    hoShowSortGlyphs,
    hoVisible,
};
using TVtHeaderOptions = TEnumSet<TVtHeaderOption, 6>;

// Where a drag would drop, relative to the node under the mouse.
enum TVtDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };
// Whether a drag starts by itself (dmAutomatic) or only where OnDragAllowed allows it.
enum TVtDragMode { dmManual, dmAutomatic };
// The moment of a drag that OnDragOver is asked about.
enum TVtDragState { dsDragEnter, dsDragMove, dsDragLeave };

// Text alignment of a column; the numbers are stored in saved layouts.
enum TVtAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Where a column's caption image sits beside its text.
enum TVtGlyphLayout { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };
