// The data browser's incremental search: typed key values, one line per key field of the active
// index, seek the source after a short pause; the hint shows the values it seeks with.
#include "ui/browser/TidaBrowser.h"

#include "foundation/TextRules.h"
#include "foundation/TypedDates.h"
#include "ui/browser/TidaReadBracket.h"
#include "ui/style/WaitCursor.h"

#include <QLabel>

#include <algorithm>

namespace {

// The single-shot timer is restarted on every accepted key, so SearchNow runs once, 200 ms after
// the last one.
constexpr int kSearchDelay = 200;  // ms after the last typed key
constexpr double kEarliestDate = -657434.0;  // 0100-01-01: the value of a text that is no date
constexpr int kHintFontSize = 8;
constexpr QChar kTab = QLatin1Char('\t');
// HandleIncrementalSearchChar turns a backspace into this character so that one code path handles
// typed characters, Tab, Backspace and Escape.
constexpr QChar kBackspace = QChar(8);
constexpr QChar kEscape = QChar(27);

// The serial of a typed date, time or date and time; the earliest date for a text that is none.
double TypedSerial(TidaFieldType Type, const QString& Text)
{
    // Value starts at kEarliestDate, so a parse that leaves it unchanged returns the earliest
    // date, which IsNoDate reads as no date.
    TDateTime Value(kEarliestDate);
    if (Type == idaDate)
        ParseTypedDate(Text, Value);
    else if (Type == idaTime)
        ParseTypedTime(Text, Value);
    else
        ParseTypedDateTime(Text, Value);
    return Value.Value;
}

bool IsDateKind(TidaFieldType Type)
{
    return Type == idaDate || Type == idaTime || Type == idaDateTime;
}

// A typed serial that stands for no date: the earliest date, and for a date and time also the
// serials about day 0.
bool IsNoDate(TidaFieldType Type, double Serial)
{
    // For example, a serial of 0.5 counts as no date for idaDateTime but is a valid half-day for
    // idaTime.
    return Serial == kEarliestDate || (Type == idaDateTime && Serial >= -1 && Serial <= 1);
}

// Integer and text keys are the types whose closing Tab appends the focused record's value to
// FAutoSearchBuffer; SearchValues and SearchHintText then take that value in place of the typed
// line.
bool IsIntegerKey(TidaFieldType Type)
{
    switch (Type) {
    case idaByte:
    case idaWord16:
    case idaWord32:
    case idaInt16:
    case idaInt32:
    case idaInt64:
        return true;
    default:
        return false;
    }
}

bool IsTextKey(TidaFieldType Type)
{
    return Type == idaUniString || Type == idaAnsiString;
}

}  // namespace

void TidaBrowser::SetUpSearch()
{
    FSearchDelay.setSingleShot(true);
    FSearchDelay.setInterval(kSearchDelay);
    connect(&FSearchDelay, &QTimer::timeout, this, &TidaBrowser::SearchNow);
}

void TidaBrowser::HandleIncrementalSearchChar(QChar Char, bool Backspace)
{
    // Both the character and the backspace flag end up in HandleIncrementalSearch as a single
    // character.
    HandleIncrementalSearch(Backspace ? kBackspace : Char);
}

// Returns the key fields of the active index in key order. Names that do not resolve are skipped,
// so the list can be shorter than the index's field count. The list is empty without a source or
// when the active index is unknown.
std::vector<TidaBrowser::TKeyField> TidaBrowser::KeyFields()
{
    std::vector<TKeyField> Keys;
    if (!FDataSource)
        return Keys;
    const int Index = FDataSource->IndexIndex(FDataSource->GetActiveIndex());
    if (Index < 0)
        return Keys;
    for (int Key = 0; Key < FDataSource->GetIndexFieldCount(Index); ++Key) {
        const int Field = FDataSource->FieldIndex(FDataSource->GetIndexFields(Index, Key));
        if (Field < 0)
            continue;
        // The wizard list may be shorter than the field list; a field beyond its end has no
        // constant.
        const QString Const = static_cast<std::size_t>(Field) < FWizards.size()
            ? FWizards[Field].SearchConst
            : QString();
        Keys.push_back({Field, FDataSource->GetFields(Field), Const});
    }
    return Keys;
}

