#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// "Vybrat tabulky": picks tables from AllTables for a project; true when the user confirmed with
// OK, and SelectTables then holds the chosen names.
class TSelectTablesDlg
{
public:
    static bool Execute(const QString& ProjectName, const QStringList& AllTables,
        const QStringList& UsedTables, QStringList& SelectTables, QWidget* Owner = nullptr);
};
