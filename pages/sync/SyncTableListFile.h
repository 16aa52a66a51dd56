#pragma once
#include "pages/sync/SyncTypes.h"

#include "foundation/XmlNode.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>

// The table-list file (".synt"): the shared tables of a synchronisation project with their five
// rights, exported from one project and imported into another. An XML document of the console's
// text format with the root "SyncTables" and one "Table" child per table:
//
//   <SyncTables>
//     <Table>
//       <Name>VODOVOD</Name>
//       <Allow-Kind>0</Allow-Kind>
//       <Allow-Servers>12;40</Allow-Servers>
//       ... Access-, Controll-, CompleteDoc- and CompleteArchive-Kind and -Servers
//     </Table>
//   </SyncTables>
//
// Kinds in decimal, server lists as their ";"-separated text, all plain text. Table passwords
// are never written: a table read from the file has none.
//
// A file comes from anywhere, so the reader is bounded and all-or-nothing: a file that is too
// large, no document, has another root or a table outside the limits below is refused as a
// whole with a message, and the caller's list stays as it was. A kind that is no number reads as
// stpkCommon; a number that is no kind (3, -1) refuses the file.

inline const QString kSyntRoot = QStringLiteral("SyncTables");
inline const QString kSyntExtension = QStringLiteral(".synt");
// The file dialogs' filter.
inline const QString kSyntFilter = QStringLiteral("Tabulky synchronizace (synt)|*.synt");

// Limits of a file the reader accepts.
inline constexpr std::int64_t kSyntMaxFileSize = 8 * 1024 * 1024;  // bytes
inline constexpr int kSyntMaxTables = 10000;
inline constexpr int kSyntMaxNameLength = 255;  // characters of a table name
inline constexpr int kSyntMaxServersLength = 16384;  // characters of one server list
inline constexpr int kSyntMaxDepth = 3;  // root, "Table", its fields

// The outcome of reading a file. With Ok false, Tables is empty and Message is the text to show:
// "Chyba při čtení souboru: " with the file's name (LoadSyntFile) and the reason, or the missing
// root's message. Of the file's content it quotes only a refused kind's number (cut when long).
struct TSyntReadResult
{
    bool Ok = false;
    QString Message;
    TSyncProjectTableRecs Tables;
};

// Appends the "Table" children of Tables, in order, to Node (the file's root).
void SyntTablesToXml(IXmlNode& Node, const TSyncProjectTableRecs& Tables);
// The whole file's text.
QString SyntFileText(const TSyncProjectTableRecs& Tables);
// Why the reader would refuse a file of Tables ("tabulka č. 2: ..." for the first such table);
// empty when it would take them all.
QString SyntTablesProblem(const TSyncProjectTableRecs& Tables);
// Writes the file; an existing file is replaced only by a complete new one. False when it could
// not be written or when the reader would refuse it (SyntTablesProblem): nothing is written then,
// and the old file, if any, stays.
bool SaveSyntFile(const QString& FileName, const TSyncProjectTableRecs& Tables);

// The tables of a file's root, checked against the limits above.
TSyntReadResult SyntTablesFromXml(const IXmlNode* Root);
// The tables of a file's text (its bytes, each byte one character, as the XML model reads).
TSyntReadResult ReadSyntText(const QString& Text);
// The tables of a file's bytes.
TSyntReadResult ReadSyntBytes(const QByteArray& Bytes);
// The tables of the file FileName; a file over kSyntMaxFileSize is refused without being read.
TSyntReadResult LoadSyntFile(const QString& FileName);

// Imports tables read from a file into Rows, one at a time: the first row of the same name
// (SameName) is replaced as a whole (its password with it), else the table is appended, and a
// later table of its name replaces it in turn. Each table is one hashed look-up. Rows is
// borrowed: it must outlive the import and change only through it meanwhile.
class TSyntImport
{
public:
    explicit TSyntImport(TSyncProjectTableRecs& Rows);
    TSyntImport(const TSyntImport&) = delete;
    TSyntImport& operator=(const TSyntImport&) = delete;

    void Add(const TSyncProjectTableRec& Table);

private:
    TSyncProjectTableRecs& FRows;
    QHash<QString, std::size_t> FRowOfName;  // by the name's NameKey, the index of its first row
};

// The file name that the save dialog proposes for a project: the project's name made a plain
// file name, followed by ".synt". Separators, control characters and the characters other
// systems forbid in file names become "_", leading dots and blanks and trailing dots and blanks
// are dropped, a device name of other systems ("CON", "LPT1", ...) gets a leading "_", and the
// whole name is cut to 255 bytes of UTF-8; a name with nothing left gives "SyncTables.synt".
QString SyntFileName(const QString& ProjectName);
