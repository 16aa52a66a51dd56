#include "tests/gallery/Gallery.h"

#include "ui/AplikRes.h"
#include "ui/BtnImageList.h"
#include "ui/ResourceLookup.h"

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

// Every image of the strips that the table fills, at 16 and 32 pixels, each normal, disabled and
// hot, with its index and its use.
class TImageSheet : public QWidget
{
public:
    TImageSheet()
        : FEntries(ReadPictureTable(false))
    {
        FLarge.SetSize(32, 32);
        FLarge.SetId(QStringLiteral("BMPIMGLIST"));
        FLarge.SetDllName(QString::fromLatin1(kCommonResourceLibrary));
        const int Rows = (static_cast<int>(FEntries.size()) + kColumns - 1) / kColumns;
        setFixedSize(kColumns * kCell + 10, Rows * kRow + 10);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        const TBtnImageList* Small = AplikRes->Images();
        QFont Font = font();
        Font.setPixelSize(10);
        Painter.setFont(Font);
        int Position = 0;
        for (const auto& Entry : FEntries) {
            const int Index = Entry.Key.toInt();
            const int X = 5 + (Position % kColumns) * kCell;
            const int Y = 5 + (Position / kColumns) * kRow;
            Painter.drawText(QRect(X, Y, kCell - 6, 14), Qt::AlignLeft | Qt::AlignVCenter,
                Painter.fontMetrics().elidedText(
                    Entry.Key + QStringLiteral("  ") + Entry.Use, Qt::ElideRight, kCell - 6));
            for (int Variant = 0; Variant < 3; ++Variant) {
                const bool Hot = Variant == 2;
                const bool Enabled = Variant != 1;
                Small->Draw(Painter, Index, X + Variant * 20, Y + 24, Hot, Enabled);
                FLarge.Draw(Painter, Index, X + 66 + Variant * 36, Y + 16, Hot, Enabled);
            }
            ++Position;
        }
    }

private:
    static constexpr int kColumns = 5;
    static constexpr int kCell = 210;
    static constexpr int kRow = 54;
    std::vector<TTableEntry> FEntries;
    TBtnImageList FLarge;
};

// Every named bitmap built into the program, at its own size on the window colour and on white,
// and four times enlarged, with its name and its use.
class TNamedBitmapSheet : public QWidget
{
public:
    TNamedBitmapSheet()
        : FEntries(ReadPictureTable(true))
    {
        setFixedSize(kColumns * kCell + 10,
            (static_cast<int>(FEntries.size()) + kColumns - 1) / kColumns * kRow + 10);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        QFont Font = font();
        Font.setPixelSize(10);
        Painter.setFont(Font);
        int Position = 0;
        for (const auto& Entry : FEntries) {
            const int X = 5 + (Position % kColumns) * kCell;
            const int Y = 5 + (Position / kColumns) * kRow;
            Painter.drawText(QRect(X, Y, kCell - 6, 14), Qt::AlignLeft | Qt::AlignVCenter,
                Painter.fontMetrics().elidedText(
                    Entry.Key + QStringLiteral("  ") + Entry.Use, Qt::ElideRight, kCell - 6));
            QImage Bitmap;
            if (LoadResourceBitmap(Entry.Key, Bitmap)) {
                Painter.drawImage(X, Y + 24, Bitmap);
                Painter.fillRect(QRect(X + 22, Y + 20, 24, 24), Qt::white);
                Painter.drawImage(X + 26, Y + 24, Bitmap);
                Painter.drawImage(
                    QRect(X + 56, Y + 16, Bitmap.width() * 4, Bitmap.height() * 4), Bitmap);
            } else {
                Painter.drawText(X, Y + 34, QStringLiteral("chybí"));
            }
            ++Position;
        }
    }

private:
    static constexpr int kColumns = 4;
    static constexpr int kCell = 240;
    static constexpr int kRow = 86;
    std::vector<TTableEntry> FEntries;
};

}  // namespace

GALLERY_SHOT("BtnImageList", [] { return new TImageSheet; });
GALLERY_SHOT("NamedBitmaps", [] { return new TNamedBitmapSheet; });
