/*
 * Runs the applications page of the console: a licence choice with the application's titles and
 * system-database folder above three tabs, two check lists of layers and modules and a support
 * tab. DoOnShow waits for pending sends, reads everything through a fresh TApplicationsModel and
 * fills the controls with FUpdate set, so that only the user's own changes reach the handlers.
 * Check boxes and edits send each change through their own sender member; menu items, buttons and
 * double-clicks act through TlxSession::Act. FActiveLicName names the application shown: each send
 * copies it, and answers for another name are dropped or not shown.
 */
#include "pages/applications/TlxSetupApplications.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "foundation/PlainHint.h"
#include "foundation/Task.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/TSelectDirDlg.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrPanel.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A head edit that accepts typing and holds at most 30 characters; its button opens EditTitle's
// dialog, or the folder dialog for the system database.
TcrComboEdit* TitleEdit(QWidget* Parent, const char* Name)
{
    auto* Edit = new TcrComboEdit(Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->SetMaxLength(30);
    Edit->SetAllowUserInput(true);
    return Edit;
}

TcrCheckBox* CheckBox(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Box = new TcrCheckBox(Caption, Parent);
    Box->setObjectName(QString::fromLatin1(Name));
    return Box;
}

// An integer edit kept within 1 and kMaxDurabilityMonths and starting at 1, the same range
// DurabilityMonths keeps for values read from the server.
TcrNumericEdit* MonthsEdit(QWidget* Parent, const char* Name, const QString& Hint)
{
    auto* Edit = new TcrNumericEdit(Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->SetNumberType(ntInteger);
    Edit->SetMinValue(Variant(1));
    Edit->SetMaxValue(Variant(kMaxDurabilityMonths));
    Edit->SetValue(Variant(1));
    Edit->setToolTip(Hint);
    Edit->setFixedWidth(70);
    return Edit;
}

// The value of a durability edit in months; none when its text is no number (the edit itself
// reads an empty text as its minimum).
std::optional<double> Months(TcrNumericEdit& Edit)
{
    if (Edit.text().trimmed().isEmpty())
        return std::nullopt;
    const Variant Value = Edit.Value();
    // A text the edit cannot read as a number gives a null value, so it is sent as no value as
    // well.
    if (Value.IsNull())
        return std::nullopt;
    return Value.AsDouble();
}

// Indexed by the kind itself, so the entries follow the order of TAppVersionKind's values; the
// version controls' object names are built from them, e.g. "TestAscEdi".
const char* const kKindSuffix[] = {"Asc", "App"};

// The lists show their actions as the context menu (ActionsContextMenu), so a separator action
// splits the menu into groups.
void AddSeparator(QWidget* Menu)
{
    auto* Separator = new QAction(Menu);
    Separator->setSeparator(true);
    Menu->addAction(Separator);
}

}  // namespace

TlxSetupApplications::TlxSetupApplications(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->setSpacing(4);
    // BuildHead adds its rows to layout() cast to QVBoxLayout, so the layout above must exist
    // before it runs.
    BuildHead();

    FPageControl = new TcrPageControl(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    auto* LayersPage = new TcrPage(FPageControl, QStringLiteral("Mapové vrstvy"));
    auto* ModulesPage = new TcrPage(FPageControl, QStringLiteral("Aplikační moduly"));
    auto* SupportPage = new TcrPage(FPageControl, QStringLiteral("Podpora"));
    LayersPage->setObjectName(QStringLiteral("LayersPage"));
    ModulesPage->setObjectName(QStringLiteral("ModulesPage"));
    SupportPage->setObjectName(QStringLiteral("SupportPage"));

    FLayerList = BuildList("LayerList", {{QStringLiteral("Vrstva"), 239}, {QStringLiteral("Databáze"), 669}});
    // Each node holds a copy of its TLayerRow; the shown texts and the sort order come from
    // LayerCellText and CompareLayerRows on that copy.
    FLayerList->Store().SetNodeDataType<TLayerRow>();
    FLayerList->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = LayerCellText(FLayerList->NodeData<TLayerRow>(Node), Column);
    };
    FLayerList->Store().OnCompareNodes = [this](TVtNode Left, TVtNode Right, int) {
        return CompareLayerRows(FLayerList->NodeData<TLayerRow>(Left), FLayerList->NodeData<TLayerRow>(Right));
    };
    // A click on a row's box sends that one layer at once; RowChecked returns while FUpdate is
    // set, so fills do not send.
    FLayerList->Store().OnChecked
        = [this](TVtNode Node) { TlxSession::Act(this, [this, Node] { RowChecked<TLayerRow>(*FLayerList, Node); }); };
    // A double-click does what the Space item does: assigns a database to the selected layers.
    FLayerList->OnDblClick = [this] { TlxSession::Act(this, [this] { DbProxyEditMnuClick(); }); };
    // Space and Delete act only while the list or one of its children has focus
    // (WidgetWithChildrenShortcut set in MenuItem).
    MenuItem(FLayerList, "DbProxyEditMnu", QStringLiteral("Přiřadit databázi k vrstvám"),
        QStringLiteral("Přiřadit databázi k vybraným vrstvám"), Qt::Key_Space, &TlxSetupApplications::DbProxyEditMnuClick);
    MenuItem(FLayerList, "DbProxyDeleteMnu", QStringLiteral("Zrušit přiřazení databáze k vrstvám"),
        QStringLiteral("Zrušit přiřazení databáze k vybraným vrstvám"), Qt::Key_Delete,
        &TlxSetupApplications::DbProxyDeleteMnuClick);
    AddSeparator(FLayerList);
    // The validity items have no shortcut and are reached only from the context menu.
    MenuItem(FLayerList, "SetLayerMnu", QStringLiteral("Nastavit platnost vrstev"),
        QStringLiteral("Nastavit platnost vybraných vrstev"), {}, &TlxSetupApplications::SetLayerMnuClick);
    MenuItem(FLayerList, "ResetLayerMnu", QStringLiteral("Zrušit platnost vrstev"),
        QStringLiteral("Zrušit platnost vybraných vrstev"), {}, &TlxSetupApplications::ResetLayerMnuClick);

    // The modules list has a third column with the layers each module works on, joined by "," as
    // ModuleCellText gives it.
    FAppModuleList = BuildList("AppModuleList",
        {{QStringLiteral("Modul"), 250}, {QStringLiteral("Databáze"), 551}, {QStringLiteral("Pro mapové vrstvy"), 107}});
    FAppModuleList->Store().SetNodeDataType<TModuleRow>();
    FAppModuleList->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = ModuleCellText(FAppModuleList->NodeData<TModuleRow>(Node), Column);
    };
    FAppModuleList->Store().OnCompareNodes = [this](TVtNode Left, TVtNode Right, int) {
        return CompareModuleRows(
            FAppModuleList->NodeData<TModuleRow>(Left), FAppModuleList->NodeData<TModuleRow>(Right));
    };
    FAppModuleList->Store().OnChecked = [this](TVtNode Node) {
        TlxSession::Act(this, [this, Node] { RowChecked<TModuleRow>(*FAppModuleList, Node); });
    };
    // As in the layer list, a double-click opens the database prompt for the selected modules.
    FAppModuleList->OnDblClick = [this] { TlxSession::Act(this, [this] { AppModuleProxyEditMnuClick(); }); };
    MenuItem(FAppModuleList, "AppModuleProxyEditMnu", QStringLiteral("Přiřadit databázi k vrstvám"),
        QStringLiteral("Přiřadit databázi k vybraným vrstvám"), Qt::Key_Space,
        &TlxSetupApplications::AppModuleProxyEditMnuClick);
    MenuItem(FAppModuleList, "AppModuleProxyDeleteMnu", QStringLiteral("Zrušit přiřazení databáze k vrstvám"),
        QStringLiteral("Zrušit přiřazení databáze k vybraným vrstvám"), Qt::Key_Delete,
        &TlxSetupApplications::AppModuleProxyDeleteMnuClick);
    AddSeparator(FAppModuleList);
    MenuItem(FAppModuleList, "SetAppModuleMnu", QStringLiteral("Nastavit platnost modulů"),
        QStringLiteral("Nastavit platnost vybraných modulů"), {}, &TlxSetupApplications::SetAppModuleMnuClick);
    MenuItem(FAppModuleList, "ResetAppModuleMnu", QStringLiteral("Zrušit platnost modulů"),
        QStringLiteral("Zrušit platnost vybraných modulů"), {}, &TlxSetupApplications::ResetAppModuleMnuClick);

    // Each tab's client gets a margin-free layout holding its one content widget; the lists, made
    // with the frame as parent, are moved into their tabs here.
    for (const auto& [Page, Content] : {std::pair<TcrPage*, QWidget*> {LayersPage, FLayerList},
             {ModulesPage, FAppModuleList}, {SupportPage, BuildSupportPage(SupportPage->Client())}}) {
        auto* PageLayout = new QVBoxLayout(Page->Client());
        PageLayout->setContentsMargins(0, 0, 0, 0);
        Content->setParent(Page->Client());
        PageLayout->addWidget(Content);
    }
    // The first tab shows until LoadConfiguration chooses the remembered one.
    FPageControl->SetActivePageIndex(0);
    Layout->addWidget(FPageControl, 1);

    // Fills the page once at creation; without a setup or a connection the view stays empty and
    // every setting control is disabled.
    DoOnShow();
}

