/*
 * Works out which tables the picker offers, then shows them in one list. Lock tables and the
 * project's own tables are left out, and tables already in use appear but are disabled. Each row
 * stores an index into FOffered, which is set once in the constructor, so the indexes stay valid.
 * On OK, the selected enabled rows are collected in list order, and names with the same NameKey
 * are kept once.
 */
#include "pages/shared/TSelectTablesDlg.h"

#include "foundation/TextRules.h"
#include "pages/shared/DialogKit.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The NameKeys of the tables a project keeps for itself and the archive's, which the picker never
// offers.
QSet<QString> OwnTables(const QString& ProjectName)
{
    // Keys go through NameKey so that the check at the listing compares like with like; for
    // project "Parc" the keys come from "Parc_ACT" and "Parc_REQ".
    return {NameKey(ProjectName + QStringLiteral("_ACT")),
        NameKey(ProjectName + QStringLiteral("_REQ")), NameKey(QStringLiteral("Archive_Db")),
        NameKey(QStringLiteral("Archive_Act"))};
}

}  // namespace

std::vector<TOfferedTable> SelectTablesOffered(
    const QString& ProjectName, const QStringList& AllTables, const QStringList& UsedTables)
{
    const QSet<QString> Own = OwnTables(ProjectName);
    QSet<QString> Used;
    Used.reserve(UsedTables.size());
    for (const QString& Name : UsedTables)
        Used.insert(NameKey(Name));
    std::vector<TOfferedTable> Offered;
    QString Key;
    // One Key buffer is reused for every name. A name ending in "_LOCK" in any case, such as
    // "Parcely_lock", is dropped. Used tables stay in the list with the flag set.
    for (const QString& Name : AllTables) {
        NameKeyInto(Name, Key);
        if (!Name.endsWith(QStringLiteral("_LOCK"), Qt::CaseInsensitive) && !Own.contains(Key))
            Offered.push_back({Name, Used.contains(Key)});
    }
    return Offered;
}

bool TSelectTablesDlg::Execute(const QString& ProjectName, const QStringList& AllTables,
    const QStringList& UsedTables, QStringList& SelectTables, QWidget* Owner)
{
    // Without Owner, the dialog is parented to the active modal widget, if there is one.
    TSelectTablesDlg Dialog(ProjectName, AllTables, UsedTables, Owner ? Owner : QApplication::activeModalWidget());
    if (!Dialog.DoExecute())
        return false;
    SelectTables = Dialog.SelectTables();
    return true;
}

TSelectTablesDlg::TSelectTablesDlg(
    const QString& ProjectName, const QStringList& AllTables, const QStringList& UsedTables, QWidget* Owner)
    : TxForm(Owner)
    , FOffered(SelectTablesOffered(ProjectName, AllTables, UsedTables))
{
    setObjectName(QStringLiteral("SelectTablesDlg"));
    setWindowTitle(QStringLiteral("Vybrat tabulky"));
    resize(280, 400);

    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->Images = SharedImage;
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.MiscOptions.Exclude(toEditOnClick);
    Options.MiscOptions.Exclude(toToggleOnDblClick);
    Options.PaintOptions = {toHideFocusRect};
    Options.SelectionOptions = {toFullRowSelect, toMultiSelect};
    FTree->SetTreeOptions(Options);
    FTree->IncrementalSearch = isAll;
    // Rows hold an index into FOffered rather than the name.
    FTree->Store().SetNodeDataType<int>();
    FTree->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = FOffered[static_cast<size_t>(FTree->NodeData<int>(Node))].Name;
    };
    FTree->OnPaintText = [this](TVtNode Node, int, TVtTextType, TVtCellLook& Look) {
        // Used tables are drawn grey.
        if (FTree->Store().Disabled(Node))
            Look.Color = QColor(0x80, 0x80, 0x80);
    };
    // A double click accepts the current selection at once.
    FTree->OnDblClick = [this] { OkBtnClick(); };
    FTree->BeginUpdate();
    for (size_t Index = 0; Index < FOffered.size(); ++Index) {
        const TVtNode Node = FTree->AddChild(TVtNode());
        FTree->NodeData<int>(Node) = static_cast<int>(Index);
        // Disabled rows are skipped by Selected even if they end up selected.
        FTree->Store().SetDisabled(Node, FOffered[Index].Used);
    }
    FTree->EndUpdate();

    QHBoxLayout* Buttons = OkCloseRow(*this, FOkBtn, FCancelBtn);
    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Buttons);
}

QStringList TSelectTablesDlg::Selected() const
{
    QStringList Names;
    QSet<QString> Chosen;
    // The rows are walked in order, so the result keeps the order of the list.
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node)) {
        if (!FTree->Store().Selected(Node) || FTree->Store().Disabled(Node))
            continue;
        const QString& Name = FOffered[static_cast<size_t>(FTree->NodeData<int>(Node))].Name;
        QString Key = NameKey(Name);
        // Two offered names with the same NameKey yield only the first selected one.
        if (Chosen.contains(Key))
            continue;
        Chosen.insert(std::move(Key));
        Names << Name;
    }
    return Names;
}

void TSelectTablesDlg::OkBtnClick()
{
    FSelectTables = Selected();
    accept();
}
