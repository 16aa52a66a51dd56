/*
 * Tests TBtnImageList. The list cuts a horizontal PNG strip into square cells as tall as the strip
 * and serves each cell as an image, a recoloured variant, PNG data, a bitmap on white or a cached
 * icon. Strips come from PNG data handed to LoadStrip or, after SetDllName and SetId, from the
 * common resource file; a copy built into the program is used when that file is absent. Loading a
 * strip or changing the size replaces the images and the icons built from them. The file tests
 * redirect the module path into a scratch folder that holds the common file.
 */
#include "ui/style/BtnImageList.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "ui/style/ResourceLookup.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// PNG data of Count square cells of Size pixels: cell n filled with Colours[n % size].
QByteArray StripPng(int Count, int Size, std::initializer_list<QColor> Colours)
{
    // The cells sit side by side, each Size pixels square: Count 3, Size 16 and {red, blue} give a
    // 48 by 16 image with cells red, blue, red.
    QImage Strip(Count * Size, Size, QImage::Format_ARGB32);
    const std::vector<QColor> Fill(Colours);
    for (int Cell = 0; Cell < Count; ++Cell) {
        for (int Y = 0; Y < Size; ++Y) {
            for (int X = 0; X < Size; ++X) {
                Strip.setPixelColor(Cell * Size + X, Y, Fill[Cell % Fill.size()]);
            }
        }
    }
    // Encodes the strip as PNG in memory, the form that LoadStrip reads.
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Strip.save(&Buffer, "PNG");
    return Png;
}

// The program runs from a scratch folder that holds the common resource file.
class TBtnImageListFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program appears to run from the scratch folder, so the common file copied there is
        // the one that gets looked up.
        SetModuleFileNameFunction([this] { return FScratch.File(QStringLiteral("console")); });
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMMON_RCC), FScratch.File(CommonResourceFileName)));
    }
    // Puts back the real module path for later tests.
    void TearDown() override { SetModuleFileNameFunction({}); }

    TScratchDir FScratch;
};

// The images that the console's pages and their dialogs ask for by number, by window.
const struct
{
    // Used only to name the page in a failure message.
    const char* Window;
    // Image numbers that the page uses, each of which must be a non-empty cell in both strips.
    std::vector<int> Indices;
} kPageImages[] = {
    {"connected clients", {39, 126, 159, 160, 184, 185}},
    {"mobile devices", {155, 199, 200, 202, 279}},
    {"portable applications", {64, 66, 82, 83, 155, 238}},
    {"server", {39, 72, 126, 131, 154}},
    {"remote access users", {3, 132, 133, 134, 203}},
    {"SSL and SMTP settings", {1, 2, 15}},
    {"plug-ins", {72, 199, 202}},
    {"databases", {132, 133, 134, 150, 163}},
    {"server folders", {1, 2, 132, 133, 134, 461}},
    {"application support", {40, 51, 155, 238, 464}},
    {"users", {70}},
    {"server log", {40, 157, 202, 345, 347, 491}},
    {"telemetry", {31, 63, 155, 238, 345, 347}},
    {"synchronisation", {28, 29, 199, 200, 202, 491, 503, 504, 505, 596, 597, 598, 599}},
    {"synchronised tables", {15, 68, 126, 128, 137, 467}},
    {"synchronisation partners", {70, 503, 504, 505}},
    {"transfer", {199, 200, 202, 491, 503, 504, 596, 597, 598, 599}},
    {"updates", {29, 36, 131, 134, 199, 200, 202, 345, 347, 461, 491, 503, 504}},
};

