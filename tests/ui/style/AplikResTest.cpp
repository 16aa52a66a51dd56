/*
 * Checks TAplikRes, which holds the program's two image lists and its picture and colour dialogs.
 * Constructing one publishes it through AplikRes on its own thread only, and AplikRes returns to
 * null when the object is destroyed. Each test redirects the module path into a scratch folder
 * that holds a copy of the common resource file, so the lists load from that copy.
 */
#include "ui/style/AplikRes.h"

#include "foundation/ProgramPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/ResourceLookup.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The program runs from a scratch folder that holds the common resource file.
class TAplikResTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reports a file named "console" in the scratch folder as the running module, so that
        // files looked up beside the program are found in the scratch folder.
        SetModuleFileNameFunction([this] { return FScratch.File(QStringLiteral("console")); });
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMMON_RCC), FScratch.File(CommonResourceFileName)));
    }
    // An empty function undoes the redirect, so later tests see the real module path again.
    void TearDown() override { SetModuleFileNameFunction({}); }

    TScratchDir FScratch;
};

// Counts the dialog's child widgets whose class name contains "ColorPicker" and that would show
// with the dialog; a count of 0 means that only the standard colours are offered.
int VisibleCustomParts(QColorDialog* Dialog)
{
    int Count = 0;
    const auto Children = Dialog->findChildren<QWidget*>();
    for (QWidget* Child : Children) {
        if (QString::fromLatin1(Child->metaObject()->className()).contains(QLatin1String("ColorPicker"))
            && Child->isVisibleTo(Dialog)) {
            ++Count;
        }
    }
    return Count;
}

}  // namespace

TEST_F(TAplikResTest, ModuleLoadsBothListsAndIsSeenOnlyByItsThread)
{
    {
        TAplikRes Resources;
        EXPECT_EQ(AplikRes, &Resources);
        EXPECT_GT(Resources.Images()->ImageCount(), 638);
        EXPECT_GT(Resources.ImagesGUI()->ImageCount(), 638);
        const TAplikRes* SeenByOther = &Resources;
        // SeenByOther starts non-null, so a null after join shows that the other thread read
        // AplikRes and found nothing there.
        std::thread Other([&] { SeenByOther = AplikRes; });
        Other.join();
        EXPECT_EQ(SeenByOther, nullptr);
    }
    EXPECT_EQ(AplikRes, nullptr);
}

TEST_F(TAplikResTest, PictureDialogsFilterByPictureKinds)
{
    TAplikRes Resources;
    const QStringList Open = Resources.OpenPictureDialog()->nameFilters();
    ASSERT_EQ(Open.size(), 11);
    EXPECT_TRUE(Open.first().startsWith(QStringLiteral("Všechny obrázky (*.bmp *.png *.gif *.jpg")));
    EXPECT_EQ(Open.last(), QStringLiteral("Všechny soubory (*.*)"));
    const QStringList Save = Resources.SavePictureDialog()->nameFilters();
    EXPECT_EQ(Save, (QStringList {QStringLiteral("Bitmaps (*.bmp)"),
                        QStringLiteral("Portable network graphic (*.png)"),
                        QStringLiteral("Graphic interchange format (*.gif)"),
                        QStringLiteral("JPEG image file (*.jpg *.jpeg *.jpe *.jfif)"),
                        QStringLiteral("Tagged image file format (*.tif *.tiff)")}));
    EXPECT_EQ(Resources.SavePictureDialog()->defaultSuffix(), QStringLiteral("bmp"));
}

TEST_F(TAplikResTest, OnlyStandardColoursHoldForOneCallOnly)
{
    TAplikRes Resources;
    QColorDialog* Dialog = Resources.ColorDialog();
    int PartsDuringStandardCall = -1;
    // A zero-delay single shot runs only once SelectColor lets events run, so it inspects and
    // accepts the dialog while the call is still waiting.
    QTimer::singleShot(0, Dialog, [&] {
        PartsDuringStandardCall = VisibleCustomParts(Dialog);
        Dialog->setCurrentColor(Qt::red);
        Dialog->accept();
    });
    QColor Color = Qt::blue;
    EXPECT_TRUE(Resources.SelectColor(Color, true));
    EXPECT_EQ(Color, QColor(Qt::red));
    EXPECT_EQ(PartsDuringStandardCall, 0);

    int PartsDuringFullCall = -1;
    QTimer::singleShot(0, Dialog, [&] {
        PartsDuringFullCall = VisibleCustomParts(Dialog);
        Dialog->reject();
    });
    // The false call shows custom parts again, which proves that the standard-only choice lasted
    // for one call; the reject leaves Color at red.
    EXPECT_FALSE(Resources.SelectColor(Color, false));
    EXPECT_EQ(Color, QColor(Qt::red));
    EXPECT_GT(PartsDuringFullCall, 0);
}
