#include "tests/gallery/Gallery.h"

#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/ResourceLookup.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <QWidget>

#include <vector>

namespace {

// One line of the picture table: its key (an image index or a bitmap name) and its use.
struct TTableEntry
{
    QString Key;
    QString Use;
};

// The lines of the picture table that the strips and the built-in bitmaps are made from.
std::vector<TTableEntry> ReadPictureTable(bool Named)
{
    std::vector<TTableEntry> Entries;
    QFile File(QStringLiteral(BUTTON_IMAGES_TABLE));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return Entries;
    }
    QTextStream Stream(&File);
    while (!Stream.atEnd()) {
        const QStringList Columns = Stream.readLine().split(QLatin1Char('\t'));
        if (Columns.size() < 3 || Columns[0].startsWith(QLatin1Char('#'))) {
            continue;
        }
        bool IsIndex = false;
        Columns[0].toInt(&IsIndex);
        if (IsIndex != Named) {
            Entries.push_back({Columns[0], Columns[2]});
        }
    }
    return Entries;
}

// The lines of the picture table in a grid of cells of Cell, each headed by its key and its use;
// a derived sheet paints the pictures below the heading.
class TTableSheet : public QWidget
{
public:
    TTableSheet(bool Named, int Columns, QSize Cell)
        : FEntries(ReadPictureTable(Named))
        , FColumns(Columns)
        , FCell(Cell)
    {
        const int Rows = (static_cast<int>(FEntries.size()) + Columns - 1) / Columns;
        setFixedSize(Columns * Cell.width() + 10, Rows * Cell.height() + 10);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    virtual void PaintEntry(QPainter& Painter, const TTableEntry& Entry, int X, int Y) = 0;

    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        QFont Font = font();
        Font.setPixelSize(10);
        Painter.setFont(Font);
        int Position = 0;
        for (const auto& Entry : FEntries) {
            const int X = 5 + (Position % FColumns) * FCell.width();
            const int Y = 5 + (Position / FColumns) * FCell.height();
            const int Width = FCell.width() - 6;
            Painter.drawText(QRect(X, Y, Width, 14), Qt::AlignLeft | Qt::AlignVCenter,
                Painter.fontMetrics().elidedText(
                    Entry.Key + QStringLiteral("  ") + Entry.Use, Qt::ElideRight, Width));
            PaintEntry(Painter, Entry, X, Y);
            ++Position;
        }
    }

private:
    std::vector<TTableEntry> FEntries;
    int FColumns;
    QSize FCell;
};

// Every image of the strips that the table fills, at 16 and 32 pixels, each normal, disabled and
// hot.
class TImageSheet : public TTableSheet
{
public:
    TImageSheet()
        : TTableSheet(false, 5, QSize(210, 54))
    {
        FLarge.SetSize(32, 32);
        FLarge.SetId(QStringLiteral("BMPIMGLIST"));
        FLarge.SetDllName(QString::fromLatin1(kCommonResourceLibrary));
    }

protected:
    void PaintEntry(QPainter& Painter, const TTableEntry& Entry, int X, int Y) override
    {
        const int Index = Entry.Key.toInt();
        for (int Variant = 0; Variant < 3; ++Variant) {
            const bool Hot = Variant == 2;
            const bool Enabled = Variant != 1;
            AplikRes->Images()->Draw(Painter, Index, X + Variant * 20, Y + 24, Hot, Enabled);
            FLarge.Draw(Painter, Index, X + 66 + Variant * 36, Y + 16, Hot, Enabled);
        }
    }

private:
    TBtnImageList FLarge;
};

// Every named bitmap built into the program, at its own size on the window colour and on white,
// and four times enlarged.
class TNamedBitmapSheet : public TTableSheet
{
public:
    TNamedBitmapSheet()
        : TTableSheet(true, 4, QSize(240, 86))
    {
    }

protected:
    void PaintEntry(QPainter& Painter, const TTableEntry& Entry, int X, int Y) override
    {
        QImage Bitmap;
        if (!LoadResourceBitmap(Entry.Key, Bitmap)) {
            Painter.drawText(X, Y + 34, QStringLiteral("chybí"));
            return;
        }
        Painter.drawImage(X, Y + 24, Bitmap);
        Painter.fillRect(QRect(X + 22, Y + 20, 24, 24), Qt::white);
        Painter.drawImage(X + 26, Y + 24, Bitmap);
        Painter.drawImage(QRect(X + 56, Y + 16, Bitmap.width() * 4, Bitmap.height() * 4), Bitmap);
    }
};

}  // namespace

GALLERY_SHOT("BtnImageList", [] { return new TImageSheet; });
GALLERY_SHOT("NamedBitmaps", [] { return new TNamedBitmapSheet; });
