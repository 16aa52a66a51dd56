#pragma once
#include "ui/style/NotifyEvent.h"

#include <QStringList>
#include <QWidget>

enum TnbScrollType { stAutomatic, stNone, stAlways };

// One page button of the navigation bar.
struct TcrNavItem
{
    QString Caption;
};

// The vertical list of large page buttons at the left of the main window: one item per page, one
// of them active. A click on an item activates it and fires OnChanged. When the items do not fit,
// thin strips with arrows at the top and bottom scroll the list by one item per click. No keyboard
// navigation and no wheel: the main window's pages are reached by the mouse or its own shortcuts.
// A bar made taller scrolls back as far as its items leave room. Main thread only.
class TcrCustomNavBar : public QWidget
{
    Q_OBJECT
public:
    explicit TcrCustomNavBar(QWidget* Parent = nullptr);

    int Count() const { return static_cast<int>(FItems.size()); }
    const TcrNavItem& Item(int Index) const { return FItems.at(Index); }
    void AddItem(const QString& Caption);
    void SetCaption(int Index, const QString& Caption);
    void ClearItems();
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TnbScrollType ScrollType() const { return FScrollType; }
    void SetScrollType(TnbScrollType Value);
    int ActiveItem() const { return FActiveItem; }
    // Below -1 stores -1; an equal value does nothing; a value not below the item count throws
    // "ActiveIndex out of bounds (%d)". Otherwise the item becomes active, is scrolled into view
    // and OnChanged fires.
    void SetActiveItem(int Value);
    int FirstItem() const { return FFirstItem; }
    int HoverItem() const { return FHoverItem; }
    int PressedItem() const { return FPressedItem; }

    // Geometry, in client coordinates.
    bool StripsShown() const;
    QRect ItemArea() const;
    int VisibleCount() const;
    QRect ItemBox(int Position) const;
    // The item at a point, -1 for none.
    int ItemAt(QPoint Point) const;
    // The least item height at which every caption, wrapped as it is painted in the bar's font at
    // the bar's width, shows whole inside its item's frame.
    int CaptionItemHeight() const;

    // The item or the scroll strip at Point; a held press for an item shows it as the chosen one.

    TNotifyEvent OnChanged;

protected:
    static constexpr int kItemMargin = 3;
    static constexpr int kTextInset = 3;  // between an item's box and its caption
    static constexpr int kScrollBarHeight = 11;

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void PaintArrow(QPainter& Painter, bool Up, bool Enabled);
    // The scroll strip at Point, or 0 where there is none.
    int StripAt(QPoint Point) const;

    std::vector<TcrNavItem> FItems;
    int FItemHeight = 70;
    TnbScrollType FScrollType = stAutomatic;
    int FActiveItem = -1;
    int FHoverItem = -1;
    int FPressedItem = -1;
    int FFirstItem = 0;
};

class TcrNavBar : public TcrCustomNavBar
{
    Q_OBJECT
public:
    using TcrCustomNavBar::TcrCustomNavBar;
};
