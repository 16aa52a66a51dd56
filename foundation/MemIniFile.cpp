/*
 * Stores an INI file as a list of sections, each a list of identifier-value pairs, searched one
 * entry at a time. Find and FindIdent compare ignoring case and return the first match. Reads give
 * the default, or append nothing, when a name is absent. WriteString appends a missing section or
 * identifier at the end and otherwise replaces only the value, so the first spelling and order
 * stay.
 */
#include "foundation/MemIniFile.h"

// The pointer points into FSections and holds only until the list changes.
TMemIniFile::TSection* TMemIniFile::Find(const QString& Section)
{
    for (TSection& Each : FSections)
        if (Each.Name.compare(Section, Qt::CaseInsensitive) == 0)
            return &Each;
    return nullptr;
}

qsizetype TMemIniFile::FindIdent(const TSection& Found, const QString& Ident)
{
    for (qsizetype N = 0; N < Found.Values.size(); ++N)
        if (Found.Values[N].first.compare(Ident, Qt::CaseInsensitive) == 0)
            return N;
    return -1;
}

QString TMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    const TSection* Found = Find(Section);
    const qsizetype At = Found ? FindIdent(*Found, Ident) : -1;
    // When Found is null, At is -1, so Found is never dereferenced.
    return At < 0 ? Default : Found->Values[At].second;
}

void TMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    TSection* Found = Find(Section);
    if (!Found) {
        FSections.append(TSection{Section, {}});
        // The new section is the last one, just appended.
        Found = &FSections.last();
    }
    const qsizetype At = FindIdent(*Found, Ident);
    if (At < 0)
        Found->Values.append({Ident, Value});
    else
        Found->Values[At].second = Value;
}

// Appends to Strings without clearing it first.
void TMemIniFile::ReadSection(const QString& Section, QStringList& Strings)
{
    if (const TSection* Found = Find(Section))
        for (const auto& Value : Found->Values)
            Strings.append(Value.first);
}

void TMemIniFile::ReadSections(QStringList& Strings)
{
    for (const TSection& Each : FSections)
        Strings.append(Each.Name);
}

void TMemIniFile::ReadSectionValues(const QString& Section, QStringList& Strings)
{
    if (const TSection* Found = Find(Section))
        for (const auto& Value : Found->Values)
            Strings.append(Value.first + QLatin1Char('=') + Value.second);
}

void TMemIniFile::EraseSection(const QString& Section)
{
    for (qsizetype N = 0; N < FSections.size(); ++N)
        if (FSections[N].Name.compare(Section, Qt::CaseInsensitive) == 0) {
            // Removing only the first match is enough, because WriteString never adds a second
            // section with the same name in any case.
            FSections.removeAt(N);
            return;
        }
}

void TMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    if (TSection* Found = Find(Section)) {
        const qsizetype At = FindIdent(*Found, Ident);
        if (At >= 0)
            Found->Values.removeAt(At);
    }
}
