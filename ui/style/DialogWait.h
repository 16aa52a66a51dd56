#pragma once

class QDialog;
class QWidget;

// The one way the console waits for the user's answer in a dialog (a message, a question, a form
// the user fills). Inside a task (foundation/Task.h) the dialog opens modal without an event loop
// of its own: window-modal to its owner (open()), or to the whole program when it has none, and
// the task waits for the dialog's end as it waits for a server's answer. Meanwhile the window's
// own event loop runs everything else: the tick, a login, a page switch and the close see a task
// that waits and treat it by its kind. A task cancelled while it waits (the close, its host's
// end) closes the dialog (rejected, as Esc does) and goes on silent.
//
// Outside every task (a program's start before its event loop, a test's own body, and the close's
// own last message, which runs once everything else has ended) the dialog runs the modal loop of
// QDialog::exec: nothing that could run underneath it is left there.
//
// Once EndWaitsForUser has run, the dialog ends at once as its cancel would (reject), unshown.
//
// The dialog's result (QDialog::Rejected when it was closed by a cancel or destroyed). Main thread.
int WaitForDialog(QDialog& Dialog);

// From now on nothing waits for the user: for the close that a signal asks for, which nobody is
// there to answer. Every dialog open now but Main (a message, a question, a form, a file picker, a
// run's window and its review) ends as its Esc or cancel would (reject), the innermost first, so
// that the code that waited for it goes on as after a cancel ("Ne" of a question). A dialog that
// WaitForDialog would open later ends so at once, unshown. Called again, it ends what was opened
// since (another party's dialog runs its own loop). Main thread.
void EndWaitsForUser(const QWidget* Main);
// EndWaitsForUser has run.
bool WaitsForUserEnded();
