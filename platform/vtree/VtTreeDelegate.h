#pragma once
// Inner workings of the tree view: its cell delegate. Not part of the view's interface.
#include "platform/vtree/VtTreeView.h"

#include <QStyledItemDelegate>

// Paints a cell (the state images, then the cell as the view's DoPaintText styles it) and edits
// it: an editor opens only where the view allows editing the node's cell, starts from the cell's
// text, and hands a changed text to DoNewText; an editor that loses the focus keeps its text
// only with toAutoAcceptEditChange. A cell lays out at most kMaxDrawnText characters of its text
// (DrawnText); the model keeps the whole value, and the editor starts from it. Owned by its view.
class TVtTreeView::TDelegate : public QStyledItemDelegate
{
public:
    explicit TDelegate(TVtTreeView& Tree);

    QString displayText(const QVariant& Value, const QLocale& Locale) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex&) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const override;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
    TVtTreeView& FTree;
};
