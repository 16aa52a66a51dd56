/*
 * Holds per-kind texts for pictures (MIME type, short name, description, extension, masks, filter
 * entry), each table indexed by TImagePictureType from itUnknown to itIcon. PictureTypeFromExt
 * looks a kind up by extension. PictureFilter joins the filter entries of the chosen kinds into
 * one "description|masks|" string, and QtFileDialogFilter rewrites such a string into Qt's
 * "description (masks);;" form.
 */
#include "ui/pictures/PictureTypes.h"

#include "foundation/TextRules.h"

#include <QStringList>

// Each table lists the kinds in enum order; the functions below index them with the kind's number.
const TPictureTexts PictureMimeTypes = {QStringLiteral("image/unknown"),
    QStringLiteral("image/bmp"), QStringLiteral("image/png"), QStringLiteral("image/gif"),
    QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"), QStringLiteral("image/wmf"),
    QStringLiteral("image/emf"), QStringLiteral("image/exif"), QStringLiteral("image/icon")};

const TPictureTexts PictureShortNames = {QStringLiteral("Prázdný"), QStringLiteral("Bitmap"),
    QStringLiteral("Png"), QStringLiteral("Gif"), QStringLiteral("Jpeg"), QStringLiteral("Tiff"),
    QStringLiteral("Wmf"), QStringLiteral("Emf"), QStringLiteral("Exif"), QStringLiteral("Icon")};

const TPictureTexts PictureDescriptions = {QStringLiteral("neznámý"),
    QStringLiteral("Rastrový obrázek"), QStringLiteral("Png obrázek"), QStringLiteral("Gif obrázek"),
    QStringLiteral("Jpeg obrázek"), QStringLiteral("Tiff obrázek"),
    QStringLiteral("Windows metafile"), QStringLiteral("Rozšířený windows metafile"),
    QStringLiteral("Soubor formátu Exif"), QStringLiteral("Ikona")};

const TPictureTexts PictureExtensions = {QStringLiteral(".*"), QStringLiteral(".bmp"),
    QStringLiteral(".png"), QStringLiteral(".gif"), QStringLiteral(".jpg"), QStringLiteral(".tif"),
    QStringLiteral(".wmf"), QStringLiteral(".emf"), QStringLiteral(".exif"), QStringLiteral(".ico")};

const TPictureTexts PictureMasks = {QStringLiteral("*.*"), QStringLiteral("*.bmp"),
    QStringLiteral("*.png"), QStringLiteral("*.gif"), QStringLiteral("*.jpg;*.jpeg;*.jpe;*.jfif"),
    QStringLiteral("*.tif;*.tiff"), QStringLiteral("*.wmf"), QStringLiteral("*.emf"),
    QStringLiteral("*.exif"), QStringLiteral("*.ico")};

// The unknown kind's entry has a blank before its mask.
const TPictureTexts PictureFilters = {QStringLiteral("Unknown| *.*|"),
    QStringLiteral("Bitmaps (*.bmp)|*.bmp|"),
    QStringLiteral("Portable network graphic (*.png)|*.png|"),
    QStringLiteral("Graphic interchange format (*.gif)|*.gif|"),
    QStringLiteral("JPEG image file (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"),
    QStringLiteral("Tagged image file format (*.tif;*.tiff)|*.tif;*.tiff|"),
    QStringLiteral("Metafiles (*.wmf)|*.wmf|"), QStringLiteral("Enhanced Metafiles (*.emf)|*.emf|"),
    QStringLiteral("Exif (*.exif)|*.exif|"), QStringLiteral("Icons (*.ico)|*.ico|")};

// Ext needs its dot and is compared with SameText against the single extension of each kind, so
// ".jpeg" and ".tiff" give itUnknown.
TImagePictureType PictureTypeFromExt(const QString& Ext)
{
    for (int Kind = itUnknown; Kind <= itIcon; ++Kind) {
        if (SameText(Ext, PictureExtensions[Kind])) {
            return static_cast<TImagePictureType>(Kind);
        }
    }
    return itUnknown;
}

// The combined entry is built first, from the masks of chosen kinds starting at itBmp, so the
// unknown kind's "*.*" is left out of it. For Png and Jpeg it reads "Všechny obrázky
// (*.png;*.jpg;*.jpeg;*.jpe;*.jfif)|" followed by the same masks and "|".
QString PictureFilter(TImagePictureTypes Kinds, bool AllPictures, bool AllFiles)
{
    QString Filter;
    if (AllPictures) {
        QStringList Masks;
        for (int Kind = itBmp; Kind <= itIcon; ++Kind) {
            if (Kinds & PictureTypeBit(static_cast<TImagePictureType>(Kind))) {
                Masks << PictureMasks[Kind];
            }
        }
        if (!Masks.isEmpty()) {
            const QString Joined = Masks.join(QLatin1Char(';'));
            Filter = QStringLiteral("Všechny obrázky (%1)|%1|").arg(Joined);
        }
    }
    // Entries follow enum order, not the order the kinds were chosen in.
    for (int Kind = itUnknown; Kind <= itIcon; ++Kind) {
        if (Kinds & PictureTypeBit(static_cast<TImagePictureType>(Kind))) {
            Filter += PictureFilters[Kind];
        }
    }
    if (AllFiles) {
        Filter += QStringLiteral("Všechny soubory (*.*)|*.*|");
    }
    return Filter;
}

QString QtFileDialogFilter(const QString& Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Entries;
    // Parts come in description and mask pairs; the empty part after the final "|" has no partner
    // and is dropped.
    for (qsizetype Index = 0; Index + 1 < Parts.size(); Index += 2) {
        QString Description = Parts[Index];
        const QString Masks = Parts[Index + 1].trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                  .join(QLatin1Char(' '));
        // The description often repeats the masks in brackets; Qt reads the last bracket.
        const qsizetype Bracket = Description.lastIndexOf(QLatin1String(" ("));
        if (Bracket >= 0 && Description.endsWith(QLatin1Char(')'))) {
            Description.truncate(Bracket);
        }
        // "Bitmaps (*.bmp)|*.bmp|" becomes "Bitmaps (*.bmp)", and the unknown entry's " *.*" is
        // trimmed to "*.*".
        Entries << QStringLiteral("%1 (%2)").arg(Description, Masks);
    }
    return Entries.join(QLatin1String(";;"));
}
