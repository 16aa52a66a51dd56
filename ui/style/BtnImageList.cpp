/*
 * Loads a strip of square images from a resource file, scales it to the list's cell size and keeps
 * three colour variants of it for drawing. Setting the file name, the id or the size calls
 * LoadImages. LoadImages clears the list, fetches the resource and hands its bytes to LoadStrip.
 * LoadStrip scales the whole strip into one image and derives the disabled and hot strips from it
 * with ApplyVariant. All three strips share one layout, with cell Index at x = Index * Width.
 * Cell, GetImage, GetBitmap, Icon and Draw all read from these strips, and Icon caches its result
 * per index until the next Clear.
 */
#include "ui/style/BtnImageList.h"

#include "foundation/Log.h"
#include "ui/style/ResourceLookup.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Example: 4 becomes 8, and 48 becomes 32.
int ClampSize(int Size) { return std::clamp(Size, 8, 32); }

// Rounds a channel fraction to 0 ... 255 and clamps it, so the hot tint cannot overflow. Example:
// a red of 0.9 plus 0.37 gives 1.27, which becomes 324 and is clamped to 255.
int ToChannel(double Value) { return std::clamp(static_cast<int>(std::lround(Value * 255.0)), 0, 255); }

}  // namespace

QImage ApplyVariant(const QImage& Image, TBtnImageList::TVariant Variant)
{
    // Non-premultiplied, so the per-pixel edits below work on straight colour values and leave
    // alpha unchanged.
    QImage Result = Image.convertToFormat(QImage::Format_ARGB32);
    if (Variant == TBtnImageList::ivNormal) {
        return Result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    for (int Y = 0; Y < Result.height(); ++Y) {
        // Each scan line of an ARGB32 image is an array of QRgb, so the pixels are rewritten in
        // place.
        auto* Line = reinterpret_cast<QRgb*>(Result.scanLine(Y));
        for (int X = 0; X < Result.width(); ++X) {
            const double Red = qRed(Line[X]) / 255.0;
            const double Green = qGreen(Line[X]) / 255.0;
            const double Blue = qBlue(Line[X]) / 255.0;
            if (Variant == TBtnImageList::ivDisabled) {
                // The same grey value is written to all three channels.
                const int Grey
                    = ToChannel(0.0759862 * Red + 0.216747 * Green + 0.0249135 * Blue + 0.564706);
                Line[X] = qRgba(Grey, Grey, Grey, qAlpha(Line[X]));
            } else {
                Line[X] = qRgba(ToChannel(Red + 0.37), ToChannel(Green + 0.15),
                    ToChannel(Blue + 0.07), qAlpha(Line[X]));
            }
        }
    }
    return Result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TBtnImageList::TBtnImageList(QObject* Parent)
    : QObject(Parent)
{
}

void TBtnImageList::SetDllName(const QString& Name)
{
    // Example: "dir/Lib.dll" becomes "Lib.dll", then "Lib", then "Lib.rcc"; "Lib" alone also
    // becomes "Lib.rcc". An empty name stays empty, and the load then only clears the list.
    QString FileName = QFileInfo(Name).fileName();
    if (!FileName.isEmpty()) {
        const QString Suffix = QFileInfo(FileName).suffix();
        if (!Suffix.isEmpty()) {
            FileName.chop(Suffix.size() + 1);
        }
        FileName += QStringLiteral(".rcc");
    }
    FDllName = FileName;
    LoadImages();
}

void TBtnImageList::SetId(const QString& Id)
{
    FId = Id;
    LoadImages();
}

void TBtnImageList::SetSize(int Width, int Height)
{
    FWidth = Width;
    FHeight = Height;
    LoadImages();
}

void TBtnImageList::Resize(int Size)
{
    if (FWidth != Size || FHeight != Size) {
        SetSize(Size, Size);
    }
}

int TBtnImageList::ImageCount() const
{
    // Example: a strip 160 pixels wide with a cell width of 16 holds 10 images.
    return FEnImages.isNull() || FWidth <= 0 ? 0 : FEnImages.width() / FWidth;
}

void TBtnImageList::Clear()
{
    FEnImages = QImage();
    FDsImages = QImage();
    FHvImages = QImage();
    FIcons.clear();
}

void TBtnImageList::LoadImages()
{
    // Clearing first means every early return below leaves the list without images.
    Clear();
    if (FDllName.isEmpty() || FId.isEmpty()) {
        emit Changed();
        return;
    }
    // The clamped sizes are stored, so Width() and Height() report them even when the load fails.
    FWidth = ClampSize(FWidth);
    FHeight = ClampSize(FHeight);
    // Example: with a size of 24 and the id "BMPIMGLIST", the resource fetched is "BMPIMGLIST32".
    const QString Name = FHeight > 16 || FWidth > 16 ? FId + QStringLiteral("32") : FId;
    bool FileFound = false;
    const QByteArray Data = LoadFileResource(FDllName, ResourceTypeRcData, Name, FileFound);
    if (!FileFound) {
        return;
    }
    // The file exists but yields no data for this name: the error is logged, and a message box is
    // shown unless SilentMode is set.
    if (Data.isEmpty()) {
        const QString Text = QStringLiteral("id „%1“ nelze nalézt v dll !").arg(Name);
        WriteLog(mtErr, Text);
        if (!SilentMode) {
            // rich text: the list's own resource name
            QMessageBox::critical(nullptr, QStringLiteral("Chyba"), Text);
        }
        return;
    }
    // Changed is still emitted after unreadable data, so listeners redraw an empty list.
    if (!LoadStrip(Data)) {
        WriteLog(mtErr, QStringLiteral("TBtnImageList.LoadImages: \"%1\" is not a readable picture").arg(Name));
    }
    emit Changed();
}

bool TBtnImageList::LoadStrip(const QByteArray& Data)
{
    Clear();
    QImage Source;
    // Rejects unreadable data, an image with no height, and a strip narrower than one square cell.
    if (!Source.loadFromData(Data) || Source.height() <= 0 || Source.width() < Source.height()) {
        return false;
    }
    // Each cell is taken as square with the side equal to the source height; extra columns are
    // dropped. Example: a 100 x 16 source gives 6 cells, and its last 4 columns are ignored.
    const int Count = Source.width() / Source.height();
    const int Width = ClampSize(FWidth);
    const int Height = ClampSize(FHeight);
    // Example: 6 cells at a size of 32 give a 192 x 32 image, smoothly scaled up from the 96 x 16
    // source area.
    QImage Scaled(Count * Width, Height, QImage::Format_ARGB32_Premultiplied);
    Scaled.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it finishes with Scaled before the strips are
        // copied from it.
        QPainter Painter(&Scaled);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(QRect(0, 0, Count * Width, Height), Source,
            QRect(0, 0, Count * Source.height(), Source.height()));
    }
    FWidth = Width;
    FHeight = Height;
    FEnImages = Scaled;
    FDsImages = ApplyVariant(Scaled, ivDisabled);
    FHvImages = ApplyVariant(Scaled, ivHot);
    return true;
}

QImage TBtnImageList::Cell(int Index, TVariant Variant) const
{
    if (Index < 0 || Index >= ImageCount()) {
        return {};
    }
    const QImage& Strip = Variant == ivHot ? FHvImages : Variant == ivDisabled ? FDsImages : FEnImages;
    return Strip.copy(Index * FWidth, 0, FWidth, FHeight);
}

QByteArray TBtnImageList::GetImage(int Index) const
{
    const QImage Image = Cell(Index, ivNormal);
    if (Image.isNull()) {
        return {};
    }
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Image.convertToFormat(QImage::Format_ARGB32).save(&Buffer, "PNG");
    return Png;
}

QImage TBtnImageList::GetBitmap(int Index) const
{
    const QImage Image = Cell(Index, ivNormal);
    if (Image.isNull()) {
        return {};
    }
    // The opaque white background makes transparent pixels come out white.
    QImage Bitmap(FWidth, FHeight, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
    QPainter Painter(&Bitmap);
    Painter.drawImage(0, 0, Image);
    return Bitmap;
}

QIcon TBtnImageList::Icon(int Index) const
{
    if (Index < 0 || Index >= ImageCount()) {
        return {};
    }
    // Sized to the current count; Clear empties the cache, so icons are rebuilt after each reload.
    FIcons.resize(std::size_t(ImageCount()));
    QIcon& Result = FIcons[std::size_t(Index)];
    if (!Result.isNull()) {
        return Result;
    }
    Result.addPixmap(QPixmap::fromImage(Cell(Index, ivNormal)), QIcon::Normal);
    Result.addPixmap(QPixmap::fromImage(Cell(Index, ivDisabled)), QIcon::Disabled);
    // The hot cell serves both the Active and the Selected modes.
    Result.addPixmap(QPixmap::fromImage(Cell(Index, ivHot)), QIcon::Active);
    Result.addPixmap(QPixmap::fromImage(Cell(Index, ivHot)), QIcon::Selected);
    return Result;
}

void TBtnImageList::Draw(QPainter& Painter, int Index, int X, int Y, bool Selected, bool Enabled) const
{
    if (FEnImages.isNull() || FDsImages.isNull() || FHvImages.isNull()) {
        return;
    }
    // Disabled wins over Selected; Index is used as given when the source rectangle is cut.
    const TVariant Variant = !Enabled ? ivDisabled : Selected ? ivHot : ivNormal;
    const QImage& Strip = Variant == ivHot ? FHvImages : Variant == ivDisabled ? FDsImages : FEnImages;
    Painter.drawImage(QPoint(X, Y), Strip, QRect(Index * FWidth, 0, FWidth, FHeight));
}
