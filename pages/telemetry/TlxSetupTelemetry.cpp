/*
 * A setup page that shows a connection's local telemetry table in a record browser and acts on it
 * through a TTelemetryStore. Showing the page, or a change of connection, reopens the store,
 * downloads new measurements and binds a duplicate of the table to the browser, focusing the
 * remembered or the newest record. Hiding the page remembers the focused record and closes the
 * table. The buttons download, jump between server starts, find the measurement at the setup's
 * focused time, build the statistics report and delete the server's file. Whenever the store
 * re-creates the table, ReleaseBrowser runs first so the browser lets go of the old one.
 */
#include "pages/telemetry/TlxSetupTelemetry.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/PageParts.h"
#include "pages/telemetry/LumerixTelemetryTable.h"
#include "pages/telemetry/TelemetryChannels.h"
#include "pages/telemetry/TelemetryStatistics.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/style/AplikRes.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Copies the section Section of From into To, replacing what To held there.
void CopySection(TCustomIniFile& From, TCustomIniFile& To, const QString& Section)
{
    // Each value line is split at its first '='. A line with no '=' or with '=' at position 0 is
    // dropped. Example: "a=b=c" writes key a with value "b=c".
    QStringList Lines;
    From.ReadSectionValues(Section, Lines);
    To.EraseSection(Section);
    for (const QString& Line : Lines) {
        const qsizetype Equal = Line.indexOf(u'=');
        if (Equal > 0)
            To.WriteString(Section, Line.left(Equal), Line.mid(Equal + 1));
    }
}

std::optional<TTelemetryPeriod> AskPeriod()
{
    const QStringList Captions = TelemetryPeriodCaptions();
    // Chosen is bound to the radio buttons and has four entries, one per period caption; the first
    // is preselected.
    bool Chosen[4] = {true, false, false, false};
    TInputEditDlg Dialog;
    for (int Index = 0; Index < Captions.size(); ++Index)
        Dialog.AddRadio(QString(), 300, Chosen[Index], Captions.at(Index));
    if (!Dialog.Execute(QStringLiteral("Statistika")))
        return std::nullopt;
    for (int Index = 0; Index < Captions.size(); ++Index)
        if (Chosen[Index])
            return TTelemetryPeriod(Index);
    // This fallback applies when no radio reports itself chosen.
    return tpDay;
}

}  // namespace

