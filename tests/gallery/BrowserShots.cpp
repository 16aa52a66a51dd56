/*
 * Builds the gallery picture of the data browser over a generated message log. SampleLog fills a
 * scratch database with a log table of 500 records on its first successful call and returns that
 * same table on every later call. MakeBrowser puts a TidaBrowser in a window, sets up its columns
 * and colouring, activates it on the table and types a search into it; if no table can be made,
 * the window holds an unactivated browser.
 */
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GallerySupport.h"

#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/DateTime.h"
#include "tests/support/LogTableLayout.h"
#include "ui/browser/TidaBrowser.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A message log of 500 records in a scratch database that lives as long as the gallery.
std::shared_ptr<IidaTable> SampleLog()
{
    // QTemporaryDir removes its folder when destroyed, so keeping all three static keeps the
    // database files, the session and the table alive together for the whole gallery run.
    static QTemporaryDir Folder;
    static std::shared_ptr<IidaSession> Session;
    static std::shared_ptr<IidaTable> Table;
    // Only a table that opened is kept; any earlier failure returns nullptr and leaves Table
    // empty, so a later call runs the setup again.
    if (Table)
        return Table;
    RegisterNexusBackEnd();
    Session = std::make_shared<TidaNexusSession>(
        nullptr, "Gallery", ctLocalServer, "", 0, "", "", "", "");
    if (!Folder.isValid() || !Session->DatabaseCreate("Gallery", {TidaValue(Folder.path())}))
        return nullptr;
    std::shared_ptr<IidaDatabase> Database = Session->DatabaseOpen("Gallery");
    if (!Database)
        return nullptr;
    Table = Database->TableOpen("Log", "", LogFields(), LogIndices(), LogInfo(), {ooCanCreate}, {}, {});
    if (!Table)
        return nullptr;
    static const char* const Projects[] = {"Katastr", "Doprava", "Zeleň", "Čistírny"};
    static const char* const Texts[] = {"Přihlášení uživatele", "Synchronizace dokončena",
        "Chyba spojení se serverem", "Aktualizace modulu", "Přenos dat zahájen"};
    QByteArray Rec(Table->GetRecordSize(), '\0');
    // Every field cycles with Number: Module runs 0 to 9, MsgType 0 to 4, ThreadId 4000 to 4002,
    // and the project repeats every four records. The text uses the same Number % 5 as MsgType, so
    // every MsgType 2 record says "Chyba spojení se serverem"; these are the ones the browser
    // later sets apart.
    for (int Number = 1; Number <= 500; ++Number) {
        Table->SetValue(Rec.data(), "Number", Number);
        Table->SetValue(Rec.data(), "Module", Number % 10);
        Table->SetValue(Rec.data(), "MsgType", Number % 5);
        Table->SetValue(Rec.data(), "Project", QString::fromUtf8(Projects[Number % 4]));
        Table->SetValue(Rec.data(), "ThreadId", 4000 + Number % 3);
        // Number / 1440.0 adds a growing fraction to the base date value, so times rise with
        // Number: record 720 lies 0.5 after the base.
        Table->SetValue(Rec.data(), "Time",
            TidaValue(TDateTime(EncodeDate(2024, 5, 1).Value + Number / 1440.0)));
        Table->SetValue(Rec.data(), "Msg", QString::fromUtf8(Texts[Number % 5]));
        Table->RecordAdd(Rec.data());
        Table->RecordNull(Rec.data());
    }
    return Table;
}

// The log browser sorted by number, an error message in red, and a search for "12" under way.
QWidget* MakeBrowser()
{
    auto* Window = new QWidget;
    Window->setWindowTitle(QStringLiteral("Data browser"));
    Window->resize(760, 380);
    auto* Layout = new QVBoxLayout(Window);
    auto* Browser = new TidaBrowser;
    Layout->addWidget(Browser);
    std::shared_ptr<IidaTable> Table = SampleLog();
    if (!Table)
        return Window;
    // Wizard settings follow the order of LogFields: the first field is linked to the Number index
    // and is the default, the third and fifth are hidden, and the sixth is linked to the Time
    // index.
    TWizardFields Wizards(LogFields().size());
    Wizards[0].LinkIndex = "Number";
    Wizards[0].DefaultIndex = true;
    Wizards[2].Visible = wvHide;
    Wizards[4].Visible = wvHide;
    Wizards[5].LinkIndex = "Time";
    Wizards[5].Width = 130;
    Wizards[6].Width = 260;
    Browser->OnGetFieldSettings = [](const void*, int, const QString& Name, const QString& Text) {
        TFieldSettings Settings;
        if (Name == "Msg" && Text.startsWith(QStringLiteral("Chyba")))
            Settings = {0x0000C0, {fsBold}};
        return Settings;
    };
    Browser->Activate(Table, Wizards);
    Browser->RestoreDefaultHeaderLayout();
    Browser->IncrementalSearch = isAll;
    Window->show();
    Browser->ChangeIndex(QString());
    GalleryFocus(Browser);
    // Each character goes as a key press with key code 0 and only its text, so the browser
    // receives "1" then "2"; SearchNow is called after the last key.
    for (const QChar Key : QStringLiteral("12")) {
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Key));
        QApplication::sendEvent(Browser, &Press);
    }
    Browser->SearchNow();
    return Window;
}

}  // namespace

GALLERY_SHOT("TidaBrowser", [] { return MakeBrowser(); });
