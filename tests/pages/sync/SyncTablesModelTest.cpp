/*
 * Checks the pure model functions behind the sync tables page against one fixed licence list. The
 * functions covered are permission texts and colours, row disabling in client projects, defaults
 * of a new row, pasting permissions, proposing an unknown old server, replacing a server
 * identifier, toolbar button states and the access dialog's result and label. Most tests feed a
 * table of cases through one function and stream the input on failure so the failing case can be
 * told apart. Rows come from ModelTable, which mixes the permission kinds so that the tests can
 * see kinds and the password survive each operation.
 */
#include "pages/sync/SyncTablesModel.h"

#include <gtest/gtest.h>

namespace {

// Identifier 40 is listed twice under different names, and the texts below show "Praha 2": where
// an identifier repeats, the later entry names it.
const TSyncServerLicences kModelServers = {
    {12, QStringLiteral("Brno"), QStringLiteral("B"), QString(), QString()},
    {40, QStringLiteral("Praha"), QString(), QString(), QString()},
    {40, QStringLiteral("Praha 2"), QString(), QString(), QString()},
};

// Builds a row whose five permissions all share one servers text. Access is denied and Controll is
// common, and the others are granted, so a replace or paste that loses a kind shows up in a
// comparison.
TSyncProjectTableRec ModelTable(const QString& Name, const QString& Servers)
{
    return {Name, QStringLiteral("tajne"), {stpkGranted, Servers}, {stpkDenied, Servers}, {stpkCommon, Servers},
        {stpkGranted, Servers}, {stpkGranted, Servers}};
}

struct TTextCase
{
    TSyncTablePermition Permition;
    QString Text;
};

TEST(SyncTablesModel, PermitionTexts)
{
    const TTextCase Cases[] = {
        {{stpkCommon, QStringLiteral("12;40")}, QStringLiteral("všichni společně")},
        {{stpkGranted, QString()}, QString()},
        {{stpkGranted, QStringLiteral("12")}, QStringLiteral("Brno")},
        // The last entry of an identifier names it; two identifiers are counted.
        {{stpkDenied, QStringLiteral("12;40")}, QStringLiteral("(2) Brno, Praha 2")},
        {{stpkGranted, QStringLiteral(" 12 ; ;1234567")}, QStringLiteral("(2) Brno, ??? (1 234 567)")},
        {{stpkGranted, QStringLiteral("x<b>")}, QStringLiteral("??? (x<b>)")},
        {{stpkGranted, QStringLiteral("99999999999")}, QStringLiteral("??? (99999999999)")},
    };
    for (const TTextCase& Case : Cases)
        EXPECT_EQ(SyncPermitionText(Case.Permition, kModelServers), Case.Text)
            << Case.Permition.Servers.toStdString();
}

TEST(SyncTablesModel, KindColours)
{
    // The kind value 7 is none of the three kinds and falls back to the colour of a common
    // permission.
    EXPECT_EQ(SyncPermitionKindColor(stpkCommon), QColor(0, 0, 0));
    EXPECT_EQ(SyncPermitionKindColor(stpkGranted), QColor(0, 0, 255));
    EXPECT_EQ(SyncPermitionKindColor(stpkDenied), QColor(255, 0, 0));
    EXPECT_EQ(SyncPermitionKindColor(7), QColor(0, 0, 0));
}

struct TDisabledCase
{
    TSyncProjectMode Mode;
    TSyncTablePermition Access;
    bool Disabled;
};

TEST(SyncTablesModel, ClientProjectDisablesRowsNotAccessedByThisServerAlone)
{
    // Every case is judged for this server, 12. In a client project, only a granted permission
    // naming 12 alone leaves a row editable: adding 40, using common, or denying any server
    // disables it. The server project row stays enabled even with a denied permission.
    const TDisabledCase Cases[] = {
        {pmServer, {stpkDenied, QStringLiteral("12")}, false},
        {pmClient, {stpkGranted, QStringLiteral("12")}, false},
        {pmClient, {stpkGranted, QStringLiteral("12;40")}, true},
        {pmClient, {stpkCommon, QStringLiteral("12")}, true},
        {pmClient, {stpkDenied, QStringLiteral("40")}, true},
        {pmClient, {stpkGranted, QStringLiteral("40")}, true},
    };
    for (const TDisabledCase& Case : Cases) {
        // Only Mode and Access are set, so they alone decide the result, all other fields keep
        // their defaults.
        TSyncProjectCfg Cfg;
        Cfg.Mode = Case.Mode;
        TSyncProjectTableRec Row;
        Row.Access = Case.Access;
        EXPECT_EQ(SyncTableRowDisabled(Cfg, 12, Row), Case.Disabled) << Case.Access.Servers.toStdString();
    }
}

TEST(SyncTablesModel, NewRowGrantsThisServer)
{
    TSyncProjectCfg Cfg;
    Cfg.Mode = pmServer;
    const TSyncTablePermition Own {stpkGranted, QStringLiteral("12")};
    // In a server project, the new row has no password, a common first permission and the four
    // others granted to this server alone.
    const TSyncProjectTableRec Server = SyncNewTableRec(QStringLiteral("VODOVOD"), Cfg, 12);
    EXPECT_EQ(Server, (TSyncProjectTableRec {QStringLiteral("VODOVOD"), QString(), {stpkCommon, QStringLiteral("12")},
                          Own, Own, Own, Own}));
    Cfg.Mode = pmClient;
    const TSyncProjectTableRec Client = SyncNewTableRec(QStringLiteral("VODOVOD"), Cfg, 12);
    EXPECT_EQ(Client.Allow, Own);
    // A client's new row is granted to this server alone, which keeps it enabled under the rule
    // tested above.
    EXPECT_FALSE(SyncTableRowDisabled(Cfg, 12, Client));
}

TEST(SyncTablesModel, PasteKeepsNameAndPassword)
{
    TSyncProjectTableRec Target = ModelTable(QStringLiteral("A"), QStringLiteral("12"));
    TSyncProjectTableRec Source = ModelTable(QStringLiteral("B"), QStringLiteral("40"));
    // An empty password and a changed Access kind make the source differ from the target in both
    // the copied and the kept parts.
    Source.Password.clear();
    Source.Access.Kind = stpkCommon;
    SyncPastePermitions(Target, Source);
    EXPECT_EQ(Target.Name, QStringLiteral("A"));
    EXPECT_EQ(Target.Password, QStringLiteral("tajne"));
    // Copying the kept name and password into the source reduces the check to one equality
    // covering all five pasted permissions.
    Source.Name = Target.Name;
    Source.Password = Target.Password;
    EXPECT_EQ(Target, Source);
}

TEST(SyncTablesModel, ProposedOldServerIsTheFirstUnknownInRowAndPermitionOrder)
{
    // An empty table list, or tables naming only known servers, propose 0.
    EXPECT_EQ(SyncProposedOldServer({}, kModelServers), 0u);
    EXPECT_EQ(SyncProposedOldServer(
                  {ModelTable(QStringLiteral("A"), QStringLiteral("12;40"))}, kModelServers),
        0u);
    // In the first row, Controll's unknown 55 comes before CompleteArchive's 77, so Controll is
    // read first. The text "x" is not a number and is passed over. Putting the second row first
    // makes its 3 the first unknown instead.
    TSyncProjectTableRec First = ModelTable(QStringLiteral("A"), QStringLiteral("12"));
    First.CompleteArchive.Servers = QStringLiteral("12;x;77");
    First.Controll.Servers = QStringLiteral("40;55");  // the kind (common) does not matter
    const TSyncProjectTableRec Second = ModelTable(QStringLiteral("B"), QStringLiteral("3"));
    EXPECT_EQ(SyncProposedOldServer({First, Second}, kModelServers), 55u);
    EXPECT_EQ(SyncProposedOldServer({Second, First}, kModelServers), 3u);
}

TEST(SyncTablesModel, ReplaceServerEverywhereInNormalForm)
{
    // " 7 ;12;;7" becomes "99;12;99" in every permission: entries are trimmed, empty ones dropped
    // and each 7 replaced, duplicates kept. "007" parses as 7, while 70 and 17 are other
    // identifiers and stay.
    TSyncProjectTableRecs Tables = {ModelTable(QStringLiteral("A"), QStringLiteral(" 7 ;12;;7")),
        ModelTable(QStringLiteral("B"), QStringLiteral("70;17"))};
    Tables[1].Allow.Servers = QStringLiteral("007");
    SyncReplaceServer(Tables, 7, 99);
    for (const TSyncTablePermition* Permition : SyncPermitions(Tables[0]))
        EXPECT_EQ(Permition->Servers, QStringLiteral("99;12;99"));
    EXPECT_EQ(Tables[0].Access.Kind, stpkDenied);
    EXPECT_EQ(Tables[0].Controll.Kind, stpkCommon);
    EXPECT_EQ(Tables[1].Allow.Servers, QStringLiteral("99"));
    EXPECT_EQ(Tables[1].Access.Servers, QStringLiteral("70;17"));
    EXPECT_EQ(Tables[1].Password, QStringLiteral("tajne"));
}

struct TButtonsCase
{
    int Selected, Rows;
    bool ServerProject, Clipboard;
    TSyncTablesButtons Buttons;  // Delete, Permitions, Export, Copy, Paste
};

TEST(SyncTablesModel, Buttons)
{
    // Without rows everything is off, and with rows but no selection only Export is on. Permitions
    // needs a server project and Paste needs the clipboard plus a selection. Copy needs exactly
    // one selected row, so two selected turn it off.
    const TButtonsCase Cases[] = {
        {0, 0, true, true, {false, false, false, false, false}},
        {0, 3, true, true, {false, false, true, false, false}},
        {1, 3, true, false, {true, true, true, true, false}},
        {1, 3, false, true, {true, false, true, true, true}},
        {2, 3, true, true, {true, true, true, false, true}},
    };
    for (const TButtonsCase& Case : Cases)
        EXPECT_EQ(SyncTablesButtons(Case.Selected, Case.Rows, Case.ServerProject, Case.Clipboard), Case.Buttons)
            << Case.Selected << " " << Case.Rows << " " << Case.ServerProject << " " << Case.Clipboard;
}

TEST(SyncTablesModel, AccessResultAndLabel)
{
    // The result keeps the kind and joins the identifiers in the given order, and an empty list
    // gives an empty text. The count label is empty for a common permission and shows the count
    // otherwise, zero included.
    EXPECT_EQ(SyncAccessResult(stpkCommon, {12, 40, 3}), (TSyncTablePermition {stpkCommon, QStringLiteral("12;40;3")}));
    EXPECT_EQ(SyncAccessResult(stpkDenied, {}), (TSyncTablePermition {stpkDenied, QString()}));
    EXPECT_EQ(SyncAccessCountText(stpkCommon, 3), QString());
    EXPECT_EQ(SyncAccessCountText(stpkGranted, 0), QStringLiteral("Vybráno: 0"));
    EXPECT_EQ(SyncAccessCountText(stpkDenied, 2), QStringLiteral("Vybráno: 2"));
}

}  // namespace
