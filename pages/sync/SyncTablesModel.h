#pragma once
#include "pages/sync/SyncTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The GUI-free rules of the synchronisation tables dialog and its permission dialogs: how a
// permission reads, which rows a client project may not edit, what a new row grants, how the
// copied permissions are pasted and how one server identifier is replaced by another everywhere.

// The five permissions of a table row, in the order of the dialog's columns and of the file.
inline constexpr int kSyncPermitionCount = 5;
std::array<TSyncTablePermition*, kSyncPermitionCount> SyncPermitions(TSyncProjectTableRec& Table);
std::array<const TSyncTablePermition*, kSyncPermitionCount> SyncPermitions(const TSyncProjectTableRec& Table);

// The colour a permission's text is drawn in: common black, granted blue, denied red; black
// for a kind outside the enumeration.
inline const std::array<QColor, 3> SyncPermitionKindColors
    = {QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x00, 0x00)};
QColor SyncPermitionKindColor(std::int64_t Kind);

// The identifiers of a server list ("12; 40" gives "12", "40"): split at ";", each trimmed,
// empty ones dropped.
QStringList SyncServerIdTexts(const QString& Servers);
// The number of an identifier text; nothing for a text that is not a decimal number of 32 bits.
std::optional<std::uint32_t> SyncServerIdValue(const QString& Text);

// The caption of a server: the Name of the last Servers entry with that Id, else "??? (" + the
// identifier with thousands grouping + ")". A text that is no number shows as it stands in the
// brackets.
QString SyncServerCaption(const QString& IdText, const TSyncServerLicences& Servers);
// The text of a permission in the tables dialog: "všichni společně" for the common kind, else
// the captions of its servers joined with ", ", preceded by "(" + their number + ") " when there
// are more than one.
QString SyncPermitionText(const TSyncTablePermition& Permition, const TSyncServerLicences& Servers);

// Whether a row is shown disabled: in a client project (Mode other than server) unless its
// active access is granted to this server alone.
bool SyncTableRowDisabled(const TSyncProjectCfg& Cfg, std::uint32_t ServerId, const TSyncProjectTableRec& Table);

// A row added by hand: no password; Allow common in a server project and granted to this server
// in a client project; the other four granted to this server.
TSyncProjectTableRec SyncNewTableRec(const QString& Name, const TSyncProjectCfg& Cfg, std::uint32_t ServerId);

// Paste: the five permissions of Source into Target; Target keeps its name and password.
void SyncPastePermitions(TSyncProjectTableRec& Target, const TSyncProjectTableRec& Source);

// The old identifier a migration proposes: the first identifier, row by row and within a row
// over the five permissions' lists (whatever their kind), that no Servers entry has; 0 when
// every one is known.
std::uint32_t SyncProposedOldServer(const TSyncProjectTableRecs& Tables, const TSyncServerLicences& Servers);
// Replaces every occurrence of OldId in the five server lists of every row by NewId; each list
// is written back in its normal form (trimmed identifiers joined with ";"). Kinds stay.
void SyncReplaceServer(TSyncProjectTableRecs& Tables, std::uint32_t OldId, std::uint32_t NewId);

// What the tables dialog enables for a number of selected rows and rows.
struct TSyncTablesButtons
{
    bool Delete = false;  // and the password
    bool Permitions = false;  // the five permission buttons and the migration
    bool Export = false;  // and the report, select all and invert
    bool Copy = false;
    bool Paste = false;
    bool operator==(const TSyncTablesButtons&) const = default;
};
TSyncTablesButtons SyncTablesButtons(int Selected, int Rows, bool ServerProject, bool HasClipboard);

// The permission the access dialog stores on OK: Kind and the ticked identifiers in list order.
TSyncTablePermition SyncAccessResult(TSyncTablePermitionKind Kind, const std::vector<std::uint32_t>& Ticked);
// The label of the access dialog: empty for the common kind, else "Vybráno: " + the ticks.
QString SyncAccessCountText(TSyncTablePermitionKind Kind, int Ticked);
