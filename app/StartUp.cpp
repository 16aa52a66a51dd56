#include "app/StartUp.h"

#include "app/CloseSignals.h"
#include "app/PageTable.h"
#include "console/TlxSetup.h"
#include "console/soap/ControllerFactory.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextRules.h"
#include "gis/dmvs/WebServiceBindings.h"
#include "platform/registry/Registry.h"
#include "platform/system/CoreDumps.h"
#include "platform/system/ProgramFolders.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"
#include "ui/forms/TxForm.h"
#include "ui/style/AplikRes.h"
#include "ui/style/ResourceLookup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <exception>
#include <memory>

bool InstallQtTranslation()
{
    const QString Name = QStringLiteral("QtTranslation");
    delete qApp->findChild<QTranslator*>(Name, Qt::FindDirectChildrenOnly);
    // The widgets' texts are all in qtbase. The console speaks Czech only, so Qt's texts are Czech
    // beside it whatever the machine's locale.
    auto Translator = std::make_unique<QTranslator>();
    Translator->setObjectName(Name);
    if (!Translator->load(QStringLiteral("qtbase_cs"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    Translator->setParent(qApp);
    return QCoreApplication::installTranslator(Translator.release());
}

namespace {

// How long the program's end waits for the server calls still under way after the window closed
// (the logout, an action the close gave up on), once the close has waited for the pages' actions.
// Calls still under way then have their connections ended, which ends them at once.
constexpr int kEndCallsAtCloseMs = 250;
// Of the two seconds within which the program ends after "Zavřít" or a signal, what the two waits
// leave for the close's own work (the settings written, the pages freed) and the process's end.
constexpr int kCloseWorkMs = 750;
static_assert(kCloseWorkWaitMs + kEndCallsAtCloseMs + kCloseWorkMs <= 2000,
    "the program ends within two seconds of its close");

// Text as a sentence of a message: with a full stop at its end unless it has one of its own.
QString Sentence(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty() || Trimmed.endsWith(QLatin1Char('.'))
        || Trimmed.endsWith(QLatin1Char('!')) || Trimmed.endsWith(QLatin1Char('?')))
        return Trimmed;
    return Trimmed + QLatin1Char('.');
}

// The paragraph of a warning about the settings file; empty when the file can be used.
TMarkup SettingsFileProblem()
{
    const TRegistry Registry;
    if (Registry.ReadError().isEmpty())
        return TMarkup();
    return MessageText(Sentence(Registry.ReadError()))
        + "<br>Ovládací centrum začíná s výchozím nastavením a soubor ponechává, jak je.";
}

// The paragraph of a warning about the program folder; empty when the folder can be used.
TMarkup DataFolderProblem()
{
    try {
        ProgramDataDirectory();
        return TMarkup();
    } catch (const EProgramPathError& Error) {
        return MessageText(Sentence(Error.Message()))
            + "<br>Ovládací centrum běží bez souborů, které v této složce ukládá (protokol, "
              "uložená hesla, místní kopie logů serverů), a složku ponechává, jak je.";
    }
}

// One warning of the paragraphs that are not empty, a blank line between two; false when there
// was one.
bool WarnOnce(std::initializer_list<TMarkup> Paragraphs)
{
    TMarkup Shown;
    for (const TMarkup& Paragraph : Paragraphs) {
        if (Paragraph.IsEmpty())
            continue;
        if (!Shown.IsEmpty())
            Shown += "<br><br>";
        Shown += Paragraph;
    }
    if (Shown.IsEmpty())
        return true;
    MessageWarning(Shown, {}, 0);
    return false;
}

}  // namespace

bool CheckSettingsFile()
{
    return WarnOnce({SettingsFileProblem()});
}

bool CheckProgramFiles()
{
    return WarnOnce({DataFolderProblem(), SettingsFileProblem()});
}

void PrepareProcess()
{
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    // Every window keeps its placement in the registry.
    FormStorageNoRegistry = false;
    // Without a usable program folder there is no log: CheckProgramFiles tells the user so.
    try {
        LogFileName = ProgramDataDirectory() + ExeBaseName() + QStringLiteral(".log");
    } catch (const std::exception&) {
        LogFileName.clear();
    }
    // The server's interface and the web-service bindings register before the data-access back
    // end, so that a lookup by wire name finds the server's types first.
    RegisterWebServiceBindings();
    RegisterNexusBackEnd();
    // The title lives where the message dialogs and the progress window use it. It is not Qt's
    // application display name, which the platform would append to every window's own title.
    ApplicationTitle = QStringLiteral("Lumerix ovládací centrum");
    QApplication::setApplicationName(ApplicationTitle);
    // The pictures of the message dialogs and the buttons, before any window is made; the files
    // stay open until the application object goes.
    LoadResourceLibraries();
    qAddPostRoutine(FreeResourceLibraries);
    if (!InstallQtTranslation())
        WriteLog(mtWrn, QStringLiteral("PrepareProcess: Qt's Czech translation was not found"));
}

TConsoleStart::TConsoleStart() = default;
TConsoleStart::TConsoleStart(TConsoleStart&&) noexcept = default;
TConsoleStart::~TConsoleStart()
{
    Window.reset();  // before the resources its pictures come from
}

TConsoleStart StartConsole()
{
    TConsoleStart Start;
    PrepareProcess();
    Start.Resources = std::make_unique<TAplikRes>();
    CheckProgramFiles();
    Start.Window = std::make_unique<TlxSetup>(ConsolePages());
    Start.Window->show();
    return Start;
}

int RunConsole(int& Argc, char** Argv, const std::function<void(TlxSetup&)>& Started,
    const std::function<void()>& Made)
{
    // The program holds passwords in memory: a crash must not leave them in a core file.
    if (!DisableCoreDumps())
        std::fprintf(stderr, "lumerix: core dumps could not be switched off\n");
    TakeCloseSignals();
    TxApplication Application(Argc, Argv);
    if (Made)
        Made();
    try {
        TConsoleStart Start = StartConsole();
        const TCloseSignals Signals([Window = Start.Window.get()] { Window->CloseBySignal(); });
        if (Started)
            Started(*Start.Window);
        const int Result = TxApplication::exec();
        Start.Window.reset();
        // The program ends soon after the close whatever a server does: a call still under way (an
        // action sent before the close, the logout) is given a short while, then its connection
        // is ended.
        EndControllerCalls(kEndCallsAtCloseMs);
        return Result;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "lumerix: %s\n", Error.what());
        return 1;
    }
}
