/*
 * A proxy style answers the password-character style hint with the chosen character.
 * SetPasswordChar gives each edit its own such style, parented to the edit so it goes with the
 * edit, and then switches the edit to Password echo.
 */
#include "ui/controls/PasswordChar.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

// Masks a password edit with the chosen character instead of the style's own dot.
class TPasswordCharStyle : public QProxyStyle
{
public:
    explicit TPasswordCharStyle(QChar PasswordChar)
        : FPasswordChar(PasswordChar)
    {
    }

    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
        QStyleHintReturn* ReturnData) const override
    {
        // Every other hint goes to the proxied style.
        if (Hint == SH_LineEdit_PasswordCharacter)
            return FPasswordChar.unicode();
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }

private:
    QChar FPasswordChar;
};

}  // namespace

void SetPasswordChar(QLineEdit& Edit, QChar PasswordChar)
{
    auto* Style = new TPasswordCharStyle(PasswordChar);
    Style->setParent(&Edit);
    Edit.setStyle(Style);
    Edit.setEchoMode(QLineEdit::Password);
}
