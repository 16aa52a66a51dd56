#include "platform/vtree/VtTreeDelegate.h"

#include "foundation/DrawnText.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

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
    // The parts before the text, as a row of the view's height lays them out.
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    const int Parts =
        Node ? FTree.LayoutCell(Node, Index.column(), QRect(0, 0, 0, FTree.FNodeHeight)).Text.left() : 0;
    return QSize(Parts + QStyledItemDelegate::sizeHint(Option, Index).width(), FTree.FNodeHeight);
}

void TVtTreeView::TDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                   const QModelIndex& Index) const
{
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    if (!Node) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    const TVtCellLayout Layout = FTree.LayoutCell(Node, Index.column(), Option.rect);
    QStyleOptionViewItem Cell = Option;
    initStyleOption(&Cell, Index);
    QStyle* Style = FTree.style();
    // The background and the selection lie under every part of the cell.
    Style->drawPrimitive(QStyle::PE_PanelItemViewItem, &Cell, Painter, &FTree);
    Painter->save();
    Painter->setClipRect(Option.rect, Qt::IntersectClip);
    if (!Layout.CheckBox.isEmpty()) {
        QStyleOptionViewItem Box = Cell;
        Box.rect = Layout.CheckBox;
        Box.state &= ~QStyle::State_HasFocus;
        Box.state |= Layout.Check == Qt::Checked            ? QStyle::State_On
                     : Layout.Check == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                            : QStyle::State_Off;
        Style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &Box, Painter, &FTree);
    }
    if (!Layout.StateImage.isEmpty())
        Layout.StateIcon.paint(Painter, Layout.StateImage);
    if (!Layout.StateImage2.isEmpty())
        Layout.StateIcon2.paint(Painter, Layout.StateImage2);
    if (!Layout.Image.isEmpty()) {
        // The image follows the row's state as an item view's decoration does.
        const QIcon::Mode Mode = !(Cell.state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (Cell.state & QStyle::State_Selected) ? QIcon::Selected
                                                                          : QIcon::Normal;
        Layout.Icon.paint(Painter, Layout.Image, Qt::AlignCenter, Mode);
    }
    Painter->restore();
    // The text as QStyledItemDelegate::paint draws it, from the options already made: asking the
    // cell's roles again would cost as much as the rest of the cell.
    Cell.rect = Layout.Text;
    if (!IsOneLine(Cell)) {
        Style->drawControl(QStyle::CE_ItemViewItem, &Cell, Painter, &FTree);
        return;
    }
    // The style lays a text out once to place each part of the item, again to elide it and once
    // more to draw it: for the one line of a plain cell that was most of a page's first paint.
    // The style draws the item without its text and the text is laid out once here.
    const QString Text = std::exchange(Cell.text, QString());
    Style->drawControl(QStyle::CE_ItemViewItem, &Cell, Painter, &FTree);
    Cell.text = Text;
    DrawOneLine(Painter, Cell);
}

bool TVtTreeView::TDelegate::editorEvent(QEvent* Event, QAbstractItemModel* Model,
                                         const QStyleOptionViewItem& Option, const QModelIndex& Index)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    case QEvent::KeyPress:
        // Space and Select toggle the box of the focused row, whichever of its cells is current
        // (a click in another column makes that cell current); where the box is drawn does not
        // matter.
        return QStyledItemDelegate::editorEvent(
            Event, Model, Option, Index.siblingAtColumn(FTree.FModel->CheckColumn()));
    default:
        return false;
    }
    const Qt::ItemFlags Flags = Model->flags(Index);
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (!Node || Mouse->button() != Qt::LeftButton || !(Flags & Qt::ItemIsUserCheckable)
        || !(Flags & Qt::ItemIsEnabled) || !(Option.state & QStyle::State_Enabled))
        return false;
    const TVtCellLayout Layout = FTree.LayoutCell(Node, Index.column(), Option.rect);
    if (Layout.CheckBox.isEmpty() || !Layout.CheckBox.contains(Mouse->position().toPoint()))
        return false;
    if (Event->type() != QEvent::MouseButtonRelease)
        return true;
    return Model->setData(Index, Layout.Check == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                          Qt::CheckStateRole);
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

