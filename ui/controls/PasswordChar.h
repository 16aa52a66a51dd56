#pragma once
#include <QChar>

class QLineEdit;

// Hides the text of Edit behind PasswordChar (not null), one per character, in place of the
// style's own dot: the edits' PasswordChar property. The style that draws the mark belongs to
// Edit. Main thread only.
void SetPasswordChar(QLineEdit& Edit, QChar PasswordChar);
