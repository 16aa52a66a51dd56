/*
 * Defines the lookup tables and table descriptions of the document store. One group of arrays is
 * indexed by TDocumentType and gives each type a name, captions, file masks and a default
 * extension. Further arrays hold the captions of the video plugins and of the options for loading,
 * saving and pasting documents. The descriptor functions build the fields, indices and columns of
 * the document site, its data parts, the topics, the links between objects and documents, the
 * merged document list and the storage sites. Each is built once in a function-local static and
 * returned by reference.
 */
#include "gis/DocumentFile.h"

#include "gis/GisTableDescriptor.h"

namespace {

// The items of a document type column, one for each TDocumentType.
QString DocumentTypeItems()
{
    // Each item is "number=caption", where the number is the TDocumentType value stored in the
    // DocType field; both DocType columns below use this list.
    return GisItemsParams({"0=Nepodporovaný dokument", "1=Obrázek", "2=Dokument aplikace Word",
        "3=Soubor aplikace Excel", "4=Soubor Adobe PDF", "5=Video soubor", "6=Textový soubor",
        "7=Soubor formátu RTF", "8=Webová stránka", "9=Kalibrace videa", "10=Odkaz na arresu url",
        "11=Audio soubor"});
}

}  // namespace

// Every array of this group has kDocumentTypeCount entries and is indexed by TDocumentType, so a
// new type needs an entry at the same position in each of them; index 0 is the unsupported type,
// with mask "*.*" and extension ".bin".
const std::array<QString, kDocumentTypeCount> DocumentTypeNames = {"None", "Picture", "Doc", "Xls",
    "Pdf", "Video", "Txt", "Rtf", "Html", "Calibration", "Url", "Audio"};

const std::array<QString, kDocumentTypeCount> DocumentTypeCaptions
    = {"Nepodporovaný dokument", "Obrázek", "Dokument aplikace Word", "Soubor aplikace Excel",
        "Soubor Adobe PDF", "Video soubor", "Textový soubor", "Soubor RTF", "Soubor Html",
        "Kalibrace videa", "Odkaz na adresu url", "Audio soubor"};

const std::array<QString, kDocumentTypeCount> DocumentTypeGroupCaptions
    = {"Všechny dokumenty", "Obrázky", "Dokumenty aplikace Word", "Soubory aplikace Excel",
        "Soubory Adobe PDF", "Video soubory", "Textové soubory", "Soubory RTF", "Soubory Html",
        "Kalibrace videa", "Odkaz na www", "Audio soubory"};

const std::array<QString, kDocumentTypeCount> DocumentTypeShortCaptions = {"???", "Obr.", "Word",
    "Excel", "PDF", "Video", "Text", "RTF", "Web", "Kalibrace", "Url", "Audio"};

// clang-format off
const std::array<QString, kDocumentTypeCount> DocumentTypeFileMasks = {
    "*.*",
    "*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.jpe;*.jfif;*.tiff;*.tif;*.wmf;*.emf;*.ico",
    "*.docx;*.docm;*.doc;*.dotx;*.dotm;*.dot",
    "*.xlsx;*.xlsm;*.xlsb;*.xls;*.xlam;*.xla;*.xll;*.xltx;*.xltm;*.xlt;*.xlw;*.xlm",
    "*.pdf",
    "*.mpeg;*.mpg;*.m1v;*.mp2;*.mp4;*.mpa;*.mpe;*.ifo;*.vob;*.avi;*.wmv;*.flv",
    "*.txt;*.csv",
    "*.rtf",
    "*.htm;*.html;*.mht;*.mhtml",
    "*.cal",
    "*.url",
    "*.mp3;*.mid;*.wav",
};
// clang-format on

const std::array<QString, kDocumentTypeCount> DocumentTypeDefaultExts = {".bin", ".jpg", ".docx",
    ".xlsx", ".pdf", ".mpeg", ".txt", ".rtf", ".htm", ".cal", ".url", ".mp3"};

// VideoPluginCaptions and VideoPluginSigns are parallel arrays: the same index names one plugin in
// both.
const std::array<QString, kVideoPluginCount> VideoPluginCaptions
    = {"Windows Media Player", "RealPlayer", "QuickTime Player"};
const std::array<QString, kVideoPluginCount> VideoPluginSigns = {"WMPV", "RPV", "QTPV"};

