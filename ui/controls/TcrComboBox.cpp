/*
 * Implements a flat combo box drawn over QComboBox by hand: it paints its own field, selection
 * strip, border, button and arrow, and takes fill and border colours from a TFlatFrame's state.
 * Items live in a model that shortens long display texts, while itemText, findText and currentText
 * read the full EditRole text. A delegate draws list rows through OnDrawItem when that is
 * assigned. Optional sorting puts rows in AnsiCompareText order after each insert and keeps the
 * current item. Read-only mode blocks the popup, the wheel, mouse presses and most keys.
 */
#include "ui/controls/TcrComboBox.h"

#include "foundation/DrawnText.h"
#include "foundation/TextRules.h"
#include "ui/controls/TcrInlineEditButton.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {
// The items of a combo box: each keeps its text whole, and gives at most kMaxDrawnText characters
// of it as its display text, which is all that Qt lays out.
class TComboItems : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        QVariant Value = QStandardItemModel::data(Index, Role);
        // Only over-long display strings are replaced; EditRole and every other role return the
        // stored text unchanged, and itemText and findText read that role.
        if (Role == Qt::DisplayRole && Value.typeId() == QMetaType::QString) {
            const QString Text = Value.toString();
            if (Text.size() > kMaxDrawnText)
                return DrawnText(Text);
        }
        return Value;
    }
};

// Item drawing of the list: OnDrawItem when assigned, else the item's text.
class TComboItemDelegate : public QStyledItemDelegate
{
public:
    explicit TComboItemDelegate(TcrCustomComboBox* Combo)
        : QStyledItemDelegate(Combo)
        , FCombo(Combo)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool Selected = Option.state & QStyle::State_Selected;
        // Saving and restoring around the handler keeps any pen, brush or clip it sets from
        // carrying into the following rows.
        if (FCombo->OnDrawItem) {
            Painter->save();
            FCombo->OnDrawItem(FCombo, *Painter, Index.row(), Option.rect, Selected);
            Painter->restore();
            return;
        }
        // Unselected rows take the combo's current fill colour, not the view's palette, so the
        // list matches the field's state.
        Painter->fillRect(Option.rect,
            Selected ? Option.palette.color(QPalette::Highlight) : FCombo->Color());
        Painter->setPen(Selected ? Option.palette.color(QPalette::HighlightedText)
                                 : FCombo->palette().color(QPalette::Text));
        Painter->drawText(Option.rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
            Index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        // Row height is the combo font's height plus 2, whatever font the option carries.
        Size.setHeight(QFontMetrics(FCombo->font()).height() + 2);
        return Size;
    }

private:
    TcrCustomComboBox* FCombo;
};

void PaintEmbossedArrow(QPainter& Painter, QPoint Centre, bool Up, bool Enabled)
{
    // Each call fills a small up or down triangle centred on Centre plus the shift.
    auto Triangle = [&](QPoint Shift, const QColor& Color) {
        const int X = Centre.x() + Shift.x();
        const int Y = Centre.y() + Shift.y();
        QPolygon Points;
        if (Up)
            Points << QPoint(X - 2, Y + 1) << QPoint(X + 2, Y + 1) << QPoint(X, Y - 1);
        else
            Points << QPoint(X - 2, Y - 1) << QPoint(X + 2, Y - 1) << QPoint(X, Y + 1);
        Painter.setPen(Color);
        Painter.setBrush(Color);
        Painter.drawPolygon(Points);
    };
    if (Enabled) {
        Triangle(QPoint(0, 0), Qt::black);
        return;
    }
    // A disabled arrow is drawn twice, white one pixel right and down and then grey on top, giving
    // an engraved look.
    Triangle(QPoint(1, 1), Qt::white);
    Triangle(QPoint(0, 0), QColor(128, 128, 128));
}
}  // namespace

TcrCustomComboBox::TcrCustomComboBox(QWidget* Parent)
    : QComboBox(Parent)
    , FFrame(new TFlatFrame(this))
{
    QFont Font = font();
    Font.setFamily(QStringLiteral("Verdana"));
    setFont(Font);
    // Model and delegate are parented to the combo, which therefore owns them.
    setModel(new TComboItems(this));
    setItemDelegate(new TComboItemDelegate(this));
    setMaxVisibleItems(8);
    connect(this, &QComboBox::activated, this, [this] { FireEvent(OnChange, this); });
    // Rows are resorted after every insert; the FSorting guard returns early for the rowsInserted
    // that SortItems' own insertRow emits.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (FSorted)
            SortItems();
    });
    // The starting size is 145 pixels wide with the flat edit height.
    resize(145, sizeHint().height());
    UpdateListColor();
}

QColor TcrCustomComboBox::Color() const
{
    return FlatFillColor(FFrame->State());
}

