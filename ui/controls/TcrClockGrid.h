#pragma once
#include <QWidget>

// The cell grid under the hour and minute grids of the popup clock: equal cells, one selected,
// texts centred, a one-pixel frame around the whole grid. It never takes the keyboard focus (the
// time edit keeps it) but reacts to the mouse. Main thread only.
class TcrClockGrid : public QWidget
{
    Q_OBJECT
public:
    TcrClockGrid(QColor FrameColor, QWidget* Parent);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // The cell at a point, false outside every cell.
    bool CellAt(QPoint Point, int& Col, int& Row) const;

protected:
    static constexpr int kGridLineWidth = 1;

    void SetSize(int ColCount, int RowCount);
    void Select(int Col, int Row);
    virtual QString CellText(int Col, int Row) const = 0;
    // The user picked a cell.
    virtual void CellPicked(int Col, int Row) = 0;

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    int ColumnWidth() const;
    int RowHeight() const;

    QColor FFrameColor;
    int FColCount = 1;
    int FRowCount = 1;
    int FCol = 0;
    int FRow = 0;
};

// The 24 hours in two rows of twelve.
class TcrHourGrid : public TcrClockGrid
{
    Q_OBJECT
public:
    explicit TcrHourGrid(QWidget* Parent = nullptr);

    int Hour() const { return FHour; }
    void SetHour(int Value);

    // A double click on an hour.
    std::function<void()> OnDoubleClick;

protected:
    QString CellText(int Col, int Row) const override;
    void CellPicked(int Col, int Row) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    int FHour = 0;
};

enum TMinuteGridFormat { gfUp1Minutes, gfUp5Minutes };

// The minutes: all sixty in twelve rows of five, or the twelve five-minute marks in two rows.
class TcrMinuteGrid : public TcrClockGrid
{
    Q_OBJECT
public:
    explicit TcrMinuteGrid(QWidget* Parent = nullptr);

    int Minute() const { return FMinute; }
    // Selects the minute, or in the five-minute form the nearest mark (58 and 59 select :00).
    void SetMinute(int Value);
    TMinuteGridFormat GridFormat() const { return FGridFormat; }
    void SetGridFormat(TMinuteGridFormat Value);

    // The left button released on the grid without Shift, Ctrl or Alt.
    std::function<void()> OnPicked;

protected:
    QString CellText(int Col, int Row) const override;
    void CellPicked(int Col, int Row) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    int FMinute = 0;
    TMinuteGridFormat FGridFormat = gfUp5Minutes;
};
