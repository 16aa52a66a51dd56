#pragma once
#include "ui/forms/TxForm.h"

#include <QString>
#include <QStringList>

#include <vector>

class QToolButton;
class TcrTreeView;

// One table the picker offers; a table already in use is shown but cannot be chosen.
struct TOfferedTable
{
    QString Name;
    bool Used = false;
    bool operator==(const TOfferedTable&) const = default;
};

// The tables the picker offers, in the order of AllTables: every one but the lock tables
// ("..._LOCK"), the project's own action and request tables (ProjectName + "_ACT" and "_REQ")
// and the archive's tables ("Archive_Db", "Archive_Act"), each compared ignoring letter case; a
// name among UsedTables (ignoring letter case) is marked used.
std::vector<TOfferedTable> SelectTablesOffered(
    const QString& ProjectName, const QStringList& AllTables, const QStringList& UsedTables);

// The modal picker of tables to share ("Vybrat tabulky"): a list with multiple selection. Makes
// no server call.
class TSelectTablesDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the picker over Owner (none: the active modal window); on OK SelectTables becomes
    // the chosen names (in list order, each once, none of the used ones) and the result is true.
    static bool Execute(const QString& ProjectName, const QStringList& AllTables, const QStringList& UsedTables,
        QStringList& SelectTables, QWidget* Owner = nullptr);

    TSelectTablesDlg(const QString& ProjectName, const QStringList& AllTables, const QStringList& UsedTables,
        QWidget* Owner = nullptr);

    // The names of the selected rows that may be chosen, in list order.
    QStringList Selected() const;
    const QStringList& SelectTables() const { return FSelectTables; }

    void OkBtnClick();

private:
    std::vector<TOfferedTable> FOffered;
    QStringList FSelectTables;
    TcrTreeView* FTree = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
