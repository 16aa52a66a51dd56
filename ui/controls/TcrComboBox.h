#pragma once
#include "ui/style/FlatFrame.h"
#include "ui/style/NotifyEvent.h"

#include <QComboBox>

#include <functional>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TcrCustomComboBox;
// Draws item Index into Rect (selected or not); replaces the default text drawing.
using TDrawItemEvent =
    std::function<void(TcrCustomComboBox* Sender, QPainter& Painter, int Index, const QRect& Rect, bool Selected)>;

// The flat combo box: three-ring frame and background by the state colour rules, a narrow flat
// drop button and a thin selection strip beside it, and a read-only mode in which the user sees
// the selection but cannot change it (no list, no selection keys, no wheel). OnChange fires when
// the user selects an item (by the list, the keys or typing), never when the program does.
// A Sorted combo box keeps its items in the text order of the Czech locale, ignoring letter case:
// an item put anywhere moves to its place (items of an equal text keep their order, so an added
// one goes after them), and the selected item stays selected.
//
// The items keep their texts whole, and what Qt lays out of them (the box, the list, the size
// hints: every use of an item's display role) is at most kMaxDrawnText characters of each
// (DrawnText), since Qt measures and draws an item's text whole at every paint. currentText,
// itemText and findText hide QComboBox's own, which read the display role: through a
// TcrCustomComboBox they give and match the whole texts. An editable box's edit holds its text
// whole. Main thread only.
class TcrCustomComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TcrCustomComboBox(QWidget* Parent = nullptr);

    static constexpr int kButtonWidth = 11;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool IndicateAsRequired() const { return FIndicateAsRequired; }
    void SetIndicateAsRequired(bool Value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Value) { setCurrentIndex(Value); }
    bool Sorted() const { return FSorted; }
    // True sorts the present items at once; false leaves them in their order.
    void SetSorted(bool Value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }
    bool MouseInControl() const { return FFrame->MouseInControl(); }
    bool DroppedDown() const { return FDroppedDown; }
    QColor Color() const;
    // The flat drop button, in widget coordinates.
    QRect ButtonRect() const;
    // The texts as set, whole.
    QString currentText() const;
    QString itemText(int Index) const;
    int findText(const QString& Text, Qt::MatchFlags Flags = Qt::MatchExactly | Qt::MatchCaseSensitive) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void LayoutEditor();
    void UpdateListColor();
    void SortItems();

    bool FReadOnly = false;
    bool FIndicateAsRequired = false;
    bool FDroppedDown = false;
    bool FSorted = false;
    bool FSorting = false;  // SortItems is moving rows: their insertions are its own
    TComboBoxStyle FStyle = csOwnerDrawFixed;
    TFlatFrame* FFrame;
};

class TcrComboBox : public TcrCustomComboBox
{
    Q_OBJECT
public:
    using TcrCustomComboBox::TcrCustomComboBox;
};
