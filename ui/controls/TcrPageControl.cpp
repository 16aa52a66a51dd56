/*
 * Implements a tab strip, pages with a scrolling client area, and a page control that ties each
 * tab-visible page to a tab and can dock outside widgets as pages. The tab control keeps FTabs (a
 * caption plus an optional object) and FTabIndex, computes tab widths from the current width when
 * it needs them, and routes selection through SetTabIndex, CanChange and then OnChange and
 * OnClick. The page control overrides CanChange to swap the shown page before the index moves, and
 * keeps FPages (every page, in order) and FTabs (the tab-visible pages, in the same relative
 * order) in step through InsertPageTab, DeletePageTab, UpdateTab and MovePage. A page registers
 * with its control when it is built and unregisters when it is destroyed, unless the control is
 * itself being destroyed.
 */
#include "ui/controls/TcrPageControl.h"

#include "foundation/Exception.h"
#include "foundation/FormatText.h"
#include "foundation/PlainHint.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/ColorProfile.h"

#include <QApplication>
#include <QRegularExpression>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QChildEvent>
#include <QDrag>
#include <QPainter>
#include <QScrollArea>
#include <QShortcutEvent>
#include <QVBoxLayout>
#include <QToolTip>

#include <cmath>

namespace {
[[noreturn]] void RaiseIndexError(int Index)
{
    RaiseError(FormatText(QStringLiteral("List index out of bounds (%d)"), {Index}));
}

// The accelerator letter of a caption: the character after a single "&", upper case.
QChar AcceleratorOf(const QString& Caption)
{
    // A pair "&&" stands for a literal ampersand and is stepped over. For example, "Save && &Load"
    // gives 'L', and a trailing "&" gives no letter.
    for (qsizetype Index = 0; Index + 1 < Caption.size(); ++Index) {
        if (Caption.at(Index) != QLatin1Char('&'))
            continue;
        if (Caption.at(Index + 1) == QLatin1Char('&')) {
            ++Index;
            continue;
        }
        return Caption.at(Index + 1).toUpper();
    }
    return QChar();
}
}  // namespace

// ---- tab control ----

TcrCustomTabControl::TcrCustomTabControl(QWidget* Parent)
    : QWidget(Parent)
{
    // The paint event fills every pixel, first the strip and then the rest, so no background needs
    // to be drawn beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
    FBackTextColor = palette().color(QPalette::Light);
    FBackColor = palette().color(QPalette::Dark);
    resize(185, 21);
    // The tab height depends on the font and on the images, so it is computed before the first
    // layout.
    UpdateTabHeight();
}

QString TcrCustomTabControl::TabCaption(int Index) const
{
    if (Index < 0 || Index >= TabCount())
        RaiseIndexError(Index);
    return FTabs[Index].Caption;
}

void TcrCustomTabControl::RepaintOrRealign(int Count)
{
    // A count of 1 after an insertion or 0 after a deletion is the moment the strip appears or
    // disappears, and that changes the page area. Shortcuts are rebuilt on every call because
    // captions may have changed.
    if (TabCount() == Count)
        Realign();
    UpdateShortcuts();
    update();
}

void TcrCustomTabControl::AddTab(const QString& Caption)
{
    FTabs.push_back(TTab{Caption, nullptr});
    RepaintOrRealign(1);
}

void TcrCustomTabControl::InsertTab(int Index, const QString& Caption)
{
    if (Index < 0 || Index > TabCount())
        RaiseIndexError(Index);
    FTabs.insert(FTabs.begin() + Index, TTab{Caption, nullptr});
    // Inserting at or before the selected tab shifts the index, so the same tab stays selected.
    if (Index <= FTabIndex)
        ++FTabIndex;
    RepaintOrRealign(1);
}

void TcrCustomTabControl::InsertTabObject(int Index, const QString& Caption, QObject* Object)
{
    // Unlike InsertTab, this leaves FTabIndex alone; InsertPageTab shifts it itself.
    FTabs.insert(FTabs.begin() + Index, TTab{Caption, Object});
    RepaintOrRealign(1);
}

void TcrCustomTabControl::DeleteTab(int Index)
{
    if (Index < 0 || Index >= TabCount())
        RaiseIndexError(Index);
    const int Old = FTabIndex;
    FTabs.erase(FTabs.begin() + Index);
    // Worked: with tabs 0..3 and tab 2 selected, deleting tab 2 selects tab 1. Deleting the
    // selected tab 0 gives -1, which the clamp raises to 0. OnClick then fires without CanChange
    // or OnChange.
    if (Index <= Old)
        --FTabIndex;
    FTabIndex = FTabs.empty() ? -1 : std::clamp(FTabIndex, 0, TabCount() - 1);
    RepaintOrRealign(0);
    if (Index == Old)
        FireEvent(OnClick, this);
    RefreshMoveWidths();
}

void TcrCustomTabControl::SetTabCaption(int Index, const QString& Caption)
{
    if (Index < 0 || Index >= TabCount())
        RaiseIndexError(Index);
    FTabs[Index].Caption = Caption;
    UpdateShortcuts();
    update();
}

void TcrCustomTabControl::ClearTabs()
{
    FTabs.clear();
    FTabIndex = -1;
    RefreshMoveWidths();
    RepaintOrRealign(0);
}

