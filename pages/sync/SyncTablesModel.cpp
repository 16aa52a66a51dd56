/*
 * Pure functions over table rows, permissions and server lists, with no state kept between calls.
 * SyncPermitions gives the five permissions as an array of pointers, so paste, the migration's
 * search and server replacement loop over them the same way. Server lists are parsed by
 * SyncServerIdTexts and SyncServerIdValue and matched against the licence list through FindServer.
 * Every function reads or rewrites only the records passed in.
 */
#include "pages/sync/SyncTablesModel.h"

#include "foundation/TextForms.h"

#include <algorithm>

std::array<TSyncTablePermition*, kSyncPermitionCount> SyncPermitions(TSyncProjectTableRec& Table)
{
    // This order is the one that SyncProposedOldServer searches in and that paste and replacement
    // walk, so reordering it changes which unknown server is proposed first.
    return {&Table.Allow, &Table.Access, &Table.Controll, &Table.CompleteDoc, &Table.CompleteArchive};
}

std::array<const TSyncTablePermition*, kSyncPermitionCount> SyncPermitions(const TSyncProjectTableRec& Table)
{
    return {&Table.Allow, &Table.Access, &Table.Controll, &Table.CompleteDoc, &Table.CompleteArchive};
}

QColor SyncPermitionKindColor(std::int64_t Kind)
{
    // Kind is a signed 64-bit value, so a number from outside the enumeration, such as -1 or 3,
    // gets the common kind's colour instead of indexing past the array.
    if (Kind < 0 || Kind >= static_cast<std::int64_t>(SyncPermitionKindColors.size()))
        return SyncPermitionKindColors[stpkCommon];
    return SyncPermitionKindColors[static_cast<size_t>(Kind)];
}

QStringList SyncServerIdTexts(const QString& Servers)
{
    QStringList Ids;
    // Empty parts from ";;" or a trailing ";" are dropped only after trimming, so "12; ;40;" gives
    // "12" and "40".
    for (const QString& Part : Servers.split(QLatin1Char(';'))) {
        const QString Id = Part.trimmed();
        if (!Id.isEmpty())
            Ids << Id;
    }
    return Ids;
}

