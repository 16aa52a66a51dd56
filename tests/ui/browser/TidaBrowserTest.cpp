/*
 * Tests TidaBrowser over an encrypted nexus log table whose records are numbered 1 to Count. The
 * tests cover the moving window of rows, incremental search over the key fields of the active
 * index, the position bar, header layout taken from the field descriptors and from saved ini
 * sections, the header menu, cell preparation with its cache, and the wait cursor shown while a
 * filter runs. Open builds the table with the given descriptors and indices, fills it and
 * activates a hidden browser; Rows, Focused, Key and Type then read and drive that browser, so
 * each test calls Open first, except the filter test, which builds its own source.
 */
#include "ui/browser/TidaBrowser.h"

#include "foundation/MemIniFile.h"
#include "foundation/Streams.h"
#include "platform/nexus/NxCryptVfs.h"
#include "tests/data/TNavDataSource.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// A browser over the message log table (encrypted), Count records numbered 1 .. Count.
class TidaBrowserTest : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the database it opens uses it.
        ASSERT_TRUE(NxCryptSetPasswordIterations(1000));
        TNexusTableFixture::SetUp();
    }
    void TearDown() override
    {
        // The browser is reset before the table it shows, and both before the base fixture closes
        // the database.
        Browser.reset();
        FTable.reset();
        TNexusTableFixture::TearDown();
    }

    // Sorting by number (the default) and by time.
    static TWizardFields LogWizards()
    {
        // One descriptor for each log field; only the number and time columns link to an index,
        // and the number's index is the default.
        TWizardFields Wizards(LogFields().size());
        Wizards[0].LinkIndex = "Number";
        Wizards[0].DefaultIndex = true;
        Wizards[5].LinkIndex = "Time";
        return Wizards;
    }
    // The log's indices and one over (module, message).
    static TidaIndices ModuleIndices()
    {
        TidaIndices Indices = LogIndices();
        // A composite index over module and then message, so a search has two key fields to fill
        // in order.
        Indices.push_back(TidaIndex::Make("ModMsg", "Module;Msg", "", false, false, false, false));
        return Indices;
    }
    void Open(int Count, const TWizardFields& Wizards = LogWizards(),
        const TidaIndices& Indices = LogIndices())
    {
        FTable = FDatabase->TableOpen(
            "Lumerix_log", "heslo", LogFields(), Indices, LogInfo(), LogOptions(), {}, {});
        ASSERT_TRUE(FTable) << FDatabase->GetLastErrorText().toStdString();
        // Batches of at most 100000 records: for a million that is ten AddLog calls.
        for (int First = 1; First <= Count; First += 100000)
            AddLog(*FTable, First, std::min(Count, First + 99999));
        Browser = std::make_unique<TidaBrowser>();
        // The browser is sized before Activate, so the first window of rows is read for a
        // 300-pixel viewport.
        Resize(300);
        Browser->Activate(FTable, Wizards);
        Browser->ChangeIndex(QString());
    }
    void Resize(int Height)
    {
        Browser->resize(900, Height);
        // A hidden widget lays out its viewport when it gets the resize event.
        QResizeEvent Event(QSize(900, Height), QSize());
        QCoreApplication::sendEvent(Browser.get(), &Event);
    }
    void Type(const QString& Text)
    {
        for (const QChar Char : Text) {
            // A tab goes as Key_Tab with no text, so the browser sees a move to the next key field
            // rather than a character; any other character is sent with its code point as the key
            // and itself as the text.
            const int Code = Char == QLatin1Char('\t') ? int(Qt::Key_Tab) : int(Char.unicode());
            QKeyEvent Event(QEvent::KeyPress, Code, Qt::NoModifier,
                Char == QLatin1Char('\t') ? QString() : QString(Char));
            QCoreApplication::sendEvent(Browser.get(), &Event);
        }
    }
    QColor HintColor() const
    {
        // The hint box's text colour is what tells a successful seek from a failed one in the
        // search checks.
        return Browser->SearchHintBox()->palette().color(QPalette::WindowText);
    }
    int Column(const QString& Name) { return FTable->FieldIndex(Name); }
    // The numbers of the rows, top to bottom, and of the focused row.
    std::vector<int> Rows()
    {
        std::vector<int> Numbers;
        for (TVtNode Node = Browser->GetFirst(); Node; Node = Browser->GetNext(Node))
            Numbers.push_back(NumberOf(*FTable, Browser->GetRecordPointer(Node)));
        return Numbers;
    }
    int Focused()
    {
        TVtNode Node = Browser->FocusedNode();
        return Node ? NumberOf(*FTable, Browser->GetRecordPointer(Node)) : -1;
    }
    void Key(int Code)
    {
        QKeyEvent Event(QEvent::KeyPress, Code, Qt::NoModifier);
        QCoreApplication::sendEvent(Browser.get(), &Event);
    }
    // The rows run through consecutive numbers in the given direction.
    static void ExpectConsecutive(const std::vector<int>& Numbers, int Step)
    {
        for (std::size_t I = 1; I < Numbers.size(); ++I)
            ASSERT_EQ(Numbers[I], Numbers[I - 1] + Step) << "row " << I;
    }

    std::shared_ptr<IidaTable> FTable;
    std::unique_ptr<TidaBrowser> Browser;
};