int TcrCustomTabControl::IndexOfTabObject(const QObject* Object) const
{
    for (int Index = 0; Index < TabCount(); ++Index)
        if (FTabs[Index].Object == Object)
            return Index;
    return -1;
}

QObject* TcrCustomTabControl::TabObject(int Index) const
{
    if (Index < 0 || Index >= TabCount())
        RaiseIndexError(Index);
    return FTabs[Index].Object;
}

void TcrCustomTabControl::SetTabIndex(int Index)
{
    if (Index == FTabIndex)
        return;
    if (Index == -1) {
        // Deselecting: no tab, no question, no events.
        FTabIndex = -1;
        RefreshMoveWidths();
        update();
        return;
    }
    if (Index < 0 || Index >= TabCount())
        RaiseIndexError(Index);
    // A veto leaves the index unchanged. In the page control CanChange has already switched the
    // page by now. The move widths are refreshed before the events, so drag hit-testing uses the
    // widths of the new selection.
    if (!CanChange(Index))
        return;
    FTabIndex = Index;
    RefreshMoveWidths();
    FireEvent(OnChange, this);
    FireEvent(OnClick, this);
    update();
}

void TcrCustomTabControl::SelectNext(bool Direction)
{
    if (TabCount() < 2)
        return;
    const int Count = TabCount();
    // The index wraps around: with 3 tabs, going forward from 2 gives 0 and going back from 0
    // gives 2.
    const int Next = Direction ? (FTabIndex + 1) % Count : (FTabIndex - 1 + Count) % Count;
    SetTabIndex(Next);
}

bool TcrCustomTabControl::IsTabEnabled(int) const
{
    return true;
}

int TcrCustomTabControl::GetTabImageIndex(int Index) const
{
    int ImageIndex = -1;
    if (OnGetImage)
        OnGetImage(const_cast<TcrCustomTabControl*>(this), Index, ImageIndex);
    return ImageIndex;
}

void TcrCustomTabControl::SetImages(TBtnImageList* Value)
{
    // Signals from the previous list are dropped, so changes to it no longer repaint this control.
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = Value;
    if (Value)
        connect(Value, &TBtnImageList::Changed, this, [this] { update(); });
    UpdateTabHeight();
    Realign();
    update();
}

bool TcrCustomTabControl::CanChange(int NewIndex)
{
    bool Allow = true;
    // An OnChanging handler decides on its own; IsTabEnabled is asked only when no handler is
    // assigned.
    if (OnChanging)
        OnChanging(this, NewIndex, Allow);
    else
        Allow = IsTabEnabled(NewIndex);
    return Allow;
}

void TcrCustomTabControl::DoTabMoved(int OldIndex, int NewIndex)
{
    if (OnMoved)
        OnMoved(this, OldIndex, NewIndex);
}

void TcrCustomTabControl::DoTabDrag()
{
    FireEvent(OnTabDrag, this);
}

QColor TcrCustomTabControl::TabColor() const
{
    return palette().color(QPalette::Window);
}

void TcrCustomTabControl::SetOrientation(TcrTabOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    Realign();
    update();
}

void TcrCustomTabControl::SetTabHidden(bool Value)
{
    if (Value == FTabHidden)
        return;
    FTabHidden = Value;
    Realign();
    update();
}

void TcrCustomTabControl::SetLeftMargin(int Value)
{
    if (Value == FLeftMargin)
        return;
    FLeftMargin = Value;
    if (TabCount() > 0)
        update();
}

void TcrCustomTabControl::SetRightMargin(int Value)
{
    if (Value == FRightMargin)
        return;
    FRightMargin = Value;
    if (TabCount() > 0)
        update();
}

void TcrCustomTabControl::SetTabMargin(int Value)
{
    Value = std::max(0, Value);
    if (Value == FTabMargin)
        return;
    FTabMargin = Value;
    if (TabCount() > 0)
        update();
}

void TcrCustomTabControl::SetBackColor(const QColor& Value)
{
    FBackColor = Value;
    update();
}

void TcrCustomTabControl::SetBackTextColor(const QColor& Value)
{
    FBackTextColor = Value;
    update();
}

void TcrCustomTabControl::SetAutoMove(bool Value)
{
    FAutoMove = Value;
    // FAMList holds the tab widths at the last selection. Drag hit-testing uses this list instead
    // of fresh widths; it is filled only while auto-move is on.
    FAMList.clear();
    RefreshMoveWidths();
}

void TcrCustomTabControl::RefreshMoveWidths()
{
    if (FAutoMove)
        FAMList = GetTabWidths();
}

void TcrCustomTabControl::UpdateTabHeight()
{
    // Worked: a 13 px glyph height gives 18; 16 px images do not raise that; FTabHeight becomes
    // 21.
    int Height = QFontMetrics(font()).boundingRect(QStringLiteral("A")).height() + 5;
    if (FImages && Height < FImages->Height())
        Height = FImages->Height();
    FTabHeight = Height + 3;
}

int TcrCustomTabControl::NaturalTabWidth(int Index) const
{
    // The caption's advance rounded up: fonts with fractional advances would elide a caption
    // given its rounded advance.
    const double Caption = QFontMetricsF(font()).horizontalAdvance(FTabs[Index].Caption);
    // Twice the tab margin plus 4 pixels matches the content inset in PaintTab. The image width is
    // added only for a tab that has an image.
    int Width = int(std::ceil(Caption)) + 2 * FTabMargin + 4;
    if (FImages && GetTabImageIndex(Index) >= 0)
        Width += FImages->Width();
    return Width;
}