void TidaBrowser::HandleIncrementalSearch(QChar Char)
{
    StopSearchTimeout();
    // Turning the search off, pressing Escape, or pressing Tab before any search has started all
    // cancel the pending search and end searching.
    if (IncrementalSearch == isNone || Char == kEscape || (Char == kTab && !IsSearching())) {
        FSearchDelay.stop();
        StopSearching();
        return;
    }
    const std::vector<TKeyField> Keys = KeyFields();
    const int Tabs = static_cast<int>(SearchText().count(kTab));
    // Used counts the Tabs typed so far plus the key fields that have a constant, which take no
    // typed line. Lead counts the constant fields before the first free one. Example: keys [const,
    // free, const, free] with no Tab gives Used 2, Lead 1 and Closable 3, so a Tab is still
    // accepted.
    int Used = Tabs;
    int Lead = 0;
    bool Free = false;
    for (const TKeyField& Key : Keys) {
        if (Key.SearchConst.isEmpty()) {
            Free = true;
            continue;
        }
        ++Used;
        if (!Free)
            ++Lead;
    }
    const int Closable = std::max(0, static_cast<int>(Keys.size()) - 1);
    // A Tab on the last free key field has nothing to go to.
    if (Char.isNull() || (Char == kTab && Used >= Closable))
        return;
    EnterSearching();
    QString Text = SearchText();
    // An empty text starts a new search: the handler may supply a default text, and the buffer of
    // closed-field values is cleared. A backspace on empty text does neither.
    if (Text.isEmpty() && Char != kBackspace) {
        if (OnGetDefaultSearchText)
            OnGetDefaultSearchText(Text);
        FAutoSearchBuffer.clear();
    }
    if (Char == kTab) {
        // The field this Tab closes: a coded key takes the focused record's stored value.
        const int Closed = static_cast<int>(Text.count(kTab)) + Lead;
        if (Closed < static_cast<int>(Keys.size())) {
            const TidaFieldType Type = Keys[Closed].Def.DataType;
            // Integer and text keys append the focused record's stored value, or an empty string
            // when no row is focused; date keys append nothing.
            if (IsIntegerKey(Type) || IsTextKey(Type)) {
                TVtNode Focused = FocusedNode();
                FAutoSearchBuffer.append(Focused
                        ? FDataSource->GetTrueValue(
                                         Row(Focused).Rec.constData(), Keys[Closed].Field)
                              .AsString()
                        : QString());
            }
        }
    }
    if (Char == kBackspace) {
        // When the removed character was a Tab, the buffer entries past the remaining Tab count
        // are dropped. For example, "a\tb\t" with two buffered values becomes "a\tb", which has
        // one Tab, so the buffer is cut to one entry.
        Text.chop(1);
        const qsizetype Left = Text.count(kTab);
        if (FAutoSearchBuffer.size() > Left)
            FAutoSearchBuffer.resize(Left);
    } else {
        Text.append(Char);
    }
    SetSearchText(Text);
    if (IncrementalSearchShowHint()) {
        SearchHintBox()->setText(SearchHintText());
        PlaceSearchHint();
    }
    // The search timer starts only when text remains; a backspace that empties the text leaves it
    // stopped.
    if (!Text.isEmpty())
        FSearchDelay.start();
    SearchHintBox()->update();
}

TidaValue TidaBrowser::ConvertKeyText(const TKeyField& Key, const QString& Line, bool& IsDate)
{
    IsDate = IsDateKind(Key.Def.DataType);
    if (!IsDate)
        return TidaValue(Line);
    const double Serial = TypedSerial(Key.Def.DataType, Line);
    // A date text that reads as no date becomes an empty string value instead of a date.
    return IsNoDate(Key.Def.DataType, Serial) ? TidaValue(QString()) : TidaValue(TDateTime(Serial));
}

TidaValues TidaBrowser::SearchValues()
{
    const std::vector<TKeyField> Keys = KeyFields();
    // There is one value per key field; SearchNow later counts only those that are not null as the
    // given key fields.
    TidaValues Values(Keys.size());
    const QStringList Lines = SearchText().split(kTab);
    qsizetype Line = 0;
    qsizetype Buffer = 0;
    for (std::size_t N = 0; N < Keys.size(); ++N) {
        const TKeyField& Key = Keys[N];
        const TidaFieldType Type = Key.Def.DataType;
        // A constant key takes its SearchConst and uses up neither a typed line nor a buffer
        // entry.
        if (!Key.SearchConst.isEmpty()) {
            Values[N] = TidaValue(Key.SearchConst);
        } else if (Line < Lines.size()) {
            const QString& Text = Lines[Line];
            // Taken means a Tab closed this field and buffered a value for it, which then wins
            // over the typed text.
            const bool Taken = Buffer < FAutoSearchBuffer.size();
            if (!Text.isEmpty() || (Taken && !FAutoSearchBuffer[Buffer].isEmpty())) {
                if (IsIntegerKey(Type)) {
                    // A buffered integer is converted with IntOrDefault, where 0 stands for text
                    // that is no number; an integer key without a buffered value keeps its typed
                    // line as text.
                    Values[N] = Taken ? TidaValue(IntOrDefault(FAutoSearchBuffer[Buffer], 0))
                                      : TidaValue(Text);
                    ++Buffer;
                } else if (IsTextKey(Type)) {
                    Values[N] = TidaValue(Taken ? FAutoSearchBuffer[Buffer] : Text);
                    ++Buffer;
                } else {
                    bool IsDate = false;
                    Values[N] = ConvertKeyText(Key, Text, IsDate);
                }
            }
            // The line index moves on for every free field that has a line, even when that line is
            // empty.
            ++Line;
        }
        // The handler may change each value, including the constants, before the values go into
        // the key.
        if (OnChangeValueBeforeSearch)
            OnChangeValueBeforeSearch(*this, Key.Def.Name, cfSearch, Values[N]);
    }
    return Values;
}

