#pragma once
#include "tests/pages/PageFixture.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QToolButton>

#include <functional>
#include <memory>

// Drives the synchronisation dialogs, which make no server call: messages are recorded, and the
// next modal dialog is answered by OnNext.
class TSyncDlgFixture : public TConsoleFixture
{
protected:
    // Respond runs on the next modal dialog; a dialog it leaves open is cancelled.
    void OnNext(std::function<void(QDialog&)> Respond) { FNext = std::make_unique<TNextDialog>(std::move(Respond)); }
    bool Answered() const { return FNext && FNext->Answered(); }

    template<class T = QWidget>
    static T* Child(QWidget& Dialog, const char* Name)
    {
        T* Found = Dialog.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    static TcrTreeView& Tree(QWidget& Dialog) { return *Child<TcrTreeView>(Dialog, "Tree"); }
    static void Click(QWidget& Dialog, const char* Name) { Child<QToolButton>(Dialog, Name)->click(); }

    std::unique_ptr<TNextDialog> FNext;
};
