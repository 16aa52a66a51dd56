#include "platform/vtree/VtTreeDelegate.h"

#include "foundation/DrawnText.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <utility>

TVtTreeView::TDelegate::TDelegate(TVtTreeView& Tree)
    : QStyledItemDelegate(&Tree)
    , FTree(Tree)
{
}

QString TVtTreeView::TDelegate::displayText(const QVariant& Value, const QLocale& Locale) const
{
    // Painting, measuring and eliding all start from this text: cut before any of them looks at it.
    if (Value.metaType().id() == QMetaType::QString)
        return QStyledItemDelegate::displayText(DrawnText(Value.toString()), Locale);
    return QStyledItemDelegate::displayText(Value, Locale);
}

QSize TVtTreeView::TDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), FTree.FNodeHeight);
}

void TVtTreeView::TDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) const
{
    QStyleOptionViewItem Cell = Option;
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    // The state image, then the second state image, before the node's own.
    for (const auto& [Kind, List] : {std::pair(ikState, &FTree.StateImages),
             std::pair(ikState2, &FTree.StateImages2)}) {
        if (!Node || !*List)
            continue;
        bool Ghosted = false;
        const int State =
            FTree.DoGetImageIndex(Node, Kind, FTree.EventColumn(Index.column()), Ghosted);
        const QIcon Icon = State >= 0 ? (*List)(State) : QIcon();
        if (!Icon.isNull()) {
            const int Size = std::min(16, Cell.rect.height());
            Icon.paint(Painter, QRect(Cell.rect.left() + 1,
                                      Cell.rect.top() + (Cell.rect.height() - Size) / 2, Size, Size));
            Cell.rect.setLeft(Cell.rect.left() + Size + 2);
        }
    }
    QStyledItemDelegate::paint(Painter, Cell, Index);
}

QWidget* TVtTreeView::TDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                              const QModelIndex& Index) const
{
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    const int Column = FTree.EventColumn(Index.column());
    if (!Node || FTree.IsEditing() || !FTree.Editable() || !FTree.DoEditing(Node, Column))
        return nullptr;
    QWidget* Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    FTree.FEdit = TEdit{Editor, Node, Column, FTree.DoGetText(Node, Column, ttNormal)};
    return Editor;
}

void TVtTreeView::TDelegate::setEditorData(QWidget* Editor, const QModelIndex&) const
{
    if (auto* Line = qobject_cast<QLineEdit*>(Editor))
        Line->setText(FTree.FEdit.Original);
}

void TVtTreeView::TDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const
{
    TEdit& Edit = FTree.FEdit;
    if (Editor != Edit.Editor || Edit.DropOnFocusOut)
        return;
    Edit.Committed = true;
    const auto* Line = qobject_cast<QLineEdit*>(Editor);
    if (Line && Line->text() != Edit.Original && FTree.FStore->IsValid(Edit.Node))
        FTree.DoNewText(Edit.Node, Edit.Column, Line->text());
}

bool TVtTreeView::TDelegate::eventFilter(QObject* Object, QEvent* Event)
{
    // An editor that loses the focus keeps its text only with toAutoAcceptEditChange.
    TEdit& Edit = FTree.FEdit;
    const bool Drop = Event->type() == QEvent::FocusOut && Object == Edit.Editor
                      && !FTree.FOptions.StringOptions.Contains(toAutoAcceptEditChange);
    if (Drop)
        Edit.DropOnFocusOut = true;
    const bool Result = QStyledItemDelegate::eventFilter(Object, Event);
    if (Drop && Object == Edit.Editor)
        Edit.DropOnFocusOut = false;
    return Result;
}

void TVtTreeView::TDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    if (!Node)
        return;
    TVtCellLook Look{Option->font, Option->palette.color(QPalette::Text)};
    FTree.DoPaintText(Node, FTree.EventColumn(Index.column()), ttNormal, Look);
    Option->font = Look.Font;
    Option->fontMetrics = QFontMetrics(Look.Font);
    Option->palette.setColor(QPalette::Text, Look.Color);
}