TlxSetupApplications::~TlxSetupApplications()
{
    // Clears the check handlers first, so that check changes made while the lists are torn down
    // reach no handler of this frame.
    FLayerList->Store().OnChecked = nullptr;
    FAppModuleList->Store().OnChecked = nullptr;
}

void TlxSetupApplications::BuildHead()
{
    // The top row: the bold licence label and combo, then the "Aktivní" box, with a stretch
    // pushing them left.
    auto* Top = new QHBoxLayout;
    auto* LicenceLabel = new QLabel(QStringLiteral("Licence"), this);
    QFont Bold = LicenceLabel->font();
    Bold.setBold(true);
    LicenceLabel->setFont(Bold);
    FLicencesEdi = new TcrComboBox(this);
    FLicencesEdi->setObjectName(QStringLiteral("LicencesEdi"));
    FLicencesEdi->SetStyle(csOwnerDrawFixed);
    FLicencesEdi->setFixedWidth(233);
    LicenceLabel->setBuddy(FLicencesEdi);
    FActiveEdi = CheckBox(this, "ActiveEdi", QStringLiteral("Aktivní"));
    // Right-to-left puts the caption in front of the box.
    FActiveEdi->setLayoutDirection(Qt::RightToLeft);
    FActiveEdi->setFont(Bold);
    FActiveEdi->SetChecked(true);
    Top->addWidget(LicenceLabel);
    Top->addWidget(FLicencesEdi);
    Top->addSpacing(16);
    Top->addWidget(FActiveEdi);
    Top->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(Top);

    FAppTitleEdi = TitleEdit(this, "AppTitleEdi");
    FWndTitleEdi = TitleEdit(this, "WndTitleEdi");
    FDefaultAppTableNameEdi = TitleEdit(this, "DefaultAppTableNameEdi");
    FCfgDbNameEdi = TitleEdit(this, "CfgDbNameEdi");
    auto* Fields = new QGridLayout;
    int Row = 0;
    // Four labelled edits, one per grid row: label in column 0, edit in column 1.
    for (const auto& [Caption, Edit] : {std::pair<QString, TcrComboEdit*> {QStringLiteral("Titulek aplikace"), FAppTitleEdi},
             {QStringLiteral("Titulek okna"), FWndTitleEdi}, {QStringLiteral("Výchozí app. soubor"), FDefaultAppTableNameEdi},
             {QStringLiteral("Syst. soubory"), FCfgDbNameEdi}}) {
        auto* Label = new QLabel(Caption, this);
        Label->setTextFormat(Qt::PlainText);
        Label->setBuddy(Edit);
        Fields->addWidget(Label, Row, 0);
        Fields->addWidget(Edit, Row, 1);
        ++Row;
    }
    // The empty third column takes the spare width, so the edits keep their own widths.
    Fields->setColumnStretch(2, 1);
    FAppTitleEdi->setMinimumWidth(420);
    static_cast<QVBoxLayout*>(layout())->addLayout(Fields);

    // The chosen application's settings are a read of the page: leaving it drops the answer.
    connect(FLicencesEdi, &QComboBox::currentIndexChanged, this,
        [this] { TlxSession::Read(this, [this] { LicencesEdiChange(); }); });
    // The box sends each change itself (SendBox), one at a time: no handler of it waits.
    FActiveEdi->OnClick = [this](QObject*) { TlxSession::Guarded([this] { ActiveEdiClick(); }); };
    // The title buttons open a modal dialog and then call the server, so they run as an action
    // through Act.
    FAppTitleEdi->OnButtonClick = [this](QObject*) { TlxSession::Act(this, [this] { AppTitleEdiButtonClick(); }); };
    FWndTitleEdi->OnButtonClick = [this](QObject*) { TlxSession::Act(this, [this] { WndTitleEdiButtonClick(); }); };
    FDefaultAppTableNameEdi->OnButtonClick
        = [this](QObject*) { TlxSession::Act(this, [this] { DefaultAppTableNameEdiButtonClick(); }); };
    FCfgDbNameEdi->OnButtonClick = [this](QObject*) { TlxSession::Act(this, [this] { CfgDbNameEdiButtonClick(); }); };
}