std::vector<int> TcrCustomTabControl::GetTabWidths(std::vector<int>* Squeezed) const
{
    int Available = width() - FLeftMargin - FRightMargin;
    const int Count = TabCount();
    if (Squeezed)
        Squeezed->clear();
    // No widths are answered when there are no tabs or less than one pixel per tab; callers then
    // treat every tab as not shown.
    if (Count == 0 || Available < Count)
        return {};
    std::vector<int> Widths(Count, 0);
    std::vector<int> Natural(Count);
    std::vector<int> Sharing(Count);
    for (int Index = 0; Index < Count; ++Index) {
        Natural[Index] = NaturalTabWidth(Index);
        Sharing[Index] = Index;
    }
    int Share = 0;
    bool Removed = true;
    // Each round divides the remaining width among the tabs still sharing it. Any tab whose
    // natural width fits takes that width and leaves the round, until a round frees no tab.
    // Worked: with 300 px and natural widths 50, 200 and 200, the share 100 frees the first tab;
    // 250 px left gives a share of 125, which frees none, so the other two get 125 each.
    while (!Sharing.empty() && Removed) {
        Share = Available / static_cast<int>(Sharing.size());
        Removed = false;
        // The loop runs backwards so that erasing an entry does not shift positions it has still
        // to visit.
        for (int Position = static_cast<int>(Sharing.size()) - 1; Position >= 0; --Position) {
            const int Tab = Sharing[Position];
            if (Natural[Tab] <= Share) {
                Widths[Tab] = Natural[Tab];
                Available -= Natural[Tab];
                Sharing.erase(Sharing.begin() + Position);
                Removed = true;
            }
        }
    }
    if (!Sharing.empty()) {
        // The remainder of the division by the share, as the tab layout has always done it.
        const int Wider = Share > 0 ? Available % Share - 1 : -1;
        for (int Position = 0; Position < static_cast<int>(Sharing.size()); ++Position)
            Widths[Sharing[Position]] = Position < Wider ? Share + 1 : Share;
        // Squeezed receives the indices of the tabs left narrower than their natural width.
        if (Squeezed)
            *Squeezed = Sharing;
    }
    return Widths;
}

QRect TcrCustomTabControl::StripRect() const
{
    QRect Strip = rect();
    if (FOrientation == toTop)
        Strip.setBottom(Strip.top() + FTabHeight - 1);
    else
        Strip.setTop(Strip.bottom() + 1 - FTabHeight);
    return Strip;
}

QRect TcrCustomTabControl::TabArea() const
{
    // The area sits 1 px inside the sunken edge, loses 3 more rows on the side away from the page
    // and starts after the left margin. The right margin acts only through GetTabWidths.
    QRect Area = StripRect().adjusted(1, 1, -1, -1);
    if (FOrientation == toTop)
        Area.setTop(Area.top() + 3);
    else
        Area.setBottom(Area.bottom() - 3);
    Area.setLeft(Area.left() + FLeftMargin);
    return Area;
}

QRect TcrCustomTabControl::GetTabRect(int Index) const
{
    if (FTabHidden || Index < 0 || Index >= TabCount())
        return QRect();
    const std::vector<int> Widths = GetTabWidths();
    if (Widths.empty())
        return QRect();
    const QRect Area = TabArea();
    int Left = Area.left();
    for (int Before = 0; Before < Index; ++Before)
        Left += Widths[Before];
    return QRect(Left, Area.top(), Widths[Index], Area.height());
}

int TcrCustomTabControl::TabAtPosIn(QPoint Point, const std::vector<int>& Widths) const
{
    const QRect Area = TabArea();
    // The widths are a parameter, so drags can hit-test against the FAMList snapshot.
    if (FTabHidden || Point.y() < Area.top() || Point.y() > Area.bottom())
        return -1;
    int Left = Area.left();
    for (int Index = 0; Index < static_cast<int>(Widths.size()); ++Index) {
        if (Point.x() >= Left && Point.x() < Left + Widths[Index])
            return Index;
        Left += Widths[Index];
    }
    return -1;
}

int TcrCustomTabControl::TabAtPos(QPoint Point) const
{
    return TabAtPosIn(Point, GetTabWidths());
}

QRect TcrCustomTabControl::PageRect() const
{
    // Without a shown strip the pages fill the whole control; otherwise the strip height plus a 2
    // px gap is removed on the strip's side.
    if (FTabHidden || TabCount() == 0)
        return rect();
    if (FOrientation == toTop)
        return rect().adjusted(0, FTabHeight + 2, 0, 0);
    return rect().adjusted(0, 0, 0, -(FTabHeight + 2));
}