// True when every pixel of cell Index is fully transparent. Cell n spans columns n*h to (n+1)*h-1,
// with h the strip height: for h 16, cell 3 is columns 48 to 63. Columns past the width are
// skipped, so a cell beyond the end counts as empty and a strip that is too short fails the
// checks.
bool CellIsEmpty(const QImage& Strip, int Index)
{
    const int Size = Strip.height();
    for (int Y = 0; Y < Size; ++Y) {
        for (int X = Index * Size; X < (Index + 1) * Size && X < Strip.width(); ++X) {
            if (Strip.pixelColor(X, Y).alpha() != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The expected values agree with a disabled variant that turns black into grey 144 and white into
// 225 and keeps alpha, and with a hot variant that adds (94, 38, 18) per channel and stops at 255,
// so (200, 240, 250) becomes white; ivNormal leaves the pixel as it is.
TEST(BtnImageList, VariantsRecolourEveryPixelAndKeepAlpha)
{
    const struct
    {
        QColor In;
        TBtnImageList::TVariant Variant;
        QColor Out;
    } Cases[] = {
        {QColor(0, 0, 0), TBtnImageList::ivDisabled, QColor(144, 144, 144)},
        {QColor(255, 255, 255), TBtnImageList::ivDisabled, QColor(225, 225, 225)},
        {QColor(255, 0, 0, 128), TBtnImageList::ivDisabled, QColor(163, 163, 163, 128)},
        {QColor(0, 0, 0), TBtnImageList::ivHot, QColor(94, 38, 18)},
        {QColor(200, 240, 250), TBtnImageList::ivHot, QColor(255, 255, 255)},
        {QColor(10, 20, 30, 200), TBtnImageList::ivNormal, QColor(10, 20, 30, 200)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(qPrintable(Case.In.name(QColor::HexArgb)));
        QImage Pixel(1, 1, QImage::Format_ARGB32);
        Pixel.setPixelColor(0, 0, Case.In);
        // Converting to ARGB32 lets pixelColor read the result in the same way whatever format
        // ApplyVariant returns.
        const QColor Out = ApplyVariant(Pixel, Case.Variant)
                               .convertToFormat(QImage::Format_ARGB32)
                               .pixelColor(0, 0);
        // The channels may differ by one because of rounding; alpha must match exactly.
        EXPECT_NEAR(Out.red(), Case.Out.red(), 1);
        EXPECT_NEAR(Out.green(), Case.Out.green(), 1);
        EXPECT_NEAR(Out.blue(), Case.Out.blue(), 1);
        EXPECT_EQ(Out.alpha(), Case.Out.alpha());
    }
}

TEST(BtnImageList, StripOfSquareCellsGivesItsImageCountAndClampedSize)
{
    TBtnImageList List;
    // Twenty 16-pixel cells make a 320 by 16 strip, which counts as 20 images.
    ASSERT_TRUE(List.LoadStrip(StripPng(20, 16, {Qt::red})));
    EXPECT_EQ(List.ImageCount(), 20);

    List.SetSize(40, 4);  // no file or id: nothing loads, the next strip is clamped
    ASSERT_TRUE(List.LoadStrip(StripPng(3, 16, {Qt::red})));
    // The expectations show the width 40 cut to 32 and the height 4 raised to 8, with the 16-pixel
    // cells scaled to that 32 by 8 size.
    EXPECT_EQ(List.Width(), 32);
    EXPECT_EQ(List.Height(), 8);
    EXPECT_EQ(List.Cell(2, TBtnImageList::ivNormal).size(), QSize(32, 8));
    // Index 3 is past the three cells, so Cell gives a null image.
    EXPECT_TRUE(List.Cell(3, TBtnImageList::ivNormal).isNull());

    // A failed load empties the list instead of keeping the previous strip.
    EXPECT_FALSE(List.LoadStrip(QByteArray("not a picture")));
    EXPECT_EQ(List.ImageCount(), 0);
}

TEST(BtnImageList, DrawPicksTheStripByStyleAndEnabledState)
{
    TBtnImageList List;
    // Grey 128 makes the variants easy to tell apart: hot adds (94, 38, 18) to give (222, 166,
    // 146), and disabled gives 185.
    ASSERT_TRUE(List.LoadStrip(StripPng(2, 16, {QColor(128, 128, 128)})));
    const struct
    {
        bool Selected, Enabled;
        QColor Seen;
    } Cases[] = {
        {false, true, QColor(128, 128, 128)},
        {true, true, QColor(222, 166, 146)},
        {false, false, QColor(185, 185, 185)},
        {true, false, QColor(185, 185, 185)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(
            testing::Message() << "selected " << Case.Selected << " enabled " << Case.Enabled);
        QImage Canvas(20, 20, QImage::Format_ARGB32);
        Canvas.fill(Qt::black);
        QPainter Painter(&Canvas);
        // With these arguments the picture covers pixel (10, 10) but not (0, 0), which must stay
        // black. Disabled wins over selected, so both disabled cases show the same grey.
        List.Draw(Painter, 1, 2, 2, Case.Selected, Case.Enabled);
        Painter.end();
        const QColor Seen = Canvas.pixelColor(10, 10);
        EXPECT_NEAR(Seen.red(), Case.Seen.red(), 1);
        EXPECT_NEAR(Seen.green(), Case.Seen.green(), 1);
        EXPECT_NEAR(Seen.blue(), Case.Seen.blue(), 1);
        EXPECT_EQ(Canvas.pixelColor(0, 0), QColor(Qt::black));
    }
}

TEST(BtnImageList, ImageAsPngKeepsTransparencyAndBitmapIsOnWhite)
{
    TBtnImageList List;
    // Cell 0 is opaque blue and cell 1 is fully transparent.
    ASSERT_TRUE(List.LoadStrip(StripPng(2, 16, {QColor(0, 0, 255), QColor(0, 0, 0, 0)})));
    QImage Png;
    // GetImage gives the PNG bytes of one cell and keeps its transparency.
    ASSERT_TRUE(Png.loadFromData(List.GetImage(1), "PNG"));
    EXPECT_EQ(Png.size(), QSize(16, 16));
    EXPECT_EQ(Png.pixelColor(5, 5).alpha(), 0);
    // GetBitmap puts the cell on white, so transparent pixels come out white and opaque ones keep
    // their colour.
    EXPECT_EQ(List.GetBitmap(1).pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(List.GetBitmap(0).pixelColor(5, 5), QColor(0, 0, 255));
    // An index out of range, and any index of an empty list, give empty data.
    EXPECT_TRUE(List.GetImage(2).isEmpty());
    EXPECT_TRUE(TBtnImageList().GetImage(0).isEmpty());
}

TEST(BtnImageList, AnIconIsBuiltOncePerImageAndAnewAfterTheImagesChange)
{
    TBtnImageList List;
    // The cells are red, blue, red, so image 1 is blue.
    ASSERT_TRUE(List.LoadStrip(StripPng(3, 16, {Qt::red, Qt::blue})));
    const QIcon First = List.Icon(1);
    ASSERT_FALSE(First.isNull());
    // The trees ask at every paint: the icon asked again is the one built, not a new one.
    EXPECT_EQ(List.Icon(1).cacheKey(), First.cacheKey());
    // Each index has an icon of its own.
    EXPECT_NE(List.Icon(0).cacheKey(), First.cacheKey());
    EXPECT_EQ(List.Icon(1).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // Index 3 is past the three images, so the icon is null.
    EXPECT_TRUE(List.Icon(3).isNull());

    // New images (a strip loaded, the size changed) give new icons of the new pictures.
    ASSERT_TRUE(List.LoadStrip(StripPng(2, 16, {Qt::green})));
    EXPECT_NE(List.Icon(1).cacheKey(), First.cacheKey());
    EXPECT_EQ(List.Icon(1).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(List.Icon(2).isNull());
    const qint64 Green = List.Icon(0).cacheKey();
    List.SetSize(24, 24);  // no file or id: the list is left without images
    EXPECT_TRUE(List.Icon(0).isNull());
    // A 16-pixel strip loaded after SetSize(24, 24) yields 24-pixel icons, the size of the list
    // and not the size of the strip.
    ASSERT_TRUE(List.LoadStrip(StripPng(1, 16, {Qt::green})));
    EXPECT_NE(List.Icon(0).cacheKey(), Green);
    EXPECT_EQ(List.Icon(0).pixmap(24, 24).size(), QSize(24, 24));
}

TEST_F(TBtnImageListFileTest, LoadsTheStripOfItsSizeFromTheCommonFile)
{
    TBtnImageList List;
    // The name is kept with the suffix .rcc in place of .dll.
    List.SetDllName(QStringLiteral("OrvinelComm3x64.dll"));
    EXPECT_EQ(List.DllName(), QStringLiteral("OrvinelComm3x64.rcc"));
    // Setting the id loads the strip of that name at the list's current size, which the next
    // checks show is 16 pixels.
    List.SetId(QStringLiteral("BMPIMGLIST"));
    ASSERT_GT(List.ImageCount(), 638);  // the message dialog's "No" image is 638
    EXPECT_EQ(List.Cell(1, TBtnImageList::ivNormal).size(), QSize(16, 16));
    // A non-transparent centre shows that the cell holds a picture.
    EXPECT_GT(List.Cell(1, TBtnImageList::ivNormal).pixelColor(8, 8).alpha(), 0);

    // After Resize(24) the count stays above 638 and the cells are 24 by 24.
    List.Resize(24);
    EXPECT_GT(List.ImageCount(), 638);
    EXPECT_EQ(List.Cell(638, TBtnImageList::ivNormal).size(), QSize(24, 24));
}

// A program copied without the common file beside it draws every image from the copy built into
// it: the same strips as the file's.
TEST_F(TBtnImageListFileTest, WithoutTheCommonFileTheBuiltInCopyGivesTheSameStrips)
{
    const QString Names[] = {QStringLiteral("BMPIMGLIST"), QStringLiteral("BMPIMGLIST32")};
    QByteArray FromFile[2];
    bool Found = false;
    for (int Index = 0; Index < 2; ++Index) {
        FromFile[Index]
            = LoadFileResource(CommonResourceFileName, ResourceTypeRcData, Names[Index], Found);
        ASSERT_FALSE(FromFile[Index].isEmpty());
    }
    // With the file gone, each lookup below has to be served by the copy built into the program.
    ASSERT_TRUE(QFile::remove(FScratch.File(CommonResourceFileName)));
    for (int Index = 0; Index < 2; ++Index) {
        SCOPED_TRACE(qPrintable(Names[Index]));
        // Found is reset before each lookup, so each true comes from that call.
        Found = false;
        EXPECT_EQ(LoadFileResource(CommonResourceFileName, ResourceTypeRcData, Names[Index], Found),
            FromFile[Index]);
        EXPECT_TRUE(Found);
    }
    TBtnImageList List;
    List.SetDllName(QStringLiteral("OrvinelComm3x64.dll"));
    List.SetId(QStringLiteral("BMPIMGLIST"));
    EXPECT_GT(List.ImageCount(), 638);
    EXPECT_GT(List.Cell(1, TBtnImageList::ivNormal).pixelColor(8, 8).alpha(), 0);
}

TEST_F(TBtnImageListFileTest, MissingStripIsReportedAndMissingFileIsSilent)
{
    // TLogCapture collects the log lines; SilentMode is switched back off at the end of the test.
    TLogCapture Log;
    SilentMode = true;
    TBtnImageList List;
    List.SetDllName(QStringLiteral("OrvinelComm3x64"));
    // An id that is missing from an existing file logs one error line and leaves no images.
    List.SetId(QStringLiteral("NOSTRIP"));
    EXPECT_EQ(List.ImageCount(), 0);
    EXPECT_EQ(Log.Take(), QStringList {QStringLiteral("ERR: id „NOSTRIP“ nelze nalézt v dll !")});

    // A missing file logs nothing and leaves the list empty.
    List.SetDllName(QStringLiteral("Missing.dll"));
    EXPECT_EQ(List.ImageCount(), 0);
    EXPECT_TRUE(Log.Take().isEmpty());
    SilentMode = false;
}

TEST_F(TBtnImageListFileTest, BothStripsHoldEveryImageThePagesAskFor)
{
    // The strips are read straight from the file, so each strip's height must equal its cell size.
    for (const auto& [Name, Size] : {std::pair(QStringLiteral("BMPIMGLIST"), 16),
             std::pair(QStringLiteral("BMPIMGLIST32"), 32)}) {
        SCOPED_TRACE(qPrintable(Name));
        bool FileFound = false;
        QImage Strip;
        ASSERT_TRUE(Strip.loadFromData(
            LoadFileResource(CommonResourceFileName, ResourceTypeRcData, Name, FileFound), "PNG"));
        ASSERT_EQ(Strip.height(), Size);
        EXPECT_TRUE(CellIsEmpty(Strip, 0));  // pages show image 0 for "no picture"
        for (const auto& Page : kPageImages) {
            for (const int Index : Page.Indices) {
                EXPECT_FALSE(CellIsEmpty(Strip, Index)) << Page.Window << ": image " << Index;
            }
        }
    }
}

// The setting-state lamps: small discs on a transparent ground, each state of its own colour.
TEST(BtnImageList, StateLampsAndFileButtonGlyphAreBuiltIntoTheProgram)
{
    // FILEOPEN is a 16 by 16 picture; each lamp must be found in the program itself (rmExe).
    QImage FileOpen;
    ASSERT_TRUE(LoadResourceBitmap(QStringLiteral("FILEOPEN"), FileOpen));
    EXPECT_EQ(FileOpen.size(), QSize(16, 16));
    std::set<QRgb> Centres;
    for (const char* Name : {"DISABLED", "DIFFERENT", "EQUIVALENT", "CHANGED"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(FindResourceModule(QString::fromLatin1(Name), ResourceTypeBitmap), rmExe);
        QImage Lamp;
        ASSERT_TRUE(LoadResourceBitmap(QString::fromLatin1(Name), Lamp));
        ASSERT_EQ(Lamp.size(), QSize(8, 8));
        EXPECT_EQ(Lamp.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(Lamp.pixelColor(4, 4).alpha(), 255);
        // The opaque centre pixels go into a set: four distinct entries show that each lamp has a
        // colour of its own.
        Centres.insert(Lamp.pixel(4, 4));
    }
    EXPECT_EQ(Centres.size(), 4u);
}
