#pragma once
#include "pages/sync/SyncTypes.h"

#include <QStringList>

class QWidget;

// The tables dialog of a synchronisation project: the shared tables and their five permissions.
// Makes no server call; true when the user confirmed with OK, and Tables then holds the result.
class TSyncTablesDlg
{
public:
    static bool Execute(const TSyncProjectCfg& Cfg, quint32 ServerId,
        const TSyncServerLicences& Servers, const QStringList& TableNames,
        TSyncProjectTableRecs& Tables, QWidget* Owner = nullptr);
};