// The three answers to a document collision; LoadOverwriteCaptions puts one caption before three
// that follow these answers, which gives it four entries.
const std::array<QString, 3> DocumentCollisionAnswerCaptions
    = {"Přepsat", "Připojit původní", "Přidat jako nový"};
// Every option list starts with the same caption, and each later caption names one fixed answer,
// so a list's size is that caption plus one per answer.
const std::array<QString, 4> LoadOverwriteCaptions
    = {"Dotázat se", "Přepsat vždy", "Připojit původní vždy", "Přidat nový vždy"};
// LoadResizeCaptions, LoadDeleteSourceCaptions and the Paste lists have three entries and
// ModifyPicturesCaptions has two, following the first-caption-plus-answers pattern.
const std::array<QString, 3> LoadResizeCaptions = {"Dotázat se", "Zmenšit vždy", "Nechat vždy"};
const std::array<QString, 4> LoadAllowDuplicityCaptions
    = {"Dotázat se", "Původní vždy", "Přeskočit vždy", "Zdvojit vždy"};
const std::array<QString, 3> LoadDeleteSourceCaptions
    = {"Dotázat se", "Smazat vždy", "Nechat vždy"};
const std::array<QString, 4> SaveOverwriteCaptions
    = {"Dotázat se", "Přepsat vždy", "Přeskočit vždy", "Přejmenovat vždy"};
const std::array<QString, 2> ModifyPicturesCaptions = {"Dotázat se", "Provést vždy"};
const std::array<QString, 3> PasteOverwriteCaptions
    = {"Dotázat se", "Přepsat vždy", "Přeskočit vždy"};
const std::array<QString, 3> PasteCopyCaptions
    = {"Dotázat se", "Zkopírovat vždy", "Přeskočit vždy"};
const std::array<QString, 3> PasteLinkCaptions = {"Dotázat se", "Připojit vždy", "Přeskočit vždy"};

const TidaFields& DocumentSiteFields()
{
    // DocId keys a document within one site, and Size is a 64-bit integer; FullName, ObjectCount,
    // Select and Picture are declared with GisCalculatedField rather than GisField.
    static const TidaFields Fields {
        GisField("DocId", idaInt32, 0, "Číslo dokumentu"),
        GisField("Topic", idaInt32, 0, "Téma"),
        GisField("SourceName", idaUniString, 64, "Jméno souboru"),
        GisField("DocType", idaByte, 0, "Typ dokumentu"),
        GisField("Caption", idaUniString, 100, "Popis"),
        GisField("AcquisitionDate", idaDateTime, 0, "Datum zpracování"),
        GisField("Size", idaInt64, 0, "Velikost [B]"),
        GisField("Crc", idaWord32, 0, "CRC"),
        GisField("Comment", idaAnsiText, 0, "Poznámka"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
        GisCalculatedField("FullName", idaUniString, 0, "Plné jméno"),
        GisCalculatedField("ObjectCount", idaWord32, 0, "Připojené objekty"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
        GisCalculatedField("Picture", idaPicture, 0, "Obrázek"),
    };
    return Fields;
}

const TidaIndices& DocumentSiteIndices()
{
    // Most secondary indices end with DocId so that they can be unique: two documents with the
    // same caption, type or date still differ by DocId. SourceName and Crc lack it and are not
    // unique, so one checksum can match several documents.
    static const TidaIndices Indices {
        GisIndex("DocId", "DocId", "Číslo", gifPrimary | gifUnique),
        GisIndex("Crc", "Crc", "Kontrolní součet", gifNone),
        GisIndex("SourceName", "Topic;SourceName", "Jméno souboru", gifNone),
        GisIndex("Caption", "Caption;DocId", "Popis", gifUnique),
        GisIndex("Type", "DocType;DocId", "Typ dokumentu", gifUnique),
        GisIndex(
            "Date", "AcquisitionDate;DocId", "Zpracování dokumentu", gifUnique | gifDescending),
        GisIndex("TopicCaption", "Topic;Caption;DocId", "Popis", gifUnique),
        GisIndex("TopicType", "Topic;DocType;DocId", "Typ dokumentu", gifUnique),
        GisIndex("TopicDate", "Topic;AcquisitionDate;DocId", "Zpracování dokumentu",
            gifUnique | gifDescending),
    };
    return Indices;
}

// Each LinkIndex names an index of DocumentSiteIndices; the DocType column links to the index
// named "Type", not to one named after the field.
const TWizardFields& DocumentSiteColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "DocId", .Visible = wvHide, .LinkIndex = "DocId", .Width = 25},
        {.Name = "Topic", .DataType = wtDocTopic, .Visible = wvHide, .Alignment = waLeftJustify},
        {.Name = "SourceName", .Visible = wvHide},
        {.Name = "DocType", .DataType = wtItems, .Params = DocumentTypeItems(), .LinkIndex = "Type", .Width = 21, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Caption", .LinkIndex = "Caption", .DefaultIndex = true, .Width = 250},
        {.Name = "AcquisitionDate", .LinkIndex = "Date", .Width = 140},
        {.Name = "Size", .Width = 120, .Agregation = agSum},
        {.Name = "Crc", .Visible = wvNever},
        {.Name = "Comment", .Visible = wvHide, .Width = 250},
        {.Name = "CreationTime", .DataType = wtCreationTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "CreationUser", .DataType = wtCreationUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "UpdateTime", .DataType = wtUpdateTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UpdateUser", .DataType = wtUpdateUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "FullName", .Visible = wvHide},
        {.Name = "ObjectCount", .Visible = wvHide, .Width = 80, .Alignment = waRightJustify},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 21, .Position = 1},
        {.Name = "Picture", .Visible = wvNever},
    });
    // clang-format on
    return Columns;
}

