#pragma once
#include "console/soap/LumerixController.h"
#include "tests/server/TestServer.h"
#include "tests/ui/DrawnClicks.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/ResourceLookup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSpontaneKeyEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// What the page tests that click on drawn parts of a page use besides DrawnClicks.h.

// The console's shared pictures while it lives, read from the common resource file that the page
// tests' build puts beside each test program, so that the trees draw their images and state
// images as the console draws them (without it they draw none). A test failure when the file
// gives no pictures. Main thread.
class TConsolePictures
{
public:
    TConsolePictures()
    {
        LoadResourceLibraries();
        FResources = std::make_unique<TAplikRes>();
        EXPECT_GT(FResources->Images()->ImageCount(), 0) << "no common resource file beside the test";
    }
    ~TConsolePictures()
    {
        FResources.reset();
        FreeResourceLibraries();
    }
    TConsolePictures(const TConsolePictures&) = delete;
    TConsolePictures& operator=(const TConsolePictures&) = delete;

private:
    std::unique_ptr<TAplikRes> FResources;
};

// The operations of the calls in Server's journal that change the server (actions, server work and
// upload parts), in the order of the calls.
inline QStringList ChangingCalls(const TTestServer& Server)
{
    QStringList Result;
    const auto Operations = LumerixControllerOperations();
    for (const TJournalEntry& Entry : Server.Journal()) {
        if (Entry.OperationIndex < 0 || std::size_t(Entry.OperationIndex) >= Operations.size())
            continue;
        const TLumerixControllerCallKind Kind = Operations[std::size_t(Entry.OperationIndex)].Kind;
        if (Kind == ckAction || Kind == ckServerWork || Kind == ckUploadPart)
            Result << Entry.Operation;
    }
    return Result;
}

// Input given later through a window, at places taken from what the window shows now: a test
// takes them before a call waits and gives the input while it waits, as a user does who acts on
// what he sees.

// The point of Widget's top-level window at the middle of Rect, in Widget's coordinates.
inline QPoint WindowPoint(const QWidget& Widget, const QRect& Rect)
{
    return Widget.mapTo(Widget.window(), Rect.center());
}
inline QPoint WindowPoint(const QWidget& Widget)
{
    return WindowPoint(Widget, Widget.rect());
}

// A click of the left button at Point of Window, as a display delivers it (to the window, which
// hands it on to the widget under it). It runs no events afterwards.
inline void ClickWindowAt(QWidget& Window, QPoint Point)
{
    QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, Qt::NoModifier, Point);
}

// The keys of Text (Latin-1 letters), typed through Window as a display delivers them to the
// widget with the focus.
inline void TypeThroughWindow(QWidget& Window, const QString& Text)
{
    for (const QChar Each : Text)
        QTest::keyClick(Window.windowHandle(), Each.toLatin1());
}

// The close button of Window's frame, pressed as the platform delivers it: a spontaneous closing of
// the window. Given where the display's input runs (the test's own body, GiveAsTheDisplay, the
// action of WhenServerHolds), it is a user's action of its own. While a modal window blocks Window,
// Qt drops the platform's close, and so does this.
inline void CloseAsTheUser(QWidget& Window)
{
    if (const QWindow* Modal = QGuiApplication::modalWindow(); Modal && Modal != Window.windowHandle())
        return;
    QCloseEvent Close;
    QSpontaneKeyEvent::setSpontaneous(&Close);
    QCoreApplication::instance()->notify(Window.windowHandle(), &Close);
}
