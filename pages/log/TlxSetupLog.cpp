#include "pages/log/TlxSetupLog.h"

#include "console/TRegistryIniFile.h"
#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "data/IdaInterfaces.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "foundation/WizardFields.h"
#include "pages/log/LogFilterDlg.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/PageParts.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTimeColumn = 5;
constexpr std::uint32_t kBrowserTimeoutMs = 60000;
const QString kFilterName = QStringLiteral("Filter");

TWizardField Column(const char* Name, TWizardDataType DataType, const QString& Params, TWizardVisible Visible,
    const char* LinkIndex, bool DefaultIndex, int Width, TWizardAlignment Alignment, int Position)
{
    TWizardField Field;
    return Field.Make(QString::fromLatin1(Name), DataType, Params, Visible, QString::fromLatin1(LinkIndex),
        DefaultIndex, QString(), Width, Alignment, agList, Position, wuAll, wfNone, false, QString());
}

// The items of a wtItems column: each quoted, separated by ", ".
QString ItemsParams(const QStringList& Names)
{
    QStringList Items;
    for (int Index = 0; Index < Names.size(); ++Index)
        Items << QStringLiteral("\"%1=%2\"").arg(Index).arg(Names.at(Index));
    return Items.join(QStringLiteral(", "));
}

TWizardFields LogColumns()
{
    QStringList Modules;
    for (const QString& Name : LogModuleNames)
        Modules << Name;
    QStringList Types;
    for (const QString& Sign : MsgTypeSigns)
        Types << Sign;
    return {Column("Number", wtUnchanged, QString(), wvShow, "Number", false, 0, waDefault, 1),
        Column("Module", wtItems, ItemsParams(Modules), wvShow, "", false, 80, waLeftJustify, 4),
        // Wide enough for its caption "Typ zprávy" beside the image and the sign.
        Column("MsgType", wtItems, ItemsParams(Types), wvShow, "", false, 64, waLeftJustify, 3),
        Column("Project", wtUnchanged, QString(), wvShow, "", false, 100, waDefault, 5),
        Column("ThreadId", wtUnchanged, QString(), wvHide, "", false, 0, waDefault, 6),
        // Wide enough for the date and the time with milliseconds in the page's font.
        Column("Time", wtUnchanged, QString(), wvShow, "Time", true, 180, waDefault, 2),
        Column("Msg", wtUnchanged, QString(), wvShow, "", false, 1000, waDefault, 7)};
}

// The root of the main window's settings store, in which the page keeps its browser's header
// layout.
QString StorageRoot()
{
    return QStringLiteral("\\Software\\") + ExeBaseName();
}

}  // namespace

