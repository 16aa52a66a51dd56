#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>

#include <vector>

class QPainter;

// The image list behind the console's buttons, menus and tree icons. It loads one PNG strip of
// square images (the RCDATA resource Id, or Id + "32" for images larger than 16 pixels) from the
// resource file DllName in the program's folder and derives three strips from it once per load:
// normal, disabled (washed-out grey) and hot (warm tint). Drawing copies one cell of one strip.
// Main thread.
class TBtnImageList : public QObject
{
    Q_OBJECT

public:
    enum TVariant { ivNormal, ivDisabled, ivHot };

    explicit TBtnImageList(QObject* Parent = nullptr);

    // The resource file: only its file name is kept, with the extension ".rcc" (a given ".dll"
    // or none is replaced or added). Setting it reloads.
    QString DllName() const { return FDllName; }
    void SetDllName(const QString& Name);
    QString Id() const { return FId; }
    void SetId(const QString& Id);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Each clamped to 8 ... 32 pixels at the next load; reloads.
    void SetSize(int Width, int Height);
    // Makes the images Size x Size and reloads; nothing when they already are.
    void Resize(int Size);
    // Number of images of the loaded strip; 0 without one.
    int ImageCount() const;

    // (Re)loads the strip from DllName. A missing file gives no images silently; a file without
    // the strip logs and shows "id "<name>" nelze nalézt v dll !" (only logged in a silent
    // thread) and gives no images. Emits Changed.
    void LoadImages();
    // Builds the three strips from PNG (or other picture) data of square cells side by side,
    // scaled to the list's size. False, with no images, when the data is not a readable picture.
    bool LoadStrip(const QByteArray& Data);

    // Image Index of the normal strip as PNG data, Width x Height on a transparent background;
    // empty without images or for an index out of range.
    QByteArray GetImage(int Index) const;
    // Image Index of the normal strip on an opaque white picture of Width x Height; null without
    // images or for an index out of range.
    QImage GetBitmap(int Index) const;
    // One cell of one strip; null without images or for an index out of range.
    QImage Cell(int Index, TVariant Variant) const;
    // An icon whose normal, disabled and active (hot) modes are the three strips' cells. Built
    // once per index and kept until the images change (the trees ask for a cell's icon at every
    // paint): the same icon, shared, comes back each time.
    QIcon Icon(int Index) const;

    // Draws image Index at X, Y: from the hot strip when Selected and Enabled, the disabled strip
    // when not Enabled, else the normal strip. Nothing without images.
    void Draw(QPainter& Painter, int Index, int X, int Y, bool Selected, bool Enabled) const;

signals:
    void Changed();

private:
    void Clear();

    QString FDllName;
    QString FId;
    int FWidth = 16;
    int FHeight = 16;
    QImage FEnImages;  // normal strip, N * Width x Height, premultiplied ARGB
    QImage FDsImages;  // disabled strip
    QImage FHvImages;  // hot strip
    mutable std::vector<QIcon> FIcons;  // by index; null until first asked for, cleared by Clear
};

// The colour rules of the variants, applied to every pixel (alpha unchanged): disabled makes each
// channel 0.0759862 R + 0.216747 G + 0.0249135 B + 0.564706 (of 1.0); hot adds 0.37, 0.15 and
// 0.07 to red, green and blue. Results are clamped to the channel's range.
QImage ApplyVariant(const QImage& Image, TBtnImageList::TVariant Variant);
