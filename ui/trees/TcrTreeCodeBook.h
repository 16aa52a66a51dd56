#pragma once
#include "ui/controls/TcrDropDownEdit.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <cstdint>
#include <vector>

class TcrCustomTreeCodeBook;

// One row of the picker's popup tree.
struct TCodeBookNode
{
    std::int64_t Code = 0;
    std::int64_t ParentCode = 0;
    QString Text;
};

// The popup tree of a tree codebook picker: each row shows its item's text. Moving the focus to
// an active row without sub-items sets the picker's code; a click on such a row, Enter and Esc
// close the popup and notify the picker.
class TcrTreeViewCodeBook : public TcrTreeView
{
    Q_OBJECT

public:
    // Picker: the owner of the popup, borrowed.
    TcrTreeViewCodeBook(TcrCustomTreeCodeBook& Picker, QWidget* Parent);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool IsChoosable(TVtNode Node) const;

    TcrCustomTreeCodeBook& FPicker;
};

// An edit field with a drop button that picks one item of a hierarchical codebook: the field
// shows the current item's text (or full text), the popup lists the items under ParentCode with
// all their sub-items, and only active items without sub-items can be chosen. Every missing
// piece shows as the field text and hint, the value marked not valid and drawn red; an inactive
// item is drawn grey. Items come from the calling thread's CodeBookProvider(). Main thread only.
class TcrCustomTreeCodeBook : public TcrDropDownEdit
{
    Q_OBJECT

public:
    explicit TcrCustomTreeCodeBook(QWidget* Parent = nullptr);

    const QString& CodeBookName() const { return FCodeBookName; }
    void SetCodeBookName(const QString& Value);
    std::int64_t ParentCode() const { return FParentCode; }
    void SetParentCode(std::int64_t Value);
    std::int64_t Code() const { return FCode; }
    void SetCode(std::int64_t Value);
    bool ShowFullText() const { return FShowFullText; }
    void SetShowFullText(bool Value);
    bool ShowInactiveCodes() const { return FShowInactiveCodes; }
    void SetShowInactiveCodes(bool Value) { FShowInactiveCodes = Value; }
    bool Required() const { return IndicateAsRequired(); }
    void SetRequired(bool Value) { SetIndicateAsRequired(Value); }
    bool PictureHint() const { return FPictureHint; }
    void SetPictureHint(bool Value) { FPictureHint = Value; }
    int HeightPopup() const { return FPopupHeight; }
    void SetHeightPopup(int Value);
    bool Valid() const { return FValid; }
    bool Active() const { return FActive; }

    bool CodeExists(std::int64_t Code) const;
    // Shows the current code's text and hint.
    void UpdateText();
    // The popup's tree (created with the picker).
    TcrTreeViewCodeBook& Tree() const { return *FTree; }

protected:
    QFrame* CreatePopup() override;
    void SetPopupValue() override;
    void AcceptPopupValue() override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // Text changes are the picker's own; its OnChange fires only when the user chooses.
    void Change() override {}

private:
    friend class TcrTreeViewCodeBook;

    // Adds the items under ParentCode below ParentNode, with their sub-items; Path holds the
    // codes above, so that a codebook whose items contain themselves cannot loop.
    void FillLevel(TVtNode ParentNode, std::int64_t ParentCode, std::vector<std::int64_t>& Path);
    // The popup closes; with Notify the picker's OnChange fires.
    void Chosen(bool Notify);
    void UpdateTextColor();

    QString FCodeBookName;
    std::int64_t FCode = 0;
    std::int64_t FParentCode = 0;
    bool FShowFullText = true;
    bool FShowInactiveCodes = false;
    bool FPictureHint = true;
    bool FValid = false;
    bool FActive = false;
    int FPopupHeight = 200;
    QFrame* FPopupFrame = nullptr;   // owned by the edit once created
    TcrTreeViewCodeBook* FTree = nullptr;  // child of the popup
};

class TcrTreeCodeBook : public TcrCustomTreeCodeBook
{
    Q_OBJECT

public:
    using TcrCustomTreeCodeBook::TcrCustomTreeCodeBook;
};
