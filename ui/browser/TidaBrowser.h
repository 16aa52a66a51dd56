#pragma once
#include "data/IdaInterfaces.h"
#include "foundation/WizardFields.h"
#include "gis/base/MapCanvas.h"
#include "ui/browser/TidaBrowserHeaderMenu.h"
#include "ui/style/Colors.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QByteArray>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

// How a cell's text is drawn: its colour and font style.
struct TFieldSettings
{
    TColor Color = 0;
    TMapFontStyles Style;
};

// What a value is about to be used for: a seek, or the search hint.
enum TibrChangeFor { cfSearch, cfHint };

// The data of one row: the record, its bookmark and its prepared cells. Only the first row's
// HasPrior and the last row's HasNext tell anything: whether the source goes on beyond them.
struct TTreeRec
{
    struct TCell
    {
        bool Init = false;
        QString Text;
        TFieldSettings Settings;
        int ImageIndex = -1;
    };
    bool HasPrior = true;
    bool HasNext = true;
    QByteArray Rec;
    QByteArray Bookmark;
    std::vector<TCell> Cells;
    bool CheckDone = false;  // the check state has been taken from OnGetFieldChecked
};

// The option sets of a new browser: a flat list with full-row selection and column grid lines.
TVtTreeOptions TidaBrowserOptions();

// A list over a data source that never loads it: it holds the records that fit into its window,
// read through the source's cursor around one current record, and moves the window by one record
// or one page when the focus goes past its first or last row. Columns come from the source's
// fields; a column whose descriptor names an index sorts by that index on a header click. Typed
// key values seek the source by the active index's key fields after a short pause. The vertical
// scroll bar only shows where the focused record lies (first, inside, last) and turns its
// requests into the navigation keys. Display texts of decoded columns are cached per stored
// value while the browser stays bound. Main thread.
class TidaBrowser : public TcrCustomTreeView
{
    Q_OBJECT

public:
    explicit TidaBrowser(QWidget* Parent = nullptr);
    ~TidaBrowser() override;

    // Binds Source with one descriptor per field; reads no record (position the source, then
    // RereadFromRecord, RereadRecords or ChangeIndex).
    void Activate(const std::shared_ptr<IidaDataSource>& Source, const TWizardFields& Wizards);
    void Deactivate();
    const std::shared_ptr<IidaDataSource>& DataSource() const { return FDataSource; }
    const TWizardFields& Wizards() const { return FWizards; }
    bool WithBlobs() const { return FWithBlobs; }
    void SetWithBlobs(bool Value) { FWithBlobs = Value; }
    bool FlipDirection() const { return FFlipDirection; }
    void SetFlipDirection(bool Value) { FFlipDirection = Value; }

    // Re-reads the window around the focused record (or from the top without one).
    void RereadRecords();
    void RereadFromRecord(const void* Rec);
    // Reads the row's record again from the source (the cursor stays on it) and refreshes it.
    void RereadNode(TVtNode Node);
    // Drops the row's prepared cells and check state, so that they are prepared again.
    void RefreshNode(TVtNode Node);
    void RefreshRecords();
    void FillWindow();
    void ScrollLineUp() { ScrollLine(true); }
    void ScrollLineDown() { ScrollLine(false); }
    void ScrollPageUp() { ScrollPage(true); }
    void ScrollPageDown() { ScrollPage(false); }
    void GoFirstRow();
    void GoLastRow();

    bool IsSelected() const { return FDataSource && FocusedNode(); }
    // A copy of the row's record into Rec (RecordSize bytes, zeroed first).
    bool GetRecord(TVtNode Node, void* Rec);
    bool GetSelected(void* Rec) { return GetRecord(FocusedNode(), Rec); }
    // The row's own record buffer.
    const void* GetRecordPointer(TVtNode Node);
    const void* GetSelectedPointer() { return GetRecordPointer(FocusedNode()); }
    // The focused row's bookmark; empty and false without one.
    bool GetSelectedBookmark(QByteArray& Bookmark);
    // The display text of the field in the row; "x" for an unknown field.
    QString GetText(TVtNode Node, const QString& FieldName);
    // 0 without rows, -1 when the rows do not hold the whole source, else the number of rows.
    int RecordCount();

    QString GetDefaultIndex();
    // Sorts by the index NewIndex (the default index for an empty or unknown name) and re-reads.
    void ChangeIndex(const QString& NewIndex);
    // Applies the filter Name to the source and re-reads, under the hourglass; the source's
    // result.
    bool FilterApply(const QString& Name, const QString& Condition);

