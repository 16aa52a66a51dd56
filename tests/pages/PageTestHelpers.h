#pragma once
#include "console/soap/LumerixController.h"
#include "pages/shared/SelectDirModel.h"
#include "pages/shared/TSelectDirDlg.h"
#include "tests/server/TestServer.h"
#include "ui/reports/Progress.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>

#include <gtest/gtest.h>

// Helpers the page tests share.

// The control of type T named Name under Parent; a test expectation fails when there is none.
template <class T> T* Control(QObject& Parent, const char* Name)
{
    auto* Found = Parent.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

// What a password edit shows for each of its characters; the null character when it shows its
// text.
inline QChar PasswordMark(QLineEdit& Edit)
{
    if (Edit.echoMode() != QLineEdit::Password)
        return QChar();
    return QChar(Edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &Edit));
}

// The progress window of a run, recorded into Lines: "init " with its caption, each line and
// "done" at its end.
class TRecordingWindow : public TProgressWindow
{
public:
    explicit TRecordingWindow(QStringList& Lines)
        : FLines(Lines)
    {
    }
    void ProgressInit(TProgressMode, std::int64_t, const QString& Caption, const TMarkup&) override
    {
        FLines.append(QStringLiteral("init ") + Caption);
    }
    void ProgressDone() override { FLines.append(QStringLiteral("done")); }
    void ProgressMessage(const QString& LogText) override { FLines.append(LogText); }
    void ProgressIncrement(std::int64_t, bool) override {}

private:
    QStringList& FLines;
};

// Answers the folder picker Shown by choosing the folder at Path among the rows it shows; a test
// failure when Shown is no folder picker or shows no such folder.
inline void PickFolderIn(QDialog& Shown, const QString& Path)
{
    auto* Dialog = qobject_cast<TSelectDirDlg*>(&Shown);
    ASSERT_NE(Dialog, nullptr);
    auto& View = *Dialog->findChild<TcrTreeView*>(QStringLiteral("Tree"));
    for (TVtNode Node = View.Store().GetFirst(); Node; Node = View.Store().GetNextNoInit(Node)) {
        View.Store().InitNode(Node);
        const TDirNode* Dir = View.NodeData<TDirNode*>(Node);
        if (Dir && Dir->Path == Path) {
            View.SetFocusedNode(Node);
            Dialog->UpdateButtons();
            Dialog->OkBtnClick();
            return;
        }
    }
    ADD_FAILURE() << "no folder " << Path.toStdString();
}

// The argument Argument of each call of Operation that Server took, in the order of the calls, as
// text.
inline QStringList CallArgs(const TTestServer& Server, const char* Operation, const char* Argument)
{
    QStringList Result;
    for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation)))
        Result << Entry.Arg(QString::fromLatin1(Argument)).ToText();
    return Result;
}

// Each call of Operation that Server took, as its arguments after the session's two joined by
// "|", in the order of the calls.
inline QStringList CallsOf(const TTestServer& Server, const char* Operation)
{
    QStringList Result;
    for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation))) {
        QStringList Args;
        for (std::size_t Index = 2; Index < Entry.Args.size(); ++Index)
            Args << Entry.Args[Index].ToText();
        Result << Args.join(QLatin1Char('|'));
    }
    return Result;
}

// Runs Act while Server answers Operation with Text, and expects that nothing Act called changed
// the server (each call was a quick, poll or read call).
inline void WithOnlyReadsAnswered(
    TTestServer& Server, const char* Operation, const QString& Text, const std::function<void()>& Act)
{
    const std::size_t Before = Server.Journal().size();
    Server.InjectFault(QString::fromLatin1(Operation), TTestFault::Answer(Text));
    Act();
    Server.ClearFaults();
    const std::vector<TJournalEntry> Journal = Server.Journal();
    for (std::size_t Index = Before; Index < Journal.size(); ++Index) {
        const TLumerixControllerCallKind Kind
            = LumerixControllerOperations()[std::size_t(Journal[Index].OperationIndex)].Kind;
        EXPECT_TRUE(Kind == ckQuick || Kind == ckPoll || Kind == ckRead) << Journal[Index].Operation.toStdString();
    }
}