TEST_F(TidaBrowserTest, MovesAWindowOfRecordsThroughAMillionRecordTable)
{
    constexpr int Count = 1000000;
    Open(Count);
    std::vector<int> Window = Rows();
    ASSERT_GT(Window.size(), 3u);
    EXPECT_EQ(Window.front(), 1);
    EXPECT_EQ(Focused(), 1);
    // -1 means the count is unknown: a million records are not counted.
    EXPECT_EQ(Browser->RecordCount(), -1);
    ExpectConsecutive(Window, 1);

    Key(Qt::Key_End);
    Window = Rows();
    // Height is how many rows one window holds, measured at the end.
    const int Height = static_cast<int>(Window.size());
    EXPECT_EQ(Focused(), Count);
    EXPECT_EQ(Window.back(), Count);
    ExpectConsecutive(Window, 1);

    Key(Qt::Key_Home);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(static_cast<int>(Rows().size()), Height) << "the same window from either end";
    Browser->SetFocusedNode(Browser->Store().GetLast());
    // From the last row of the first window, PageDown shows rows Height + 1 .. 2 * Height with the
    // focus on the last of them: for Height = 12 that is 13..24, focus 24.
    Key(Qt::Key_PageDown);
    Window = Rows();
    EXPECT_EQ(Window.front(), Height + 1);
    EXPECT_EQ(Focused(), 2 * Height);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), 2 * Height + 1);
    EXPECT_EQ(Rows().front(), Height + 2);

    // A one-record buffer with only its key set repositions the browser.
    TRecords Key500k(*FTable, 1);
    FTable->SetValue(Key500k.Data(), "Number", 500000);
    Browser->RereadFromRecord(Key500k.Data());
    EXPECT_EQ(Focused(), 500000);
    ExpectConsecutive(Rows(), 1);

    // A click on the sorted column turns the order round, a second one back.
    Browser->Header().OnHeaderClick(0, Qt::LeftButton, Qt::NoModifier);
    // A click on the already sorted column flips the direction and keeps the focused record.
    EXPECT_TRUE(Browser->FlipDirection());
    EXPECT_EQ(Focused(), 500000);
    ExpectConsecutive(Rows(), -1);
    EXPECT_EQ(Browser->Header().SortDirection(), sdDescending);
    Key(Qt::Key_Home);
    EXPECT_EQ(Focused(), Count);
    // A click on another column switches to that column's index and clears the flip.
    Browser->Header().OnHeaderClick(5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(Browser->FlipDirection());
    EXPECT_EQ(FTable->GetActiveIndex(), "Time");
    EXPECT_EQ(Browser->Header().SortColumn(), 5);
    EXPECT_EQ(Focused(), Count);

    // Typed digits seek once, after the pause; the hint names the key field and what was typed.
    Browser->ChangeIndex("Number");
    // With incremental search on, typed characters feed the search instead of moving through the
    // rows.
    Browser->IncrementalSearch = isAll;
    Type("12");
    // Typing only queues the seek: it stays pending, and the focus does not move until SearchNow
    // or the pause.
    EXPECT_TRUE(Browser->SearchPending());
    EXPECT_EQ(Browser->SearchHintBox()->text(), "Pořadí: 12_");
    EXPECT_EQ(Focused(), Count) << "nothing is sought before the pause";
    Type("\t");
    // Number is the only key field of its index, so there is no next field for a Tab to move to.
    EXPECT_EQ(Browser->SearchText(), "12") << "a single key field has no Tab";
    Browser->SearchNow();
    EXPECT_FALSE(Browser->SearchPending());
    EXPECT_EQ(Focused(), 12);
    // A seek that finds its key leaves the hint in the browser's normal text colour.
    EXPECT_EQ(HintColor(), Browser->palette().color(QPalette::WindowText));
    // The eight zeros make 1200000000, which is above every key, so the seek fails, the focus
    // stays on 12 and the hint turns red.
    Type("00000000");
    Browser->SearchNow();
    EXPECT_EQ(Focused(), 12) << "no key reaches 1200000000";
    EXPECT_EQ(HintColor(), QColor(Qt::red));
    // Escape ends the search and clears the typed text.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Browser->IsSearching());
    EXPECT_EQ(Browser->SearchText(), "");

    // The bar beside the list tells where the focused record lies and pages by its requests.
    QScrollBar* Bar = Browser->PositionBar();
    EXPECT_FALSE(Bar->isHidden());
    // The test expects 0 at the first record, 2 at the last and 1 anywhere between, since the
    // table's size is unknown.
    EXPECT_EQ(Bar->value(), 1);
    Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Focused(), Count);
    EXPECT_EQ(Bar->value(), 2);
    Bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(Bar->value(), 0);
    Browser->SetFocusedNode(Browser->Store().GetLast());
    // A page step on the bar pages the rows just as PageDown does.
    Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Rows().front(), Height + 1);
    EXPECT_EQ(Bar->value(), 1);

    // Paging through the whole table holds one window of rows and one cache entry per module.
    TWizardFields Wizards = LogWizards();
    // Column 1 becomes an items column, whose texts go through the cache; the loop below checks
    // that the cache keeps no more than one entry per module.
    Wizards[1].DataType = wtItems;
    Browser->Deactivate();
    Browser->Activate(FTable, Wizards);
    // A 4000-pixel viewport gives windows of more than 100 rows, so the million records take fewer
    // pages.
    Resize(4000);
    Browser->ChangeIndex(QString());
    Key(Qt::Key_Home);
    const std::uint32_t WindowRows = Browser->RootNodeCount();
    ASSERT_GT(WindowRows, 100u);
    int Last = 0;
    int Pages = 0;
    for (;;) {
        for (TVtNode Node = Browser->GetFirst(); Node; Node = Browser->GetNext(Node)) {
            const int Number = NumberOf(*FTable, Browser->GetRecordPointer(Node));
            // Neighbouring windows can overlap, so a number repeats or is the next one; any gap
            // fails.
            if (Number > Last) {
                ASSERT_EQ(Number, Last + 1);
                Last = Number;
            }
            // Each record's module is its number modulo 10, so a wrong text means a wrong cache
            // entry.
            ASSERT_EQ(Browser->GetText(Node, "Module"), QString::number(Number % 10));
        }
        ASSERT_EQ(Browser->RootNodeCount(), WindowRows) << "page " << Pages;
        // However many pages go by, the cache holds at most 10 entries, one per module.
        ASSERT_LE(Browser->CacheCount(), 10u) << "page " << Pages;
        Browser->SetFocusedNode(Browser->Store().GetLast());
        // The loop ends when the last row holds the last record, and pages on otherwise.
        if (Focused() == Count)
            break;
        Key(Qt::Key_PageDown);
        ++Pages;
    }
    EXPECT_EQ(Last, Count);
    EXPECT_EQ(Browser->CacheCount(), 10u);
    // Each page moves at most one window, so a million rows need at least Count / WindowRows
    // pages: about 6666 for 150-row windows.
    EXPECT_GE(Pages, Count / static_cast<int>(WindowRows));
}