void TcrCustomComboBox::SetReadOnly(bool Value)
{
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    // A line edit exists only in the editable styles, and SetStyle copies FReadOnly into it when
    // it creates one.
    if (lineEdit())
        lineEdit()->setReadOnly(Value);
    FFrame->SetReadOnly(Value);
}

void TcrCustomComboBox::SetIndicateAsRequired(bool Value)
{
    if (FIndicateAsRequired == Value)
        return;
    FIndicateAsRequired = Value;
    FFrame->SetRequired(Value);
}

void TcrCustomComboBox::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    FSorted = Value;
    if (Value)
        SortItems();
}

void TcrCustomComboBox::SortItems()
{
    // A model that is not a QStandardItemModel is left unsorted, and a call during a running sort
    // does nothing.
    auto* Items = qobject_cast<QStandardItemModel*>(model());
    if (!Items || FSorting)
        return;
    const int Column = modelColumn();
    auto TextOf = [&](int Row) { return Items->item(Row, Column)->text(); };
    const int CurrentBefore = currentIndex();
    // The current item is held by pointer because its row changes as rows move, while takeRow and
    // insertRow move the same QStandardItem objects.
    QStandardItem* Current = CurrentBefore >= 0 ? Items->item(CurrentBefore, Column) : nullptr;
    FSorting = true;
    {
        // The rows move one by one; the box shows its selection again only once all stand.
        const QSignalBlocker Blocker(this);
        // Insertion sort: rows already in order (all but a new one, mostly) never move.
        for (int Row = 1; Row < Items->rowCount(); ++Row) {
            const QString Text = TextOf(Row);
            // A row that does not sort before its predecessor is already in place.
            if (AnsiCompareText(TextOf(Row - 1), Text) <= 0)
                continue;
            int Low = 0;
            int High = Row - 1;
            // Binary search over rows 0 to Row-1, which are already sorted. Equal texts stay after
            // earlier ones, so the sort is stable. Example: rows a, c, d, b. At b, Middle 1 (c)
            // sets High to 1, Middle 0 (a) sets Low to 1, and b is inserted at row 1.
            while (Low < High) {  // the first row whose text sorts after Text
                const int Middle = (Low + High) / 2;
                if (AnsiCompareText(TextOf(Middle), Text) <= 0)
                    Low = Middle + 1;
                else
                    High = Middle;
            }
            Items->insertRow(Low, Items->takeRow(Row));
        }
        // With signals blocked, index changes caused by the row moves are not emitted; the current
        // item is put back by its new row, or none.
        setCurrentIndex(Current ? Current->row() : -1);
    }
    FSorting = false;
    // Only a net change of the current row is reported, once, after the signals are unblocked.
    if (currentIndex() != CurrentBefore)
        emit currentIndexChanged(currentIndex());
}

void TcrCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    FStyle = Value;
    // csDropDown and csSimple get a line edit; the other styles are list-only.
    const bool Editable = Value == csDropDown || Value == csSimple;
    setEditable(Editable);
    if (Editable) {
        // The editor is frameless with a transparent base, so the painted flat fill shows through
        // it.
        lineEdit()->setFrame(false);
        QPalette Palette = lineEdit()->palette();
        Palette.setColor(QPalette::Base, Qt::transparent);
        lineEdit()->setPalette(Palette);
        lineEdit()->setReadOnly(FReadOnly);
        LayoutEditor();
    }
    update();
}

QString TcrCustomComboBox::currentText() const
{
    // Without a line edit the full EditRole text of the current row is returned, not the display
    // text that the model may shorten.
    if (lineEdit())
        return QComboBox::currentText();
    return itemText(currentIndex());
}

QString TcrCustomComboBox::itemText(int Index) const
{
    return itemData(Index, Qt::EditRole).toString();
}

int TcrCustomComboBox::findText(const QString& Text, Qt::MatchFlags Flags) const
{
    // Matching on EditRole finds long items by their whole text.
    return findData(Text, Qt::EditRole, Flags);
}

QRect TcrCustomComboBox::ButtonRect() const
{
    // One column of the button width and its frame at the right edge.
    return QRect(width() - kButtonWidth - 2, 0, kButtonWidth + 2, height());
}

QSize TcrCustomComboBox::sizeHint() const
{
    const QSize Size = QComboBox::sizeHint();
    // The width comes from QComboBox; the height is always the flat edit height of the font.
    return QSize(Size.width(), FlatEditHeight(font()));
}

QSize TcrCustomComboBox::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), FlatEditHeight(font()));
}

void TcrCustomComboBox::showPopup()
{
    // A read-only box never opens its list, and OnDropDown is not fired.
    if (FReadOnly)
        return;
    // The list background follows the current fill colour, which depends on the frame state.
    UpdateListColor();
    // The flag is set before OnDropDown and the popup so that the handler and the next paint see
    // the list as open; it turns the arrow up.
    FDroppedDown = true;
    FireEvent(OnDropDown, this);
    QComboBox::showPopup();
    update();
}

void TcrCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // hidePopup can run without a preceding showPopup; the flag makes OnCloseUp fire once for each
    // list that was opened.
    if (FDroppedDown) {
        FDroppedDown = false;
        FireEvent(OnCloseUp, this);
    }
    update();
}

void TcrCustomComboBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const TFlatState Flat = FFrame->State();
    const QColor Fill = FlatFillColor(Flat);
    const QRect Button = ButtonRect();
    // The fill stops at the button column, which the button face covers.
    Painter.fillRect(QRect(0, 0, Button.left(), height()), Fill);

    const QRect Client = rect();
    // The strip is a 5-pixel column just left of the button, inset 3 pixels at top and bottom.
    const QRect Strip(Client.right() - kButtonWidth - 8, Client.top() + 3, 5, Client.height() - 6);
    const bool Editable = FStyle == csDropDown || FStyle == csSimple;
    if (!Editable) {
        // The item area runs from x 4 to one pixel before the strip.
        const QRect ItemArea(4, 3, Strip.left() - 5, Client.height() - 6);
        Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        if (currentIndex() >= 0) {
            // OnDrawItem gets the current row with Selected false, clipped to the item area.
            if (OnDrawItem) {
                Painter.save();
                Painter.setClipRect(ItemArea);
                OnDrawItem(this, Painter, currentIndex(), ItemArea, false);
                Painter.restore();
            } else {
                Painter.drawText(ItemArea, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font()).elidedText(
                        QComboBox::currentText(), Qt::ElideRight, ItemArea.width()));
            }
        }
        // The selection strip, and a frame of its colour around the item while focused.
        const bool Marked = hasFocus() && !FDroppedDown && currentIndex() >= 0;
        // The strip shows the highlight only while the box is focused, closed and has a current
        // item; otherwise it blends into the fill.
        const QColor StripColor = Marked ? palette().color(QPalette::Highlight) : Fill;
        Painter.fillRect(Strip, StripColor);
        if (hasFocus() && !FDroppedDown) {
            Painter.setPen(StripColor);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(QRect(3, 3, Client.width() - 6 - kButtonWidth - 2, Client.height() - 6)
                                 .adjusted(0, 0, -1, -1));
        }
    }

    // The border covers the field and the first pixel of the button column, so the two edges meet.
    PaintFlatBorder(Painter, QRect(0, 0, Button.left() + 1, height()), Flat);
    PaintFlatButtonFace(Painter, Button, false);
    // The arrow points up while the list is open.
    PaintEmbossedArrow(Painter, Button.center(), FDroppedDown, isEnabled());
}

void TcrCustomComboBox::keyPressEvent(QKeyEvent* Event)
{
    if (FReadOnly) {
        // These keys are ignored and go on to the parent, so focus moves and dialog accept and
        // cancel still work on a read-only box.
        switch (Event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            Event->ignore();
            return;
        default:
            // Selection keys, Delete, typed characters: the selection stays.
            Event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(Event);
    // The repaint refreshes the painted item and strip after a key may have changed the selection.
    update();
}

void TcrCustomComboBox::wheelEvent(QWheelEvent* Event)
{
    if (FReadOnly) {
        Event->accept();
        return;
    }
    QComboBox::wheelEvent(Event);
}

void TcrCustomComboBox::mousePressEvent(QMouseEvent* Event)
{
    if (FReadOnly) {
        // A read-only box still takes focus on a click, which shows the focus frame, but its list
        // does not open.
        setFocus(Qt::MouseFocusReason);
        Event->accept();
        return;
    }
    QComboBox::mousePressEvent(Event);
}

void TcrCustomComboBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (FReadOnly) {
        setFocus(Qt::MouseFocusReason);
        Event->accept();
        return;
    }
    QComboBox::mouseDoubleClickEvent(Event);
}

void TcrCustomComboBox::changeEvent(QEvent* Event)
{
    QComboBox::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        // After a font change the box takes the new flat height and tells layouts that its size
        // hint changed.
        resize(width(), FlatEditHeight(font()));
        updateGeometry();
    }
    update();
}

void TcrCustomComboBox::resizeEvent(QResizeEvent* Event)
{
    QComboBox::resizeEvent(Event);
    // The editor is placed again after every resize, because its geometry depends on the width.
    LayoutEditor();
}

void TcrCustomComboBox::LayoutEditor()
{
    // The editor sits inside the 3-pixel inset and stops short of the strip and the button column.
    if (QLineEdit* Editor = lineEdit())
        Editor->setGeometry(3, 3, width() - kButtonWidth - 8 - 3, height() - 6);
}

void TcrCustomComboBox::UpdateListColor()
{
    QPalette Palette = view()->palette();
    // Base takes the same fill colour that the delegate uses for unselected rows.
    Palette.setColor(QPalette::Base, Color());
    view()->setPalette(Palette);
}
