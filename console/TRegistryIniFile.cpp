/*
 * Maps section and identifier pairs onto registry keys under FRoot. Each operation opens the
 * section's key, acts on it and closes it again, so no key stays open between calls. Oversized
 * values refused on write are gathered in FRefused until TakeRefused.
 */
#include "console/TRegistryIniFile.h"

#include "foundation/Log.h"

TRegistryIniFile::TRegistryIniFile(QString Root, const QString& RegistryFile)
    : FRoot(std::move(Root))
    , FRegistry(RegistryFile)
{
}

QString TRegistryIniFile::KeyOf(const QString& Section) const
{
    // For example, root "\Software\lumerix" with section "Okno" gives "\Software\lumerix\Okno"; an
    // empty section is the root key itself.
    return Section.isEmpty() ? FRoot : FRoot + QLatin1Char('\\') + Section;
}

QString TRegistryIniFile::ReadString(
    const QString& Section, const QString& Ident, const QString& Default)
{
    if (!FRegistry.OpenKey(KeyOf(Section), false))
        return Default;
    QString Value = Default;
    // A missing value, or one whose reading throws, gives Default.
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
    // A settings file that cannot be read is never written over: the session runs on the default
    // settings, which its start said once.
    if (!FRegistry.ReadError().isEmpty())
        return;
    try {
        // A key that cannot be opened is turned into a registry error, so the general handler
        // below reports it with the registry's write error.
        if (!FRegistry.OpenKey(KeyOf(Section), true))
            throw ERegistryException(QString());
        FRegistry.WriteString(Ident, Value);
    } catch (const ERegistryValueTooLarge& Error) {
        // This value alone is refused: the page goes on to store its other settings.
        FRegistry.CloseKey();
        WriteLog(mtErr, Error.Message());
        // Each text is kept once, so repeated refusals of one value are not listed twice.
        if (!FRefused.contains(Error.Message()))
            FRefused.append(Error.Message());
        return;
    } catch (const ERegistryException&) {
        FRegistry.CloseKey();
        // Once the registry reports a read error, the write is dropped silently, like those at the
        // top.
        if (!FRegistry.ReadError().isEmpty())
            return;
        const QString Why = FRegistry.LastWriteError();
        // With Ident "Width" this gives "Nastavení Width nelze uložit." when no reason is known,
        // or ": " and the reason in place of the full stop.
        throw ERegistryException(
            QStringLiteral("Nastavení %1 nelze uložit%2")
                .arg(Ident, Why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + Why));
    }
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
    // ReadString opens the key again for each name; an unreadable value appears as "Name=".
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

QStringList TRegistryIniFile::TakeRefused()
{
    QStringList Taken;
    // The swap empties FRefused for the next call. The registry's own texts are added only when
    // not already taken.
    Taken.swap(FRefused);
    for (const QString& Text : FRegistry.TakeRefused()) {
        if (!Taken.contains(Text))
            Taken.append(Text);
    }
    return Taken;
}