TEST_F(TidaBrowserTest, PagingThroughTheWholeTableKeepsOneWindowOfRows)
{
    Open(1000);
    const std::size_t Height = Rows().size();
    std::vector<int> Seen = Rows();
    for (int Step = 0; Step < 1000 && Browser->Store().GetLast(); ++Step) {
        Browser->SetFocusedNode(Browser->Store().GetLast());
        const int Before = Focused();
        Key(Qt::Key_PageDown);
        if (Focused() == Before)
            break;
        ASSERT_EQ(Rows().size(), Height);
        for (int Number : Rows())
            if (Number > Seen.back())
                Seen.push_back(Number);
    }
    ASSERT_EQ(Seen.size(), 1000u);
    ExpectConsecutive(Seen, 1);
    EXPECT_EQ(Focused(), 1000);
}

TEST_F(TidaBrowserTest, RecordsChangedBehindItsBackShowAfterAReread)
{
    Open(50);
    TRecords Key(*FTable, 1);
    FTable->SetValue(Key.Data(), "Number", 20);
    Browser->RereadFromRecord(Key.Data());
    ASSERT_EQ(Focused(), 20);

    auto Other = FDatabase->TableOpen(
        "Lumerix_log", "heslo", LogFields(), LogIndices(), LogInfo(), LogOptions(), {}, {});
    ASSERT_TRUE(Other);
    ASSERT_TRUE(Other->Seek(Key.Data(), true, 0, rdForward));
    ASSERT_TRUE(Other->RecordDelete());
    AddLog(*Other, 51, 51);
    Browser->RereadRecords();
    EXPECT_EQ(Focused(), 21) << "the next record in index order";

    FTable->SetValue(Key.Data(), "Number", 51);
    Browser->RereadFromRecord(Key.Data());
    ASSERT_EQ(Focused(), 51);
    ASSERT_TRUE(Other->Seek(Key.Data(), true, 0, rdForward));
    ASSERT_TRUE(Other->RecordDelete());
    Browser->RereadRecords();
    EXPECT_EQ(Focused(), 50) << "the last record goes, the one before it takes the focus";
    for (int Number : Rows())
        EXPECT_NE(Number, 20);

    ASSERT_TRUE(Other->Clear());
    Browser->RereadRecords();
    EXPECT_EQ(Browser->RecordCount(), 0);
    EXPECT_EQ(Focused(), -1);
}