// Builds a check list with the given captions and widths, a visible header sorted by its first
// column, check boxes, grid lines and multi-row selection; the items added by MenuItem become its
// context menu.
TcrTreeView* TlxSetupApplications::BuildList(const char* Name, const QList<std::pair<QString, int>>& Columns)
{
    auto* List = new TcrTreeView(this);
    List->setObjectName(QString::fromLatin1(Name));
    for (const auto& [Caption, Width] : Columns) {
        TcrTreeViewColumn& Column = List->Header().AddColumn();
        Column.SetText(Caption);
        Column.SetWidth(Width);
    }
    TVtHeaderOptions HeaderOptions = List->Header().Options();
    HeaderOptions.Include(hoVisible);
    List->Header().SetOptions(HeaderOptions);
    List->Header().SetSortColumn(0);
    TVtTreeOptions Options = List->TreeOptions();
    // These assignments replace the whole option sets rather than adding to the defaults.
    Options.MiscOptions = {toCheckSupport, toWheelPanning};
    Options.PaintOptions = {toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines};
    Options.SelectionOptions = {toFullRowSelect, toMultiSelect};
    List->SetTreeOptions(Options);
    List->setContextMenuPolicy(Qt::ActionsContextMenu);
    return List;
}

// Adds one context-menu item to List, owned by it: the hint as status tip and plain tooltip, the
// shortcut bound to the list's focus, and a trigger that runs Handler through Act. Handler is a
// member pointer, so one function serves every item of both lists.
QAction* TlxSetupApplications::MenuItem(TcrTreeView* List, const char* Name, const QString& Caption,
    const QString& Hint, const QKeySequence& Shortcut, void (TlxSetupApplications::*Handler)())
{
    auto* Item = new QAction(Caption, List);
    Item->setObjectName(QString::fromLatin1(Name));
    Item->setToolTip(PlainHint(Hint));
    Item->setStatusTip(Hint);
    Item->setShortcut(Shortcut);
    Item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(Item, &QAction::triggered, this, [this, Handler] { TlxSession::Act(this, [this, Handler] { (this->*Handler)(); }); });
    List->addAction(Item);
    return Item;
}

