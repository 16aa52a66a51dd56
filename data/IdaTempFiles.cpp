/*
 * Keeps the list of temporary tables by reading it, changing it and writing it back. Each public
 * call builds the entry from the three names and passes ChangeTempFiles a lambda that edits the
 * list in place. The whole list is then written back as comma text.
 */
#include "data/IdaTempFiles.h"

#include "foundation/StringListText.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextRules.h"
#include "platform/registry/Registry.h"

#include <QStringList>

#include <functional>

namespace {

const QString kTempFilesValue = QStringLiteral("TempFiles");

QString TempFileEntry(const QString& Session, const QString& Database, const QString& Table)
{
    // Session "Main", database "Data" and table "Tmp1" give the entry "Main\Data\Tmp1".
    return Session + QLatin1Char('\\') + Database + QLatin1Char('\\') + Table;
}

// Reads the list, lets Change alter it and writes it back.
void ChangeTempFiles(const std::function<void(QStringList&)>& Change)
{
    // A thrown std::exception is swallowed, so a registry failure never stops the caller. When
    // OpenKey fails, nothing is read or written.
    try {
        TRegistry Registry;
        if (!Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\") + ExeBaseName(), true))
            return;
        QStringList List;
        SetCommaText(List, Registry.ReadString(kTempFilesValue));
        Change(List);
        Registry.WriteString(kTempFilesValue, GetCommaText(List));
        Registry.CloseKey();
    } catch (const std::exception&) {
        // the table operation that called goes on
    }
}

}  // namespace

void TempFileAdd(const QString& Session, const QString& Database, const QString& Table)
{
    const QString Entry = TempFileEntry(Session, Database, Table);
    ChangeTempFiles([&Entry](QStringList& List) { List.append(Entry); });
}

void TempFileRemove(const QString& Session, const QString& Database, const QString& Table)
{
    const QString Entry = TempFileEntry(Session, Database, Table);
    ChangeTempFiles([&Entry](QStringList& List) {
        for (qsizetype I = 0; I < List.size(); ++I) {
            // The comparison ignores letter case, and the loop returns after the first match. Two
            // adds of the same names followed by one remove leave one entry.
            if (AnsiSameText(List[I], Entry)) {
                List.removeAt(I);
                return;
            }
        }
    });
}
