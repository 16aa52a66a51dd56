/*
 * Registers one picture of TMultiProgressDlg after two ProgressInit calls, the first advanced 1 of
 * 4 and the second 5 of 10, followed by log messages.
 */
#include "tests/gallery/Gallery.h"

#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"

namespace {

// A run of two levels part way through, with a log that has grown past the window.
GALLERY_SHOT("MultiProgressDlg", [] {
    auto* Dialog = new TMultiProgressDlg;
    Dialog->ProgressInit(pmProgress, 4, QStringLiteral("Načtení záznamů"), SProgressTerminateMsg);
    Dialog->ProgressIncrement(1, false);
    Dialog->ProgressInit(pmProgress, 10, QStringLiteral("Telemetrie"), SProgressTerminateMsg);
    Dialog->ProgressIncrement(5, false);
    // The log gets a plain line with markup, then lines prefixed with the info, warning and error
    // marks, then a closing plain line.
    Dialog->ProgressMessage(QStringLiteral("Tabulka <b>Telemetry</b> otevřena."));
    Dialog->ProgressMessage(SProgressInfoMark.Text() + QStringLiteral("Načteno 12 480 záznamů."));
    Dialog->ProgressMessage(SProgressWarningMark.Text() + QStringLiteral("Záznam 518 nemá čas."));
    Dialog->ProgressMessage(SProgressErrorMark.Text() + QStringLiteral("Záznam 977 nelze přečíst."));
    Dialog->ProgressMessage(QStringLiteral("Pokračuje se dalším souborem."));
    return Dialog;
});

}  // namespace