TlxSetupLog::TlxSetupLog(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    FBrowser = new TidaBrowser(this);
    FBrowser->setObjectName(QStringLiteral("idaBrowser"));
    FBrowser->Images = [](int Index) { return SharedImage(Index); };
    FBrowser->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        if (Column != kTimeColumn || !FBrowser->DataSource())
            return;
        if (const void* Rec = FBrowser->GetRecordPointer(Node))
            Text = LogTimeText(FBrowser->DataSource()->GetTrueValue(Rec, kTimeColumn).AsDateTime());
    };
    FBrowser->OnGetFieldImageIndex = [this](const void* Rec, int FieldIndex, const QString&, const QString&) {
        const auto& Source = FBrowser->DataSource();
        if (!Source || (FieldIndex != 2 && FieldIndex != 6))
            return -1;
        return LogCellImage(FieldIndex, static_cast<TMsgType>(Source->GetTrueValue(Rec, 2).AsInteger()),
            Source->GetTrueValue(Rec, 6).AsString());
    };
    // A table that another program holds keeps the rows the list shows, and says so.
    FBrowser->OnReadFailed = [this] { return FModel && FModel->Table() && FModel->ToldLocked(); };
    FBrowser->OnChangeIndex = [this](const QString&) {
        if (FBrowser->DataSource())
            FBrowser->DataSource()->FilterApply(kFilterName, FFilter ? FFilter->Filter() : QString());
    };

    FRefreshBtn = PageButton(this, "RefreshBtn", QStringLiteral("Zaktualizovat"), QString(), 238);
    FReadBackBtn = PageButton(this, "ReadBackBtn", QStringLiteral("Zpětně načíst"), QString(), 345);
    FFiltrBtn = PageButton(this, "FiltrBtn", QStringLiteral("Filtrovat"), QString(), 15);
    FFindTelemetryBtn = PageButton(this, "FindTelemetryBtn", QStringLiteral("Na telemetrii"),
        QStringLiteral("Vyhledat zprávy podle vybraného času telemetrie"), 31);
    FDeleteBtn = PageButton(this, "DeleteBtn", QStringLiteral("Vymazat"), QStringLiteral("Vymazat zprávy k datu"), 155);
    FCfgBtn = PageButton(this, "CfgBtn", QStringLiteral("Nastavení"), QStringLiteral("Nastavení odesílání zpráv"), 72);
    const std::pair<QToolButton*, void (TlxSetupLog::*)()> Handlers[] = {{FRefreshBtn, &TlxSetupLog::RefreshBtnClick},
        {FReadBackBtn, &TlxSetupLog::ReadBackBtnClick}, {FFiltrBtn, &TlxSetupLog::FiltrBtnClick},
        {FFindTelemetryBtn, &TlxSetupLog::FindTelemetryBtnClick}, {FDeleteBtn, &TlxSetupLog::DeleteBtnClick},
        {FCfgBtn, &TlxSetupLog::CfgBtnClick}};
    auto* Buttons = new QHBoxLayout;
    for (const auto& [Button, Handler] : Handlers) {
        ActOnClick(Button, this, Handler);
        Buttons->addWidget(Button);
    }
    Buttons->addStretch(1);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->addLayout(Buttons);
    Layout->addWidget(FBrowser, 1);
    UpdateButtons();
}

TlxSetupLog::~TlxSetupLog()
{
    FBrowser->Deactivate();
    if (FModel)
        FModel->Close();
    DoOnDestroy();
}

void TlxSetupLog::DoOnCreate()
{
    if (!FFilter)
        FFilter = new TLogFilterDlg(this);
}

void TlxSetupLog::DoOnDestroy()
{
    delete FFilter;
    FFilter = nullptr;
}

void TlxSetupLog::DoOnShow()
{
    OpenLocalLog();
    UpdateButtons();
}

void TlxSetupLog::DoOnHide()
{
    if (!FModel || !FModel->Table())
        return;
    if (const auto Focused = FocusedMessage()) {
        FFocus = *Focused;
        if (lxSetup)
            lxSetup->SetFocusedTime(FFocus.Time);
    }
    SaveHeaderLayout();
    FBrowser->Deactivate();
    FModel->Close();
}

void TlxSetupLog::DoOnUpdateControls()
{
    if (lxSetup && (FConnected != lxSetup->Connected() || FConnectionName != lxSetup->ConnectionName()))
        DoOnShow();
}

void TlxSetupLog::LoadConfiguration(TCustomIniFile& Cfg)
{
    DoOnCreate();
    FFilter->LoadConfiguration(Cfg);
}

void TlxSetupLog::SaveConfiguration(TCustomIniFile& Cfg)
{
    DoOnCreate();
    FFilter->SaveConfiguration(Cfg);
    if (FBrowser->DataSource())
        FBrowser->SaveHeaderLayout(Cfg, ClassName());
}

void TlxSetupLog::SaveHeaderLayout()
{
    if (!FBrowser->DataSource())
        return;
    TRegistryIniFile Storage(StorageRoot());
    FBrowser->SaveHeaderLayout(Storage, ClassName());
}

std::optional<TLumerixLogRec> TlxSetupLog::FocusedMessage() const
{
    const auto& Source = FBrowser->DataSource();
    const void* Rec = Source && FBrowser->IsSelected() ? FBrowser->GetSelectedPointer() : nullptr;
    if (!Rec)
        return std::nullopt;
    return TLogModel::RecordOf(*Source, Rec);
}

void TlxSetupLog::UpdateButtons()
{
    for (QToolButton* Button : {FRefreshBtn, FReadBackBtn, FFiltrBtn, FDeleteBtn, FFindTelemetryBtn, FCfgBtn})
        Button->setEnabled(FConnected);
}