void TcrCustomTabControl::PaintTab(QPainter& Painter, int Index, const QRect& Rect, bool Selected)
{
    // A tab too narrow for its margins is not painted at all.
    if (Rect.width() < 2 * FTabMargin + 4)
        return;
    QColor TextColor = FBackTextColor;
    if (Selected) {
        // The selected tab is filled across the strip's edge with TabColor, which is the active
        // page's colour, so the tab merges with its page.
        QRect Through = Rect;
        if (FOrientation == toTop)
            Through.setBottom(StripRect().bottom() + 1);
        else
            Through.setTop(StripRect().top() - 1);
        Painter.fillRect(Through.adjusted(0, -1, 0, 1), TabColor());
        TextColor = palette().color(QPalette::WindowText);
    } else {
        const int Offset = FOrientation == toTop ? 0 : 1;
        Painter.setPen(palette().color(QPalette::Button));
        Painter.drawLine(Rect.right(), Rect.top() + Offset + 2, Rect.right(), Rect.bottom() + Offset - 3);
    }
    QRect Content = Rect.adjusted(FTabMargin + 2, 0, -(FTabMargin + 2), 0);
    const int Image = FImages ? GetTabImageIndex(Index) : -1;
    if (Image >= 0) {
        FImages->Draw(Painter, Image, Content.left() - 2, Content.top(), false, IsTabEnabled(Index));
        Content.setLeft(Content.left() + FImages->Width());
    }
    if (!IsTabEnabled(Index))
        TextColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    Painter.setPen(TextColor);
    // Eliding with TextShowMnemonic does not count the "&" as visible text, and the drawn caption
    // underlines the accelerator letter.
    const QString Shown = QFontMetrics(font()).elidedText(
        FTabs[Index].Caption, Qt::ElideRight, Content.width(), Qt::TextShowMnemonic);
    Painter.drawText(Content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, Shown);
}

void TcrCustomTabControl::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    QRegion Rest(rect());
    if (TabCount() > 0 && !FTabHidden) {
        const QRect Strip = StripRect();
        Painter.fillRect(Strip, FBackColor);
        // A soft sunken edge: dark above and left, light below and right.
        Painter.setPen(palette().color(QPalette::Mid));
        Painter.drawLine(Strip.topLeft(), Strip.topRight());
        Painter.drawLine(Strip.topLeft(), Strip.bottomLeft());
        Painter.setPen(palette().color(QPalette::Light));
        Painter.drawLine(Strip.bottomLeft(), Strip.bottomRight());
        Painter.drawLine(Strip.topRight(), Strip.bottomRight());
        Painter.setFont(font());
        const std::vector<int> Widths = GetTabWidths();
        const QRect Area = TabArea();
        int Left = Area.left();
        for (int Index = 0; Index < static_cast<int>(Widths.size()); ++Index) {
            if (Index != FTabIndex)
                PaintTab(Painter, Index, QRect(Left, Area.top(), Widths[Index], Area.height()), false);
            Left += Widths[Index];
        }
        if (FTabIndex >= 0 && FTabIndex < static_cast<int>(Widths.size())) {
            // The selected tab is painted last, clipped to the strip widened by one row on each
            // side, so it covers its neighbours and the strip edge.
            Painter.setClipRect(Strip.adjusted(0, -1, 0, 1));
            PaintTab(Painter, FTabIndex, GetTabRect(FTabIndex), true);
            Painter.setClipping(false);
        }
        Rest -= Strip;
    }
    Painter.setClipRegion(Rest);
    // The clip region excludes the strip, so only the page area is filled with the window colour.
    Painter.fillRect(rect(), palette().color(QPalette::Window));
}

void TcrCustomTabControl::mousePressEvent(QMouseEvent* Event)
{
    FStarted = false;
    const QPoint Point = Event->position().toPoint();
    // A press on a tab selects it and arms the drag, even when CanChange vetoes the change. A
    // press anywhere else disarms it.
    const int Tab = TabAtPos(Point);
    if (Tab >= 0) {
        FStartedPoint = Point;
        SetTabIndex(Tab);
        FStarted = true;
    }
    QWidget::mousePressEvent(Event);
}

void TcrCustomTabControl::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    if (FStarted && Event->buttons() != Qt::NoButton) {
        if (FAutoMove) {
            const int Tab = TabAtPosIn(Point, FAMList);
            // The cursor is set on the first move away from the press point, after which the point
            // is cleared. Passing over another tab swaps the two tabs and the selection follows.
            // DoTabMoved gets the pointer's tab index and the old selected index before FTabIndex
            // is updated. The snapshot widths are not refreshed here.
            if (!(Point == FStartedPoint && !FStartedPoint.isNull())) {
                setCursor(Tab >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
                FStartedPoint = QPoint();
            }
            if (Tab >= 0 && Tab != FTabIndex && FTabIndex >= 0) {
                std::swap(FTabs[Tab], FTabs[FTabIndex]);
                DoTabMoved(Tab, FTabIndex);
                FTabIndex = Tab;
                update();
            }
        }
        // While the button is held, every move outside the strip reports a drag again.
        if (!StripRect().contains(Point))
            DoTabDrag();
    }
    QWidget::mouseMoveEvent(Event);
}

void TcrCustomTabControl::mouseReleaseEvent(QMouseEvent* Event)
{
    // Only auto-move drags change the cursor, so only they need it restored.
    if (FStarted && FAutoMove)
        unsetCursor();
    FStarted = false;
    QWidget::mouseReleaseEvent(Event);
}

void TcrCustomTabControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Realign();
    update();
}

void TcrCustomTabControl::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        UpdateTabHeight();
        Realign();
        update();
    }
}

void TcrCustomTabControl::UpdateShortcuts()
{
    // Every earlier grab is released, then Alt plus each caption's upper-case accelerator letter
    // is grabbed. For ASCII letters the character code equals Qt's key code.
    for (const int Id : FShortcutIds)
        releaseShortcut(Id);
    FShortcutIds.clear();
    for (const TTab& Tab : FTabs) {
        const QChar Key = AcceleratorOf(Tab.Caption);
        if (!Key.isNull())
            FShortcutIds.push_back(grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Key.unicode())))));
    }
}

