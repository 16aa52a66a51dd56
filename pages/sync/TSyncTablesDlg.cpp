#include "pages/sync/TSyncTablesDlg.h"

// Placeholder until the dialog is written: the dialog is cancelled at once.
bool TSyncTablesDlg::Execute(const TSyncProjectCfg&, quint32, const TSyncServerLicences&,
    const QStringList&, TSyncProjectTableRecs&, QWidget*)
{
    return false;
}