TLogBacklogChoice TlxSetupLog::AskBacklog(std::int64_t Backlog)
{
    bool All = true;
    bool Newest = false;
    TInputEditDlg Dlg(this);
    Dlg.AddRadio(QString(), 300, All,
        QStringLiteral("Stáhnout všech ") + FormatNumber(double(Backlog), 3, false) + QStringLiteral(" zpráv"));
    Dlg.AddRadio(QString(), 300, Newest,
        QStringLiteral("Vymazat neaktuální zprávy a zahájit stahování aktuálních zpráv"));
    if (!Dlg.Execute(QStringLiteral("Zprávy")))
        return lbCancel;
    return Newest ? lbNewest : lbAll;
}

void TlxSetupLog::OpenLocalLog()
{
    SaveHeaderLayout();
    FBrowser->Deactivate();
    if (FModel)
        FModel->Close();
    FModel.reset();
    FConnected = lxSetup && lxSetup->Connected();
    FConnectionName = lxSetup ? lxSetup->ConnectionName() : QString();
    if (!FConnected || !lxSetup->Ida())
        return;
    const auto Model = std::make_shared<TLogModel>(lxSetup->Session(), lxSetup->Ida(), FConnectionName);
    FModel = Model;
    FModel->AskBacklog = [this](std::int64_t Backlog) { return AskBacklog(Backlog); };
    // Opening, bringing up to date, binding and reading the table run on the window's thread (the
    // engine's own): the window's loop runs between them.
    if (!FModel->Open())
        return;
    YieldToWindow();
    // A table that another program holds is told once and not shown: nothing of it can be read.
    if (!Model->Download() || FModel != Model || !FModel->Table())
        return;
    YieldToWindow();
    if (FModel != Model || !FModel->Table())
        return;
    BindBrowser();
    YieldToWindow();
    if (FModel != Model || !FModel->Table() || !FBrowser->DataSource())
        return;
    if (FGotoTime) {
        const TDateTime Time = *FGotoTime;
        FGotoTime.reset();
        if (const auto Found = TLogModel::SeekTime(*FBrowser->DataSource(), Time)) {
            ShowMessage(*Found);
            return;
        }
    }
    if (FFocus.Number == 0) {
        if (const auto Last = FModel->LastRecord())
            FFocus = *Last;
    }
    ShowMessage(FFocus);
}

void TlxSetupLog::BindBrowser()
{
    DoOnCreate();
    auto Cursor = std::dynamic_pointer_cast<IidaTable>(FModel->Table()->Duplicate());
    if (!Cursor) {
        MessageError(MessageText(FModel->Table()->GetLastErrorText()));
        return;
    }
    if (!Cursor->FilterApply(kFilterName, FFilter->Filter()))
        MessageError(MessageText(Cursor->GetLastErrorText()));
    Cursor->SetTimeout(kBrowserTimeoutMs);
    const TWizardFields Columns = LogColumns();
    FBrowser->Activate(Cursor, Columns);
    // A column that sorts by an index without unique keys is marked humble.
    for (std::size_t Index = 0; Index < Columns.size(); ++Index) {
        const int Key = Cursor->IndexIndex(Columns[Index].LinkIndex);
        if (!Columns[Index].LinkIndex.isEmpty() && Key >= 0 && !Cursor->GetIndices(Key).Unique)
            FBrowser->Header().Column(int(Index)).SetHumble(true);
    }
    TRegistryIniFile Storage(StorageRoot());
    FBrowser->LoadHeaderLayout(Storage, ClassName());
}

void TlxSetupLog::ShowMessage(const TLumerixLogRec& Message)
{
    const auto& Source = FBrowser->DataSource();
    if (!Source)
        return;
    if (Message.Number == 0) {
        FBrowser->RereadFromRecord(nullptr);
    } else {
        QByteArray Rec(Source->GetRecordSize(), '\0');
        TLogModel::FillRecord(*Source, Rec.data(), Message);
        FBrowser->RereadFromRecord(Rec.constData());
        Source->RecordNull(Rec.data());
    }
    FBrowser->setFocus();
}

void TlxSetupLog::Reread()
{
    if (FBrowser->DataSource())
        FBrowser->RereadRecords();
    UpdateButtons();
}