bool TcrCustomTabControl::event(QEvent* Event)
{
    if (Event->type() == QEvent::Shortcut) {
        const auto* Shortcut = static_cast<QShortcutEvent*>(Event);
        const QString Pressed = Shortcut->key().toString(QKeySequence::PortableText);
        for (int Index = 0; Index < TabCount(); ++Index) {
            const QChar Key = AcceleratorOf(FTabs[Index].Caption);
            // Matching is done on the sequence's text ending in "+" and the letter, and the first
            // tab with that letter wins. The event is consumed even when nothing matches or the
            // tab is already selected.
            if (!Key.isNull() && Pressed.endsWith(QLatin1Char('+') + QString(Key))) {
                if (Index != FTabIndex)
                    SetTabIndex(Index);
                return true;
            }
        }
        return true;
    }
    if (Event->type() == QEvent::ToolTip) {
        const auto* Help = static_cast<QHelpEvent*>(Event);
        // A tooltip is shown only over a tab. Its rect is the tab's, so the tooltip hides when the
        // pointer leaves that tab.
        const int Tab = TabAtPos(Help->pos());
        if (Tab < 0) {
            QToolTip::hideText();
            Event->ignore();
            return true;
        }
        QString Hint = FTabs[Tab].Caption;
        const qsizetype Double = Hint.indexOf(QStringLiteral("&&"));
        if (Double >= 0)
            Hint.replace(Double, 2, QStringLiteral("&"));
        QToolTip::showText(Help->globalPos(), PlainHint(Hint), this, GetTabRect(Tab));
        return true;
    }
    return QWidget::event(Event);
}

// ---- page ----

TcrPage::TcrPage(TcrCustomPageControl* PageControl, const QString& Caption)
    : QWidget(PageControl)
    , FCaption(Caption)
    , FScroll(new QScrollArea(this))
    , FClient(new QWidget)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScroll->setObjectName(QStringLiteral("PageScrollBox"));
    FScroll->setFrameShape(QFrame::NoFrame);
    // The client follows the viewport's size but not below its minimum, which UpdateClientExtent
    // sets, so scroll bars appear once children reach beyond the view.
    FScroll->setWidgetResizable(true);
    FClient->setObjectName(QStringLiteral("PageClient"));
    FScroll->setWidget(FClient);
    // The page paints its own colour and frame; the scroll box and its content let it show.
    FScroll->viewport()->setAutoFillBackground(false);
    FClient->setAutoFillBackground(false);
    // Through this filter the page hears about children being added to or removed from the client.
    FClient->installEventFilter(this);
    // Pages start hidden; ChangeActivePage shows at most one at a time.
    hide();
    SetPageControl(PageControl);
}

TcrPage::~TcrPage()
{
    FClient->removeEventFilter(this);
    // Once the control's destructor has begun, FDestroying is set and the pointers are cleared, so
    // nothing is unregistered. Otherwise the page also clears the pending undock mark, so
    // UndockControl does not delete a page that is already being destroyed.
    if (FPageControl && !FPageControl->FDestroying) {
        if (FPageControl->FUndockingPage == this)
            FPageControl->FUndockingPage = nullptr;
        FPageControl->RemovePage(this);
    }
}

void TcrPage::PlaceScrollBox()
{
    // The 1 px inset leaves room for the frame that paintEvent draws.
    const int Frame = FPageControl && FPageControl->ShowFrame() ? 1 : 0;
    FScroll->setGeometry(rect().adjusted(Frame, Frame, -Frame, -Frame));
}

void TcrPage::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PlaceScrollBox();
}

void TcrPage::UpdateClientExtent()
{
    // With a layout its minimum size is the extent; an explicit minimum would hide it.
    if (FClient->layout()) {
        FClient->setMinimumSize(0, 0);
        return;
    }
    QRect Extent;
    for (QWidget* Child : FClient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!Child->isHidden())
            Extent |= Child->geometry();
    // Worked: a single visible child at (10, 10) sized 100×20 gives a minimum of 110×30. With no
    // visible children the extent is empty and the minimum is 0×0.
    FClient->setMinimumSize(std::max(0, Extent.right() + 1), std::max(0, Extent.bottom() + 1));
}

bool TcrPage::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    // A layout request, a child coming or going, or a direct child moving, resizing, showing or
    // hiding all change the extent. Each widget child gets the filter as it is added.
    if (Watched == FClient && Type == QEvent::LayoutRequest) {
        UpdateClientExtent();
    } else if (Watched == FClient && (Type == QEvent::ChildAdded || Type == QEvent::ChildRemoved)) {
        auto* Child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(Event)->child());
        if (Child && Type == QEvent::ChildAdded)
            Child->installEventFilter(this);
        else if (Child)
            Child->removeEventFilter(this);
        UpdateClientExtent();
    } else if (Watched != FClient && Watched->parent() == FClient
               && (Type == QEvent::Move || Type == QEvent::Resize || Type == QEvent::ShowToParent
                   || Type == QEvent::HideToParent)) {
        UpdateClientExtent();
    }
    return QWidget::eventFilter(Watched, Event);
}

