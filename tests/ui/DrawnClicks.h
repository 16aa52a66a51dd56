#pragma once
#include "platform/vtree/VtTreeView.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Clicks on what a tree draws, found from its pixels and delivered as a display delivers them.

// Clicks the left button at Pos of Widget through its top-level window: the application hands the
// press and the release to the window, which forwards them to the widget under the point, as it
// does with a user's click. The window must be shown; a test failure when it has no window.
inline void ClickThroughWindow(QWidget& Widget, QPoint Pos)
{
    QWidget* Top = Widget.window();
    QWindow* Handle = Top->windowHandle();
    ASSERT_NE(Handle, nullptr) << "the widget's window is not shown";
    QTest::mouseClick(Handle, Qt::LeftButton, Qt::NoModifier, Widget.mapTo(Top, Pos));
    QCoreApplication::processEvents();
}

namespace DrawnClicksDetail {

// A picture of the same size that leaves no ink.
inline QIcon Blank(const QIcon& Icon)
{
    if (Icon.isNull())
        return Icon;
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::transparent);
    return QIcon(Pixmap);
}

// The bounding box of the pixels in which two pictures of Area differ, in Area's coordinates.
inline QRect Changed(const QImage& Before, const QImage& After, const QRect& Area)
{
    const QImage Left = Before.convertToFormat(QImage::Format_ARGB32);
    const QImage Right = After.convertToFormat(QImage::Format_ARGB32);
    const qreal Ratio = Before.devicePixelRatio();
    QRect Box;
    for (int Y = 0; Y < Left.height() && Y < Right.height(); ++Y)
        for (int X = 0; X < Left.width() && X < Right.width(); ++X)
            if (Left.pixel(X, Y) != Right.pixel(X, Y))
                Box |= QRect(int(X / Ratio), int(Y / Ratio), 1, 1);
    return Box.translated(Area.topLeft());
}

}  // namespace DrawnClicksDetail

// The rectangle of Tree's viewport in which Part (hiOnItemCheckbox, hiOnStateIcon,
// hiOnStateIcon2, hiOnNormalIcon or hiOnItemLabel) of Node's cell in Column is drawn: the pixels
// of the cell that change when that part alone changes (the check box shows the other state, the
// picture or the text is left out), each change undone at once. Scrolls the cell into view first;
// empty when nothing of the part is drawn.
inline QRect DrawnRect(TVtTreeView& Tree, TVtNode Node, int Column, TVtHitPosition Part)
{
    using namespace DrawnClicksDetail;
    const QModelIndex Index = Tree.Model().IndexOf(Node, std::max(Column, 0));
    Tree.scrollTo(Index);
    QCoreApplication::processEvents();
    const QRect Area = Tree.visualRect(Index) & Tree.viewport()->rect();
    if (Area.isEmpty())
        return QRect();
    const auto Paint = [&] { return Tree.viewport()->grab(Area).toImage(); };
    const QImage Drawn = Paint();
    QImage Without;
    const auto WithoutImage = [&](std::function<QIcon(int)>& List) {
        std::function<QIcon(int)> Kept = List;
        if (!Kept)
            return;
        List = [&Kept](int Image) { return Blank(Kept(Image)); };
        Without = Paint();
        List = std::move(Kept);
    };
    switch (Part) {
    case hiOnItemCheckbox: {
        TVtNodeStore& Store = Tree.Store();
        const TVtCheckState Kept = Store.CheckState(Node);
        Store.SetCheckStateDirect(Node, IsChecked(Kept) ? csUncheckedNormal : csCheckedNormal);
        Without = Paint();
        Store.SetCheckStateDirect(Node, Kept);
        break;
    }
    case hiOnStateIcon:
        WithoutImage(Tree.StateImages);
        break;
    case hiOnStateIcon2:
        WithoutImage(Tree.StateImages2);
        break;
    case hiOnNormalIcon:
        WithoutImage(Tree.Images);
        break;
    case hiOnItemLabel: {
        auto Kept = Tree.OnGetText;
        Tree.OnGetText = [&](TVtNode Each, int EachColumn, TVtTextType Type, QString& Text) {
            if (Kept && (Each != Node || EachColumn != Column))
                Kept(Each, EachColumn, Type, Text);
        };
        Without = Paint();
        Tree.OnGetText = std::move(Kept);
        break;
    }
    default:
        ADD_FAILURE() << "no drawn part " << int(Part);
        return QRect();
    }
    QCoreApplication::processEvents();
    return Without.isNull() ? QRect() : Changed(Drawn, Without, Area);
}

// Clicks the middle of the drawn rectangle of Part of Node's cell in Column (DrawnRect) through
// the tree's window. A test failure, and no click, when the part is not drawn.
inline void ClickDrawn(TVtTreeView& Tree, TVtNode Node, int Column, TVtHitPosition Part)
{
    const QRect Drawn = DrawnRect(Tree, Node, Column, Part);
    ASSERT_FALSE(Drawn.isEmpty()) << "part " << int(Part) << " is not drawn";
    ClickThroughWindow(*Tree.viewport(), Drawn.center());
}

// The columns (as the events see them) in which Node's cell draws an image.
inline std::vector<int> ColumnsWithImages(TVtTreeView& Tree, TVtNode Node)
{
    std::vector<int> Columns;
    for (int Column = 0; Column < std::max(Tree.Header().Count(), 1); ++Column)
        if (!DrawnRect(Tree, Node, Tree.EventColumn(Column), hiOnNormalIcon).isEmpty())
            Columns.push_back(Tree.EventColumn(Column));
    return Columns;
}
