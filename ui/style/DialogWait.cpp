#include "ui/style/DialogWait.h"

#include "foundation/Task.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

bool WaitsEnded = false;  // EndWaitsForUser has run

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

// Ends Dialog as its cancel would; hides it when its reject leaves it shown.
void EndAsCancelled(QDialog& Dialog)
{
    const QPointer<QDialog> Alive(&Dialog);
    Dialog.reject();
    if (Alive && Alive->isVisible())
        Alive->hide();
}

// Whether Ancestor is one of Widget's parents, through its windows too.
bool Owns(const QWidget* Ancestor, const QWidget* Widget)
{
    for (const QWidget* Each = Widget->parentWidget(); Each; Each = Each->parentWidget()) {
        if (Each == Ancestor)
            return true;
    }
    return false;
}

}  // namespace

int WaitForDialog(QDialog& Dialog)
{
    if (WaitsEnded) {
        Dialog.reject();
        return Dialog.result();
    }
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

void EndWaitsForUser(const QWidget* Main)
{
    WaitsEnded = true;
    // The innermost first: the modal window on top, then a dialog that no other open one belongs
    // to. Each ends once; what its end opens or closes meanwhile is looked at again.
    std::vector<QPointer<QDialog>> Done;
    const auto Open = [&Done, Main](QWidget* Window) -> QDialog* {
        auto* Dialog = qobject_cast<QDialog*>(Window);
        if (!Dialog || Dialog == Main || !Dialog->isVisible())
            return nullptr;
        for (const QPointer<QDialog>& Each : Done) {
            if (Each == Dialog)
                return nullptr;
        }
        return Dialog;
    };
    for (;;) {
        QDialog* Next = Open(QApplication::activeModalWidget());
        if (!Next) {
            std::vector<QDialog*> Shown;
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                if (QDialog* Dialog = Open(Window))
                    Shown.push_back(Dialog);
            }
            for (QDialog* Dialog : Shown) {
                const bool Outer = std::any_of(Shown.begin(), Shown.end(),
                    [Dialog](const QDialog* Other) { return Owns(Dialog, Other); });
                if (!Outer) {
                    Next = Dialog;
                    break;
                }
            }
        }
        if (!Next)
            return;
        Done.emplace_back(Next);
        EndAsCancelled(*Next);
    }
}

bool WaitsForUserEnded()
{
    return WaitsEnded;
}