// Builds the support tab: the support-table test, one grid row per version kind, and the archive
// panel with its settings, action buttons and read-only information memo. Returns the page, which
// the constructor places in the tab.
QWidget* TlxSetupApplications::BuildSupportPage(QWidget* Parent)
{
    auto* Page = new QWidget(Parent);
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(6, 6, 6, 6);

    FSupportTestBtn = PageButton(Page, "SupportTestBtn", QStringLiteral("Test podpůrných tabulek pro server"), QString(), 40);
    // The test writes a progress run and waits for the server, so it acts through Act, while the
    // refresh button below only reads (ReadOnClick).
    ActOnClick(FSupportTestBtn, this, &TlxSetupApplications::SupportTestBtnClick);
    auto* TestRow = new QHBoxLayout;
    TestRow->addWidget(FSupportTestBtn);
    TestRow->addStretch(1);
    Layout->addLayout(TestRow);

    auto* VersionPnl = new TcrPanel(QStringLiteral("Test verze"), Page);
    VersionPnl->setObjectName(QStringLiteral("crPanel1"));
    auto* Versions = new QGridLayout(VersionPnl);
    Versions->setContentsMargins(10, 22, 10, 8);
    const QString kRowCaptions[]
        = {QStringLiteral("Mapový klient (ASC)"), QStringLiteral("Mapová aplikace (APP)")};
    // Kind serves as the grid row and as the index of the three control arrays, so ASC takes row 0
    // only if avkAsc is the first value.
    for (const TAppVersionKind Kind : {avkAsc, avkApp}) {
        const QByteArray Suffix(kKindSuffix[Kind]);
        FTestEdi[Kind] = CheckBox(VersionPnl, QByteArray("Test" + Suffix + "Edi").constData(), QStringLiteral("testovat"));
        FVersionEdi[Kind] = new TcrEdit(VersionPnl);
        FVersionEdi[Kind]->setObjectName(QString::fromLatin1("Version" + Suffix + "Edi"));
        FVersionEdi[Kind]->setText(QStringLiteral("0.0"));
        FVersionEdi[Kind]->setFixedWidth(80);
        FAutoUpdateEdi[Kind] = CheckBox(
            VersionPnl, QByteArray("AutoUpdate" + Suffix + "Edi").constData(), QStringLiteral("automaticky aktualizovat"));
        Versions->addWidget(new QLabel(kRowCaptions[Kind], VersionPnl), Kind, 0);
        Versions->addWidget(FTestEdi[Kind], Kind, 1);
        Versions->addWidget(FVersionEdi[Kind], Kind, 2);
        Versions->addWidget(FAutoUpdateEdi[Kind], Kind, 3);
        // These controls send each change themselves, one at a time: none of their handlers waits.
        FTestEdi[Kind]->OnClick = [this, Kind](QObject*) { TlxSession::Guarded([this, Kind] { TestEdiClick(Kind); }); };
        FVersionEdi[Kind]->OnChange = [this, Kind](QObject*) { TlxSession::Guarded([this, Kind] { VersionEdiChange(Kind); }); };
        FAutoUpdateEdi[Kind]->OnClick = [this, Kind](QObject*) { TlxSession::Guarded([this, Kind] { AutoUpdateEdiClick(Kind); }); };
    }
    FRefreshBtn = PageButton(VersionPnl, "RefreshBtn", QStringLiteral("Obnovit"), QString(), 238);
    ReadOnClick(FRefreshBtn, this, &TlxSetupApplications::RefreshBtnClick);
    // The refresh button spans both version rows in column 5; the stretched column 4 keeps it at
    // the right edge.
    Versions->addWidget(FRefreshBtn, 0, 5, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    Versions->setColumnStretch(4, 1);
    Layout->addWidget(VersionPnl);

    auto* ArchivePnl = new TcrPanel(QStringLiteral("Správa archivu"), Page);
    ArchivePnl->setObjectName(QStringLiteral("ArchivePnl"));
    auto* Archive = new QGridLayout(ArchivePnl);
    Archive->setContentsMargins(10, 22, 10, 8);
    // The box turns daily cleaning on; the time edit beside it holds the hour, kept as eight
    // characters "hh:mm:ss".
    FArchiveAutoCleanedEdi = CheckBox(ArchivePnl, "ArchiveAutoCleanedEdi", QStringLiteral("automaticky čistit denně v"));
    FArchiveAutoTimeEdi = new TcrTimeEdit(ArchivePnl);
    FArchiveAutoTimeEdi->setObjectName(QStringLiteral("ArchiveAutoTimeEdi"));
    FArchiveAutoTimeEdi->SetMaxLength(8);
    FArchiveAutoTimeEdi->setText(QStringLiteral("00:00:00"));
    FArchiveAutoTimeEdi->setFixedWidth(90);
    FArchiveActDurabilityEdi = MonthsEdit(ArchivePnl, "ArchiveActDurabilityEdi",
        QStringLiteral("Pro autonomní a synchronizační servery se nastaví podle potřeb aplikace.\r\nPro klienty "
                       "synchronizace lze nastavit 1 měsíc, protože historie se dohledává na serveru synchronizace."));
    FArchiveDocDurabilityEdi = MonthsEdit(ArchivePnl, "ArchiveDocDurabilityEdi",
        QStringLiteral("Není potřeba držet záznamy dokumentace stejně dlouho jako záznamy pro historii neboť "
                       "dokumentace se v historii neprezentuje. \r\nPro kompletní operace UNDO není třeba vyžadovat "
                       "dobu delší než 1 měsíc."));
    Archive->addWidget(FArchiveAutoCleanedEdi, 0, 0);
    Archive->addWidget(FArchiveAutoTimeEdi, 0, 1);
    Archive->addWidget(new QLabel(QStringLiteral("Maximální trvanlivost akcí"), ArchivePnl), 1, 0);
    Archive->addWidget(FArchiveActDurabilityEdi, 1, 1);
    Archive->addWidget(new QLabel(QStringLiteral("měsíců"), ArchivePnl), 1, 2);
    Archive->addWidget(new QLabel(QStringLiteral("Trvanlivost dokumentace"), ArchivePnl), 2, 0);
    Archive->addWidget(FArchiveDocDurabilityEdi, 2, 1);
    Archive->addWidget(new QLabel(QStringLiteral("měsíců"), ArchivePnl), 2, 2);
    // Cleaning may run while the server is in use; restructuring and packing need exclusive
    // access, as their hints say, and each asks its question in ForceArchive before it starts.
    FArchiveCleanForceBtn
        = PageButton(ArchivePnl, "ArchiveCleanForceBtn", QStringLiteral("Zahájit čištění"), QStringLiteral("Lze pustit za běhu"), 155);
    FArchiveRestrucBtn = PageButton(
        ArchivePnl, "ArchiveRestrucBtn", QStringLiteral("Zrestrukturalizovat"), QStringLiteral("Vyžaduje exkluzivní přístup"), 51);
    FArchivePackBtn
        = PageButton(ArchivePnl, "ArchivePackBtn", QStringLiteral("Zkomprimovat"), QStringLiteral("Vyžaduje exkluzivní přístup"), 464);
    auto* Actions = new QVBoxLayout;
    for (QToolButton* Button : {FArchiveCleanForceBtn, FArchiveRestrucBtn, FArchivePackBtn})
        Actions->addWidget(Button);
    Actions->addStretch(1);
    Archive->addLayout(Actions, 0, 4, 4, 1);
    // A read-only memo on a grey base, filled by UpdateArchiveInfo after a load and by the poll
    // answers.
    FArchiveInfoEdi = new TcrMemo(ArchivePnl);
    FArchiveInfoEdi->setObjectName(QStringLiteral("ArchiveInfoEdi"));
    FArchiveInfoEdi->setReadOnly(true);
    FArchiveInfoEdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette Grey = FArchiveInfoEdi->palette();
    Grey.setColor(QPalette::Base, QColor(0xF3, 0xF3, 0xF5));
    FArchiveInfoEdi->setPalette(Grey);
    Archive->addWidget(FArchiveInfoEdi, 3, 0, 1, 4);
    Archive->setColumnStretch(3, 1);
    Archive->setRowStretch(3, 1);
    Layout->addWidget(ArchivePnl, 1);

    // The box and the edits send each change themselves, one at a time: none of their handlers
    // waits.
    FArchiveAutoCleanedEdi->OnClick = [this](QObject*) { TlxSession::Guarded([this] { ArchiveAutoCleanedEdiClick(); }); };
    FArchiveAutoTimeEdi->OnChange = [this](QObject*) { TlxSession::Guarded([this] { ArchiveAutoTimeEdiChange(); }); };
    FArchiveActDurabilityEdi->OnChange = [this](QObject*) { TlxSession::Guarded([this] { ArchiveActDurabilityEdiChange(); }); };
    // Leaving the act-durability edit raises or lowers the documentation's maximum
    // (ArchiveActDurabilityEdiExit); its OnChange only sends.
    connect(FArchiveActDurabilityEdi, &QLineEdit::editingFinished, this,
        [this] { TlxSession::Guarded([this] { ArchiveActDurabilityEdiExit(); }); });
    FArchiveDocDurabilityEdi->OnChange = [this](QObject*) { TlxSession::Guarded([this] { ArchiveDocDurabilityEdiChange(); }); };
    ActOnClick(FArchiveCleanForceBtn, this, &TlxSetupApplications::ArchiveCleanForceBtnClick);
    ActOnClick(FArchiveRestrucBtn, this, &TlxSetupApplications::ArchiveRestrucBtnClick);
    ActOnClick(FArchivePackBtn, this, &TlxSetupApplications::ArchivePackBtnClick);
    return Page;
}

// Handlers build a model at each use rather than keeping one, so each call uses the session
// lxSetup holds then; without a setup the call throws with kNotConnectedText.
TApplicationsModel TlxSetupApplications::Model() const
{
    if (!lxSetup)
        throw std::runtime_error(kNotConnectedText);
    return TApplicationsModel(lxSetup->Session());
}

// Loads and shows the page: waits for sends still pending, reads through the model, and fills the
// controls with FUpdate set; once the settings were read, the archive information follows. Called
// at creation, on a licence change, on Refresh, after a partial failure and when the connection
// state changes.
void TlxSetupApplications::DoOnShow()
{
    // The values the page still sends land first, so that the settings read show them.
    if (TaskMayWait() && !WaitForTasks(this, tkSend))
        return;
    // Taken before the load and stored only when it was not cancelled, so after a cancelled load
    // DoOnUpdateControls still finds FConnected out of date and loads again.
    const bool Connected = lxSetup && lxSetup->Connected();
    TApplicationsView View;
    // Without a setup nothing is read: the view keeps the remembered name, lists nothing and
    // leaves the controls disabled.
    View.ActiveLicName = FActiveLicName;
    if (lxSetup)
        View = Model().Load(FActiveLicName);
    // A load that was ended (the page left) shows nothing of what it read part-way: the next
    // showing loads again.
    if (TaskCancelled())
        return;
    FConnected = Connected;
    {
        // Only the filling of the controls runs their change handlers: the user's changes made
        // while the load waited are sent.
        const QScopedValueRollback<bool> Updating(FUpdate, true);
        ShowView(View);
    }
    if (View.SettingsRead)
        UpdateArchiveInfo();
}

// Puts a load's result into the controls; the caller sets FUpdate around it.
void TlxSetupApplications::ShowView(const TApplicationsView& View)
{
    {
        // Blocked so that clearing and refilling the combo does not fire LicencesEdiChange, which
        // would load the page again from inside this one.
        const QSignalBlocker Blocker(FLicencesEdi);
        FLicencesEdi->clear();
        FLicencesEdi->addItems(View.Licences);
        FLicencesEdi->SetItemIndex(View.LicenceIndex);
    }
    FLicencesEdi->setEnabled(View.Connected);
    FActiveLicName = View.ActiveLicName;
    // The system database's name is kept for the move in CfgDbNameEdiButtonClick; the edit below
    // shows its folder, not its name.
    FDbProxy = View.Settings.CfgDbName;
    FCfgDbNameEdi->SetEnabledButton(true);
    FCfgDbNameEdi->setReadOnly(false);
    FCfgDbNameEdi->setText(View.Settings.CfgDbPath);
    FAppTitleEdi->setText(View.Settings.AppTitle);
    FWndTitleEdi->setText(View.Settings.WndTitle);
    FDefaultAppTableNameEdi->setText(View.Settings.DefaultAppTableName);
    // The lists are refilled even when the settings were not read, then with no rows.
    FillLists(View.Settings);
    if (View.SettingsRead)
        ShowSettings(View.Settings);

    // Every setting control follows Enabled(): off while not connected or when no application is
    // chosen.
    const bool On = View.Enabled();
    for (QWidget* Control : std::initializer_list<QWidget*> {FCfgDbNameEdi, FAppTitleEdi, FWndTitleEdi,
             FDefaultAppTableNameEdi, FActiveEdi, FLayerList, FAppModuleList, FTestEdi[avkAsc], FVersionEdi[avkAsc],
             FAutoUpdateEdi[avkAsc], FSupportTestBtn, FTestEdi[avkApp], FVersionEdi[avkApp], FAutoUpdateEdi[avkApp],
             FArchiveAutoCleanedEdi, FArchiveAutoTimeEdi, FArchiveDocDurabilityEdi, FArchiveActDurabilityEdi,
             FArchiveCleanForceBtn, FArchiveRestrucBtn, FArchivePackBtn})
        Control->setEnabled(On);
}

// Fills the "Aktivní" box and the support tab; called only when the settings were read, so
// otherwise they keep what they showed.
void TlxSetupApplications::ShowSettings(const TApplicationSettingsView& Settings)
{
    FActiveEdi->SetChecked(Settings.Active);
    for (const TAppVersionKind Kind : {avkAsc, avkApp}) {
        FTestEdi[Kind]->SetChecked(Settings.Versions[Kind].Test);
        FVersionEdi[Kind]->setText(Settings.Versions[Kind].Version);
        FAutoUpdateEdi[Kind]->SetChecked(Settings.Versions[Kind].AutoUpdate);
    }
    FArchiveAutoCleanedEdi->SetChecked(Settings.ArchiveAutoCleaning);
    FArchiveAutoTimeEdi->SetTime(Settings.ArchiveAutoTime);
    FArchiveActDurabilityEdi->SetValue(Variant(Settings.ArchiveActMonths));
    // The documentation's maximum is set before its value, so that the value shown never depends
    // on the application loaded before.
    FArchiveDocDurabilityEdi->SetMaxValue(Variant(Settings.ArchiveActMonths));
    FArchiveDocDurabilityEdi->SetValue(Variant(Settings.ArchiveDocMonths));
}

namespace {

// What the two lists share: the key of a row, whether it can have a database of its own, and
// the model's calls for several rows.
template <class TRow> struct TRowKind;

// The layer side: the key is the layer and the model's several-row calls are its layer calls; the
// module side below mirrors it.
template <> struct TRowKind<TLayerRow>
{
    using TKey = TLayerType;
    static TKey Key(const TLayerRow& Row) { return Row.Layer; }
    static bool HasProxy(TKey Key) { return LayerHasProxy(Key); }
    static int SetEnabled(const TApplicationsModel& Model, const QString& LicName, const QList<TKey>& Keys, bool Enabled)
    {
        return Model.SetLayers(LicName, Keys, Enabled);
    }
    static int SetProxies(
        const TApplicationsModel& Model, const QString& LicName, const QList<TKey>& Keys, const QString& Proxy)
    {
        return Model.SetLayerProxies(LicName, Keys, Proxy);
    }
};

template <> struct TRowKind<TModuleRow>
{
    using TKey = TAppModule;
    static TKey Key(const TModuleRow& Row) { return Row.Module; }
    static bool HasProxy(TKey Key) { return ModuleHasProxy(Key); }
    static int SetEnabled(const TApplicationsModel& Model, const QString& LicName, const QList<TKey>& Keys, bool Enabled)
    {
        return Model.SetModules(LicName, Keys, Enabled);
    }
    static int SetProxies(
        const TApplicationsModel& Model, const QString& LicName, const QList<TKey>& Keys, const QString& Proxy)
    {
        return Model.SetModuleProxies(LicName, Keys, Proxy);
    }
};

template <class TRow> using TKeyOf = typename TRowKind<TRow>::TKey;

// Only csCheckedNormal counts as checked; any other state reads as unchecked.
bool IsChecked(TcrTreeView& List, TVtNode Node)
{
    return List.Store().CheckState(Node) == csCheckedNormal;
}

// Fills List with Rows, each with its check box, in the list's order.
template <class TRow> void FillRows(TcrTreeView& List, const QList<TRow>& Rows)
{
    // Clears the list and creates one root node per row, then walks the nodes in step with Rows,
    // so node i gets Rows[i]; the box state is set directly from Enabled, then the list is sorted
    // by its first column.
    List.BeginUpdate();
    List.Clear();
    List.SetRootNodeCount(std::uint32_t(Rows.size()));
    int Index = 0;
    for (TVtNode Node = List.GetFirst(); Node; Node = List.Store().GetNextSibling(Node)) {
        const TRow& Row = Rows.at(Index++);
        List.Store().InitNode(Node);
        List.NodeData<TRow>(Node) = Row;
        List.Store().SetCheckType(Node, ctCheckBox);
        List.Store().SetCheckStateDirect(Node, Row.Enabled ? csCheckedNormal : csUncheckedNormal);
    }
    List.SortTree(0, sdAscending);
    List.EndUpdate();
}

// The rows of List in its order, Enabled as their boxes show it.
template <class TRow> QList<TRow> ShownRows(TcrTreeView& List)
{
    // Enabled comes from the box, not the stored copy: user clicks and MarkRows change only the
    // box, so the copy's Enabled may be stale.
    QList<TRow> Rows;
    for (TVtNode Node = List.GetFirst(); Node; Node = List.Store().GetNextSibling(Node)) {
        TRow Row = List.NodeData<TRow>(Node);
        Row.Enabled = IsChecked(List, Node);
        Rows.append(Row);
    }
    return Rows;
}

// A linear search for the first row with Key; an empty node when no row has it.
template <class TRow> TVtNode FindRow(TcrTreeView& List, TKeyOf<TRow> Key)
{
    for (TVtNode Node = List.GetFirst(); Node; Node = List.Store().GetNextSibling(Node))
        if (TRowKind<TRow>::Key(List.NodeData<TRow>(Node)) == Key)
            return Node;
    return TVtNode();
}

// Selects the rows whose key is in Keys, the first of them focused.
template <class TRow> void SelectRows(TcrTreeView& List, const QList<TKeyOf<TRow>>& Keys)
{
    // With no row matching, First stays empty and that empty node is passed to SetFocusedNode.
    List.Store().ClearSelection();
    TVtNode First;
    for (TVtNode Node = List.GetFirst(); Node; Node = List.Store().GetNextSibling(Node))
        if (Keys.contains(TRowKind<TRow>::Key(List.NodeData<TRow>(Node)))) {
            List.Store().SetSelected(Node, true);
            if (!First)
                First = Node;
        }
    List.SetFocusedNode(First);
}

template <class TRow> void ToggleRow(TcrTreeView& List, TKeyOf<TRow> Key)
{
    // An unknown key changes nothing; a found row's box flips from its current state.
    if (const TVtNode Node = FindRow<TRow>(List, Key))
        List.Store().SetCheckState(Node, IsChecked(List, Node) ? csUncheckedNormal : csCheckedNormal);
}

// The keys of the selected rows, from the first selected as the tree returns them.
template <class TRow> QList<TKeyOf<TRow>> SelectedKeys(TcrTreeView& List)
{
    QList<TKeyOf<TRow>> Keys;
    for (const TVtNode Node : List.Selection())
        Keys.append(TRowKind<TRow>::Key(List.NodeData<TRow>(Node)));
    return Keys;
}

// Shows the check state Checked on the rows of Keys, and the database Proxy on those of them
// that can have one, or with EveryRow on all of them (otherwise the others keep showing that they
// have none).
template <class TRow>
void MarkRows(TcrTreeView& List, const QList<TKeyOf<TRow>>& Keys, std::optional<bool> Checked,
    const std::optional<QString>& Proxy, bool EveryRow = false)
{
    for (const TKeyOf<TRow> Key : Keys) {
        const TVtNode Node = FindRow<TRow>(List, Key);
        if (!Node)
            continue;
        if (Checked)
            List.Store().SetCheckStateDirect(Node, *Checked ? csCheckedNormal : csUncheckedNormal);
        if (Proxy && (EveryRow || TRowKind<TRow>::HasProxy(Key)))
            List.NodeData<TRow>(Node).Proxy = *Proxy;
        List.InvalidateNode(Node);
    }
}

// The database chosen in the prompt for rows whose first selected row shows FirstProxy; none when
// the prompt was cancelled.
std::optional<QString> ChooseProxy(QWidget* Owner, const QStringList& Databases, const QString& FirstProxy)
{
    const QStringList Choices = ProxyChoices(Databases);
    int Index = ProxyChoiceIndex(Choices, FirstProxy);
    TInputEditDlg Dialog(Owner);
    Dialog.AddCombo(QStringLiteral("Databáze"), 180, Index, Choices);
    if (!Dialog.Execute(QStringLiteral("Přiřadit databázi")) || Index < 0 || Index >= Choices.size())
        return std::nullopt;
    return Choices.at(Index);
}

}  // namespace

// Both lists are rebuilt from the settings, layers and modules alike.
void TlxSetupApplications::FillLists(const TApplicationSettingsView& Settings)
{
    FillRows(*FLayerList, Settings.Layers);
    FillRows(*FAppModuleList, Settings.Modules);
}

QList<TLayerRow> TlxSetupApplications::LayerRows() const
{
    return ShownRows<TLayerRow>(*FLayerList);
}

QList<TModuleRow> TlxSetupApplications::ModuleRows() const
{
    return ShownRows<TModuleRow>(*FAppModuleList);
}

void TlxSetupApplications::SelectLayers(const QList<TLayerType>& Layers)
{
    SelectRows<TLayerRow>(*FLayerList, Layers);
}

void TlxSetupApplications::SelectModules(const QList<TAppModule>& Modules)
{
    SelectRows<TModuleRow>(*FAppModuleList, Modules);
}

void TlxSetupApplications::ToggleLayer(TLayerType Layer)
{
    ToggleRow<TLayerRow>(*FLayerList, Layer);
}

void TlxSetupApplications::ToggleModule(TAppModule Module)
{
    ToggleRow<TModuleRow>(*FAppModuleList, Module);
}

// Reloads when the connection state differs from the one last shown, e.g. after a reconnect; while
// not connected the archive information is cleared.
void TlxSetupApplications::DoOnUpdateControls()
{
    if (lxSetup && FConnected != lxSetup->Connected())
        DoOnShow();
    if (!lxSetup || !lxSetup->Connected())
        FArchiveInfoEdi->SetLines({});
}

// Without a connection nothing is polled. Otherwise the fetch, run on the call thread, reads the
// archive lines for the application chosen when the poll was set up, and returns the step that
// shows them.
TPollFetch TlxSetupApplications::DoOnPoll()
{
    if (!lxSetup || !lxSetup->Connected())
        return nullptr;
    // The name is copied, since FActiveLicName may change before the fetch runs.
    return [this, LicName = FActiveLicName](
               LumerixController& Server, TCID Id, const QString& Auth) -> TPollApply {
        const QStringList Lines = TApplicationsModel::ArchiveInfoLines(Server, Id, Auth, LicName);
        return [this, LicName, Lines] {
            // The answer for an application no longer chosen is not shown.
            if (LicName == FActiveLicName)
                FArchiveInfoEdi->SetLines(Lines);
        };
    };
}

void TlxSetupApplications::LoadConfiguration(TCustomIniFile& Cfg)
{
    // The remembered application is used by the next load as the one to choose when listed; the
    // key names must stay as SaveConfiguration writes them.
    FActiveLicName = Cfg.ReadString(ClassName(), QStringLiteral("ActiveLicName"), QString());
    FLayerList->LoadHeaderLayout(Cfg, ClassName());
    FAppModuleList->LoadHeaderLayout(Cfg, ClassName());
    FPageControl->SetActivePageIndex(Cfg.ReadInteger(ClassName(), QStringLiteral("PageControll"), 0));
}

void TlxSetupApplications::SaveConfiguration(TCustomIniFile& Cfg)
{
    Cfg.WriteString(ClassName(), QStringLiteral("ActiveLicName"), FActiveLicName);
    FLayerList->SaveHeaderLayout(Cfg, ClassName());
    FAppModuleList->SaveHeaderLayout(Cfg, ClassName());
    Cfg.WriteInteger(ClassName(), QStringLiteral("PageControll"), FPageControl->ActivePageIndex());
}

// Runs as a read, so leaving the page drops its answer; ignored while the page fills the combo or
// when no item is chosen. The chosen text becomes the application to load.
void TlxSetupApplications::LicencesEdiChange()
{
    if (FUpdate || FLicencesEdi->ItemIndex() < 0)
        return;
    FActiveLicName = FLicencesEdi->currentText();
    DoOnShow();
}

// Sets the box back with FUpdate set, so its click handler returns and sends nothing.
void TlxSetupApplications::Revert(TcrCheckBox* Box, bool Checked)
{
    const QScopedValueRollback<bool> Updating(FUpdate, true);
    Box->SetChecked(Checked);
}

// Each click counts a change and queues a send of the box's state with the application's name.
// When the send is refused, the box goes back only if it is still the latest change and the page
// still shows that application: e.g. check (change 1) then uncheck (change 2), with change 1
// refused, leaves the box unchecked, since Sends.Changes is 2. Sends is a member and is reached by
// reference.
void TlxSetupApplications::SendBox(TBoxSends& Sends, TcrCheckBox* Box, TBoxSet Set)
{
    const bool Checked = Box->Checked();
    const quint64 Change = ++Sends.Changes;
    Sends.Sender.Send(FActiveLicName,
        [this, &Sends, Box, Set = std::move(Set), LicName = FActiveLicName, Checked, Change] {
            // A refused change (or one that never went out) shows the server's state again,
            // unless the box has changed since: the send of that change follows. One of unknown
            // fate keeps what the user set.
            if (Set(Model(), LicName, Checked) == TlxSession::aeRefused && Sends.Changes == Change
                && Box->Checked() == Checked && StillShowing(LicName))
                Revert(Box, !Checked);
        });
}

void TlxSetupApplications::ActiveEdiClick()
{
    if (FUpdate)
        return;
    SendBox(FActiveSends, FActiveEdi, [](const TApplicationsModel& Server, const QString& LicName, bool Checked) {
        return Server.SetActive(LicName, Checked);
    });
}

// Copies the application before the modal dialog, since the page may load another meanwhile, and
// sends only if it still shows it after. The edit takes the new value only when the server took
// it. Required forbids an empty title.
void TlxSetupApplications::EditTitle(TcrComboEdit* Edit, const QString& DlgTitle, const QString& Title, bool Required,
    bool (TApplicationsModel::*Change)(const QString&, const QString&) const)
{
    const QString LicName = FActiveLicName;
    QString Value = Edit->text();
    if (!TInputEditDlg::Execute(DlgTitle, Title, 300, Value, 0, Required ? TInputParams {ipRequired} : TInputParams {}))
        return;
    if (!StillShowing(LicName))
        return;
    const TApplicationsModel Server = Model();
    if ((Server.*Change)(LicName, Value))
        Edit->setText(Value);
}

void TlxSetupApplications::AppTitleEdiButtonClick()
{
    EditTitle(FAppTitleEdi, QStringLiteral("Titulek aplikace"), QStringLiteral("Titulek"), true,
        &TApplicationsModel::SetAppTitle);
}

void TlxSetupApplications::WndTitleEdiButtonClick()
{
    EditTitle(FWndTitleEdi, QStringLiteral("Titulek okna aplikace"), QStringLiteral("Titulek"), true,
        &TApplicationsModel::SetWndTitle);
}

void TlxSetupApplications::DefaultAppTableNameEdiButtonClick()
{
    EditTitle(FDefaultAppTableNameEdi, QStringLiteral("Výchozí aplikační soubor"), QStringLiteral("Soubor"), false,
        &TApplicationsModel::SetDefaultAppTableName);
}

// Both the name and the current folder are copied before the folder dialog waits; the dialog
// starts at the edit's folder under the server's default root. DatabaseRoot throws out of this
// handler when the call fails.
void TlxSetupApplications::CfgDbNameEdiButtonClick()
{
    const QString LicName = FActiveLicName;
    const QString DbProxy = FDbProxy;
    QString Dir = FCfgDbNameEdi->text();
    const QString Root = Model().DatabaseRoot();
    if (!TSelectDirDlg::Execute(QStringLiteral("Změna umístění systémové databáze aplikace ") + LicName, Root, Dir))
        return;
    if (!StillShowing(LicName))
        return;
    // A location the server refused is not shown: the edit keeps the one it has.
    if (Model().MoveSystemDatabase(DbProxy, Dir))
        FCfgDbNameEdi->setText(Dir);
}

// Sends one row's new check state; a refusal sets the box back to its former state without sending
// again. Returns while FUpdate is set, i.e. while the lists are filled.
template <class TRow> void TlxSetupApplications::RowChecked(TcrTreeView& List, TVtNode Node)
{
    if (FUpdate)
        return;
    const TKeyOf<TRow> Key = TRowKind<TRow>::Key(List.NodeData<TRow>(Node));
    const bool Checked = IsChecked(List, Node);
    // A refused box shows the server's state again.
    if (TRowKind<TRow>::SetEnabled(Model(), FActiveLicName, {Key}, Checked) != 1)
        MarkRows<TRow>(List, {Key}, !Checked, std::nullopt);
}

// Sends the selected rows in selection order; the model stops at the first failure and returns how
// many it took. E.g. five selected and three taken: the first three boxes show the new state, then
// the whole page reloads to show the server's state.
template <class TRow> void TlxSetupApplications::SetRowsEnabled(TcrTreeView& List, bool Enabled)
{
    const QList<TKeyOf<TRow>> Keys = SelectedKeys<TRow>(List);
    if (Keys.isEmpty())
        return;
    const int Done = TRowKind<TRow>::SetEnabled(Model(), FActiveLicName, Keys, Enabled);
    MarkRows<TRow>(List, Keys.mid(0, Done), Enabled, std::nullopt);
    // A failure part-way: the page shows what the server holds now.
    if (Done < Keys.size())
        DoOnShow();
}

// Prompts for a database and assigns it to the selected rows that can have one. A lone selected
// row without its own database gets only the NoOwnProxy message. With several selected, rows that
// cannot have one are left out; if none is left, the call is still made with an empty list.
template <class TRow> void TlxSetupApplications::AssignProxy(TcrTreeView& List, const TMarkup& NoOwnProxy)
{
    const QList<TKeyOf<TRow>> Selected = SelectedKeys<TRow>(List);
    if (Selected.isEmpty())
        return;
    // The prompt waits in its own event loop, in which a tick may load the page again: what it
    // acts on is copied first.
    const QString LicName = FActiveLicName;
    // The prompt starts on the database the first selected row shows; that row exists, since it is
    // selected.
    const QString FirstProxy = List.NodeData<TRow>(FindRow<TRow>(List, Selected.first())).Proxy;
    // The databases are read before the prompt, so a failing read throws before anything is asked.
    const QStringList Databases = Model().Databases();
    if (Selected.size() == 1 && !TRowKind<TRow>::HasProxy(Selected.first())) {
        MessageInfo(NoOwnProxy);
        return;
    }
    const std::optional<QString> Proxy = ChooseProxy(this, Databases, FirstProxy);
    if (!Proxy || !StillShowing(LicName))
        return;
    QList<TKeyOf<TRow>> Keys;
    for (const TKeyOf<TRow> Key : Selected)
        if (TRowKind<TRow>::HasProxy(Key))
            Keys.append(Key);
    const int Done = TRowKind<TRow>::SetProxies(Model(), LicName, Keys, *Proxy);
    MarkRows<TRow>(List, Keys.mid(0, Done), std::nullopt, *Proxy);
    if (Done < Keys.size())
        DoOnShow();
}

// Sends an empty database for every selected row, also for rows that cannot have one of their own;
// a failure part-way reloads the page as for validity.
template <class TRow> void TlxSetupApplications::RemoveProxy(TcrTreeView& List)
{
    const QList<TKeyOf<TRow>> Keys = SelectedKeys<TRow>(List);
    if (Keys.isEmpty())
        return;
    const int Done = TRowKind<TRow>::SetProxies(Model(), FActiveLicName, Keys, QString());
    // The removal empties the cell of every row it was sent for, also of one that has no
    // database of its own.
    MarkRows<TRow>(List, Keys.mid(0, Done), std::nullopt, QString(), true);
    if (Done < Keys.size())
        DoOnShow();
}

void TlxSetupApplications::SetLayerMnuClick()
{
    SetRowsEnabled<TLayerRow>(*FLayerList, true);
}

void TlxSetupApplications::ResetLayerMnuClick()
{
    SetRowsEnabled<TLayerRow>(*FLayerList, false);
}

void TlxSetupApplications::SetAppModuleMnuClick()
{
    SetRowsEnabled<TModuleRow>(*FAppModuleList, true);
}

void TlxSetupApplications::ResetAppModuleMnuClick()
{
    SetRowsEnabled<TModuleRow>(*FAppModuleList, false);
}

// The message shown when a lone selected layer cannot have a database of its own.
void TlxSetupApplications::DbProxyEditMnuClick()
{
    AssignProxy<TLayerRow>(*FLayerList, "Tato vrstva nepoužívá vlastního zástupce");
}

void TlxSetupApplications::DbProxyDeleteMnuClick()
{
    RemoveProxy<TLayerRow>(*FLayerList);
}

void TlxSetupApplications::AppModuleProxyEditMnuClick()
{
    AssignProxy<TModuleRow>(*FAppModuleList, "Tento modul nepoužívá vlastního zástupce databáze");
}

void TlxSetupApplications::AppModuleProxyDeleteMnuClick()
{
    RemoveProxy<TModuleRow>(*FAppModuleList);
}

// The test writes its own progress lines and messages; nothing on the page changes.
void TlxSetupApplications::SupportTestBtnClick()
{
    Model().SupportTest(FActiveLicName);
}

void TlxSetupApplications::TestEdiClick(TAppVersionKind Kind)
{
    if (FUpdate)
        return;
    SendBox(FTestSends[Kind], FTestEdi[Kind], [Kind](const TApplicationsModel& Server, const QString& LicName, bool Checked) {
        return Server.SetVersionTest(LicName, Kind, Checked);
    });
}

// Each change queues a send of the text as it is then, through the sender of that kind; the text
// is read as a version by AppVersionValue, so "abc" sends 0.
void TlxSetupApplications::VersionEdiChange(TAppVersionKind Kind)
{
    if (FUpdate)
        return;
    // A version the server refused stays in the edit as the user typed it.
    FVersionSends[Kind].Send(
        FActiveLicName, [this, LicName = FActiveLicName, Kind, Text = FVersionEdi[Kind]->text()] {
            Model().SetVersion(LicName, Kind, Text);
        });
}

void TlxSetupApplications::AutoUpdateEdiClick(TAppVersionKind Kind)
{
    if (FUpdate)
        return;
    SendBox(FAutoUpdateSends[Kind], FAutoUpdateEdi[Kind],
        [Kind](const TApplicationsModel& Server, const QString& LicName, bool Checked) {
            return Server.SetAutoUpdate(LicName, Kind, Checked);
        });
}

// Reloads the whole page, not just the version rows.
void TlxSetupApplications::RefreshBtnClick()
{
    DoOnShow();
}

void TlxSetupApplications::ArchiveAutoCleanedEdiClick()
{
    if (FUpdate)
        return;
    SendBox(FArchiveAutoCleanedSends, FArchiveAutoCleanedEdi,
        [](const TApplicationsModel& Server, const QString& LicName, bool Checked) {
            return Server.SetArchiveAutoCleaning(LicName, Checked);
        });
}

// The time is taken when the edit changes, not when the send runs.
void TlxSetupApplications::ArchiveAutoTimeEdiChange()
{
    if (FUpdate)
        return;
    FArchiveAutoTimeSends.Send(
        FActiveLicName, [this, LicName = FActiveLicName, Time = FArchiveAutoTimeEdi->Time()] {
            Model().SetArchiveAutoTime(LicName, Time);
        });
}

// The value is taken at the change; a text that is no number sends no value, which the model tells
// instead of sending.
void TlxSetupApplications::ArchiveActDurabilityEdiChange()
{
    if (FUpdate)
        return;
    FArchiveActDurabilitySends.Send(FActiveLicName,
        [this, LicName = FActiveLicName, Given = Months(*FArchiveActDurabilityEdi)] {
            Model().SetArchiveActDurability(LicName, Given);
        });
}

// Runs when editing ends, not on each change, so a number typed digit by digit sets the maximum
// once; an unreadable value leaves the maximum as it was.
void TlxSetupApplications::ArchiveActDurabilityEdiExit()
{
    // A lower maximum may lower the documentation's value: its change handler sends that.
    const Variant Maximum = FArchiveActDurabilityEdi->Value();
    if (!Maximum.IsNull())
        FArchiveDocDurabilityEdi->SetMaxValue(Maximum);
}

void TlxSetupApplications::ArchiveDocDurabilityEdiChange()
{
    if (FUpdate)
        return;
    FArchiveDocDurabilitySends.Send(FActiveLicName,
        [this, LicName = FActiveLicName, Given = Months(*FArchiveDocDurabilityEdi)] {
            Model().SetArchiveDocDurability(LicName, Given);
        });
}

// Each archive button asks its question and starts its action in the model; nothing on the page
// reloads afterwards.
void TlxSetupApplications::ArchiveCleanForceBtnClick()
{
    Model().ForceArchive(FActiveLicName, assCleaning);
}

void TlxSetupApplications::ArchiveRestrucBtnClick()
{
    Model().ForceArchive(FActiveLicName, assRestruc);
}

void TlxSetupApplications::ArchivePackBtnClick()
{
    Model().ForceArchive(FActiveLicName, assPack);
}

// Shows the chosen application's information lines, or the error's text in their place; without a
// setup the memo is cleared.
void TlxSetupApplications::UpdateArchiveInfo()
{
    FArchiveInfoEdi->SetLines(lxSetup ? Model().ArchiveInfo(FActiveLicName) : QStringList());
}
