#pragma once
#include <QColor>
#include <QObject>

#include <memory>

class QColorDialog;
class QFileDialog;
class QFontDialog;
class QPageSetupDialog;
class QPrintDialog;
class QPrinter;
class TBtnImageList;

// The shared resource module: the two button image lists every window uses, and the common
// dialogs (font, colour, printer set-up, print, open and save, open and save picture). The
// console creates it once, after its main window; the creating thread's AplikRes then points to
// it until it is destroyed. Dialogs are made when first asked for and owned by the module.
// Main thread.
class TAplikRes : public QObject
{
    Q_OBJECT

public:
    // Loads both image lists (16 x 16, "BMPIMGLIST" of OrvinelComm3x64.rcc) and sets AplikRes.
    explicit TAplikRes(QObject* Owner = nullptr);
    ~TAplikRes() override;

    TBtnImageList* Images() const { return FImages; }
    TBtnImageList* ImagesGUI() const { return FImagesGUI; }

    QFontDialog* FontDialog();
    QColorDialog* ColorDialog();
    QPageSetupDialog* PrinterSetupDialog();
    QPrintDialog* PrintDialog();
    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();
    // Filters: every picture kind with "all pictures" first and "all files" last.
    QFileDialog* OpenPictureDialog();
    // Filters: bitmap, PNG, GIF, JPEG and TIFF; default file name "Picture".
    QFileDialog* SavePictureDialog();

    // Lets the user choose a colour, Color preselected; with OnlyStandard only the basic colours
    // are offered for this call. True, with Color set, when the user confirmed.
    bool SelectColor(QColor& Color, bool OnlyStandard);

private:
    QPrinter* Printer();

    TBtnImageList* FImages;  // children
    TBtnImageList* FImagesGUI;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QFontDialog> FFontDialog;
    std::unique_ptr<QColorDialog> FColorDialog;
    std::unique_ptr<QPageSetupDialog> FPrinterSetupDialog;
    std::unique_ptr<QPrintDialog> FPrintDialog;
    std::unique_ptr<QFileDialog> FOpenDialog;
    std::unique_ptr<QFileDialog> FSaveDialog;
    std::unique_ptr<QFileDialog> FOpenPictureDialog;
    std::unique_ptr<QFileDialog> FSavePictureDialog;
};

// The resource module of the calling thread; null in every thread but the one that made it.
extern thread_local TAplikRes* AplikRes;

// The picture at Index of the shared 16 x 16 image list; empty before the resource module exists
// and for a negative index (no picture).
QIcon SharedImage(int Index);

// The name of the common resource file as the image lists are given it.
inline constexpr const char* kCommonResourceLibrary = "OrvinelComm3x64.dll";
