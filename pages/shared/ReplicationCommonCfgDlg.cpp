/*
 * Copies the settings into locals bound to an input dialog's fields, and writes them back to Cfg
 * only after the dialog is accepted.
 */
#include "pages/shared/ReplicationCommonCfgDlg.h"

#include "ui/dialogs/InputEditDlg.h"

#include <QStringList>

bool EditReplicationCommonCfg(QWidget* Owner, const QString& Title, TReplicationCommonCfg& Cfg,
    const TReplicationCommonCfg& Defaults)
{
    std::uint16_t Port = Cfg.Port;
    // The fallback to 1 applies only when the module has no limit, and then the field is not added
    // and the value is never written back.
    int MaxDownloads = Cfg.MaxDownloads.value_or(Defaults.MaxDownloads.value_or(1));
    int Level = int(Cfg.LogLevel);
    TInputEditDlg Dialog(Owner);
    Dialog.AddWord(QStringLiteral("Port"), 60, Port, 0, 9999, 0, QString(), TInputParams {ipRequired});
    if (Defaults.MaxDownloads)
        Dialog.AddInteger(QStringLiteral("Max. procesů pro stahování"), 60, MaxDownloads, 1, 12, 1);
    Dialog.AddCombo(QStringLiteral("Úroveň zpráv"), 120, Level,
        QStringList(MsgTypeCaptions.begin(), MsgTypeCaptions.end()));
    if (!Dialog.Execute(Title))
        return false;
    Cfg.Port = Port;
    if (Defaults.MaxDownloads)
        Cfg.MaxDownloads = MaxDownloads;
    // A combo without a selection gives a negative index, which keeps the previous level.
    if (Level >= 0)
        Cfg.LogLevel = TMsgType(Level);
    return true;
}
