#pragma once
#include "ui/controls/TcrComboBox.h"

#include <cstdint>
#include <functional>

// An extra test of a code; a code passes when it answers true.
using TCodeBookValidCode = std::function<bool(const QString& CodeBookName, std::int64_t Code)>;

// A combo box choosing one item of a codebook: it shows the text of the current code, lists the
// active items under ParentCode when it drops down, and turns a picked text back into Code. Every
// missing piece (provider, name, codebook, items, code) shows as the only item, with a hint and
// the value marked not valid (drawn red). Items come from the calling thread's
// CodeBookProvider(). Main thread only.
class TcrCodeBook : public TcrCustomComboBox
{
    Q_OBJECT

public:
    explicit TcrCodeBook(QWidget* Parent = nullptr);

    const QString& CodeBookName() const { return FCodeBookName; }
    void SetCodeBookName(const QString& Value);
    std::int64_t ParentCode() const { return FParentCode; }
    void SetParentCode(std::int64_t Value);
    std::int64_t Code() const { return FCode; }
    void SetCode(std::int64_t Value);
    bool InactiveVisible() const { return FInactiveVisible; }
    void SetInactiveVisible(bool Value);
    bool PictureHint() const { return FPictureHint; }
    void SetPictureHint(bool Value) { FPictureHint = Value; }
    // The current code is shown as a valid value.
    bool Valid() const { return FValid; }

    TCodeBookValidCode OnValidCode;

    // Rebuilds the one-item list and the hint from the properties.
    void Reload();
    bool CodeExists(std::int64_t Code) const;
    // The drop-down handling: lists the active items under ParentCode, the current one selected.
    void FillDropDown();

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    bool PassesTest(std::int64_t Code) const;
    QString ItemHint(const QString& Caption, const QString& Text) const;
    void ShowOnly(const QString& Item, bool Valid, const QString& Hint);
    void UserPicked();
    void UpdateTextColor();

    QString FCodeBookName;
    std::int64_t FParentCode = 0;
    std::int64_t FCode = 0;
    bool FPictureHint = true;
    bool FValid = false;
    bool FInactiveVisible = false;
};