void TVtTreeView::TDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                                  const QModelIndex& Index) const
{
    QStyleOptionViewItem Text = Option;
    if (const TVtNode Node = FTree.FModel->NodeOf(Index))
        Text.rect = FTree.LayoutCell(Node, Index.column(), Option.rect).Text;
    QStyledItemDelegate::updateEditorGeometry(Editor, Text, Index);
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
    const TVtNode Node = FTree.FModel->NodeOf(Index);
    if (!Node) {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->features.setFlag(QStyleOptionViewItem::HasCheckIndicator, false);
        Option->features.setFlag(QStyleOptionViewItem::HasDecoration, false);
        Option->icon = QIcon();
        return;
    }
    // What QStyledItemDelegate::initStyleOption takes from the model's roles, taken from the tree
    // itself: a cell has no font, colour or background role of its own, and its check box and
    // image are the cell's own parts (LayoutCell), so neither is looked up here.
    const TVtItemModel::TQuery Query(*FTree.FModel);
    FTree.FStore->InitNode(Node);
    const int Column = Index.column();
    const int EventsColumn = FTree.EventColumn(Column);
    Option->index = Index;
    Option->features.setFlag(QStyleOptionViewItem::HasCheckIndicator, false);
    Option->features.setFlag(QStyleOptionViewItem::HasDecoration, false);
    Option->features.setFlag(QStyleOptionViewItem::HasDisplay, true);
    Option->icon = QIcon();
    Option->text = displayText(FTree.DoGetText(Node, EventsColumn, ttNormal), Option->locale);
    if (const std::optional<Qt::Alignment> Alignment = FTree.CellAlignment(Column))
        Option->displayAlignment = *Alignment;
    Option->backgroundBrush = QBrush();
    Option->styleObject = nullptr;
    TVtCellLook Look{Option->font, Option->palette.color(QPalette::Text)};
    FTree.DoPaintText(Node, EventsColumn, ttNormal, Look);
    if (Look.Font != Option->font) {
        Option->font = Look.Font;
        Option->fontMetrics = QFontMetrics(Look.Font);
    }
    Option->palette.setColor(QPalette::Text, Look.Color);
}

bool TVtTreeView::TDelegate::IsOneLine(const QStyleOptionViewItem& Cell)
{
    if (Cell.features & QStyleOptionViewItem::WrapText || Cell.state & QStyle::State_Editing
        || Cell.state & QStyle::State_HasFocus)
        return false;
    // Line breaks, and the separator of a text's length variants that only the font metrics know.
    for (const QChar Char : Cell.text)
        if (Char == QLatin1Char('\n') || Char == QLatin1Char('\r') || Char == QChar::LineSeparator
            || Char == QChar::ParagraphSeparator || Char == QChar(0x9C))
            return false;
    return true;
}

void TVtTreeView::TDelegate::DrawOneLine(QPainter* Painter, const QStyleOptionViewItem& Cell) const
{
    if (Cell.text.isEmpty())
        return;
    // Where and how the common style draws an item's text: inside a margin of the focus frame's,
    // the line centred as a whole in the height, elided to the width, in the text colour of the
    // item's state.
    const int Margin =
        FTree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &FTree) + 1;
    const QRect Area = Cell.rect.adjusted(Margin, 0, -Margin, 0);
    QTextOption Option;
    Option.setWrapMode(QTextOption::ManualWrap);
    Option.setTextDirection(Cell.direction);
    Option.setAlignment(QStyle::visualAlignment(Cell.direction, Cell.displayAlignment));
    QTextLayout Line(Cell.text, Cell.font);
    LayOut(Line, Option, Area.width());
    const QRect Placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, Cell.displayAlignment,
                                             Line.boundingRect().size().toSize(), Area);
    if (Line.lineAt(0).height() + Placed.top() <= Area.top())
        return;
    // Where not even the ellipsis fits, nothing is drawn.
    const bool Elide = Line.lineAt(0).naturalTextWidth() > Area.width();
    QTextLayout Elided;
    if (Elide) {
        Elided.setText(
            QFontMetricsF(Cell.font).elidedText(Cell.text, Cell.textElideMode, Area.width()));
        if (Elided.text().isEmpty())
            return;
        Elided.setFont(Cell.font);
        LayOut(Elided, Option, Area.width());
    }
    QPalette::ColorGroup Group =
        Cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (Group == QPalette::Normal && !(Cell.state & QStyle::State_Active))
        Group = QPalette::Inactive;
    Painter->save();
    Painter->setClipRect(Cell.rect, Qt::IntersectClip);
    Painter->setPen(Cell.palette.color(
        Group, Cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    (Elide ? Elided : Line).draw(Painter, QPointF(Area.x(), Placed.top()));
    Painter->restore();
}

void TVtTreeView::TDelegate::LayOut(QTextLayout& Layout, const QTextOption& Option, int Width)
{
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    Line.setLineWidth(Width);
    Line.setPosition(QPointF(0, 0));
    Layout.endLayout();
}
