/*
 * Provides the two shared button image lists and the common dialogs, and publishes itself through
 * the thread-local AplikRes pointer. The constructor builds both image lists as children,
 * configured alike, and points the creating thread's AplikRes at the new module. Each dialog
 * accessor creates and configures its dialog on the first call, then returns the same owned object
 * on every later call. The printer set-up and print dialogs share the one printer that Printer()
 * creates. SelectColor reuses the colour dialog and hides its custom-colour parts for one call
 * only.
 */
#include "ui/style/AplikRes.h"

#include "ui/pictures/PictureTypes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/DialogWait.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

// Thread-local, so every other thread sees null and SharedImage there returns an empty icon.
thread_local TAplikRes* AplikRes = nullptr;

QIcon SharedImage(int Index)
{
    // An index past the end of the list is passed on to Icon, which also returns an empty icon for
    // it.
    return AplikRes && Index >= 0 ? AplikRes->Images()->Icon(Index) : QIcon();
}

namespace {

// Each setter reloads the list, but LoadImages does nothing until both the file name and the id
// are set, so only the last setter, SetDllName, does the real load.
TBtnImageList* MakeList(QObject* Owner)
{
    auto* List = new TBtnImageList(Owner);
    List->SetSize(16, 16);
    List->SetId(QStringLiteral("BMPIMGLIST"));
    List->SetDllName(QString::fromLatin1(kCommonResourceLibrary));
    return List;
}

// ORs together the PictureTypeBit of each kind; a kind given twice changes nothing, and an empty
// list gives 0.
constexpr TImagePictureTypes Kinds(std::initializer_list<TImagePictureType> List)
{
    TImagePictureTypes Result = 0;
    for (const auto Kind : List) {
        Result = static_cast<TImagePictureTypes>(Result | PictureTypeBit(Kind));
    }
    return Result;
}

}  // namespace

TAplikRes::TAplikRes(QObject* Owner)
    : QObject(Owner)
    , FImages(MakeList(this))
    , FImagesGUI(MakeList(this))
{
    // A module created later in the same thread replaces this one as AplikRes.
    AplikRes = this;
}

TAplikRes::~TAplikRes()
{
    // Clears the pointer only while it still refers to this module, so destroying an older module
    // leaves a newer one published.
    if (AplikRes == this) {
        AplikRes = nullptr;
    }
}

QPrinter* TAplikRes::Printer()
{
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>();
    }
    return FPrinter.get();
}

QFontDialog* TAplikRes::FontDialog()
{
    if (!FFontDialog) {
        FFontDialog = std::make_unique<QFontDialog>();
        // The preset font is applied only when the dialog is created; later choices persist
        // because the dialog is reused.
        QFont Font(QStringLiteral("MS Sans Serif"));
        Font.setPointSize(8);
        FFontDialog->setCurrentFont(Font);
    }
    return FFontDialog.get();
}

QColorDialog* TAplikRes::ColorDialog()
{
    if (!FColorDialog) {
        FColorDialog = std::make_unique<QColorDialog>();
        // The non-native dialog is built from Qt child widgets, which SelectColor searches by
        // class name.
        FColorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return FColorDialog.get();
}

QPageSetupDialog* TAplikRes::PrinterSetupDialog()
{
    if (!FPrinterSetupDialog) {
        FPrinterSetupDialog = std::make_unique<QPageSetupDialog>(Printer());
    }
    return FPrinterSetupDialog.get();
}

QPrintDialog* TAplikRes::PrintDialog()
{
    if (!FPrintDialog) {
        FPrintDialog = std::make_unique<QPrintDialog>(Printer());
    }
    return FPrintDialog.get();
}

QFileDialog* TAplikRes::OpenDialog()
{
    if (!FOpenDialog) {
        FOpenDialog = std::make_unique<QFileDialog>();
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        // Only a single file that already exists can be chosen.
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
    }
    return FOpenDialog.get();
}

QFileDialog* TAplikRes::SaveDialog()
{
    if (!FSaveDialog) {
        FSaveDialog = std::make_unique<QFileDialog>();
        FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    }
    return FSaveDialog.get();
}

QFileDialog* TAplikRes::OpenPictureDialog()
{
    if (!FOpenPictureDialog) {
        FOpenPictureDialog = std::make_unique<QFileDialog>();
        FOpenPictureDialog->setAcceptMode(QFileDialog::AcceptOpen);
        FOpenPictureDialog->setFileMode(QFileDialog::ExistingFile);
        // "bmp" is appended to a typed name that has no suffix.
        FOpenPictureDialog->setDefaultSuffix(QStringLiteral("bmp"));
        FOpenPictureDialog->setNameFilter(QtFileDialogFilter(PictureFilter(
            Kinds({itBmp, itPng, itGif, itJpeg, itTiff, itWmf, itEmf, itExif, itIcon}), true, true)));
    }
    return FOpenPictureDialog.get();
}

QFileDialog* TAplikRes::SavePictureDialog()
{
    if (!FSavePictureDialog) {
        FSavePictureDialog = std::make_unique<QFileDialog>();
        FSavePictureDialog->setAcceptMode(QFileDialog::AcceptSave);
        FSavePictureDialog->setDefaultSuffix(QStringLiteral("bmp"));
        FSavePictureDialog->selectFile(QStringLiteral("Picture"));
        // Offers only the first five kinds that the open dialog lists.
        FSavePictureDialog->setNameFilter(QtFileDialogFilter(
            PictureFilter(Kinds({itBmp, itPng, itGif, itJpeg, itTiff}), false, false)));
    }
    return FSavePictureDialog.get();
}

bool TAplikRes::SelectColor(QColor& Color, bool OnlyStandard)
{
    QColorDialog* Dialog = ColorDialog();
    // The dialog is shared, so the preselected colour must be set again on every call.
    Dialog->setCurrentColor(Color);
    // Only the basic colours: every part of the dialog but the basic colour grid and the
    // buttons is hidden for this call and shown again afterwards.
    QList<QWidget*> Hidden;
    if (OnlyStandard) {
        const auto Children = Dialog->findChildren<QWidget*>();
        for (QWidget* Child : Children) {
            const QString Class = QString::fromLatin1(Child->metaObject()->className());
            // Hidden are the picker, luminance and colour-preview widgets, plus every button that
            // has a parent and lies outside the dialog's button box.
            const bool Custom = Class.contains(QLatin1String("ColorPicker"))
                || Class.contains(QLatin1String("ColorLuminancePicker"))
                || Class.contains(QLatin1String("ColorShower"))
                || (qobject_cast<QAbstractButton*>(Child) != nullptr
                    && Child->parentWidget() != nullptr
                    && !Class.contains(QLatin1String("DialogButtonBox"))
                    && qobject_cast<QDialogButtonBox*>(Child->parentWidget()) == nullptr);
            // Only widgets that are currently visible are recorded, so the restore loop shows
            // again exactly what this call hid.
            if (Custom && Child->isVisibleTo(Dialog)) {
                Child->hide();
                Hidden << Child;
            }
        }
    }
    const bool Confirmed = WaitForDialog(*Dialog) == QDialog::Accepted;
    // The hidden parts are restored whether or not the user confirmed, so a later call without
    // OnlyStandard sees the full dialog.
    for (QWidget* Child : Hidden) {
        Child->show();
    }
    if (Confirmed) {
        // On cancel, Color keeps its preselected value.
        Color = Dialog->currentColor();
    }
    return Confirmed;
}
