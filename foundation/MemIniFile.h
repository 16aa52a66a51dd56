#pragma once
#include "foundation/IniFile.h"

#include <QList>
#include <QPair>

// An INI file kept in memory only: sections and identifiers in the order they were first
// written, found ignoring letter case (the spelling of the first write stays). UpdateFile keeps
// nothing anywhere; the content lives as long as the object. One thread at a time.
class TMemIniFile : public TCustomIniFile
{
public:
    TMemIniFile() = default;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;

    using TCustomIniFile::ReadSections;
    void ReadSection(const QString& Section, QStringList& Strings) override;
    void ReadSections(QStringList& Strings) override;
    void ReadSectionValues(const QString& Section, QStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override {}
    void Clear() { FSections.clear(); }

private:
    struct TSection
    {
        QString Name;
        QList<QPair<QString, QString>> Values;
    };

    TSection* Find(const QString& Section);
    static qsizetype FindIdent(const TSection& Found, const QString& Ident);

    QList<TSection> FSections;
};