TlxSetupTelemetry::TlxSetupTelemetry(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
    , ChoosePeriod(&AskPeriod)
{
    FBrowser = new TidaBrowser(this);
    FBrowser->setObjectName(QStringLiteral("idaBrowser"));
    // The browser takes cell images from the shared image list, which the TelemetryImageIndex
    // numbers refer to.
    FBrowser->Images = SharedImage;
    // A table that another program holds keeps the rows the list shows, and says so.
    FBrowser->OnReadFailed = [this] { return FStore && FStore->Table() && FStore->ToldLocked(); };

    FRefreshBtn = PageButton(this, "RefreshBtn", QStringLiteral("Zaktualizovat"), QString(), 238);
    // Images 345 and 347 are kTelemetryStopImage and kTelemetryStartImage from TelemetryChannels.
    FFindPrevRestartBtn = PageButton(
        this, "FindPrevRestartBtn", QString(), QStringLiteral("Najít předchozí restart"), 345);
    FFindNextRestartBtn = PageButton(
        this, "FindNextRestartBtn", QString(), QStringLiteral("Najít následující restart"), 347);
    FFindLogBtn = PageButton(this, "FindLogBtn", QStringLiteral("Na zprávu"),
        QStringLiteral("Vyhledat telemetrii podle vybrané zprávy"), 31);
    FStatBtn = PageButton(this, "StatBtn", QStringLiteral("Statistika"), QString(), 63);
    FDeleteBtn = PageButton(this, "DeleteBtn", QStringLiteral("Vymazat"),
        QStringLiteral("Vymazat soubor telemetrie na serveru"), 155);
    const std::pair<QToolButton*, void (TlxSetupTelemetry::*)()> Handlers[] = {
        {FRefreshBtn, &TlxSetupTelemetry::RefreshBtnClick},
        {FFindPrevRestartBtn, &TlxSetupTelemetry::FindPrevRestartBtnClick},
        {FFindNextRestartBtn, &TlxSetupTelemetry::FindNextRestartBtnClick},
        {FFindLogBtn, &TlxSetupTelemetry::FindLogBtnClick},
        {FStatBtn, &TlxSetupTelemetry::StatBtnClick},
        {FDeleteBtn, &TlxSetupTelemetry::DeleteBtnClick},
    };
    auto* Buttons = new QHBoxLayout;
    // Each button is wired to its member handler and added to the row in the order of Handlers.
    for (const auto& [Button, Handler] : Handlers) {
        ActOnClick(Button, this, Handler);
        Buttons->addWidget(Button);
    }
    Buttons->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->addWidget(FBrowser, 1);
    Layout->addLayout(Buttons);
    // Every button's enabled state follows FConnected.
    UpdateButtons();
}

TlxSetupTelemetry::~TlxSetupTelemetry()
{
    // The browser's cursor is released before the store closes the table.
    FBrowser->Deactivate();
    if (FStore)
        FStore->Close();
}

void TlxSetupTelemetry::DoOnShow()
{
    OpenLocalTelemetry();
    UpdateButtons();
}

void TlxSetupTelemetry::DoOnUpdateControls()
{
    // The page reopens only when the connection state or name changed since the last open, so
    // routine updates keep the browser's place.
    if (lxSetup
        && (FConnected != lxSetup->Connected() || FConnectionName != lxSetup->ConnectionName()))
        DoOnShow();
}

void TlxSetupTelemetry::DoOnHide()
{
    if (!FStore || !FStore->Table())
        return;
    // The focused record is kept for the next show, and its time is handed to the setup.
    if (const auto Focused = FocusedRecord()) {
        FFocus = *Focused;
        if (lxSetup)
            lxSetup->SetFocusedTime(TelemetryFocusTime(FFocus));
    }
    FStore->Close();
}

void TlxSetupTelemetry::LoadConfiguration(TCustomIniFile& Cfg)
{
    // The layout is kept in FLayout, so it survives while no table is bound; it is applied to the
    // browser only when one is.
    CopySection(Cfg, FLayout, ClassName());
    if (FBrowser->DataSource())
        FBrowser->LoadHeaderLayout(FLayout, ClassName());
}

void TlxSetupTelemetry::SaveConfiguration(TCustomIniFile& Cfg)
{
    // With no bound table, Cfg keeps whatever section it already had.
    if (!FBrowser->DataSource())
        return;
    SaveLayout();
    CopySection(FLayout, Cfg, ClassName());
}

void TlxSetupTelemetry::SaveLayout()
{
    if (FBrowser->DataSource())
        FBrowser->SaveHeaderLayout(FLayout, ClassName());
}

std::optional<TLumerixTelemetryRec> TlxSetupTelemetry::FocusedRecord() const
{
    if (!FBrowser->IsSelected())
        return std::nullopt;
    QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
    if (!FBrowser->GetSelected(Buffer.data()))
        return std::nullopt;
    return TLumerixTelemetryRec::FromRecordBuffer(Buffer.constData());
}

void TlxSetupTelemetry::ReleaseBrowser()
{
    // The layout is saved before deactivation so column changes survive the rebind.
    SaveLayout();
    FBrowser->Deactivate();
}

void TlxSetupTelemetry::OpenLocalTelemetry()
{
    // The old binding and table are released before the connection state is read again.
    ReleaseBrowser();
    if (FStore)
        FStore->Close();
    FConnected = lxSetup && lxSetup->Connected();
    FConnectionName = lxSetup ? lxSetup->ConnectionName() : QString();
    // Without a connection or a data-access manager the page stays empty. The store is created
    // once and reused across connections.
    if (!FConnected || !lxSetup->Ida())
        return;
    if (!FStore)
        FStore = std::make_unique<TTelemetryStore>(lxSetup->Ida(), lxSetup->Session());
    // Opening, bringing up to date, binding and reading the table run on the window's thread (the
    // engine's own): the window's loop runs between them.
    if (!FStore->Open(FConnectionName))
        return;
    // The window's loop runs here and below, and the store's table may be gone afterwards, which
    // is why Table() is checked again after each step.
    YieldToWindow();
    RefreshBtnClick();
    // A locked table is not bound; a later RefreshBtnClick opens and shows it.
    if (!FStore->Table() || FStore->Locked())
        return;
    YieldToWindow();
    if (!FStore->Table())
        return;
    // Number 0 means no remembered focus, so the newest record is focused, or a blank record when
    // the table is empty.
    if (FFocus.Number == 0)
        FFocus = FStore->LastRecord().value_or(TLumerixTelemetryRec());
    Bind(FFocus);
    FBrowser->setFocus();
}

void TlxSetupTelemetry::Bind(const TLumerixTelemetryRec& Focus)
{
    FBrowser->Deactivate();
    // The browser is given a duplicate of the table, not the store's own.
    FBrowser->Activate(FStore->Table()->Duplicate(), TelemetryTableColumns());
    FBrowser->LoadHeaderLayout(FLayout, ClassName());
    ShowRecord(Focus);
    // The image and the colour of each cell come from the channel rules, applied to the raw record
    // buffer.
    FBrowser->OnGetFieldImageIndex
        = [](const void* Rec, int FieldIndex, const QString&, const QString&) {
              return TelemetryImageIndex(TLumerixTelemetryRec::FromRecordBuffer(Rec), FieldIndex);
          };
    FBrowser->OnGetFieldSettings
        = [](const void* Rec, int FieldIndex, const QString&, const QString&) {
              const TTelemetryHighlight Look
                  = TelemetryHighlight(TLumerixTelemetryRec::FromRecordBuffer(Rec), FieldIndex);
              TFieldSettings Settings;
              Settings.Color = Look.Color;
              if (Look.Bold)
                  Settings.Style.Include(fsBold);
              return Settings;
          };
}

void TlxSetupTelemetry::UpdateButtons()
{
    for (QToolButton* Button :
        {FRefreshBtn, FDeleteBtn, FFindPrevRestartBtn, FFindNextRestartBtn, FFindLogBtn, FStatBtn})
        Button->setEnabled(FConnected);
}

void TlxSetupTelemetry::ShowRecord(const TLumerixTelemetryRec& Rec)
{
    QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
    Rec.ToRecordBuffer(Buffer.data());
    // The browser positions itself on the record passed as a buffer.
    FBrowser->RereadFromRecord(Buffer.constData());
}

void TlxSetupTelemetry::RefreshBtnClick()
{
    // A table that another program held when the page opened it is opened and shown now.
    if (FStore && FStore->Locked() && !FBrowser->DataSource()) {
        // Reopening runs the whole show path, including a download, and then returns.
        OpenLocalTelemetry();
        UpdateButtons();
        return;
    }
    if (!FStore || !FStore->Table())
        return;
    // Only a browser that was bound before is rebound, because BeforeRenew may deactivate it.
    // Rebinding keeps the focused record, or falls back to FFocus.
    const bool Rebound = FBrowser->DataSource() != nullptr;
    const TLumerixTelemetryRec Focus = FocusedRecord().value_or(FFocus);
    // A changed file mark re-creates the table: the browser lets go of the old one first, then
    // reads the new one.
    FStore->Download([this] { ReleaseBrowser(); });
    // A table that another program holds keeps the rows the browser shows (told once).
    if (Rebound && FStore->Table() && !FStore->Locked())
        Bind(Focus);
    UpdateButtons();
}

void TlxSetupTelemetry::FindRestart(bool Next)
{
    if (!FStore || !FStore->Table())
        return;
    const auto Focused = FocusedRecord();
    if (!Focused)
        return;
    // Restarts are searched relative to the focused record's number, and the browser moves only
    // when one is found.
    if (const auto Found = FStore->FindRestart(Focused->Number, Next))
        ShowRecord(*Found);
}

void TlxSetupTelemetry::FindPrevRestartBtnClick()
{
    FindRestart(false);
}

void TlxSetupTelemetry::FindNextRestartBtnClick()
{
    FindRestart(true);
}

void TlxSetupTelemetry::FindLogBtnClick()
{
    if (!FStore || !FStore->Table() || !lxSetup)
        return;
    // The time comes from the setup, where another page stores the focused message's time.
    if (const auto Found = FStore->FindTime(lxSetup->FocusedTime()))
        ShowRecord(*Found);
}

void TlxSetupTelemetry::StatBtnClick()
{
    if (!FStore || !FStore->Table() || !lxSetup)
        return;
    const auto Period = ChoosePeriod();
    if (!Period)
        return;
    // The server name is fetched live; a failed call, which the session shows, cancels the report.
    const auto ServerName = lxSetup->Session().Call(
        [](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerName(); });
    if (!ServerName)
        return;
    THtmlReport Report(QStringLiteral("Statistika telemetrie"));
    // The report reads a duplicate of the table, not the one bound to the browser.
    switch (WriteTelemetryStatistics(Report, *ServerName, *Period, FStore->Table()->Duplicate())) {
    case lrOK:
        Report.Show();
        break;
    case lrAbort:
        break;
    case lrError:
        MessageError("Záznamy telemetrie nelze přečíst.");
        break;
    }
}

void TlxSetupTelemetry::DeleteBtnClick()
{
    if (!FStore || !FStore->Table()
        || !MessageQuestion("Vymazat soubor telemetrie na serveru?"))
        return;
    // The browser lets go of the table only once it is certain to be renewed: when the server's
    // mark cannot be read, the page stays as it was.
    const bool Renewed = FStore->DeleteServerFile([this] {
        ReleaseBrowser();
        FFocus = TLumerixTelemetryRec();
    });
    // The page reopens only when the table was renewed. FFocus was reset in BeforeRenew, so the
    // newest record gets the focus.
    if (Renewed)
        OpenLocalTelemetry();
    UpdateButtons();
}
