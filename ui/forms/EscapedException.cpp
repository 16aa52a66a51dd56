/*
 * Rethrows the escaped exception to read its text, then either only logs it or also shows it once
 * as an error message. Told and Telling are statics kept across calls; they stop repeats of a text
 * and stop a failure escaping while the message is shown from opening another.
 */
#include "ui/forms/EscapedException.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "ui/forms/Messages.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

namespace {

// The texts told so far; beyond this many, escaped exceptions are only logged.
constexpr qsizetype kMaxTold = 32;

}  // namespace

void ReportEscapedException(const std::exception_ptr& Error)
{
    static QSet<QString> Told;
    static bool Telling = false;
    QString Text;
    try {
        std::rethrow_exception(Error);
    } catch (const Exception& Escaped) {
        Text = Escaped.Message();
    } catch (const std::exception& Escaped) {
        Text = QString::fromUtf8(Escaped.what());
    } catch (...) {
        Text = QStringLiteral("neznámá výjimka");
    }
    const auto Logged = [&Text] {
        WriteLog(
            mtErr, (TMarkup("Neošetřená výjimka v obsluze události: ") + MessageText(Text)).Text());
    };
    const QCoreApplication* Application = QCoreApplication::instance();
    const bool MainThread = Application && QThread::currentThread() == Application->thread();
    // Past 32 distinct texts, nothing more is shown, only logged.
    if (!MainThread || Telling || SilentMode || Told.contains(Text) || Told.size() >= kMaxTold) {
        Logged();
        return;
    }
    Told.insert(Text);
    // Telling stays true while the message runs its own event loop, so any failure reaching here
    // meanwhile returns early. A failure to show the message is still logged.
    Telling = true;
    try {
        MessageError(SUnexpectedModuleError, {MessageText(ExeBaseName()), MessageText(Text)}, 0);
    } catch (...) {
        Logged();
    }
    Telling = false;
}
