#include "pages/shared/TSelectTablesDlg.h"

// Placeholder until the picker is written: the picker is cancelled at once.
bool TSelectTablesDlg::Execute(
    const QString&, const QStringList&, const QStringList&, QStringList&, QWidget*)
{
    return false;
}
