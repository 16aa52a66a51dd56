#include "console/TRegistryIniFile.h"

TRegistryIniFile::TRegistryIniFile(QString Root, const QString& RegistryFile)
    : FRoot(std::move(Root))
    , FRegistry(RegistryFile)
{
}

QString TRegistryIniFile::KeyOf(const QString& Section) const
{
    return Section.isEmpty() ? FRoot : FRoot + QLatin1Char('\\') + Section;
}

QString TRegistryIniFile::ReadString(
    const QString& Section, const QString& Ident, const QString& Default)
{
    if (!FRegistry.OpenKey(KeyOf(Section), false))
        return Default;
    QString Value = Default;
    if (FRegistry.ValueExists(Ident)) {
        try {
            Value = FRegistry.ReadString(Ident);
        } catch (const ERegistryException&) {
            Value = Default;
        }
    }
    FRegistry.CloseKey();
    return Value;
}

void TRegistryIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    if (!FRegistry.OpenKey(KeyOf(Section), true))
        throw ERegistryException("Failed to set data for '" + Ident.toStdString() + "'");
    FRegistry.WriteString(Ident, Value);
    FRegistry.CloseKey();
}

void TRegistryIniFile::ReadSection(const QString& Section, QStringList& Strings)
{
    if (!FRegistry.OpenKey(KeyOf(Section), false))
        return;
    Strings.append(FRegistry.GetValueNames());
    FRegistry.CloseKey();
}

void TRegistryIniFile::ReadSections(QStringList& Strings)
{
    if (!FRegistry.OpenKey(FRoot, false))
        return;
    Strings.append(FRegistry.GetKeyNames());
    FRegistry.CloseKey();
}

void TRegistryIniFile::ReadSectionValues(const QString& Section, QStringList& Strings)
{
    QStringList Names;
    ReadSection(Section, Names);
    for (const QString& Name : Names)
        Strings.append(Name + QLatin1Char('=') + ReadString(Section, Name, QString()));
}

void TRegistryIniFile::EraseSection(const QString& Section)
{
    FRegistry.DeleteKey(KeyOf(Section));
}

void TRegistryIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    if (!FRegistry.OpenKey(KeyOf(Section), false))
        return;
    FRegistry.DeleteValue(Ident);
    FRegistry.CloseKey();
}