std::optional<std::uint32_t> SyncServerIdValue(const QString& Text)
{
    // Only digits pass, so any sign, blank or other character gives nothing. An overflowing text
    // such as "4294967296" passes the digit check but fails toUInt, which also gives nothing.
    if (Text.isEmpty() || !std::all_of(Text.begin(), Text.end(), [](QChar Char) {
            return Char >= QLatin1Char('0') && Char <= QLatin1Char('9');
        }))
        return std::nullopt;
    bool Ok = false;
    const uint Value = Text.toUInt(&Ok);
    if (!Ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(Value);
}

namespace {

// Searching backwards makes the first match met the last one in the list. The pointer is into
// Servers and is valid only while Servers is unchanged.
const TSyncServerLicence* FindServer(std::uint32_t Id, const TSyncServerLicences& Servers)
{
    // The last entry of an identifier wins.
    const auto Found = std::find_if(
        Servers.rbegin(), Servers.rend(), [Id](const TSyncServerLicence& Server) { return Server.Id == Id; });
    return Found == Servers.rend() ? nullptr : &*Found;
}

}  // namespace

QString SyncServerCaption(const QString& IdText, const TSyncServerLicences& Servers)
{
    const std::optional<std::uint32_t> Id = SyncServerIdValue(IdText);
    if (Id) {
        if (const TSyncServerLicence* Server = FindServer(*Id, Servers))
            return Server->Name;
    }
    // A numeric identifier is reformatted from its value, so "0012" shows as 12; a text that is
    // not a number shows as it stands.
    const QString Shown = Id ? FormatNumber(static_cast<double>(*Id), 0, false) : IdText;
    return QStringLiteral("??? (") + Shown + QLatin1Char(')');
}

QString SyncPermitionText(const TSyncTablePermition& Permition, const TSyncServerLicences& Servers)
{
    // The common kind ignores its server list, so a list left under it is never shown.
    if (Permition.Kind == stpkCommon)
        return SyncTablePermitionKindCaptions[stpkCommon];
    const QStringList Ids = SyncServerIdTexts(Permition.Servers);
    QStringList Captions;
    for (const QString& Id : Ids)
        Captions << SyncServerCaption(Id, Servers);
    QString Text = Captions.join(QStringLiteral(", "));
    // This counts identifiers, not distinct servers: "12;12" shows "(2) " followed by the same
    // caption twice.
    if (Ids.size() > 1)
        Text = QLatin1Char('(') + QString::number(Ids.size()) + QStringLiteral(") ") + Text;
    return Text;
}

bool SyncTableRowDisabled(const TSyncProjectCfg& Cfg, std::uint32_t ServerId, const TSyncProjectTableRec& Table)
{
    // In a server project no row is disabled. ExclusivePermited compares raw text, so an Access
    // list of "12;" or " 12" disables the row for server 12.
    return Cfg.Mode != pmServer && !Table.Access.ExclusivePermited(ServerId);
}

TSyncProjectTableRec SyncNewTableRec(const QString& Name, const TSyncProjectCfg& Cfg, std::uint32_t ServerId)
{
    // For ServerId 12 each granted list is exactly "12", which is the form SyncTableRowDisabled
    // needs to leave the new row enabled in a client project.
    const TSyncTablePermition Own {stpkGranted, QString::number(ServerId)};
    TSyncProjectTableRec Table;
    Table.Name = Name;
    // In a server project Allow is common but still carries the "12" list, which the common kind
    // ignores.
    Table.Allow = {Cfg.Mode == pmServer ? stpkCommon : stpkGranted, Own.Servers};
    Table.Access = Own;
    Table.Controll = Own;
    Table.CompleteDoc = Own;
    Table.CompleteArchive = Own;
    return Table;
}

void SyncPastePermitions(TSyncProjectTableRec& Target, const TSyncProjectTableRec& Source)
{
    const auto To = SyncPermitions(Target);
    const auto From = SyncPermitions(Source);
    // Each permission is copied whole, kind and list together. Name and Password are not in the
    // array, so they stay.
    for (int Index = 0; Index < kSyncPermitionCount; ++Index)
        *To[Index] = *From[Index];
}

std::uint32_t SyncProposedOldServer(const TSyncProjectTableRecs& Tables, const TSyncServerLicences& Servers)
{
    // Identifiers that are not numbers are skipped. The search returns at the first numeric
    // identifier with no licence entry.
    for (const TSyncProjectTableRec& Table : Tables)
        for (const TSyncTablePermition* Permition : SyncPermitions(Table))
            for (const QString& Text : SyncServerIdTexts(Permition->Servers)) {
                const std::optional<std::uint32_t> Id = SyncServerIdValue(Text);
                if (Id && !FindServer(*Id, Servers))
                    return *Id;
            }
    return 0;
}

void SyncReplaceServer(TSyncProjectTableRecs& Tables, std::uint32_t OldId, std::uint32_t NewId)
{
    const QString NewText = QString::number(NewId);
    for (TSyncProjectTableRec& Table : Tables)
        for (TSyncTablePermition* Permition : SyncPermitions(Table)) {
            // Every list is rewritten even when nothing matched, so " 12 ; ;40" becomes "12;40".
            // Matching is by value, so "012" with OldId 12 becomes "12"; a text that is not a
            // number never matches and is kept.
            QStringList Ids = SyncServerIdTexts(Permition->Servers);
            for (QString& Id : Ids)
                if (SyncServerIdValue(Id) == OldId)
                    Id = NewText;
            Permition->Servers = Ids.join(QLatin1Char(';'));
        }
}

TSyncTablesButtons SyncTablesButtons(int Selected, int Rows, bool ServerProject, bool HasClipboard)
{
    TSyncTablesButtons Buttons;
    // Deleting and pasting need a selection, and Copy needs exactly one row, so there is a single
    // source.
    Buttons.Delete = Selected > 0;
    Buttons.Permitions = Selected > 0 && ServerProject;
    Buttons.Export = Rows > 0;
    Buttons.Copy = Selected == 1;
    Buttons.Paste = Selected > 0 && HasClipboard;
    return Buttons;
}

TSyncTablePermition SyncAccessResult(TSyncTablePermitionKind Kind, const std::vector<std::uint32_t>& Ticked)
{
    QStringList Ids;
    // Ticked is kept in its given order, with no sorting and no removal of duplicates.
    for (const std::uint32_t Id : Ticked)
        Ids << QString::number(Id);
    return {Kind, Ids.join(QLatin1Char(';'))};
}

QString SyncAccessCountText(TSyncTablePermitionKind Kind, int Ticked)
{
    if (Kind == stpkCommon)
        return QString();
    return QStringLiteral("Vybráno: ") + QString::number(Ticked);
}
