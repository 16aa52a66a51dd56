#pragma once
#include "console/soap/UserTypes.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/WizardFields.h"
#include "gis/Collision.h"
#include "gis/GrfIdt.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Documents (pictures, office files, PDF, video, text, web links, audio) attached to map objects:
// the document types, the document configuration and the tables of a document storage.

enum TDocumentType : std::uint8_t {
    dtUnknown,
    dtPicture,
    dtDoc,
    dtXls,
    dtPdf,
    dtVideo,
    dtTxt,
    dtRtf,
    dtHtml,
    dtCalibration,
    dtUrl,
    dtAudio
};
inline constexpr int kDocumentTypeCount = dtAudio + 1;
// Tables indexed by TDocumentType.
extern const std::array<QString, kDocumentTypeCount> DocumentTypeNames;  // stored form
extern const std::array<QString, kDocumentTypeCount> DocumentTypeCaptions;
extern const std::array<QString, kDocumentTypeCount> DocumentTypeGroupCaptions;
extern const std::array<QString, kDocumentTypeCount> DocumentTypeShortCaptions;
// File masks separated by ";"; the unknown type takes every file.
extern const std::array<QString, kDocumentTypeCount> DocumentTypeFileMasks;
extern const std::array<QString, kDocumentTypeCount> DocumentTypeDefaultExts;

enum TVideoPlugin : std::uint8_t { vpWindowsMediaPlayer, vpRealPlayer, vpQuickTimePlayer };
inline constexpr int kVideoPluginCount = vpQuickTimePlayer + 1;
extern const std::array<QString, kVideoPluginCount> VideoPluginCaptions;
extern const std::array<QString, kVideoPluginCount> VideoPluginSigns;  // stored form

// Answers to a collision of a loaded document with a stored one.
extern const std::array<QString, 3> DocumentCollisionAnswerCaptions;
// The collision settings of TDocumentCfg, "Dotázat se" first.
extern const std::array<QString, 4> LoadOverwriteCaptions;
extern const std::array<QString, 3> LoadResizeCaptions;
extern const std::array<QString, 4> LoadAllowDuplicityCaptions;
extern const std::array<QString, 3> LoadDeleteSourceCaptions;
extern const std::array<QString, 4> SaveOverwriteCaptions;
extern const std::array<QString, 2> ModifyPicturesCaptions;
extern const std::array<QString, 3> PasteOverwriteCaptions;
extern const std::array<QString, 3> PasteCopyCaptions;
extern const std::array<QString, 3> PasteLinkCaptions;

struct TDigitalSignCfg
{
    QString Certificate;
    QString FileName;
    QString EncryptedPassword;
    bool UseSignStamp = false;
};

using TDocumentTypeFlags = std::array<bool, kDocumentTypeCount>;

struct TDocumentCfg
{
    std::uint32_t MaxDocumentSize = 0;
    std::uint32_t MaxPictureSize = 0;
    QString DefaultTopic;
    TDocumentTypeFlags AutoPreview {};
    TDocumentTypeFlags AllowEdit {};
    bool UseEdgeBrowser = false;
    TVideoPlugin VideoPlugin = vpWindowsMediaPlayer;
    bool VideoAutoStart = false;
    bool UseInternalFLVPlayer = false;
    TDigitalSignCfg DigitalSign;
    bool NewDocumentDlg = false;
    TTriStateCollision LoadOverwrite {};
    TTwoStateCollision LoadResize {};
    TTriStateCollision LoadAllowDuplicity {};
    TTwoStateCollision LoadDeleteSource {};
    TTriStateCollision SaveOverwrite {};
    TTwoStateCollision ModifyPictures {};
    TTwoStateCollision PasteOverwrite {};
    TTwoStateCollision PasteCopy {};
    TTwoStateCollision PasteLink {};
};

// A document of a storage site.
struct TDocumentSiteRec
{
    std::int32_t DocId = 0;
    std::int32_t Topic = 0;
    QString SourceName;
    TDocumentType DocType = dtUnknown;
    QString Caption;
    TDateTime AcquisitionDate;
    std::int64_t Size = 0;
    std::uint32_t Crc = 0;
    QString Comment;
    THistoryRec History;
};

// One part of a stored document.
struct TDocumentPartRec
{
    std::int32_t DocId = 0;
    std::int32_t Part = 0;
    bool Compress = false;
    std::uint32_t Crc = 0;
    QByteArray Data;
};

struct TDocumentLink
{
    QString Site;
    std::int32_t Id = 0;
};

// The link of a map object to a document.
struct TDocumentLinkRec
{
    TGrfIdt Idt;
    TDocumentLink Doc;
    THistoryRec History;
};

struct TDocumentTopicRec
{
    std::int32_t Code = 0;
    QString Name;
};

struct TDocumentClip
{
    TIdaFullName Table;
    std::int32_t Id = 0;
};

// A document of the list over several storage sites.
struct TDocumentListRec
{
    QString Site;
    TIdaFullName SiteTable;
    TDocumentSiteRec Head;
    QString TopicName;
    std::int32_t ObjCount = 0;
};

// The documents of a storage site.
const TidaFields& DocumentSiteFields();
const TidaIndices& DocumentSiteIndices();
const TWizardFields& DocumentSiteColumns();
// The parts of the stored documents.
const TidaFields& DocumentPartFields();
const TidaIndices& DocumentPartIndices();
// Document topics.
const TidaFields& DocumentTopicFields();
const TidaIndices& DocumentTopicIndices();
// Links between map objects and documents.
const TidaFields& DocumentLinkFields();
const TidaIndices& DocumentLinkIndices();
// The document list over several storage sites.
const TidaFields& DocumentListFields();
const TidaIndices& DocumentListIndices();
const TWizardFields& DocumentListColumns();
// The storage sites.
const TidaFields& DocumentStorageSiteFields();
const TidaIndices& DocumentStorageSiteIndices();