QString TidaBrowser::SearchHintText()
{
    const std::vector<TKeyField> Keys = KeyFields();
    // The appended '_' marks the typing position: it ends the last line, so it shows after the
    // field being typed.
    const QStringList Lines = (SearchText() + QLatin1Char('_')).split(kTab);
    QString Result;
    bool First = true;
    qsizetype Line = 0;
    qsizetype Buffer = 0;
    for (const TKeyField& Key : Keys) {
        if (!Key.SearchConst.isEmpty())
            continue;
        if (!First)
            Result += QLatin1Char('\n');
        First = false;
        Result
            += (Key.Def.Caption.isEmpty() ? Key.Def.Name : Key.Def.Caption) + QStringLiteral(": ");
        // Key fields past the typed lines show only their caption.
        if (Line >= Lines.size())
            continue;
        const TidaFieldType Type = Key.Def.DataType;
        TidaValue Value(Lines[Line]);
        // Integer and text keys show their buffered value when they have one, and otherwise the
        // typed line with its '_'.
        if (IsIntegerKey(Type) || IsTextKey(Type)) {
            if (Buffer < FAutoSearchBuffer.size())
                Value = TidaValue(FAutoSearchBuffer[Buffer]);
            ++Buffer;
        }
        if (OnChangeValueBeforeSearch)
            OnChangeValueBeforeSearch(*this, Key.Def.Name, cfHint, Value);
        Result += Value.AsString();
        // For date kinds, the typed text without the '_' is parsed; when it reads as a date, the
        // hint adds the value formatted for the field's type after ">>".
        if (IsDateKind(Type)) {
            QString Typed = Lines[Line];
            Typed.remove(QLatin1Char('_'));
            const double Serial = TypedSerial(Type, Typed);
            if (!IsNoDate(Type, Serial)) {
                const TDateTime When(Serial);
                const QString Shown = Type == idaDate ? DateToStr(When)
                    : Type == idaTime                 ? TimeToStr(When)
                                                      : DateTimeToStr(When);
                Result += QStringLiteral(" (>> ") + Shown + QLatin1Char(')');
            }
        }
        ++Line;
    }
    return Result;
}

void TidaBrowser::SearchNow()
{
    // The timer is stopped here too, so that a direct call cannot be followed by a second, queued
    // search.
    FSearchDelay.stop();
    // A search that ended during the pause (a click, a navigation key) seeks nothing.
    if (!IsSearching())
        return;
    bool Found = false;
    if (FDataSource && FDataSource->IndexIndex(FDataSource->GetActiveIndex()) >= 0) {
        // This zeroed buffer the size of a record is filled by RecordSetIndexFields with the key
        // values.
        QByteArray Key(FRecordSize, '\0');
        try {
            const TidaValues Values = SearchValues();
            FDataSource->RecordSetIndexFields(Key.data(), Values, FDataSource->GetActiveIndex());
            // Given is the number of non-null values, passed to Seek as how many key fields must
            // match.
            const int Given = static_cast<int>(std::count_if(Values.begin(), Values.end(),
                [](const TidaValue& Value) { return !Value.IsNull(); }));
            // Both guards live until the try block ends, so the reads of Seek and FillWindow share
            // one wait cursor and one read transaction.
            TWaitCursor Wait;
            TReadBracket Reading(FDataSource.get());
            if (FDataSource->Seek(Key.constData(), false, Given, rdForward)) {
                FillWindow();
                Found = true;
            }
        } catch (const std::exception&) {
            // A value the key field cannot take finds nothing.
            Found = false;
        }
        // The key buffer's dynamic fields are nulled on both paths, after a success or after an
        // exception.
        FDataSource->RecordNullDynFields(Key.data());
    }
    QPalette Hint = SearchHintBox()->palette();
    // The hint text turns red when nothing was found and uses the window text colour otherwise.
    Hint.setColor(
        QPalette::WindowText, Found ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    SearchHintBox()->setPalette(Hint);
    SearchHintBox()->update();
    // HandleIncrementalSearch stops this timeout as its first step on every key.
    StartSearchTimeout();
}

void TidaBrowser::PlaceSearchHint()
{
    QFont Font = SearchHintBox()->font();
    // The 8-point size is set before the base class places the box, and only when it differs.
    if (Font.pointSize() != kHintFontSize) {
        Font.setPointSize(kHintFontSize);
        SearchHintBox()->setFont(Font);
    }
    TcrCustomTreeView::PlaceSearchHint();
}