const TidaFields& DocumentPartFields()
{
    // A document's data is split into rows numbered by Part, and the primary key DocId;Part keeps
    // them in Part order for each document.
    static const TidaFields Fields {
        GisField("DocId", idaInt32, 0, "Dokument"),
        GisField("Part", idaInt32, 0, "Část"),
        GisField("Compress", idaBoolean, 0, "Komprimováno"),
        GisField("Crc", idaWord32, 0, "CRC"),
        GisField("Data", idaBlob, 0, "Data"),
    };
    return Fields;
}

const TidaIndices& DocumentPartIndices()
{
    static const TidaIndices Indices {
        GisIndex("DocId", "DocId;Part", "Pořadí", gifPrimary | gifUnique),
    };
    return Indices;
}

const TidaFields& DocumentTopicFields()
{
    static const TidaFields Fields {
        GisField("Code", idaInt32, 0, "Číslo"),
        GisField("Text", idaUniString, 255, "Název"),
    };
    return Fields;
}

const TidaIndices& DocumentTopicIndices()
{
    // Both Code and Text have unique indices, so neither a topic number nor a topic name can
    // repeat.
    static const TidaIndices Indices {
        GisIndex("Code", "Code", "Kód", gifPrimary | gifUnique),
        GisIndex("Text", "Text", "Text", gifUnique),
    };
    return Indices;
}

