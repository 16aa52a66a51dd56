#pragma once
#include "data/IdaInterfaces.h"
#include "foundation/WizardFields.h"
#include "ui/TcrCustomTreeView.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// The data of one row: the record, its bookmark and its prepared cells. Only the first row's
// HasPrior and the last row's HasNext tell anything: whether the source goes on beyond them.
struct TTreeRec
{
    struct TCell
    {
        bool Init = false;
        QString Text;
    };
    bool HasPrior = true;
    bool HasNext = true;
    QByteArray Rec;
    QByteArray Bookmark;
    std::vector<TCell> Cells;
};

// A list over a data source that never loads it: it holds the records that fit into its window,
// read through the source's cursor around one current record, and moves the window by one record
// or one page when the focus goes past its first or last row. Columns come from the source's
// fields; a column whose descriptor names an index sorts by that index on a header click.
// Main thread.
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
    // The display text of the field in the row; "x" for an unknown field.
    QString GetText(TVtNode Node, const QString& FieldName);
    // 0 without rows, -1 when the rows do not hold the whole source, else the number of rows.
    int RecordCount();

    QString GetDefaultIndex();
    // Sorts by the index NewIndex (the default index for an empty or unknown name) and re-reads.
    void ChangeIndex(const QString& NewIndex);
    bool FilterApply(const QString& Name, const QString& Condition);

    std::function<void(const QString& NewIndex)> OnChangeIndex;

    QString DoGetText(TVtNode Node, int Column, TVtTextType TextType) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TTreeRec& Row(TVtNode Node) { return NodeData<TTreeRec>(Node); }
    bool StepUp();
    bool StepDown();
    void GoTop();
    void GoBottom();
    // A new row at the top or the bottom with the source's current record.
    TVtNode AddRow(bool AtTop);
    bool ReadInto(TVtNode Node);
    // The rows of FillWindow; the current row, or none for an empty list.
    TVtNode FillRows();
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

    std::shared_ptr<IidaDataSource> FDataSource;
    int FRecordSize = 0;
    bool FWithBlobs = true;
    bool FUpdating = false;
    bool FFlipDirection = false;
    TWizardFields FWizards;
};
