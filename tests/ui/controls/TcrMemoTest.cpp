#include "ui/controls/TcrMemo.h"

#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TcrMemo, EscapeCancelsTheDialog)
{
    QDialog Dialog;
    auto* Memo = new TcrMemo(&Dialog);
    bool Rejected = false;
    QObject::connect(&Dialog, &QDialog::rejected, [&] { Rejected = true; });
    Dialog.show();
    QTest::keyClicks(Memo, QStringLiteral("text"));
    QTest::keyClick(Memo, Qt::Key_Escape);
    EXPECT_TRUE(Rejected);
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("text"));
}

TEST(TcrMemo, BackgroundFollowsTheState)
{
    TcrMemo Memo;
    Memo.SetIndicateAsRequired(true);
    EXPECT_EQ(Memo.Color(), ProfileColor(ceFillRequired));
    Memo.setReadOnly(true);
    EXPECT_EQ(Memo.Color(), ProfileColor(ceFillReadOnly));
    EXPECT_EQ(Memo.palette().color(QPalette::Base), ProfileColor(ceFillReadOnly));
}

}  // namespace