const TidaFields& DocumentLinkFields()
{
    // A link row ties one object, given by Kind, Level, Specif and Number, to one document, given
    // by DocSite and DocId; DocSite has the same 16-character width as the storage site's Name.
    static const TidaFields Fields {
        GisField("Kind", idaByte, 0, "Druh"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisField("Specif", idaInt32, 0, "Specifikace"),
        GisField("Number", idaInt32, 0, "Objekt"),
        GisField("DocSite", idaUniString, 16, "Úložište"),
        GisField("DocId", idaInt32, 0, "Dokument"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
    };
    return Fields;
}

const TidaIndices& DocumentLinkIndices()
{
    // Both indices hold the same six fields in two orders: Idt finds the documents of an object
    // and Doc finds the objects of a document. Each is unique, so an object links to a given
    // document at most once.
    static const TidaIndices Indices {
        GisIndex("Idt", "Kind;Level;Specif;Number;DocSite;DocId", "Objekt", gifPrimary | gifUnique),
        GisIndex("Doc", "DocSite;DocId;Kind;Level;Specif;Number", "Dokumenty", gifUnique),
    };
    return Indices;
}

const TidaFields& DocumentListFields()
{
    // The DocumentSite fields with DocSite in front and TopicName added, so that documents from
    // several sites can be listed together.
    static const TidaFields Fields {
        GisField("DocSite", idaUniString, 16, "Úložiště"),
        GisField("DocId", idaInt32, 0, "Dokument"),
        GisField("Topic", idaInt32, 0, "Téma"),
        GisField("SourceName", idaUniString, 64, "Jméno souboru"),
        GisField("DocType", idaByte, 0, "Typ dokumentu"),
        GisField("Caption", idaUniString, 100, "Popis"),
        GisField("AcquisitionDate", idaDateTime, 0, "Datum zpracování"),
        GisField("Size", idaInt64, 0, "Velikost [B]"),
        GisField("Crc", idaWord32, 0, "CRC"),
        GisField("Comment", idaAnsiText, 0, "Poznámka"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
        GisField("TopicName", idaUniString, 32, "Téma"),
        GisCalculatedField("FullName", idaUniString, 0, "Plné jméno"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
        GisCalculatedField("ObjectCount", idaWord32, 0, "Objekty"),
        GisCalculatedField("Picture", idaPicture, 0, "Obrázek"),
    };
    return Fields;
}

const TidaIndices& DocumentListIndices()
{
    // The key is DocSite;DocId, and every other index ends with it so that it can be unique.
    static const TidaIndices Indices {
        GisIndex("DocId", "DocSite;DocId", "Číslo", gifPrimary | gifUnique),
        GisIndex("TopicName", "TopicName;DocSite;DocId", "Téma", gifUnique),
        GisIndex("SourceName", "SourceName;DocSite;DocId", "Název souboru", gifUnique),
        GisIndex("Caption", "Caption;DocSite;DocId", "Popis", gifUnique),
        GisIndex("DocType", "DocType;DocSite;DocId", "Typ dokumentu", gifUnique),
        GisIndex("Date", "AcquisitionDate;DocSite;DocId", "Zpracování dokumentu",
            gifUnique | gifDescending),
    };
    return Indices;
}

// Position 1, 2 and 3 go to Select, ObjectCount and TopicName; each LinkIndex names an index of
// DocumentListIndices.
const TWizardFields& DocumentListColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "DocSite", .Width = 21},
        {.Name = "DocId", .Visible = wvHide, .LinkIndex = "DocId", .Width = 120},
        {.Name = "Topic", .DataType = wtDocTopic, .Visible = wvNever},
        {.Name = "SourceName", .Visible = wvHide, .LinkIndex = "SourceName", .Width = 250},
        {.Name = "DocType", .DataType = wtItems, .Params = DocumentTypeItems(), .LinkIndex = "DocType", .Width = 21, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Caption", .LinkIndex = "Caption", .DefaultIndex = true, .Width = 250},
        {.Name = "AcquisitionDate", .LinkIndex = "Date", .Width = 140},
        {.Name = "Size", .Width = 100, .Agregation = agSum},
        {.Name = "Crc", .Visible = wvNever},
        {.Name = "Comment", .Visible = wvHide},
        {.Name = "CreationTime", .DataType = wtCreationTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "CreationUser", .DataType = wtCreationUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "UpdateTime", .DataType = wtUpdateTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UpdateUser", .DataType = wtUpdateUser, .Visible = wvHide, .Agregation = agCase},
        {.Name = "TopicName", .DataType = wtDocTopicName, .LinkIndex = "TopicName", .Width = 120, .Alignment = waLeftJustify, .Position = 3},
        {.Name = "FullName", .Visible = wvHide},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 21, .Position = 1},
        {.Name = "ObjectCount", .Visible = wvNever, .Width = 21, .Alignment = waRightJustify, .Position = 2},
        {.Name = "Picture", .Visible = wvNever},
    });
    // clang-format on
    return Columns;
}

const TidaFields& DocumentStorageSiteFields()
{
    // Name is the site name that DocSite holds in the link and list tables, with the same width of
    // 16.
    static const TidaFields Fields {
        GisField("Name", idaUniString, 16, "Úložiště"),
        GisField("DatabaseName", idaUniString, 64, "Databáze"),
        GisField("TableName", idaUniString, 250, "Tabulka"),
        GisField("Password", idaUniString, 64, "Heslo"),
    };
    return Fields;
}

const TidaIndices& DocumentStorageSiteIndices()
{
    // Name is the only index, primary and unique, so each site name occurs once.
    static const TidaIndices Indices {
        GisIndex("Name", "Name", "Úložiště", gifPrimary | gifUnique),
    };
    return Indices;
}