    // Layouts: the header's with the active index and the direction, the columns' defaults
    // from the descriptors (widths widened to their captions by the header's FitCaptions, so a
    // stored width still wins), and the body's focused record.
    void LoadHeaderLayout(TCustomIniFile& Ini, const QString& Section) override;
    void SaveHeaderLayout(TCustomIniFile& Ini, const QString& Section) override;
    void RestoreDefaultHeaderLayout() override;
    void LoadBodyLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState) override;
    void SaveBodyLayout(TCustomIniFile& Ini, const QString& Section, bool SaveCheckState) override;
    TidaBrowserHeaderMenu* HeaderMenu() const { return FHeaderMenu; }

    // Incremental search: a character (Backspace 8, Tab 9, Esc 27) of the search text, and the
    // seek that runs after the pause; SearchNow also runs it at once.
    void HandleIncrementalSearch(QChar Char);
    void SearchNow();
    bool SearchPending() const { return FSearchDelay.isActive(); }
    const QStringList& AutoSearchBuffer() const { return FAutoSearchBuffer; }
    // The values the search seeks with, one per key field of the active index (null: none).
    TidaValues SearchValues();
    // The hint: one line per free key field, its caption and typed value.
    QString SearchHintText();
    void PlaceSearchHint() override;
    // The scroll bar that shows where the focused record lies.
    QScrollBar* PositionBar() const { return FScrollBar; }
    // Entries of the display-text cache.
    std::size_t CacheCount() const { return FCache.size(); }

    std::function<void(const QString& NewIndex)> OnChangeIndex;
    std::function<void(QString& Text)> OnGetDefaultSearchText;
    std::function<void(
        TidaBrowser& Sender, const QString& FieldName, TibrChangeFor ChangeFor, TidaValue& Value)>
        OnChangeValueBeforeSearch;
    std::function<TFieldSettings(
        const void* Rec, int FieldIndex, const QString& FieldName, const QString& Text)>
        OnGetFieldSettings;
    std::function<int(
        const void* Rec, int FieldIndex, const QString& FieldName, const QString& Text)>
        OnGetFieldImageIndex;
    std::function<bool(const void* Rec)> OnGetFieldChecked;
    // Asked when the record that a fill of the window starts from cannot be read: true when the
    // source cannot be read now (its file held by another program), which the handler has told;
    // the list then keeps the rows it shows. False or none: the source has no record there, and
    // the list is emptied.
    std::function<bool()> OnReadFailed;
    // True: the column shows its stored value as plain text, without decoding.
    std::function<bool(int FieldIndex)> OnUncoded;

    QString DoGetText(TVtNode Node, int Column, TVtTextType TextType) override;
    void DoPaintText(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look) override;
    int DoGetImageIndex(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted) override;

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void HandleIncrementalSearchChar(QChar Char, bool Backspace) override;
    void updateGeometries() override;

private:
    TTreeRec& Row(TVtNode Node) { return NodeData<TTreeRec>(Node); }
    bool StepUp();
    bool StepDown();
    void GoTop();
    void GoBottom();
    // A new row at the top or the bottom with the source's current record.
    TVtNode AddRow(bool AtTop);
    bool ReadInto(TVtNode Node);
    // The rows of FillWindow; the current row, or none for an empty list. Kept: the source could
    // not be read and the rows stay as they were (OnReadFailed).
    TVtNode FillRows(bool& Kept);
    TVtNode EdgeRow(bool Top);
    bool Step(bool Up);
    // A row beyond the top or the bottom edge with the cursor's record; the cursor steps on.
    TVtNode AddEdgeRow(bool Top);
    // Moves the cursor to the record beyond the top or bottom row, when there is one.
    bool StepBeyond(bool Up);
    void ScrollLine(bool Up);
    void ScrollPage(bool Up);
    int TotalHeight();
    void HeaderClicked(int Column);
    void Reread(const void* Rec);
    // A column of the header that shows a field of the bound source.
    bool IsFieldColumn(int Column) const;
    TTreeRec::TCell& PrepareCell(TVtNode Node, int Column);
    QString CachedText(const TTreeRec& Data, int Column);
    void UpdateVerticalScrollBar();
    void PlaceScrollBar();
    void ScrollBarAction(int Action);
    struct TKeyField
    {
        int Field;
        TidaField Def;
        QString SearchConst;
    };
    std::vector<TKeyField> KeyFields();
    TidaValue ConvertKeyText(const TKeyField& Key, const QString& Line, bool& IsDate);
    void SetUpSearch();

    struct TCacheEntry
    {
        int Column;
        TidaValue Value;
        QString Text;
    };

    std::shared_ptr<IidaDataSource> FDataSource;
    int FRecordSize = 0;
    bool FWithBlobs = true;
    bool FUpdating = false;
    bool FFlipDirection = false;
    TWizardFields FWizards;
    TidaFields FFields;  // the source's field definitions, one per column
    QStringList FAutoSearchBuffer;
    QTimer FSearchDelay;
    std::vector<TCacheEntry> FCache;
    // Record and bookmark buffers of rows that left the window, for the rows that come in: a
    // page step replaces every row and need not allocate them again.
    struct TSpareRow
    {
        QByteArray Rec;
        QByteArray Bookmark;
    };
    std::vector<TSpareRow> FSpareRows;
    TidaBrowserHeaderMenu* FHeaderMenu = nullptr;  // child, made at the first activation
    QScrollBar* FScrollBar;  // child
    bool FScrollBarShown = false;
};