void TcrPage::SetPageControl(TcrCustomPageControl* Value)
{
    // The call is a no-op only when the control is the same and the page is already in its list.
    if (Value == FPageControl && (!Value || PageIndex() >= 0))
        return;
    if (FPageControl)
        FPageControl->RemovePage(this);
    FPageControl = Value;
    if (!Value)
        return;
    if (parentWidget() != Value)
        setParent(Value);
    // The page is hidden before being appended, so it shows only when it becomes active.
    hide();
    Value->InsertPage(this);
}

void TcrPage::SetCaption(const QString& Value)
{
    FCaption = Value;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

void TcrPage::SetTabVisible(bool Value)
{
    if (Value == FTabVisible)
        return;
    FTabVisible = Value;
    if (FPageControl)
        FPageControl->UpdateTab(this);
}

int TcrPage::PageIndex() const
{
    if (!FPageControl)
        return -1;
    // This is the position among all pages, which can differ from the tab index when some pages
    // have no tab.
    const auto& Pages = FPageControl->FPages;
    const auto Found = std::find(Pages.begin(), Pages.end(), this);
    return Found == Pages.end() ? -1 : static_cast<int>(Found - Pages.begin());
}

void TcrPage::SetPageIndex(int Value)
{
    if (FPageControl)
        FPageControl->MovePage(this, Value);
}

void TcrPage::SetImageIndex(int Value)
{
    FImageIndex = Value;
    if (FPageControl)
        FPageControl->update();
}

void TcrPage::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    if (FPageControl && FPageControl->ShowFrame()) {
        Painter.setPen(ProfileColor(ceOuterNormal));
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TcrPage::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FireEvent(OnShow, this);
}

void TcrPage::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    FireEvent(OnHide, this);
}

void TcrPage::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // The enabled state changes the tab's text colour through IsTabEnabled, and the palette
    // changes TabColor, so the strip repaints.
    if (FPageControl
        && (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange))
        FPageControl->update();
}

// ---- page control ----

TcrCustomPageControl::TcrCustomPageControl(QWidget* Parent)
    : TcrCustomTabControl(Parent)
{
}

TcrCustomPageControl::~TcrCustomPageControl()
{
    // Pages are deleted by QObject after this body has run. The flag and the cleared pointers make
    // their destructors skip RemovePage.
    FDestroying = true;
    for (TcrPage* Page : FPages)
        Page->FPageControl = nullptr;
}

TcrPage* TcrCustomPageControl::GetPage(int Index) const
{
    if (Index < 0 || Index >= PageCount())
        RaiseIndexError(Index);
    return FPages[Index];
}

int TcrCustomPageControl::ActivePageIndex() const
{
    return FPage ? FPage->PageIndex() : -1;
}

void TcrCustomPageControl::SetActivePageIndex(int Value)
{
    SetActivePage(GetPage(Value));
}

void TcrCustomPageControl::SetShowFrame(bool Value)
{
    if (Value == FShowFrame)
        return;
    FShowFrame = Value;
    for (TcrPage* Page : FPages) {
        Page->PlaceScrollBox();
        Page->update();
    }
}

void TcrCustomPageControl::SetActivePage(TcrPage* Page)
{
    // Pages of another control and the current page are ignored. The page is shown first;
    // SetTabIndex then reaches CanChange, whose ChangeActivePage returns at once for the same
    // page. A page without a tab is only shown.
    if ((Page && Page->FPageControl != this) || Page == FPage)
        return;
    ChangeActivePage(Page);
    if (!Page) {
        SetTabIndex(-1);
        return;
    }
    if (FPage == Page) {
        const int Tab = IndexOfTabObject(Page);
        if (Tab >= 0)
            SetTabIndex(Tab);
    }
}

bool TcrCustomPageControl::IsTabEnabled(int Index) const
{
    // The page's own enabled state, whatever its parent's.
    const auto* Page = static_cast<const TcrPage*>(TabObject(Index));
    // WA_ForceDisabled is set only when the page itself was disabled, not when it is disabled
    // through an ancestor. Tabs without an object count as enabled.
    return !Page || !Page->testAttribute(Qt::WA_ForceDisabled);
}

bool TcrCustomPageControl::CanChange(int NewIndex)
{
    if (!TcrCustomTabControl::CanChange(NewIndex))
        return false;
    // The page changes before FTabIndex does and before OnChange fires.
    ChangeActivePage(static_cast<TcrPage*>(TabObject(NewIndex)));
    return true;
}

void TcrCustomPageControl::DoTabMoved(int OldIndex, int NewIndex)
{
    auto* First = static_cast<TcrPage*>(TabObject(OldIndex));
    auto* Second = static_cast<TcrPage*>(TabObject(NewIndex));
    // The swap of the tabs is repeated in FPages, so both lists keep the same relative order.
    const auto A = std::find(FPages.begin(), FPages.end(), First);
    const auto B = std::find(FPages.begin(), FPages.end(), Second);
    if (A != FPages.end() && B != FPages.end())
        std::iter_swap(A, B);
}

int TcrCustomPageControl::GetTabImageIndex(int Index) const
{
    const auto* Page = static_cast<const TcrPage*>(TabObject(Index));
    return Page ? Page->ImageIndex() : -1;
}

QColor TcrCustomPageControl::TabColor() const
{
    return FPage ? FPage->palette().color(QPalette::Window) : palette().color(QPalette::Window);
}