void TlxSetupLog::RefreshBtnClick()
{
    const std::shared_ptr<TLogModel> Model = FModel;
    // A table that another program held when the page opened it is opened and shown now.
    if (Model && Model->Locked() && !FBrowser->DataSource()) {
        OpenLocalLog();
        UpdateButtons();
        return;
    }
    if (!Model || !Model->Table())
        return;
    // A table that another program holds keeps the rows the browser shows; the download's
    // question may have let the page be shown anew under it.
    if (Model->Download() && FModel == Model)
        Reread();
}

void TlxSetupLog::ReadBackBtnClick()
{
    const std::shared_ptr<TLogModel> Model = FModel;
    if (!Model || !Model->Table())
        return;
    if (Model->ReadBack() && FModel == Model)
        Reread();
}

void TlxSetupLog::FiltrBtnClick()
{
    DoOnCreate();
    if (FFilter->Execute() && FBrowser->DataSource()) {
        if (!FBrowser->FilterApply(kFilterName, FFilter->Filter()))
            MessageError(MessageText(FBrowser->DataSource()->GetLastErrorText()));
    }
}

void TlxSetupLog::GotoTime(TDateTime Time)
{
    if (!FModel || !FModel->Table() || !FBrowser->DataSource()) {
        FGotoTime = Time;
        return;
    }
    if (const auto Found = TLogModel::SeekTime(*FBrowser->DataSource(), Time))
        ShowMessage(*Found);
}

bool TlxSetupLog::ShowInConsole(TDateTime Time)
{
    if (!lxSetup)
        return false;
    const auto& Frames = lxSetup->Frames();
    for (std::size_t Index = 0; Index < Frames.size(); ++Index) {
        auto* Page = qobject_cast<TlxSetupLog*>(Frames[Index]);
        if (!Page)
            continue;
        Page->GotoTime(Time);
        if (lxSetup->NavBar()->ActiveItem() != int(Index))
            lxSetup->NavBar()->SetActiveItem(int(Index));
        return true;
    }
    return false;
}

void TlxSetupLog::FindTelemetryBtnClick()
{
    if (lxSetup && FModel && FModel->Table())
        GotoTime(lxSetup->FocusedTime());
}

void TlxSetupLog::DeleteBtnClick()
{
    const std::shared_ptr<TLogModel> Model = FModel;
    if (!Model || !MessageQuestion("Vymazat logový soubor?"))
        return;
    // The page may have been shown anew while the question was open: it acts on what it shows now.
    if (FModel != Model || !FModel->Table()) {
        UpdateButtons();
        return;
    }
    // The browser lets go of the table only once it is certain to be renewed: when the server's
    // mark cannot be read, the page stays as it was.
    if (FModel->DeleteServerFile([this] { FBrowser->Deactivate(); })) {
        FFocus = TLumerixLogRec();
        OpenLocalLog();
    }
    UpdateButtons();
}

void TlxSetupLog::CfgBtnClick()
{
    const std::shared_ptr<TLogModel> Model = FModel;
    if (!Model)
        return;
    const auto Read = Model->ReadSettings();
    if (!Read)
        return;
    TLumerixLogCfg Cfg = *Read;
    // A level the server sent beyond the five types shows as it is and, left so, goes back as
    // the server sent it.
    const int ShownLogLevel = LogLevelByte(Cfg.LogLevel);
    const int ShownTextLogLevel = LogLevelByte(Cfg.TextLogLevel);
    int LogLevel = ShownLogLevel;
    int TextLogLevel = ShownTextLogLevel;
    QStringList Captions;
    for (const QString& Caption : MsgTypeCaptions)
        Captions << Caption;
    TInputEditDlg Dlg(this);
    Dlg.AddCombo(QStringLiteral("úroveň zpráv zapsaných do logu"), 100, LogLevel, Captions);
    Dlg.AddCombo(QStringLiteral("úroveň zpráv zapsaných do textového logu"), 100, TextLogLevel, Captions);
    // The settings go to the server of the page as it is when the dialog closes.
    if (!Dlg.Execute(QStringLiteral("Nastavení logu")) || FModel != Model)
        return;
    // A list left without a choice, or at the level shown, keeps the value read.
    if (LogLevel >= 0 && LogLevel != ShownLogLevel)
        Cfg.LogLevel = LogLevel;
    if (TextLogLevel >= 0 && TextLogLevel != ShownTextLogLevel)
        Cfg.TextLogLevel = TextLogLevel;
    Model->WriteSettings(Cfg);
}
