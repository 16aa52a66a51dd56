#pragma once
#include <QString>

#include <array>
#include <cstdint>

// The kinds of picture files the console knows, in their stored order.
enum TImagePictureType : std::uint8_t {
    itUnknown,
    itBmp,
    itPng,
    itGif,
    itJpeg,
    itTiff,
    itWmf,
    itEmf,
    itExif,
    itIcon,
};
inline constexpr int kPictureTypeCount = 10;

// A set of kinds: bit n stands for kind n.
using TImagePictureTypes = std::uint16_t;
inline constexpr TImagePictureTypes PictureTypeBit(TImagePictureType Kind)
{
    return static_cast<TImagePictureTypes>(1u << Kind);
}

// The JPEG quality used when pictures are saved, 0 to 100.
using TJpegQuality = std::uint8_t;

using TPictureTexts = std::array<QString, kPictureTypeCount>;
// Per kind: the MIME type, the short name, the Czech description, the default extension, the
// file-name masks (";" between) and the entry of a file-dialog filter ("description|masks|").
extern const TPictureTexts PictureMimeTypes;
extern const TPictureTexts PictureShortNames;
extern const TPictureTexts PictureDescriptions;
extern const TPictureTexts PictureExtensions;
extern const TPictureTexts PictureMasks;
extern const TPictureTexts PictureFilters;

// The kind whose default extension equals Ext (".png"), ignoring the case of A to Z; itUnknown
// when none does. Only the default extensions count: ".jpeg" gives itUnknown.
TImagePictureType PictureTypeFromExt(const QString& Ext);

// The filter text of a file dialog for Kinds: with AllPictures first an entry "Všechny obrázky"
// with the masks of every kind in Kinds but itUnknown (left out when there are none), then the
// entry of every kind in Kinds in kind order, and with AllFiles last "Všechny soubory (*.*)".
// Entries are "description|masks|" one after another.
QString PictureFilter(TImagePictureTypes Kinds, bool AllPictures, bool AllFiles);

// A filter text of entries "description|masks|" in the form of the Qt file dialogs:
// "description (mask mask)" entries separated by ";;". The masks are taken from the entry.
QString QtFileDialogFilter(const QString& Filter);