void TcrCustomPageControl::Realign()
{
    const QRect Area = PageRect();
    // Every page, hidden or shown, gets the page rect, so a page is placed correctly when it is
    // shown.
    for (TcrPage* Page : FPages)
        Page->setGeometry(Area);
}

void TcrCustomPageControl::InsertPage(TcrPage* Page)
{
    FPages.push_back(Page);
    Page->setGeometry(PageRect());
    if (Page->TabVisible())
        InsertPageTab(Page);
}

void TcrCustomPageControl::RemovePage(TcrPage* Page)
{
    const auto Found = std::find(FPages.begin(), FPages.end(), Page);
    if (Found == FPages.end())
        return;
    FPages.erase(Found);
    // DeleteTab moves the selection, and UpdateTab(nullptr) shows the page of the newly selected
    // tab while this page is still FPage, so it gets hidden. If the page is still active
    // afterwards, FPage is cleared.
    if (IndexOfTabObject(Page) >= 0)
        DeletePageTab(Page);
    if (FPage == Page)
        FPage = nullptr;
}

void TcrCustomPageControl::InsertPageTab(TcrPage* Page)
{
    // The position is the number of tab-visible pages before this page in FPages. Worked: with
    // pages A (tab), B (no tab) and C, C's tab goes to position 1.
    int Position = 0;
    for (TcrPage* Each : FPages) {
        if (Each == Page)
            break;
        if (Each->TabVisible())
            ++Position;
    }
    InsertTabObject(Position, Page->Caption(), Page);
    // InsertTabObject does not shift the selection, so it is moved by one here, without events, to
    // stay on the same tab.
    if (Position <= TabIndex())
        SetTabIndexDirect(TabIndex() + 1);
    Realign();
}

void TcrCustomPageControl::DeletePageTab(TcrPage* Page)
{
    const int Tab = IndexOfTabObject(Page);
    if (Tab < 0)
        return;
    DeleteTab(Tab);
    // The page of the tab now selected is shown, or no page at all when nothing is selected.
    UpdateTab(nullptr);
}

void TcrCustomPageControl::UpdateTab(TcrPage* Page)
{
    // A null page means: re-sync the shown page with the selected tab. Otherwise the page's tab is
    // added, renamed or removed to match its TabVisible and Caption.
    if (!Page) {
        if (TabIndex() == -1) {
            ChangeActivePage(nullptr);
        } else {
            auto* Selected = static_cast<TcrPage*>(TabObject(TabIndex()));
            ChangeActivePage(Selected);
        }
        return;
    }
    const int Tab = IndexOfTabObject(Page);
    if (Page->TabVisible()) {
        if (Tab < 0)
            InsertPageTab(Page);
        else
            SetTabCaption(Tab, Page->Caption());
    } else if (Tab >= 0) {
        DeletePageTab(Page);
    }
    update();
}