TEST_F(TidaBrowserTest, ASmallTableFitsWholeAndUnknownFieldsReadX)
{
    Open(3);
    EXPECT_EQ(Rows(), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(Browser->RecordCount(), 3);
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), "Msg"), MsgOf(1));
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), "Nic"), "x");
    // For a table of known size the bar follows the focused row's index: 0, 1, then 2 for three
    // records.
    EXPECT_EQ(Browser->PositionBar()->value(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(Browser->PositionBar()->value(), 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Browser->PositionBar()->value(), 2);
    Browser->Deactivate();
    EXPECT_EQ(Browser->Header().Count(), 0);
    EXPECT_EQ(Browser->RecordCount(), 0);
}

TEST_F(TidaBrowserTest, SearchesByTheKeyFieldsOfTheActiveIndex)
{
    TWizardFields Wizards = LogWizards();
    // The module column now sorts by the module-and-message index.
    Wizards[1].LinkIndex = "ModMsg";
    Open(50, Wizards, ModuleIndices());
    Browser->IncrementalSearch = isAll;
    Browser->ChangeIndex("ModMsg");

    // The first part finds module 3; the focus goes on to module 4, whose value the Tab takes.
    Type("3");
    // Only the first key field is given, so the seek goes to the first record of module 3 in
    // message text order, which the test expects to be 13.
    Browser->SearchNow();
    EXPECT_EQ(Focused(), 13) << "module 3, the messages in text order";
    for (int N = 0; N < 5; ++N)
        Key(Qt::Key_Down);
    // Five steps down leave module 3 for module 4, whatever message comes first there.
    ASSERT_EQ(Focused() % 10, 4);
    Browser->IncrementalSearch = isAll;
    Type("3\tZpráva 3");
    // The Tab fixes the first key field to the focused row's module, 4, not the typed 3, and
    // AutoSearchBuffer holds that taken value.
    EXPECT_EQ(Browser->AutoSearchBuffer(), QStringList {"4"});
    EXPECT_EQ(Browser->SearchHintBox()->text(), "Modul: 4\nZpráva: Zpráva 3_");
    Browser->SearchNow();
    // The seek uses module 4 with the typed message, so it lands on 34 and not on a record of
    // module 3.
    EXPECT_EQ(Focused(), 34) << "module 4 taken from the focused row, not the typed 3";
    Type("\t");
    // The message is the index's last key field, so there is no field after it for the Tab to move
    // to.
    EXPECT_EQ(Browser->SearchText(), "3\tZpráva 3") << "a Tab on the last key field does nothing";

    // Backspace over the Tab drops the taken value.
    for (int N = 0; N < 9; ++N)
        Key(Qt::Key_Backspace);
    EXPECT_EQ(Browser->SearchText(), "3");
    EXPECT_TRUE(Browser->AutoSearchBuffer().isEmpty());
    Key(Qt::Key_Escape);

    // A fixed value for the module leaves the message as the only typed field.
    Wizards[1].SearchConst = "5";
    Browser->Deactivate();
    Browser->Activate(FTable, Wizards);
    Browser->ChangeIndex("ModMsg");
    TidaValues Changed;
    // The handler records each value handed to the seek and upper-cases the message only for the
    // hint, so the hint shows the change while the seek does not.
    Browser->OnChangeValueBeforeSearch
        = [&](TidaBrowser&, const QString& Field, TibrChangeFor For, TidaValue& Value) {
              if (For == cfSearch)
                  Changed.push_back(Value);
              if (Field == "Msg" && For == cfHint)
                  Value = TidaValue(Value.AsString().toUpper());
          };
    Type("Zpráva 4");
    EXPECT_EQ(Browser->SearchHintBox()->text(), "Zpráva: ZPRÁVA 4_");
    Browser->SearchNow();
    // The seek gets two values, the fixed module 5 first and then the message, and it finds 45.
    EXPECT_EQ(Focused(), 45);
    ASSERT_EQ(Changed.size(), 2u);
    EXPECT_EQ(Changed[0].AsString(), "5");
    Key(Qt::Key_Escape);
    // The handler is cleared so that it changes none of the later searches.
    Browser->OnChangeValueBeforeSearch = nullptr;

    // A date key: a text that is no date shows no reading and still counts as a given field.
    Browser->ChangeIndex("Time");
    // Text that does not read as a time shows no reading in the hint; the seek still gets one
    // value for the field, an empty string.
    Type("zítra");
    EXPECT_EQ(Browser->SearchHintBox()->text(), "Čas: zítra_");
    const TidaValues Values = Browser->SearchValues();
    ASSERT_EQ(Values.size(), 1u);
    EXPECT_TRUE(Values[0].IsString());
    EXPECT_EQ(Values[0].AsString(), "");
    Key(Qt::Key_Escape);
    // A text that reads as a time shows its reading after ">>", and the seek goes to the first
    // record at or after that time.
    Type("1.5.2024 0:10");
    EXPECT_EQ(Browser->SearchHintBox()->text(), "Čas: 1.5.2024 0:10_ (>> 01.05.2024 0:10:00)");
    Browser->SearchNow();
    EXPECT_EQ(Focused(), 10);
}

TEST_F(TidaBrowserTest, ColumnHintIsTheFieldCaption)
{
    Open(3);
    TcrTreeViewHeader& Header = Browser->Header();
    const TidaFields Fields = LogFields();
    // The header has exactly one column per field, in field order, so column Index matches
    // Fields[Index].
    ASSERT_EQ(Header.Count(), static_cast<int>(Fields.size()));
    for (int Index = 0; Index < Header.Count(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Header.Column(Index).Hint(), Fields[Index].Caption);
    }
    // The header shows it when the mouse rests on the column.
    Browser->show();
    // A point 5 pixels inside column 3's section, halfway down the header.
    const QPoint At(Header.sectionViewportPosition(3) + 5, Header.height() / 2);
    QHelpEvent Help(QEvent::ToolTip, At, Header.viewport()->mapToGlobal(At));
    QCoreApplication::sendEvent(Header.viewport(), &Help);
    // The tooltip is column 3's caption.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Projekt"));
    // The tooltip is hidden again so that no later test sees it.
    QToolTip::hideText();
}

TEST_F(TidaBrowserTest, HeaderLayoutComesFromTheDescriptorsAndTheSavedSection)
{
    TWizardFields Wizards = LogWizards();
    // An items column is left-aligned even though the field under it is a number.
    Wizards[1].DataType = wtItems;  // a left-aligned kind over a number
    Wizards[2].Alignment = waCenter;
    Wizards[2].Position = 3;
    Wizards[4].Visible = wvHide;
    Wizards[4].Position = 3;  // the same place: only this later column moves
    Wizards[5].Visible = wvNever;
    Wizards[6].Position = 1;
    Wizards[6].Width = 333;
    Open(30, Wizards);
    TcrTreeViewHeader& Header = Browser->Header();
    TMemIniFile Empty;
    Browser->SetFlipDirection(true);
    // Loading an empty section brings back the default index and clears the flip set just before.
    Browser->LoadHeaderLayout(Empty, "Log");
    EXPECT_FALSE(Browser->FlipDirection());
    EXPECT_EQ(FTable->GetActiveIndex(), "Number");
    struct TCase
    {
        int Column;
        bool Visible;
        TVtAlignment Alignment;
        int Width;
    };
    // Where the fonts here set column 2's centred caption wider than 60 pixels, it takes its width.
    const TCase Cases[] = {{0, true, taRightJustify, 60}, {1, true, taLeftJustify, 60},
        {2, true, taCenter, std::max(60, Header.CaptionWidth(2))}, {3, true, taLeftJustify, 200},
        {4, false, taRightJustify, 60},
        {5, false, taLeftJustify, 60}, {6, true, taLeftJustify, 333}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Column);
        const TcrTreeViewColumn& Each = Header.Column(Case.Column);
        EXPECT_EQ(Each.Visible(), Case.Visible);
        EXPECT_EQ(Each.Alignment(), Case.Alignment);
        EXPECT_EQ(Each.Width(), Case.Width);
    }
    // Descriptor positions count from 1: position 1 puts column 6 first (0), and position 3 puts
    // column 4 third (2), since column 2 also asks for 3 and keeps its place.
    EXPECT_EQ(Header.Column(6).Position(), 0);
    EXPECT_EQ(Header.Column(4).Position(), 2);

    // Saved and loaded again: the index, the direction and the user's column changes.
    Browser->Header().OnHeaderClick(5, Qt::LeftButton, Qt::NoModifier);
    Browser->Header().OnHeaderClick(5, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(Browser->FlipDirection());
    Header.Column(3).SetWidth(150);
    TMemIniFile Ini;
    Browser->SaveHeaderLayout(Ini, "Log");
    EXPECT_EQ(Ini.ReadString("Log", "ActiveIndex", ""), "Time");
    EXPECT_TRUE(Ini.ReadBool("Log", "FlipDirection", false));
    // The defaults and the default index come back first, so the load below has to restore the
    // index, the flip and the width.
    Browser->RestoreDefaultHeaderLayout();
    Browser->ChangeIndex(QString());
    Browser->LoadHeaderLayout(Ini, "Log");
    EXPECT_EQ(FTable->GetActiveIndex(), "Time");
    EXPECT_TRUE(Browser->FlipDirection());
    EXPECT_EQ(Header.Column(3).Width(), 150);

    // A section from an older column set and with damaged values: what is unknown is left out.
    TMemIniFile Old;
    // Unknown or unreadable entries are passed over: the missing index gives way to Number, a flip
    // that is not a boolean reads false, the unknown column and the bad width are skipped, and
    // position 99 leaves column 6 in first place.
    Old.WriteString("Log", "ActiveIndex", "Zmizelý");
    Old.WriteString("Log", "FlipDirection", "snad");
    Old.WriteString("Log", "\\Columns\\Stará\\Width", "90");
    Old.WriteString("Log", "\\Columns\\Msg\\Width", "široký");
    Old.WriteString("Log", "\\Columns\\Msg\\Position", "99");
    Old.WriteString("Log", "\\Columns\\Project\\Width", "120");
    Browser->LoadHeaderLayout(Old, "Log");
    EXPECT_EQ(FTable->GetActiveIndex(), "Number");
    EXPECT_FALSE(Browser->FlipDirection());
    EXPECT_EQ(Header.Column(6).Width(), 333);
    EXPECT_EQ(Header.Column(6).Position(), 0);
    // The Project column's valid width is still applied.
    EXPECT_EQ(Header.Column(3).Width(), 120);
    EXPECT_EQ(Focused(), 1);

    // The body keeps the focused record, emptied of its texts.
    TMemIniFile Body;
    // The body section keeps the focused record's key fields so the row can be found again, while
    // its message is emptied.
    Browser->SaveBodyLayout(Body, "Log", false);
    EXPECT_TRUE(Body.ReadBool("Log", "RecordPos", false));
    EXPECT_EQ(Body.ReadInteger("Log", "RecordSize", 0), FTable->GetRecordSize());
    TMemoryStream Data;
    ASSERT_EQ(Body.ReadBinaryStream("Log", "RecordData", Data), FTable->GetRecordSize());
    TRecords Rec(*FTable, 1);
    // The ASSERT above guarantees exactly one record's worth of bytes.
    std::memcpy(Rec.Data(), Data.Bytes().constData(), Data.Bytes().size());
    EXPECT_EQ(NumberOf(*FTable, Rec.Data()), 1);
    EXPECT_EQ(FTable->GetValueAsString(Rec.Data(), "Msg"), "");
    Browser->Deactivate();
    TMemIniFile None;
    // With no active table there is no focused record, so RecordPos is written false and no record
    // data is stored.
    Browser->SaveBodyLayout(None, "Log", false);
    EXPECT_FALSE(None.ReadBool("Log", "RecordPos", true));
    EXPECT_FALSE(None.ValueExists("Log", "RecordData"));
}

// The descriptors' widths were designed for narrower fonts: a column that cuts its caption by a
// little takes the caption's width, also when the defaults are restored; one far narrower than its
// caption keeps its width, and a stored width wins over the caption's.
TEST_F(TidaBrowserTest, AColumnThatCutsItsCaptionTakesTheCaptionsWidth)
{
    Open(3);
    TcrTreeViewHeader& Header = Browser->Header();
    const int Needed = Header.CaptionWidth(6);
    // More than 30 pixels, so Needed - 20 stays a sensible width and 5 is far narrower than the
    // caption.
    ASSERT_GT(Needed, 30);
    TWizardFields Wizards = LogWizards();
    // Ten pixels short of the caption: close enough that the column takes the caption's width,
    // while column 1's width of 5 is too far off and is kept.
    Wizards[6].Width = Needed - 10;
    Wizards[1].Width = 5;
    Browser->Activate(FTable, Wizards);
    TMemIniFile Empty;
    Browser->LoadHeaderLayout(Empty, "Log");
    EXPECT_EQ(Header.Column(6).Width(), Needed);
    EXPECT_EQ(Header.Column(1).Width(), 5);
    // The caption's width is no change of the layout: nothing is stored for it.
    TMemIniFile Unchanged;
    Browser->SaveHeaderLayout(Unchanged, "Log");
    // The widened width counts as a default, so saving writes nothing for it.
    EXPECT_FALSE(Unchanged.ValueExists("Log", "\\Columns\\Msg\\Width"));

    // A width the user sets below the caption is stored, and it wins over the caption on the next
    // load.
    Header.Column(6).SetWidth(Needed - 20);
    TMemIniFile Stored;
    Browser->SaveHeaderLayout(Stored, "Log");
    Browser->Activate(FTable, Wizards);
    Browser->LoadHeaderLayout(Stored, "Log");
    EXPECT_EQ(Header.Column(6).Width(), Needed - 20);
    // The last menu item restores the defaults, which brings the caption's width back.
    Browser->HeaderMenu()->actions().constLast()->trigger();
    EXPECT_EQ(Header.Column(6).Width(), Needed);
}

TEST_F(TidaBrowserTest, HeaderMenuShowsAlignsSortsAndRestores)
{
    TWizardFields Wizards = LogWizards();
    Wizards[2].Visible = wvNever;
    Open(20, Wizards, ModuleIndices());
    TidaBrowserHeaderMenu* Menu = Browser->HeaderMenu();
    ASSERT_TRUE(Menu);
    const QList<QAction*> Items = Menu->actions();
    // The column items come first in column order, so item 6 is column 6's submenu; item 8 opens
    // the sort submenu and item 10 restores the defaults.
    ASSERT_EQ(Items.size(), 11);
    EXPECT_EQ(Items[0]->text(), "Pořadí");
    EXPECT_FALSE(Items[2]->isVisible()) << "a column that never shows";
    EXPECT_EQ(Items[8]->text(), "Třídění");
    EXPECT_EQ(Items[10]->text(), "Obnovit výchozí nastavení");
    EXPECT_FALSE(Items[10]->icon().isNull());

    const QList<QAction*> Sorts = Menu->SortMenu()->actions();
    // The sort submenu has one entry per index; no column links to ModMsg, so its entry is hidden,
    // and its tooltip names the index's key fields.
    ASSERT_EQ(Sorts.size(), 3);
    EXPECT_EQ(Sorts[1]->text(), "čas");
    EXPECT_EQ(Sorts[2]->text(), "ModMsg");
    EXPECT_FALSE(Sorts[2]->isVisible()) << "no column sorts by it";
    EXPECT_EQ(Sorts[2]->toolTip(), "Modul, Zpráva");
    // Check marks are refreshed only here, so they must be updated before they are read.
    Menu->UpdateChecks();
    EXPECT_TRUE(Sorts[0]->isChecked());

    QMenu* Msg = Items[6]->menu();
    const QList<QAction*> MsgItems = Msg->actions();
    ASSERT_EQ(MsgItems.size(), 5);
    EXPECT_EQ(MsgItems[0]->text(), "Zobrazovat");
    EXPECT_TRUE(MsgItems[0]->isChecked());
    // In the column submenu, item 0 toggles visibility and item 3 sets right alignment.
    MsgItems[0]->trigger();
    EXPECT_FALSE(Browser->Header().Column(6).Visible());
    MsgItems[3]->trigger();
    EXPECT_EQ(Browser->Header().Column(6).Alignment(), taRightJustify);
    // Picking an index from the menu keeps the current direction.
    Browser->SetFlipDirection(true);
    Sorts[1]->trigger();
    EXPECT_EQ(FTable->GetActiveIndex(), "Time");
    EXPECT_TRUE(Browser->FlipDirection());
    Menu->UpdateChecks();
    EXPECT_TRUE(Sorts[1]->isChecked());
    EXPECT_FALSE(Sorts[0]->isChecked());
    EXPECT_FALSE(MsgItems[0]->isChecked());
    EXPECT_TRUE(MsgItems[3]->isChecked());

    // Restoring the defaults resets visibility, alignment and the index, but not the direction.
    Items[10]->trigger();
    EXPECT_TRUE(Browser->Header().Column(6).Visible());
    EXPECT_EQ(Browser->Header().Column(6).Alignment(), taLeftJustify);
    EXPECT_FALSE(Browser->Header().Column(2).Visible());
    EXPECT_EQ(FTable->GetActiveIndex(), "Number");
    EXPECT_TRUE(Browser->FlipDirection()) << "the direction is not part of the defaults";

    // The menu stays with the browser; without its columns its items do nothing.
    Browser->Deactivate();
    MsgItems[0]->trigger();
    MsgItems[3]->trigger();
    EXPECT_EQ(Browser->Header().Count(), 0);
}

TEST_F(TidaBrowserTest, CellsArePreparedOnceAndAgainAfterARefresh)
{
    TWizardFields Wizards = LogWizards();
    Wizards[3].DataType = wtCodeText;  // the project decodes through the cache
    Open(8, Wizards);
    int Settings = 0;
    // Counts every call, so the test can tell a prepared cell from one prepared again; messages
    // containing CHYBA in records whose number is a multiple of 7 get colour 0x0000FF in bold,
    // which the browser shows as red.
    Browser->OnGetFieldSettings
        = [&](const void* Rec, int, const QString& Name, const QString& Text) {
              ++Settings;
              TFieldSettings Result;
              if (Name == "Msg" && Text.contains("CHYBA") && NumberOf(*FTable, Rec) % 7 == 0)
                  Result = {0x0000FF, {fsBold}};
              return Result;
          };
    // Only column 2 gets an image, number 5.
    Browser->OnGetFieldImageIndex = [&](const void*, int Field, const QString&, const QString&) {
        return Field == 2 ? 5 : -1;
    };
    // Field 5, the time, is shown as its true value rather than decoded.
    Browser->OnUncoded = [](int Field) { return Field == 5; };
    // Records with even numbers are checked: record 7 is unchecked and record 8 is checked.
    Browser->OnGetFieldChecked = [&](const void* Rec) { return NumberOf(*FTable, Rec) % 2 == 0; };

    std::vector<TVtNode> Nodes;
    for (TVtNode Node = Browser->GetFirst(); Node; Node = Browser->GetNext(Node))
        Nodes.push_back(Node);
    ASSERT_EQ(Nodes.size(), 8u);
    TVtNode Seventh = Nodes[6];
    Browser->Store().SetCheckType(Seventh, ctCheckBox);
    Browser->Store().SetCheckType(Nodes[7], ctCheckBox);
    for (TVtNode Node : Nodes)
        EXPECT_EQ(Browser->GetText(Node, "Project"),
            FTable->GetValueAsString(Browser->GetRecordPointer(Node), "Project"));
    // The eight records hold four projects, so each project is decoded once and cached.
    EXPECT_EQ(Browser->CacheCount(), 4u) << "one entry per project";
    const TVtCellLook Look = Browser->GetNodePaitText(Seventh, 6, ttNormal);
    EXPECT_EQ(Look.Color, QColor(255, 0, 0));
    EXPECT_TRUE(Look.Font.bold());
    EXPECT_EQ(Browser->GetNodeImageIndex(Seventh, 2, ikNormal), 5);
    EXPECT_EQ(Browser->GetNodeImageIndex(Seventh, 1, ikNormal), -1);
    EXPECT_EQ(Browser->GetText(Seventh, "Time"),
        FTable->GetTrueValue(Browser->GetRecordPointer(Seventh), "Time").AsString());
    EXPECT_EQ(Browser->Store().CheckState(Seventh), csUncheckedNormal);
    EXPECT_EQ(Browser->Store().CheckState(Nodes[7]), csCheckedNormal);
    // Reading a prepared cell again must not call the settings handler.
    const int Prepared = Settings;
    Browser->GetText(Seventh, "Msg");
    EXPECT_EQ(Settings, Prepared) << "a prepared cell is kept";

    // The record changes behind the browser's back: a refresh prepares the old record again,
    // a re-read of the row shows the new one.
    auto Other = FDatabase->TableOpen(
        "Lumerix_log", "heslo", LogFields(), LogIndices(), LogInfo(), LogOptions(), {}, {});
    ASSERT_TRUE(Other);
    TRecords Rec(*Other, 1);
    Other->SetValue(Rec.Data(), "Number", 7);
    ASSERT_TRUE(Other->RecordFind(Rec.Data(), true, 0));
    Other->SetValue(Rec.Data(), "Msg", QStringLiteral("opraveno"));
    ASSERT_TRUE(Other->RecordModify(Rec.Data(), true));
    // RefreshNode prepares the cells again from the record the browser already holds, so the old
    // message stays; RereadNode fetches the new one from the table.
    Browser->RefreshNode(Seventh);
    EXPECT_EQ(Browser->GetText(Seventh, "Msg"), MsgOf(7));
    EXPECT_GT(Settings, Prepared);
    Browser->RereadNode(Seventh);
    EXPECT_EQ(Browser->GetText(Seventh, "Msg"), "opraveno");
    // The new message no longer contains the marked word, so the cell falls back to black.
    EXPECT_EQ(Browser->GetNodePaitText(Seventh, 6, ttNormal).Color, QColor(0, 0, 0));

    Browser->SetFocusedNode(Seventh);
    QByteArray Bookmark;
    // The bookmark of the focused row leads the table back to record 7.
    ASSERT_TRUE(Browser->GetSelectedBookmark(Bookmark));
    ASSERT_TRUE(FTable->SetToBookmark(Bookmark));
    TRecords Read(*FTable, 1);
    ASSERT_TRUE(FTable->RecordRead(Read.Data(), true));
    EXPECT_EQ(NumberOf(*FTable, Read.Data()), 7);
    // Record 7 lies between the first and the last record, so the bar shows 1.
    EXPECT_EQ(Browser->PositionBar()->value(), 1);
    Browser->RefreshRecords();
    EXPECT_EQ(Browser->GetText(Seventh, "Msg"), "opraveno");
    // Deactivate empties the cache, leaves no record to bookmark and hides the position bar.
    Browser->Deactivate();
    EXPECT_EQ(Browser->CacheCount(), 0u);
    EXPECT_FALSE(Browser->GetSelectedBookmark(Bookmark));
    EXPECT_TRUE(Bookmark.isEmpty());
    EXPECT_TRUE(Browser->PositionBar()->isHidden());
}

// A source that notes whether the hourglass is shown while a filter is applied.
class TCursorWatchingSource : public TNavDataSource
{
public:
    using TNavDataSource::TNavDataSource;

    // Records whether the wait cursor is shown at the moment the filter is applied, then filters
    // as usual.
    bool FilterApply(const QString& Name, const QString& Definition) override
    {
        const QCursor* Shown = QGuiApplication::overrideCursor();
        Waiting.push_back(Shown && Shown->shape() == Qt::WaitCursor);
        return TNavDataSource::FilterApply(Name, Definition);
    }

    std::vector<bool> Waiting;
};

TEST(TidaBrowserFilter, TheHourglassShowsWhileAFilterIsAppliedAndGoesAfterwards)
{
    TidaField Id;
    Id.Name = QStringLiteral("ID");
    Id.DataType = idaInt32;
    // A source with one integer field holding the IDs 0 to 4.
    auto Source = std::make_shared<TCursorWatchingSource>(TidaFields {Id});
    for (int Row = 0; Row < 5; ++Row)
        Source->SetValue(Source->AddRow(), QStringLiteral("ID"), Row);
    TidaBrowser Browser;
    Browser.resize(300, 200);
    Browser.Activate(Source, TWizardFields(1));
    // No ID is below 0, so the filter leaves no rows; the wait cursor was shown for the only
    // filter call and is removed afterwards.
    EXPECT_TRUE(Browser.FilterApply(QStringLiteral("F"), QStringLiteral("ID<0")));
    EXPECT_EQ(Source->Waiting, std::vector<bool> {true});
    EXPECT_EQ(Browser.RootNodeCount(), 0U);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
