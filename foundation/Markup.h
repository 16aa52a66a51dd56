#pragma once
#include "foundation/FormatText.h"

#include <QString>

#include <concepts>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <utility>

class TMarkupArg;

// Text in the message dialog's mini-HTML, as the message and progress routines take it. Markup is
// made only from what the program itself says: a string literal (the program's own text), outside
// text encoded by MessageText, markup joined with markup, and markup formatted with numbers and
// markup (FormatMarkup, Arg). A QString never becomes markup by itself, so a server's text handed
// to a routine that takes markup does not compile.
class TMarkup
{
public:
    TMarkup() = default;
    // The program's own text: a string literal in UTF-8.
    template <std::size_t N>
    TMarkup(const char (&Literal)[N])
        : FText(QString::fromUtf8(Literal, qsizetype(N) - 1))
    {
    }

    // The markup as the message dialog reads it.
    const QString& Text() const { return FText; }
    bool IsEmpty() const { return FText.isEmpty(); }

    // The markup with its lowest "%1" to "%99" placeholder replaced, as QString::arg does.
    TMarkup Arg(const TMarkup& Value) const { return TMarkup(FText.arg(Value.FText)); }
    template <typename TNumber>
        requires(std::integral<TNumber> || std::floating_point<TNumber>) && (!std::same_as<TNumber, char>)
    TMarkup Arg(TNumber Value) const
    {
        return TMarkup(FText.arg(Value));
    }

    TMarkup& operator+=(const TMarkup& Other)
    {
        FText += Other.FText;
        return *this;
    }
    friend TMarkup operator+(TMarkup Left, const TMarkup& Right)
    {
        Left += Right;
        return Left;
    }
    friend bool operator==(const TMarkup& Left, const TMarkup& Right) = default;

private:
    explicit TMarkup(QString Text)
        : FText(std::move(Text))
    {
    }

    friend TMarkup MessageText(const QString& Text);
    friend TMarkup FormatMarkup(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args);

    QString FText;
};

// Outside text (a server's text or name, an exception's text, a name the user typed) as markup,
// shown as it stands and never read as markup: "<", ">" and "&" become entities and each line
// break (CR LF, LF or CR) becomes "<br>". The one way a value that is not the program's own text
// becomes markup.
TMarkup MessageText(const QString& Text);
// The text of an exception (Exception::Message, else what() as UTF-8), as markup.
TMarkup MessageText(const std::exception& Error);

// One argument of FormatMarkup: a number or markup, never a QString (which goes through
// MessageText first).
class TMarkupArg
{
public:
    template <typename TNumber>
        requires std::integral<TNumber> || std::floating_point<TNumber>
    TMarkupArg(TNumber Value)
        : FArg(Value)
    {
    }
    TMarkupArg(const TMarkup& Value)
        : FArg(Value.Text())
    {
    }
    template <std::size_t N>
    TMarkupArg(const char (&Literal)[N])
        : FArg(TMarkup(Literal).Text())
    {
    }

    const TFormatArg& Arg() const { return FArg; }

private:
    TFormatArg FArg;
};

// Fmt formatted with Args as FormatText does; without arguments Fmt as it stands (a "%" in it is
// shown). A mismatch throws EConvertError.
TMarkup FormatMarkup(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args);