void TcrCustomPageControl::ChangeActivePage(TcrPage* Page)
{
    if (Page == FPage)
        return;
    QWidget* Focused = QApplication::focusWidget();
    // Whether the focus is inside the old page is noted before that page is hidden.
    const bool FocusInOld = FPage && Focused && FPage->isAncestorOf(Focused);
    if (Page) {
        // The new page is shown and raised before the old one is hidden.
        Page->setGeometry(PageRect());
        Page->raise();
        Page->show();
    }
    if (FPage)
        FPage->hide();
    FPage = Page;
    if (FocusInOld) {
        // The focus moves to the first control of the new page that takes it.
        QWidget* Next = nullptr;
        if (Page) {
            // The first child in findChildren order that is visible within the page, enabled and
            // takes Tab focus gets the focus; without one, this control takes it.
            for (QWidget* Child : Page->findChildren<QWidget*>()) {
                if (Child->isVisibleTo(Page) && Child->isEnabled() && (Child->focusPolicy() & Qt::TabFocus)) {
                    Next = Child;
                    break;
                }
            }
        }
        (Next ? Next : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
    }
}

void TcrCustomPageControl::MovePage(TcrPage* Page, int NewIndex)
{
    const auto Found = std::find(FPages.begin(), FPages.end(), Page);
    if (Found == FPages.end())
        return;
    // An out-of-range index moves the page to the first or last place.
    NewIndex = std::clamp(NewIndex, 0, PageCount() - 1);
    FPages.erase(Found);
    FPages.insert(FPages.begin() + NewIndex, Page);
    const int Tab = IndexOfTabObject(Page);
    if (Tab < 0)
        return;
    // The tab follows its page; the selection stays on the same page.
    QObject* Selected = TabIndex() >= 0 ? TabObject(TabIndex()) : nullptr;
    const TTab Moved = FTabs[Tab];
    FTabs.erase(FTabs.begin() + Tab);
    // The tab's new position counts the pages before it that have a tab, so tab order follows page
    // order.
    int Position = 0;
    for (TcrPage* Each : FPages) {
        if (Each == Page)
            break;
        if (IndexOfTabObject(Each) >= 0)
            ++Position;
    }
    FTabs.insert(FTabs.begin() + Position, Moved);
    SetTabIndexDirect(Selected ? IndexOfTabObject(Selected) : -1);
    update();
}

// ---- docking ----

namespace {
// A docked control's title names its page up to the first line break.
QString DockCaption(const QWidget* Control)
{
    const QString Title = Control->windowTitle();
    // Either a carriage return or a line feed ends the caption.
    const qsizetype Break = Title.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return Break < 0 ? Title : Title.left(Break);
}
}  // namespace

bool TcrCustomPageControl::CanDock(const QWidget* Control, QPoint Point) const
{
    // Docking needs the dock site enabled and a control that is neither this control nor one of
    // its ancestors and is not docked already. The point is in this control's coordinates and must
    // fall on the tab strip.
    if (!FDockSite || !Control || Control == this || Control->isAncestorOf(this))
        return false;
    for (const TcrPage* Page : FPages)
        if (Page->FDocked == Control)
            return false;
    return StripRect().contains(Point);
}

QRect TcrCustomPageControl::DockRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

TcrPage* TcrCustomPageControl::DockControl(QWidget* Control)
{
    if (!Control || Control == this || Control->isAncestorOf(this))
        RaiseError(QStringLiteral("TcrCustomPageControl.DockControl: the control cannot be docked here"));
    for (const TcrPage* Page : FPages)
        if (Page->FDocked == Control)
            RaiseError(QStringLiteral("TcrCustomPageControl.DockControl: the control is docked already"));
    // FNewDockPage names the page under construction while it is set up. Any exception deletes
    // that page and is thrown on.
    FNewDockPage = new TcrPage(this, DockCaption(Control));
    TcrPage* Page = FNewDockPage;
    try {
        // A control without these properties gives an invalid QVariant, so DragMode is set to 0
        // and later restored only when the property exists.
        Page->FSaveMode = Control->property("DragMode");
        Page->FSaveDS = Control->property("DockSite");
        if (Page->FSaveMode.isValid())
            Control->setProperty("DragMode", 0);
        // Hidden by the user, not merely not shown yet.
        const bool Visible = !(Control->testAttribute(Qt::WA_WState_ExplicitShowHide)
                                 && Control->testAttribute(Qt::WA_WState_Hidden));
        // The zero-margin layout makes the control fill the client, and the client's extent then
        // follows the layout's minimum size.
        auto* Layout = new QVBoxLayout(Page->Client());
        Layout->setContentsMargins(0, 0, 0, 0);
        Control->setParent(Page->Client(), Qt::Widget);
        Layout->addWidget(Control);
        // Reparenting hides a widget, so its earlier visibility is set again here.
        Control->setVisible(Visible);
        Page->FDocked = Control;
        // The filter is installed after setVisible, so this first show does not reach eventFilter.
        // SetTabVisible then gives a hidden control a page without a tab.
        Control->installEventFilter(this);
        Page->SetTabVisible(Visible);
        if (Visible)
            SetActivePage(Page);
    } catch (...) {
        FNewDockPage = nullptr;
        delete Page;
        throw;
    }
    FNewDockPage = nullptr;
    return Page;
}

void TcrCustomPageControl::UndockControl(QWidget* Control, QWidget* NewParent)
{
    TcrPage* Page = nullptr;
    for (TcrPage* Each : FPages)
        if (Control && Each->FDocked == Control)
            Page = Each;
    if (!Page)
        return;
    // The mark is cleared if the page is destroyed during the steps below; the page is then not
    // deleted a second time.
    FUndockingPage = Page;
    Control->removeEventFilter(this);
    if (Page->FSaveMode.isValid())
        Control->setProperty("DragMode", Page->FSaveMode);
    if (Page->FSaveDS.isValid())
        Control->setProperty("DockSite", Page->FSaveDS);
    Page->FDocked = nullptr;
    if (QLayout* Layout = Page->Client()->layout())
        Layout->removeWidget(Control);
    // The screen position is taken before reparenting, so a control without a new parent becomes a
    // window at the same spot.
    const QPoint Global = Control->mapToGlobal(QPoint(0, 0));
    Control->setParent(NewParent, NewParent ? Qt::Widget : Qt::Window);
    if (!NewParent)
        Control->move(Global);
    Control->show();
    // The client has left its page: the page goes with it.
    if (!FDestroying && FUndockingPage == Page) {
        FUndockingPage = nullptr;
        delete Page;
    }
}

void TcrCustomPageControl::DoTabDrag()
{
    // Dragging the strip while a docked page is active hands its control to OnStartDock.
    if (FPage && FPage->FDocked && OnStartDock)
        OnStartDock(FPage->FDocked);
}

void TcrCustomPageControl::mouseDoubleClickEvent(QMouseEvent* Event)
{
    TcrCustomTabControl::mouseDoubleClickEvent(Event);
    // A double click undocks the active page's control into a window of its own.
    if (FPage && FPage->FDocked)
        UndockControl(FPage->FDocked, nullptr);
}

bool TcrCustomPageControl::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only the first page docking the watched control is handled. Its title becomes the caption;
    // showing it adds the tab and activates the page; hiding it removes the tab. The event is
    // always passed on.
    for (TcrPage* Page : FPages) {
        if (Page->FDocked != Watched)
            continue;
        switch (Event->type()) {
        case QEvent::WindowTitleChange:
            Page->SetCaption(DockCaption(Page->FDocked));
            break;
        case QEvent::ShowToParent:
            Page->SetTabVisible(true);
            SetActivePage(Page);
            break;
        case QEvent::HideToParent:
            Page->SetTabVisible(false);
            break;
        default:
            break;
        }
        break;
    }
    return TcrCustomTabControl::eventFilter(Watched, Event);
}
