#include "ui/style/DialogWait.h"

#include "foundation/Task.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <functional>
#include <utility>

namespace {

// Tells Ended each time the dialog is hidden by the program (accept, reject, done, hide; a
// minimised window goes on) and when it is destroyed.
class TDialogEnd : public QObject
{
public:
    TDialogEnd(QDialog& Dialog, std::function<void()> Ended)
        : FEnded(std::move(Ended))
    {
        Dialog.installEventFilter(this);
        connect(&Dialog, &QObject::destroyed, this, [this] { FEnded(); });
    }
    void SetEnded(std::function<void()> Ended) { FEnded = std::move(Ended); }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Hide && !Event->spontaneous())
            FEnded();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FEnded;
};

// Shows Dialog modal: window-modal to its owner, or to the whole program when it has none. The
// modality it was made with comes back once it ends.
void OpenModal(QDialog& Dialog)
{
    if (Dialog.parentWidget()) {
        Dialog.open();
        return;
    }
    const bool Set = Dialog.testAttribute(Qt::WA_SetWindowModality);
    const Qt::WindowModality Was = Dialog.windowModality();
    Dialog.setWindowModality(Qt::ApplicationModal);
    Dialog.setAttribute(Qt::WA_SetWindowModality, Set);
    QObject::connect(
        &Dialog, &QDialog::finished, &Dialog,
        [&Dialog, Was, Set] {
            Dialog.setWindowModality(Was);
            Dialog.setAttribute(Qt::WA_SetWindowModality, Set);
        },
        Qt::SingleShotConnection);
    Dialog.setResult(0);
    Dialog.show();
}

}  // namespace

int WaitForDialog(QDialog& Dialog)
{
    const QPointer<QDialog> Shown(&Dialog);
    if (!TaskMayWait()) {
        // As QDialog::exec, except that a dialog closed while it still showed (a form that fills
        // itself, closed by code that ran meanwhile) has ended, where exec would go on to wait
        // in a loop that nothing ends.
        QEventLoop Loop;
        TDialogEnd End(Dialog, [&Loop] { Loop.exit(); });
        OpenModal(Dialog);
        if (Shown && Shown->isVisible())
            Loop.exec(QEventLoop::DialogExec);  // the one nested loop left: see the header
        return Shown ? Shown->result() : int(QDialog::Rejected);
    }
    if (TaskCancelled())
        return QDialog::Rejected;
    TDialogEnd End(Dialog, [] {});
    OpenModal(Dialog);
    while (Shown && Shown->isVisible()) {
        SuspendTask([&End](std::function<void()> Wake) { End.SetEnded(std::move(Wake)); }, TTaskWait::User);
        End.SetEnded([] {});
        if (TaskCancelled()) {
            if (Shown && Shown->isVisible())
                Shown->reject();
            return QDialog::Rejected;
        }
    }
    return Shown ? Shown->result() : int(QDialog::Rejected);
}
