#pragma once
// Inner workings of the tree view: its cell delegate. Not part of the view's interface.
#include "platform/vtree/VtTreeView.h"

#include <QStyledItemDelegate>

class QTextLayout;
class QTextOption;

// Paints a cell in the parts of the view's LayoutCell (the check box, the state images and the
// image, then the text as the view's DoPaintText styles it), takes the presses on its check box
// and edits it: an editor opens only where the view allows editing the node's cell, covers the
// cell's text, starts from that text, and hands a changed text to DoNewText; an editor that loses
// the focus keeps its text only with toAutoAcceptEditChange. A cell lays out at most
// kMaxDrawnText characters of its text (DrawnText); the model keeps the whole value, and the
// editor starts from it. Owned by its view.
class TVtTreeView::TDelegate : public QStyledItemDelegate
{
public:
    explicit TDelegate(TVtTreeView& Tree);

    QString displayText(const QVariant& Value, const QLocale& Locale) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    // A left button changes the check box when it comes up over the drawn box (a press and a
    // double click there are taken and change nothing); Space changes the box of the current cell.
    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex&) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const override;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;
    // The style lays out the text alone: the check box and the images are the cell's own parts.
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
    // Whether the cell's text is one line the style would lay out plainly: no wrapping, no line
    // break, not being edited and without the focus frame drawn over it.
    static bool IsOneLine(const QStyleOptionViewItem& Cell);
    // Draws the one line of Cell.text in Cell.rect with one layout (two where it is elided), in
    // the place, font and colour where the common style draws an item's text.
    void DrawOneLine(QPainter* Painter, const QStyleOptionViewItem& Cell) const;
    static void LayOut(QTextLayout& Layout, const QTextOption& Option, int Width);

    TVtTreeView& FTree;
};
