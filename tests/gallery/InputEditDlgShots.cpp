/*
 * Registers two pictures of TInputEditDlg: a connection form with string, check and port rows, and
 * a backup plan form with date, time, combo, float, memo, radio, folder, check list, palette
 * colour and code book rows. The rows are bound to fields of function-local static structs, which
 * keep those fields alive for the whole run, after the gallery deletes each dialog. The dialogs
 * are only built and filled, never executed.
 */
#include "tests/gallery/Gallery.h"

#include "gis/base/MapCanvas.h"
#include "ui/dialogs/InputEditDlg.h"

#include <vector>

namespace {

// The rows' variables outlive every shot.
struct TConnectionValues
{
    QString Caption = QStringLiteral("Pobočka Brno");
    QString Address = QStringLiteral("gis.brno.example");
    bool Https = true;
    std::uint16_t Port = 8443;
    QString User = QStringLiteral("admin");
    QString Password = QStringLiteral("tajné");
};

struct TRowValues
{
    TDateTime Date = TDateTime(46368);
    TDateTime Time = TDateTime(0.5625);
    int Kind = 1;
    double Scale = 2.5;
    QString Note = QStringLiteral("Záloha se spouští každou noc.\nPo dokončení se odešle zpráva.");
    bool Daily = true;
    bool Weekly = false;
    QString Folder = QStringLiteral("/srv/lumerix/zalohy");
    std::vector<bool> Rights{true, false, true};
    int Color = 5;
    std::int64_t Usage = 11;
    std::int64_t Tree = 11;
};

QWidget* MakeConnection()
{
    // Static, so the fields handed to the rows stay valid while the dialog is shown and after it
    // is deleted.
    static TConnectionValues Values;
    auto* Dialog = new TInputEditDlg;
    Dialog->setWindowTitle(QStringLiteral("Přidat připojení"));
    // The first row carries both ipRequired and ipFocused, the second only ipRequired, so the
    // picture shows both markings.
    Dialog->AddString(QStringLiteral("Popis"), 200, Values.Caption, 0, {ipRequired, ipFocused});
    Dialog->AddString(QStringLiteral("Adresa serveru"), 200, Values.Address, 0, {ipRequired});
    Dialog->AddCheck(QStringLiteral("HTTPS"), Values.Https);
    // Values.Port is a std::uint16_t; the bounds 1 and 65535 passed here cover all of its non-zero
    // values.
    Dialog->AddWord(QStringLiteral("Port"), 70, Values.Port, 1, 65535, 1);
    Dialog->AddString(QStringLiteral("Uživatel"), 120, Values.User, 10, {ipBold});
    Dialog->AddString(QStringLiteral("Heslo"), 120, Values.Password, 10, {}, QLatin1Char('*'));
    return Dialog;
}

QWidget* MakeRows()
{
    // Both are static: Values for the same lifetime reason as in MakeConnection, Palette so it
    // copies BasicPalette's entries only on the first call.
    static TRowValues Values;
    static const TPalette Palette(BasicPalette.begin(), BasicPalette.end());
    auto* Dialog = new TInputEditDlg;
    Dialog->setWindowTitle(QStringLiteral("Plán zálohy"));
    Dialog->AddDate(QStringLiteral("Od data"), Values.Date);
    Dialog->AddTime(QStringLiteral("Čas spuštění"), Values.Time, {ipRequired});
    Dialog->AddCombo(QStringLiteral("Druh zálohy"), 150, Values.Kind,
                     {QStringLiteral("Úplná"), QStringLiteral("Rozdílová"), QStringLiteral("Přírůstková")});
    Dialog->AddFloat(QStringLiteral("Komprese"), 70, Values.Scale, 1, 0, 9, 0.5, QStringLiteral("stupeň"));
    Dialog->AddMemo(QStringLiteral("Poznámka"), 240, 48, Values.Note);
    // Values.Daily starts true and Values.Weekly false; the second radio row has an empty caption.
    Dialog->AddRadio(QStringLiteral("Opakování"), 120, Values.Daily, QStringLiteral("denně"));
    Dialog->AddRadio(QString(), 120, Values.Weekly, QStringLiteral("týdně"));
    // The lambda returns false and never touches its QString argument.
    Dialog->AddComboEdit(QStringLiteral("Složka"), 240, Values.Folder, [](QString&) { return false; });
    // Values.Rights holds three flags and the last list three numbers, one of each per listed
    // item.
    Dialog->AddCheckListBox(QStringLiteral("Obsah"),
                            {QStringLiteral("Databáze"), QStringLiteral("Nastavení"), QStringLiteral("Protokoly")}, 150,
                            62, Values.Rights, {203, 72, 131});
    Dialog->AddPaletteColor(QStringLiteral("Barva v seznamu"), Values.Color, Palette);
    // Usage and Tree both start at 11 and name the same code book, so the flat row and the tree
    // row show the same value.
    Dialog->AddCodeBook(QStringLiteral("Využití"), 150, QStringLiteral("Využití"), Values.Usage, {ipRequired});
    Dialog->AddTreeCodeBook(QStringLiteral("Využití (strom)"), 150, QStringLiteral("Využití"), Values.Tree);
    return Dialog;
}

}  // namespace

GALLERY_SHOT("TInputEditDlg", MakeConnection);
GALLERY_SHOT("TInputEditDlgRows", MakeRows);
