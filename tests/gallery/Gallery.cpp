// The screenshot gallery: renders the toolkit's controls, dialogs and windows into PNG files
// (scripts/screenshots runs it under Xvfb and writes build/screenshots/).
//
// HOW TO ADD YOUR WINDOW OR CONTROL: add a file tests/gallery/<Topic>Shots.cpp (every .cpp in
// this folder is compiled in) holding one or more
//
//     GALLERY_SHOT("TcrEditStates", [] { return MakeEditStates(); });
//
// at namespace scope. The function returns a new top-level widget in the state to show; a dialog
// is built and filled but not executed. The name becomes the file name <name>.png. Link further
// libraries in tests/gallery/CMakeLists.txt. Helpers for state rows are in GallerySupport.h.
#include "tests/gallery/Gallery.h"

#include "tests/app/MeasureDisplay.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/ResourceLookup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>

namespace {

std::map<QString, std::function<QWidget*()>>& Shots()
{
    static std::map<QString, std::function<QWidget*()>> Registered;
    return Registered;
}

// The longest wait for a shot to be drawn: only a hang reaches it, however slow the machine.
constexpr int kHangMs = 120000;

// Ends its loop at the first paint of the watched window (its own or a control's in it).
class TPaintWait : public QObject
{
public:
    TPaintWait(QWidget& Window, QEventLoop& Loop)
        : FWindow(Window)
        , FLoop(Loop)
    {
        qApp->installEventFilter(this);
    }
    ~TPaintWait() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && Watched->isWidgetType()
            && static_cast<QWidget*>(Watched)->window() == &FWindow) {
            Painted = true;
            FLoop.quit();
        }
        return QObject::eventFilter(Watched, Event);
    }

    bool Painted = false;

private:
    QWidget& FWindow;
    QEventLoop& FLoop;
};

// Shows Widget and waits until it is drawn: painted on the screen, then what its showing posted
// (a form's work after showing, a shot's own last touches) has run and its layouts are done. A
// widget that Make showed already is painted anew. False when no paint comes within kHangMs.
bool ShowDrawn(QWidget& Widget)
{
    QEventLoop Loop;
    TPaintWait Wait(Widget, Loop);
    Widget.show();
    Widget.update();
    QTimer::singleShot(kHangMs, &Loop, &QEventLoop::quit);
    if (!Wait.Painted)
        Loop.exec();
    QCoreApplication::sendPostedEvents();
    return Wait.Painted;
}

}  // namespace

bool RegisterGalleryShot(const QString& Name, std::function<QWidget*()> Make)
{
    Shots()[Name] = std::move(Make);
    return true;
}

namespace {

constexpr char kUsage[] = "usage: lumerix-gallery OUTPUT_DIR [NAME ...]\n"
                          "  writes every shot (or the NAMEs given) to OUTPUT_DIR as NAME.png;\n"
                          "  -h, --help prints this usage and the shots' names\n";

void PrintNames(std::FILE* Stream)
{
    std::fprintf(Stream, "shots:\n");
    for (const auto& Shot : Shots())
        std::fprintf(Stream, "  %s\n", qPrintable(Shot.first));
}

}  // namespace

// lumerix-gallery OUTPUT_DIR [NAME ...]: writes every shot (or the named ones) to OUTPUT_DIR. The
// words are checked before anything is made: a word it does not know, or a name that no shot has,
// gets the usage and the known names on stderr and exit status 2, and nothing is written.
int main(int argc, char** argv)
{
    QStringList Arguments;
    for (int Index = 1; Index < argc; ++Index)
        Arguments << QString::fromLocal8Bit(argv[Index]);
    if (Arguments.contains(QStringLiteral("--help")) || Arguments.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        PrintNames(stdout);
        return 0;
    }
    QStringList Unknown;
    for (qsizetype Index = 0; Index < Arguments.size(); ++Index) {
        const QString& Word = Arguments[Index];
        if (Word.startsWith(QLatin1Char('-')) || (Index > 0 && Shots().count(Word) == 0))
            Unknown << Word;
    }
    if (Arguments.isEmpty() || !Unknown.isEmpty()) {
        if (!Unknown.isEmpty())
            std::fprintf(stderr, "lumerix-gallery: no such shot or option: %s\n",
                qPrintable(Unknown.join(QStringLiteral(", "))));
        std::fputs(kUsage, stderr);
        PrintNames(stderr);
        return 2;
    }
    if (const int NoDisplay = CheckDisplay("lumerix-gallery"); NoDisplay >= 0)
        return NoDisplay;

    QApplication Application(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    // A caret that does not blink: a picture never shows the moment it was taken.
    QApplication::setCursorFlashTime(0);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSize(8);
    QApplication::setFont(Font);
    const QDir Output(Arguments[0]);
    if (!QDir().mkpath(Output.path())) {
        std::fprintf(stderr, "lumerix-gallery: cannot create %s\n", qPrintable(Output.path()));
        return 1;
    }
    const QStringList Only = Arguments.mid(1);
    // The resource files and the shared resource module, as the console's start-up makes them.
    ApplicationTitle = QStringLiteral("Lumerix ovládací centrum");
    LoadResourceLibraries();
    TAplikRes Resources;
    int Failures = 0;
    for (const auto& [Name, Make] : Shots()) {
        if (!Only.isEmpty() && !Only.contains(Name)) {
            continue;
        }
        std::unique_ptr<QWidget> Widget(Make());
        const QString File = Output.filePath(Name + QStringLiteral(".png"));
        if (!ShowDrawn(*Widget)) {
            std::fprintf(stderr, "lumerix-gallery: %s was not drawn within %d s\n", qPrintable(Name), kHangMs / 1000);
            ++Failures;
            continue;
        }
        if (!Widget->grab().toImage().save(File)) {
            std::fprintf(stderr, "lumerix-gallery: cannot write %s\n", qPrintable(File));
            ++Failures;
            continue;
        }
        std::printf("%s\n", qPrintable(File));
    }
    return Failures == 0 ? 0 : 1;
}
