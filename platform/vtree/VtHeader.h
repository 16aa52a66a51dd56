#pragma once
#include "platform/vtree/VtNode.h"
#include "platform/vtree/VtOptions.h"

#include <QHeaderView>
#include <QIcon>
#include <QStyleOptionHeader>

#include <functional>
#include <memory>
#include <vector>

class TVtHeader;

// One column of a TVtHeader. Its properties live here and are applied to the header's section of
// the same index; the width of a hidden column is kept for when it shows again. Owned by the
// header.
class TVtColumn
{
public:
    TVtColumn(TVtHeader& Header, int Index);
    virtual ~TVtColumn() = default;
    TVtColumn(const TVtColumn&) = delete;
    TVtColumn& operator=(const TVtColumn&) = delete;

    int Index() const { return FIndex; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Text);
    // Shown as text over the caption (none while empty).
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Hint) { FHint = Hint; }
    int Width() const { return FWidth; }
    void SetWidth(int Width);
    // Sets the width the column was designed with, a default rather than a user's or a stored
    // width: the header's FitCaptions looks at the column again.
    void SetDesignWidth(int Width);
    TVtAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TVtAlignment Alignment);
    // The caption's image in the header's Images (-1: none) and where it sits.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int ImageIndex);
    TVtGlyphLayout Layout() const { return FLayout; }
    void SetLayout(TVtGlyphLayout Layout);
    // The place in the header from the left, 0-based.
    int Position() const;
    void SetPosition(int Position);
    TVtColumnOptions Options() const { return FOptions; }
    virtual void SetOptions(TVtColumnOptions Options);
    bool Visible() const { return FOptions.Contains(coVisible); }
    void SetVisible(bool Visible);
    // A check box in the caption.
    bool CheckBox() const { return FCheckBox; }
    void SetCheckBox(bool Value);
    TVtCheckState CheckState() const { return FCheckState; }
    void SetCheckState(TVtCheckState State);

protected:
    TVtHeader& FHeader;

private:
    friend class TVtHeader;

    int FIndex;
    bool FCaptionFitted = false;  // FitCaptions has looked at the column
    QString FText;
    QString FHint;
    int FWidth = 50;
    TVtAlignment FAlignment = taLeftJustify;
    int FImageIndex = -1;
    TVtGlyphLayout FLayout = blGlyphLeft;
    TVtColumnOptions FOptions{coDraggable, coEnabled,      coParentBidiMode, coParentColor,
                              coResizable, coShowDropMark, coVisible,        coAllowFocus};
    bool FCheckBox = false;
    TVtCheckState FCheckState = csUncheckedNormal;
};

// The header of a TVtTreeView: its columns, sort column and direction, and caption check boxes.
// The tree makes one section per column; without columns the tree shows one unnamed column and
// its events get the column -1. Main thread only.
class TVtHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TVtHeader(QWidget* Parent = nullptr);
    ~TVtHeader() override;

    int Count() const { return static_cast<int>(FColumns.size()); }
    // REQUIRES: 0 <= Index < Count().
    TVtColumn& Column(int Index) const { return *FColumns[static_cast<std::size_t>(Index)]; }
    bool IsValidColumn(int Index) const { return Index >= 0 && Index < Count(); }
    TVtColumn& AddColumn();
    void ClearColumns();
    // The columns' indexes from left to right, hidden ones included.
    std::vector<int> ColumnsInOrder() const;

    TVtHeaderOptions Options() const { return FOptions; }
    void SetOptions(TVtHeaderOptions Options);
    // -1: none.
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int Column);
    TVtSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TVtSortDirection Direction);
    int MainColumn() const { return FMainColumn; }
    void SetMainColumn(int Column) { FMainColumn = Column; }
    int AutoSizeIndex() const { return FAutoSizeIndex; }
    void SetAutoSizeIndex(int Column);

    // The captions' images, shown with hoShowImages; empty: no image list.
    std::function<QIcon(int ImageIndex)> Images;

    // A click on a caption of a column with coAllowClick.
    std::function<void(int Column, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers)>
        OnHeaderClick;
    // The user changed a caption check box.
    std::function<void(int Column)> OnColumnChecked;
    // The number of columns changed, or the sort column or direction did.
    std::function<void()> OnColumnsChanged;
    std::function<void()> OnSortChanged;

    // Applies every column's properties to the sections again (after the sections were rebuilt).
    void ApplyColumns();
    void ApplyColumn(int Index);

    // The narrowest width at which the column shows its whole caption in its caption font, with
    // room for the sort glyph when the column can become the sort column; 0 without a caption.
    int CaptionWidth(int Index) const;
    // Widens each column that cuts its caption only because this platform's fonts are wider than
    // those the columns were designed for (the caption needs at most half as much again as the
    // column's width) to the caption's width, once per column: a column it has looked at keeps
    // whatever width it is given later (a stored layout, the user). Runs when the header is first
    // shown and before a stored layout is loaded.
    void FitCaptions();

protected:
    // The column object made for a new column; derived headers give their own column class.
    virtual std::unique_ptr<TVtColumn> NewColumn(int Index);
    // The font of a column's caption.
    virtual QFont CaptionFont(int Column) const;

    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    void showEvent(QShowEvent* Event) override;
    QSize sectionSizeFromContents(int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;

private:
    // Where a section's parts go: the caption's label, and the check box, sort glyph and image
    // (null when the section has none).
    struct TSectionParts
    {
        QRect Label;
        QRect CheckBox;
        QRect Arrow;
        QRect Image;
    };

    QRect CheckBoxRect(const QRect& SectionRect) const;
    // The style option of the section at Rect, as it is painted.
    QStyleOptionHeader SectionOption(int LogicalIndex, const QRect& Rect) const;
    TSectionParts SectionParts(int LogicalIndex, const QStyleOptionHeader& Option) const;

    std::vector<std::unique_ptr<TVtColumn>> FColumns;
    TVtHeaderOptions FOptions{hoColumnResize, hoDrag, hoShowSortGlyphs, hoVisible};
    int FSortColumn = -1;
    TVtSortDirection FSortDirection = sdAscending;
    int FMainColumn = 0;
    int FAutoSizeIndex = -1;
    bool FApplying = false;
    int FPressedCheck = -1;  // column whose check box the mouse went down on
    Qt::MouseButton FPressedButton = Qt::NoButton;
};
