#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/Log.h"
#include "foundation/WholeFile.h"
#include "platform/registry/Registry.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/LockHolderProcess.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

TConnection Entry(const QString& Caption)
{
    TConnection Connection;
    Connection.Caption = Caption;
    Connection.Address = QStringLiteral("gis.example.org");
    Connection.UserName = QStringLiteral("admin");
    Connection.Password = QStringLiteral("pw-") + Caption;
    return Connection;
}

QStringList Captions(const TConnectionList& List)
{
    QStringList Result;
    for (const TConnection& Connection : List.Items)
        Result.append(Connection.Caption);
    return Result;
}

TConnectionList ListOf(const QStringList& Names, int Index)
{
    TConnectionList List;
    for (const QString& Name : Names)
        List.Add(Entry(Name), [](const QString&) { return true; });
    List.Index = Index;
    return List;
}

// Changes the entry at Position as the user does (the change kept for the save).
void Change(TConnectionList& List, int Position, const std::function<void(TConnection&)>& How)
{
    TConnection Changed = List.Items[Position];
    How(Changed);
    List.Edit(Position, Changed);
}

void SetPassword(TConnectionList& List, int Position, const QString& Password)
{
    Change(List, Position, [&Password](TConnection& Entry) { Entry.Password = Password; });
}

// The keys of the secrets that the file of secrets File keeps for the connection Caption (in lower
// case; any spelling): under its address, or the key of older versions.
QStringList SecretsOf(const QString& File, const QString& Caption)
{
    TFileSecretStore Secrets(File);
    QHash<QString, QString> All;
    Secrets.ReadAll(All);
    QStringList Keys = All.keys();
    const QString Legacy = QStringLiteral("connection:") + Caption;
    Keys.removeIf([&Legacy](const QString& Key) {
        return Key.section(QLatin1Char('|'), 0, 0).toLower() != Legacy;
    });
    return Keys;
}

// Saves List as a console does that saves again until another console's lock is free; false only
// when a minute passes first (a hang).
bool SaveWhenFree(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!WriteConnections(Registry, Secrets, List)) {
        if (Clock.elapsed() > 60000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(ConnectionListEdit, AddKeepsCaptionOrderAndMakesTheNewEntryCurrent)
{
    struct TCase
    {
        QStringList Before;
        int Index;
        QString Added;
        QStringList After;
        int Current;
    };
    const TCase Cases[] = {
        {{}, -1, "b", {"b"}, 0},
        {{"b"}, 0, "a", {"a", "b"}, 0},
        {{"a", "b"}, 0, "c", {"a", "b", "c"}, 2},
        {{"a", "c"}, -1, "b", {"a", "b", "c"}, 1},
        {{"Brno", "Praha"}, 1, "Čáslav", {"Brno", "Čáslav", "Praha"}, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Added.toStdString() + " into " + Case.Before.join(',').toStdString());
        TConnectionList List = ListOf(Case.Before, Case.Index);
        EXPECT_TRUE(List.Add(Entry(Case.Added), [](const QString&) { return false; }));
        EXPECT_EQ(Captions(List), Case.After);
        EXPECT_EQ(List.Index, Case.Current);
    }
}

TEST(ConnectionListEdit, CaptionDifferingOnlyInCaseAsksBeforeOverwriting)
{
    for (const bool Agree : {true, false}) {
        SCOPED_TRACE(Agree);
        TConnectionList List = ListOf({"Brno", "Praha", "Zlín"}, 2);
        QString Asked;
        TConnection Replacement = Entry(QStringLiteral("PRAHA"));
        Replacement.Address = QStringLiteral("new.example.org");
        const bool Added = List.Add(Replacement, [&](const QString& Caption) {
            Asked = Caption;
            return Agree;
        });
        EXPECT_EQ(Asked, QStringLiteral("PRAHA"));
        EXPECT_EQ(Added, Agree);
        ASSERT_EQ(List.Count(), 3);
        EXPECT_EQ(List.Items[1].Address,
            Agree ? QStringLiteral("new.example.org") : QStringLiteral("gis.example.org"));
        // Declining leaves the connection that was current before.
        EXPECT_EQ(List.Index, Agree ? 1 : 2);
    }
}

TEST(ConnectionListEdit, DeleteMovesTheCurrentEntry)
{
    struct TCase
    {
        QStringList Before;
        int Index;
        QStringList After;
        int Current;
    };
    const TCase Cases[] = {
        {{"a", "b", "c"}, 1, {"a", "c"}, 1},  // the next one moves up
        {{"a", "b", "c"}, 2, {"a", "b"}, 1},  // the last: the previous one
        {{"a"}, 0, {}, -1},  // the only one: the direct local connection
        {{"a", "b"}, -1, {"a", "b"}, -1},  // the direct local connection is never deleted
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Before.join(',').toStdString() + " at " + std::to_string(Case.Index));
        TConnectionList List = ListOf(Case.Before, Case.Index);
        List.DeleteCurrent();
        EXPECT_EQ(Captions(List), Case.After);
        EXPECT_EQ(List.Index, Case.Current);
    }
}

class SavedConnections : public TConsoleFixture
{
};

TEST_F(SavedConnections, WrittenListReadsBackWithPasswordsFromTheSecretStore)
{
    TConnectionList Written = ListOf({"Brno", "Praha", "Zlín"}, 1);
    Change(Written, 1, [](TConnection& Entry) {
        Entry.Https = true;
        Entry.Port = 443;
    });
    SetPassword(Written, 2, QStringLiteral("žluťoučký"));
    TFileSecretStore Secrets(SecretFile());
    {
        TRegistry Registry;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Written));
    }
    TConnectionList Read;
    TRegistry Registry;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Read.Items, Written.Items);
    EXPECT_EQ(Read.Index, 1);

    // A shorter list leaves no entry, and no password, of the removed connections behind.
    Written.DeleteCurrent();
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Written));
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Read.Items, Written.Items);
    EXPECT_FALSE(Registry.KeyExists(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg\\Connection2")));
    EXPECT_EQ(SecretsOf(SecretFile(), QStringLiteral("praha")), QStringList());
}

TEST_F(SavedConnections, MissingCountOrIndexBeyondTheListSelectsTheDirectConnection)
{
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList List = ListOf({"x"}, 0);
    ReadConnections(Registry, Secrets, List);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Index, -1);

    ASSERT_TRUE(Registry.OpenKey(QString::fromLatin1(kConnectionsKey), true));
    Registry.WriteInteger(QStringLiteral("Count"), 1);
    Registry.WriteInteger(QStringLiteral("ActiveIndex"), 5);
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Connection0"), true));
    Registry.WriteString(QStringLiteral("Caption"), QStringLiteral("Brno"));
    Registry.WriteInteger(QStringLiteral("Port"), 8404);
    Registry.CloseKey();
    ReadConnections(Registry, Secrets, List);
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Index, -1);
    EXPECT_FALSE(List.Items[0].Https);
}

namespace {

// Sets values of the list's key (Count, ActiveIndex) or of an entry's key as a damaged file holds
// them: an integer, a text (another type) or nothing.
void Store(TRegistry& Registry, const QString& Key, const QString& Name, const QVariant& Value)
{
    ASSERT_TRUE(Registry.OpenKey(Key, true));
    if (!Value.isValid())
        Registry.DeleteValue(Name);
    else if (Value.typeId() == QMetaType::Int)
        Registry.WriteInteger(Name, Value.toInt());
    else
        Registry.WriteString(Name, Value.toString());
    Registry.CloseKey();
}

QString EntryKeyOf(int Position)
{
    return QString::fromLatin1(kConnectionsKey) + QStringLiteral("\\Connection") + QString::number(Position);
}

QString ReadError(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    try {
        ReadConnections(Registry, Secrets, List);
    } catch (const ERegistryException& Error) {
        return Error.Message();
    }
    return QString();
}

}  // namespace

namespace {

// What the start tells of a stored list that cannot be read whole: the file, what is wrong, and
// what the user can do.
QString DamagedListText(const QString& Problems)
{
    return QStringLiteral(
        "Seznam uložených připojení v souboru „%1“ je poškozen: %2. Konzole "
        "nabízí připojení, která šla přečíst, a žádné uložené připojení ani heslo "
        "nemaže. Máte-li zálohu souboru, ukončete konzoli a vraťte ji na místo; "
        "jinak chybějící připojení zadejte znovu.")
        .arg(RegistryFileName(), Problems);
}

}  // namespace

// A damaged stored list is read as far as it holds entries: nothing is allocated for a count, every
// entry stored comes back with its index whatever the count says, nothing is written, and what was
// wrong is told in Czech. A save writes every entry read again.
TEST_F(SavedConnections, ADamagedListKeepsEveryStoredEntryAndSaysWhatIsWrongInCzech)
{
    const QString Root = QString::fromLatin1(kConnectionsKey);
    struct TCase
    {
        const char* Name;
        std::function<void(TRegistry&)> Damage;
        QStringList Captions;
        int Index;
        QString Told;
        bool Lasting = false;  // the list saved again still holds the damage
    };
    const TCase Cases[] = {
        {"a count far too large",
            [&](TRegistry& Registry) {
                Store(Registry, Root, QStringLiteral("Count"), 2147483647);
            },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("uložený počet připojení 2147483647 je mimo rozsah 0 až 1000")},
        {"a negative count",
            [&](TRegistry& Registry) { Store(Registry, Root, QStringLiteral("Count"), -1); },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("uložený počet připojení -1 je mimo rozsah 0 až 1000")},
        {"a count that is text",
            [&](TRegistry& Registry) {
                Store(Registry, Root, QStringLiteral("Count"), QStringLiteral("tři"));
            },
            {"Brno", "Praha", "Zlín"}, 2, QStringLiteral("uložený počet připojení není číslo")},
        {"no count",
            [&](TRegistry& Registry) {
                Store(Registry, Root, QStringLiteral("Count"), QVariant());
            },
            {"Brno", "Praha", "Zlín"}, 2, QStringLiteral("chybí uložený počet připojení")},
        {"a count below the entries",
            [&](TRegistry& Registry) { Store(Registry, Root, QStringLiteral("Count"), 2); },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("uložený počet připojení 2 nesouhlasí s počtem uložených připojení 3")},
        {"a count beyond the entries, one of them missing",
            [&](TRegistry& Registry) {
                Store(Registry, Root, QStringLiteral("Count"), 5);
                ASSERT_TRUE(Registry.DeleteKey(EntryKeyOf(1)));
            },
            {"Brno", "Zlín"}, 1, QStringLiteral("chybí 3 z 5 uložených připojení")},
        {"a missing port and a mistyped HTTPS",
            [&](TRegistry& Registry) {
                Store(Registry, EntryKeyOf(1), QStringLiteral("Port"), QVariant());
                Store(Registry, EntryKeyOf(1), QStringLiteral("Https"), QStringLiteral("ano"));
            },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("připojení „Praha“ nemá platnou hodnotu HTTPS, Port")},
        {"an entry without its name",
            [&](TRegistry& Registry) {
                Store(Registry, EntryKeyOf(1), QStringLiteral("Caption"), QVariant());
            },
            {"Brno", "", "Zlín"}, 2,
            QStringLiteral("připojení „1“ nemá platnou hodnotu Jméno připojení"), true},
        {"a port beyond 16 bits",
            [&](TRegistry& Registry) {
                Store(Registry, EntryKeyOf(0), QStringLiteral("Port"), 65536 + 80);
            },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("port 65616 připojení „Brno“ je mimo rozsah 1 až 65535"), true},
        {"a port of 0",
            [&](TRegistry& Registry) { Store(Registry, EntryKeyOf(0), QStringLiteral("Port"), 0); },
            {"Brno", "Praha", "Zlín"}, 2,
            QStringLiteral("port 0 připojení „Brno“ je mimo rozsah 1 až 65535"), true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(RegistryFileName());
        TFileSecretStore Secrets(SecretFile());
        TRegistry Registry;
        TConnectionList Written = ListOf({"Brno", "Praha", "Zlín"}, 2);
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Written));
        Case.Damage(Registry);
        const QByteArray Stored = FScratch.Bytes(QStringLiteral("registry.ini"));

        TConnectionList Read;
        const QString Told = ReadError(Registry, Secrets, Read);
        EXPECT_EQ(Told, DamagedListText(Case.Told));
        EXPECT_EQ(Captions(Read), Case.Captions);
        EXPECT_EQ(Read.Index, Case.Index);
        for (const TConnection& Connection : Read.Items) {
            if (!Connection.Caption.isEmpty()) {
                EXPECT_EQ(Connection.Password, QStringLiteral("pw-") + Connection.Caption);
            }
        }
        EXPECT_EQ(FScratch.Bytes(QStringLiteral("registry.ini")), Stored);

        // Saving the list read mends the file; nothing read is lost.
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Read));
        TConnectionList Again;
        EXPECT_EQ(ReadError(Registry, Secrets, Again),
            Case.Lasting ? DamagedListText(Case.Told) : QString());
        EXPECT_EQ(Again.Items, Read.Items);
        EXPECT_EQ(Again.Index, Read.Index);
    }
}

// A start on a list that is missing, or that cannot be read whole, or on passwords that cannot be
// read, removes no password and says which file is at fault, why and what to do; so does a save of
// the console that read it, and the passwords are all there once the file is put back.
TEST_F(SavedConnections, AListNotReadWholeRemovesNoPasswordAndIsTold)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Damage;
        QString Told;
        QStringList Captions;  // as the damaged start reads them
    };
    const QString Settings = RegistryFileName();
    const QString Moved = FScratch.File(QStringLiteral("registry.ini.moved"));
    const auto SetCount = [](const QVariant& Count) {
        TRegistry Registry;
        Store(Registry, QString::fromLatin1(kConnectionsKey), QStringLiteral("Count"), Count);
    };
    const TCase Cases[] = {
        {"the settings file moved away", [&] { ASSERT_TRUE(QFile::rename(Settings, Moved)); },
            QStringLiteral("Soubor nastavení „%1“ neobsahuje seznam uložených připojení, ale hesla "
                           "připojení jsou uložena (3). Byl-li soubor přesunut nebo nahrazen, "
                           "ukončete konzoli a vraťte jej na místo; konzole uložená hesla nemaže.")
                .arg(Settings),
            {}},
        {"no count", [&] { SetCount(QVariant()); },
            DamagedListText(QStringLiteral("chybí uložený počet připojení")),
            {"Alfa", "Beta", "Gama"}},
        {"a count of 2 with three entries", [&] { SetCount(2); },
            DamagedListText(QStringLiteral(
                "uložený počet připojení 2 nesouhlasí s počtem uložených připojení 3")),
            {"Alfa", "Beta", "Gama"}},
        {"a damaged passwords file",
            [&] {
                QFile File(SecretFile());
                ASSERT_TRUE(File.open(QIODevice::Append));
                File.write("poškozený řádek\n");
            },
            QStringLiteral(
                "Hesla uložených připojení nelze přečíst. Soubor hesel %1 je poškozen na "
                "řádku 4. Opravte soubor, nebo jej vraťte ze zálohy, a spusťte konzoli "
                "znovu; do té doby konzole žádné heslo neuloží ani nesmaže.")
                .arg(SecretFile()),
            {"Alfa", "Beta", "Gama"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Settings);
        QFile::remove(SecretFile());
        {
            TFileSecretStore Secrets(SecretFile());
            TRegistry Registry;
            TConnectionList Written = ListOf({"Alfa", "Beta", "Gama"}, 1);
            ASSERT_TRUE(WriteConnections(Registry, Secrets, Written));
        }
        const QByteArray Passwords = FScratch.Bytes(QStringLiteral("secrets"));
        Case.Damage();
        const QByteArray Damaged = FScratch.Bytes(QStringLiteral("secrets"));

        TFileSecretStore Secrets(SecretFile());
        TConnectionList Read;
        {
            TRegistry Registry;
            const QString Found = TidyConnectionStores(Registry, Secrets);
            const QString Told = ReadError(Registry, Secrets, Read);
            EXPECT_EQ(Found.isEmpty() ? Told : Found, Case.Told);
            EXPECT_TRUE(Found.isEmpty() || Told.isEmpty()) << Told.toStdString();
        }
        EXPECT_EQ(Captions(Read), Case.Captions);
        EXPECT_EQ(FScratch.Bytes(QStringLiteral("secrets")), Damaged);
        // A save of the console that read it keeps every password stored.
        Read.Add(Entry(QStringLiteral("Delta")), [](const QString&) { return true; });
        try {
            TRegistry Registry;
            WriteConnections(Registry, Secrets, Read);
        } catch (const ERegistryException&) {
        }
        if (Damaged != Passwords)
            EXPECT_EQ(FScratch.Bytes(QStringLiteral("secrets")), Damaged);
        else {
            for (const QString& Caption :
                {QStringLiteral("alfa"), QStringLiteral("beta"), QStringLiteral("gama")})
                EXPECT_EQ(SecretsOf(SecretFile(), Caption).size(), 1) << Caption.toStdString();
        }

        // The file put back: every connection with its password.
        if (QFile::exists(Moved)) {
            QFile::remove(Settings);
            ASSERT_TRUE(QFile::rename(Moved, Settings));
        }
        if (Damaged != Passwords) {
            QFile::remove(SecretFile());
            ASSERT_TRUE(WriteFileWhole(SecretFile(), Passwords));
        }
        TRegistry Registry;
        TidyConnectionStores(Registry, Secrets);
        TConnectionList Mended;
        ReadError(Registry, Secrets, Mended);
        for (const QString& Caption :
            {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}) {
            const int Position = Mended.FindCaption(Caption);
            ASSERT_GE(Position, 0) << Caption.toStdString();
            EXPECT_EQ(Mended.Items[Position].Password, QStringLiteral("pw-") + Caption);
        }
    }
}

TEST_F(SavedConnections, AListPastTheBoundIsNotWritten)
{
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Stored = ListOf({"Brno"}, 0);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
    TConnectionList Long;
    for (int Position = 0; Position <= kMaxSavedConnections; ++Position)
        Long.Add(Entry(QString::number(Position)), [](const QString&) { return true; });
    try {
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Long));
        ADD_FAILURE() << "a list past the bound was written";
    } catch (const ERegistryException& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Uložených připojení může být nejvýše 1000."));
    }
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Read.Items, Stored.Items);
}

// Captions that the list takes for one (the overwrite question) may still differ in their lower
// case ("ΟΔΟΣ" and "οδος"): the password of the one replaced goes, the new one stays.
TEST_F(SavedConnections, AReplacedConnectionLeavesNoPasswordBehind)
{
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList List = ListOf({"Praha", "οδος"}, 1);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    for (const char* Replacement : {"PRAHA", "ΟΔΟΣ"}) {
        SCOPED_TRACE(Replacement);
        ASSERT_TRUE(List.Add(Entry(QString::fromUtf8(Replacement)), [](const QString&) { return true; }));
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    ASSERT_EQ(Captions(List), QStringList({"PRAHA", "ΟΔΟΣ"}));
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Read.Items, List.Items);
    EXPECT_EQ(SecretsOf(SecretFile(), QStringLiteral("οδος")), QStringList());
}

TEST_F(SavedConnections, PasswordIsNeitherInTheSettingsFileNorTheLogNorTheEnvironment)
{
    TLogCapture Log;
    const QString Password = QStringLiteral("Tajne-7319");
    TConnectionList List;
    TConnection Connection = Entry(QStringLiteral("Brno"));
    Connection.Password = Password;
    List.Add(Connection, [](const QString&) { return true; });
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    WriteLog(mtInf, QStringLiteral("connections written"));

    QFile Settings(RegistryFileName());
    ASSERT_TRUE(Settings.open(QIODevice::ReadOnly));
    const QByteArray SettingsText = Settings.readAll();
    EXPECT_TRUE(SettingsText.contains("Brno"));
    EXPECT_FALSE(SettingsText.contains(Password.toUtf8()));
    EXPECT_FALSE(SettingsText.contains(Password.toUtf8().toBase64()));
    EXPECT_FALSE(Log.Lines().join('\n').contains(Password));
    for (char** Variable = environ; *Variable; ++Variable)
        EXPECT_FALSE(QByteArray(*Variable).contains(Password.toUtf8())) << *Variable;

    // The fallback store is the user's own file.
    struct stat Status {};
    ASSERT_EQ(stat(SecretFile().toLocal8Bit().constData(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0600u);
    TConnection Kept = List.Items[0];
    Kept.Password.clear();
    EXPECT_TRUE(ReadPassword(Secrets, Kept));
    EXPECT_EQ(Kept.Password, Password);
}

namespace {

// A secret store over the fallback file that fails on demand: every read, or one write.
class TFailingStore : public TSecretStore
{
public:
    explicit TFailingStore(const QString& FileName)
        : FFile(FileName)
    {
    }

    bool Read(const QString& Key, QString& Secret) override
    {
        return !FailReads && FFile.Read(Key, Secret);
    }
    bool Write(const QString& Key, const QString& Secret) override
    {
        if (Writes++ == FailingWrite)
            return false;
        return FFile.Write(Key, Secret);
    }
    bool Remove(const QString& Key) override { return Write(Key, QString()); }

    bool FailReads = false;
    int FailingWrite = -1;  // the number of the write that fails, counted from 0
    int Writes = 0;

private:
    TFileSecretStore FFile;
};

}  // namespace

TEST_F(SavedConnections, PasswordThatCannotBeKeptChangesNothingStored)
{
    TFailingStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Stored = ListOf({"Delta", "Gama"}, 1);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));

    // Alfa goes before the others; Delta's password changes too. The store fails at Alfa's
    // password, or at Delta's after Alfa's was kept.
    for (const int Failing : {0, 1}) {
        SCOPED_TRACE(Failing);
        TConnectionList Changed = Stored;
        SetPassword(Changed, 0, QStringLiteral("nové"));
        ASSERT_TRUE(
            Changed.Add(Entry(QStringLiteral("Alfa")), [](const QString&) { return false; }));
        Secrets.FailingWrite = Failing;
        Secrets.Writes = 0;
        EXPECT_THROW(WriteConnections(Registry, Secrets, Changed), ERegistryException);
        Secrets.FailingWrite = -1;

        TConnectionList Read;
        ReadConnections(Registry, Secrets, Read);
        EXPECT_EQ(Captions(Read), QStringList({"Delta", "Gama"}));
        EXPECT_EQ(Read.Items, Stored.Items);
        EXPECT_EQ(Read.Index, 1);
        // Alfa's password was put back (this store forgets a secret by writing an empty one).
        for (const QString& Key : SecretsOf(SecretFile(), QStringLiteral("alfa"))) {
            QString Alfa;
            EXPECT_TRUE(Secrets.Read(Key, Alfa));
            EXPECT_TRUE(Alfa.isEmpty());
        }
    }
}

TEST_F(SavedConnections, UnreadablePasswordIsNeverTakenForNoneAndNeverErased)
{
    TFailingStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Stored = ListOf({"Delta", "Gama"}, 0);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));

    Secrets.FailReads = true;
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    ASSERT_EQ(Captions(Read), QStringList({"Delta", "Gama"}));
    for (const TConnection& Connection : Read.Items) {
        EXPECT_TRUE(Connection.PasswordUnread);
        EXPECT_TRUE(Connection.Password.isEmpty());
    }

    // The list is saved again (another current entry, a new connection) while the passwords
    // are unknown: the stored ones stay.
    Read.Index = 1;
    ASSERT_TRUE(Read.Add(Entry(QStringLiteral("Beta")), [](const QString&) { return false; }));
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Read));
    Secrets.FailReads = false;
    TConnectionList Again;
    ReadConnections(Registry, Secrets, Again);
    ASSERT_EQ(Captions(Again), QStringList({"Beta", "Delta", "Gama"}));
    EXPECT_EQ(Again.Items[1].Password, QStringLiteral("pw-Delta"));
    EXPECT_EQ(Again.Items[2].Password, QStringLiteral("pw-Gama"));
    EXPECT_FALSE(Again.Items[1].PasswordUnread);
}

namespace {

// A store over the fallback file that counts the calls made while the settings file's folder is
// locked (where a keyring's event loop would run inside the lock).
class TLockWatchingStore : public TSecretStore
{
public:
    explicit TLockWatchingStore(const QString& FileName)
        : FFile(FileName)
    {
    }

    bool Read(const QString& Key, QString& Secret) override
    {
        Look();
        return FFile.Read(Key, Secret);
    }
    bool Write(const QString& Key, const QString& Secret) override
    {
        Look();
        return FFile.Write(Key, Secret);
    }
    bool Remove(const QString& Key) override
    {
        Look();
        return FFile.Remove(Key);
    }

    int Calls = 0;
    int CallsInsideTheLock = 0;

private:
    void Look()
    {
        ++Calls;
        const int Folder = ::open(QFile::encodeName(QFileInfo(RegistryFileName()).absolutePath()).constData(),
            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Folder < 0 || ::flock(Folder, LOCK_EX | LOCK_NB) != 0)
            ++CallsInsideTheLock;
        if (Folder >= 0)
            ::close(Folder);
    }

    TFileSecretStore FFile;
};

}  // namespace

// The passwords are read, kept and removed inside the settings file's lock, in one step with the
// list: a password is judged from the list as it is stored while no other console can change it.
TEST_F(SavedConnections, ThePasswordsAreReadAndChangedInsideTheSettingsLock)
{
    TLockWatchingStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList List = ListOf({"Delta", "Gama"}, 1);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    SetPassword(List, 0, QStringLiteral("nové"));
    ASSERT_TRUE(List.Add(Entry(QStringLiteral("Alfa")), [](const QString&) { return false; }));
    List.Index = List.FindCaption(QStringLiteral("Gama"));
    List.DeleteCurrent();
    Secrets.Calls = 0;
    Secrets.CallsInsideTheLock = 0;
    ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    EXPECT_GT(Secrets.Calls, 0);
    EXPECT_EQ(Secrets.CallsInsideTheLock, Secrets.Calls);
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Captions(Read), QStringList({"Alfa", "Delta"}));
    EXPECT_EQ(Read.Items[1].Password, QStringLiteral("nové"));
    EXPECT_EQ(SecretsOf(SecretFile(), QStringLiteral("gama")), QStringList());
}

// Another process that holds the settings file's lock or the passwords' (a console stopped while
// it saved) is not waited for: the save answers at once that it was not made, with the list and
// the passwords as stored and the console's list as it was; once the lock is free the same save
// is made. (The bound on the time is the code's, which waits for no lock; far below it.)
TEST_F(SavedConnections, ALockAnotherProcessHoldsPutsTheSaveOffUntilItIsFree)
{
    for (const bool SettingsLock : {true, false}) {
        SCOPED_TRACE(SettingsLock ? "settings" : "passwords");
        TFileSecretStore Secrets(SecretFile());
        TRegistry Registry;
        TConnectionList Stored = ListOf({"Delta", "Gama"}, 1);
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
        const QByteArray Settings = FScratch.Bytes(QStringLiteral("registry.ini"));
        const QByteArray Passwords = FScratch.Bytes(QStringLiteral("secrets"));
        TConnectionList Changed = Stored;
        SetPassword(Changed, 0, QStringLiteral("nové"));
        ASSERT_TRUE(Changed.Add(Entry(QStringLiteral("Alfa")), [](const QString&) { return false; }));
        const TConnectionList Before = Changed;
        {
            TLockHolderProcess Holder(SettingsLock ? QFileInfo(RegistryFileName()).absolutePath()
                                                   : SecretFile() + QStringLiteral(".lock"));
            ASSERT_TRUE(Holder.Held());
            TLongestBlocked Longest;
            Longest.Run([&] { EXPECT_FALSE(WriteConnections(Registry, Secrets, Changed)); });
            EXPECT_LT(Longest.Ms(), 100);
            EXPECT_EQ(FScratch.Bytes(QStringLiteral("registry.ini")), Settings);
            EXPECT_EQ(FScratch.Bytes(QStringLiteral("secrets")), Passwords);
            EXPECT_EQ(Changed.Items, Before.Items);
            EXPECT_EQ(Changed.Changes, Before.Changes);
        }
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Changed));
        TConnectionList Read;
        ReadConnections(Registry, Secrets, Read);
        EXPECT_EQ(Captions(Read), QStringList({"Alfa", "Delta", "Gama"}));
        EXPECT_EQ(Read.Items[0].Password, QStringLiteral("pw-Alfa"));
        EXPECT_EQ(Read.Items[1].Password, QStringLiteral("nové"));
        QFile::remove(RegistryFileName());
        QFile::remove(SecretFile());
    }
}

// A save reads the file of passwords a fixed few times, however many connections are saved (it
// once read and parsed the whole file again for each of them). Two hundred make the point as well
// as the bound's thousand, whose first save (every key made at once) is slow under the sanitizers.
TEST_F(SavedConnections, ASaveReadsTheSecretsFileAFixedFewTimesWhateverTheListsLength)
{
    int Reads = 0;
    TFileSecretStore Secrets(SecretFile(),
        [&Reads](const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error) {
            ++Reads;
            return ReadFileWhole(FileName, Limit, Bytes, Error);
        });
    QStringList Names;
    constexpr int kCount = 200;
    for (int Number = 0; Number < kCount; ++Number)
        Names.append(QStringLiteral("Server %1").arg(Number, 3, 10, QLatin1Char('0')));
    TConnectionList Stored = ListOf(Names, 0);
    TRegistry Registry;
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));

    Reads = 0;
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Reads, 1);
    ASSERT_EQ(Read.Count(), kCount);
    EXPECT_EQ(Read.Items[150].Password, QStringLiteral("pw-Server 150"));

    SetPassword(Read, 150, QStringLiteral("nové"));
    Reads = 0;
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Read));
    // The passwords before, the locked change, and the others' passwords after.
    EXPECT_LE(Reads, 3);
    TConnectionList Again;
    ReadConnections(Registry, Secrets, Again);
    EXPECT_EQ(Again.Items[150].Password, QStringLiteral("nové"));
    EXPECT_EQ(Again.Items[kCount - 1].Password, QStringLiteral("pw-Server 199"));
}

// A password that cannot be written whole (a size limit here, as a full disk) fails the save
// with one message that says why, and the file of passwords and the list stay as they were.
TEST_F(SavedConnections, AFullDiskKeepsEveryStoredPasswordAndSaysWhy)
{
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Stored = ListOf({"Delta", "Gama"}, 1);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
    const QByteArray Settings = FScratch.Bytes(QStringLiteral("registry.ini"));
    const QByteArray Passwords = FScratch.Bytes(QStringLiteral("secrets"));
    TConnectionList Changed = Stored;
    TConnection Added = Entry(QStringLiteral("Alfa"));
    Added.Password = QString(300, QLatin1Char('p'));
    ASSERT_TRUE(Changed.Add(Added, [](const QString&) { return false; }));
    QString Message;
    {
        const TFileSizeLimit Limit(std::min(Settings.size(), Passwords.size()));
        try {
            WriteConnections(Registry, Secrets, Changed);
        } catch (const ERegistryException& Error) {
            Message = Error.Message();
        }
    }
    EXPECT_EQ(Message,
        QStringLiteral("Heslo připojení Alfa nelze uložit. Soubor „%1“ nelze uložit: soubor by "
                       "byl příliš velký.")
            .arg(SecretFile()));
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("secrets")), Passwords);
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("registry.ini")), Settings);
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Read.Items, Stored.Items);
}

namespace {

// The registry file and its size limit for the child of the test below.
const char* const kLimitedFile = "LUMERIX_CONNECTIONS_LIMITED_FILE";
const char* const kLimit = "LUMERIX_CONNECTIONS_LIMIT";

// Secrets kept in memory: the child writes the registry file alone.
class TMemorySecrets : public TSecretStore
{
public:
    bool Read(const QString& Key, QString& Secret) override
    {
        Secret = FSecrets.value(Key);
        return true;
    }
    bool Write(const QString& Key, const QString& Secret) override
    {
        FSecrets.insert(Key, Secret);
        return true;
    }
    bool Remove(const QString& Key) override { return FSecrets.remove(Key) >= 0; }

private:
    QMap<QString, QString> FSecrets;
};

}  // namespace

// A longer list written while the file's size is limited to the stored one's (as a full disk or
// a quota limits it) is refused, and the stored list stays whole.
TEST_F(SavedConnections, AWriteCutShortKeepsTheStoredListWhole)
{
    TFileSecretStore Secrets(SecretFile());
    TConnectionList Stored = ListOf({"Delta", "Gama"}, 1);
    {
        TRegistry Registry;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
    }
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(kLimitedFile), RegistryFileName());
    Environment.insert(QString::fromLatin1(kLimit), QString::number(QFileInfo(RegistryFileName()).size()));
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=SavedConnectionsChild.DISABLED_WritesALongerListUnderASizeLimit")});
    ASSERT_TRUE(Child.waitForFinished(60000));
    const QByteArray Output = Child.readAllStandardOutput() + Child.readAllStandardError();
    ASSERT_EQ(Child.exitCode(), 0) << Output.toStdString();
    ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();

    TRegistry Registry;
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Captions(Read), QStringList({"Delta", "Gama"}));
    EXPECT_EQ(Read.Items, Stored.Items);
    EXPECT_EQ(Read.Index, 1);
}

TEST(SavedConnectionsChild, DISABLED_WritesALongerListUnderASizeLimit)
{
    const rlim_t Size = rlim_t(qEnvironmentVariableIntValue(kLimit));
    ASSERT_GT(Size, 0u);
    const struct rlimit Limit = {Size, Size};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    // A write past the limit then fails instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    TMemorySecrets Secrets;
    TRegistry Registry(qEnvironmentVariable(kLimitedFile));
    TConnectionList Longer = ListOf({"Alfa", "Delta", "Gama"}, 0);
    EXPECT_THROW(WriteConnections(Registry, Secrets, Longer), ERegistryException);
}

namespace {

// One console's view of the saved connections over the shared files of one home.
struct TConsoleLists
{
    explicit TConsoleLists(const QString& SecretFile)
        : Secrets(SecretFile)
    {
        ReadConnections(Registry, Secrets, List);
    }
    void Add(const char* Caption, const char* Password = nullptr)
    {
        TConnection Connection = Entry(QString::fromUtf8(Caption));
        if (Password)
            Connection.Password = QString::fromUtf8(Password);
        ASSERT_TRUE(List.Add(Connection, [](const QString&) { return true; }));
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    void Remove(const char* Caption)
    {
        List.Index = List.FindCaption(QString::fromUtf8(Caption));
        ASSERT_GE(List.Index, 0) << Caption;
        List.DeleteCurrent();
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    // Picks an entry of the connection list (-1: the direct local connection), which saves it.
    void Pick(int Index)
    {
        List.Index = Index;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }

    TRegistry Registry;
    TFileSecretStore Secrets;
    TConnectionList List;
};

}  // namespace

// Two consoles open on one home, each saving and removing connections while the other holds the
// list it read: every save keeps the other's changes, and a password goes only with the connection
// its console removed.
TEST_F(SavedConnections, TwoConsolesOnOneHomeEndWithTheUnionOfTheirChanges)
{
    TConsoleLists A(SecretFile());
    TConsoleLists B(SecretFile());
    A.Add("Produkce");
    B.Pick(-1);  // B read the list before Produkce was saved
    EXPECT_EQ(Captions(B.List), QStringList({"Produkce"}));
    EXPECT_EQ(B.List.Items[0].Password, QStringLiteral("pw-Produkce"));
    A.Add("Alfa");
    B.Add("Beta");
    B.Remove("Produkce");
    A.Add("Alfa", "nové");  // A still lists Produkce, which it leaves alone
    A.Remove("Beta");
    B.Add("Gama");  // B still lists Beta
    EXPECT_EQ(Captions(B.List), QStringList({"Alfa", "Gama"}));
    EXPECT_EQ(B.List.Items[0].Password, QStringLiteral("nové"));

    TConsoleLists Later(SecretFile());
    EXPECT_EQ(Captions(Later.List), QStringList({"Alfa", "Gama"}));
    EXPECT_EQ(Later.List.Items[0].Password, QStringLiteral("nové"));
    EXPECT_EQ(Later.List.Items[1].Password, QStringLiteral("pw-Gama"));
    EXPECT_EQ(Later.List.Index, 1);  // the current entry of the console that saved last
    for (const char* Gone : {"produkce", "beta"})
        EXPECT_EQ(SecretsOf(SecretFile(), QString::fromUtf8(Gone)), QStringList()) << Gone;
}

namespace {

const char* const kAdderPrefix = "LUMERIX_CONNECTIONS_ADDER";
constexpr int kAddedPerConsole = 25;

}  // namespace

// Two consoles in two processes, each adding its own connections one by one as fast as it can:
// none is lost, and each keeps its password.
TEST_F(SavedConnections, TwoProcessesAddingAtOnceLoseNoConnection)
{
    std::vector<std::unique_ptr<QProcess>> Children;
    for (const char* Prefix : {"A", "B"}) {
        auto Child = std::make_unique<QProcess>();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(kAdderPrefix), QString::fromLatin1(Prefix));
        Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_REGISTRY"), RegistryFileName());
        Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_SECRETS"), SecretFile());
        Child->setProcessEnvironment(Environment);
        Child->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral(
                    "--gtest_filter=SavedConnectionsChild.DISABLED_AddsConnectionsOneByOne")});
        Children.push_back(std::move(Child));
    }
    for (const auto& Child : Children) {
        ASSERT_TRUE(Child->waitForFinished(120000));
        const QByteArray Output = Child->readAllStandardOutput() + Child->readAllStandardError();
        ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();
    }
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    ASSERT_EQ(Read.Count(), 2 * kAddedPerConsole) << Captions(Read).join(',').toStdString();
    for (const TConnection& Connection : Read.Items)
        EXPECT_EQ(Connection.Password, QStringLiteral("pw-") + Connection.Caption);
}

TEST(SavedConnectionsChild, DISABLED_AddsConnectionsOneByOne)
{
    const QString Prefix = qEnvironmentVariable(kAdderPrefix);
    ASSERT_FALSE(Prefix.isEmpty());
    TRegistry Registry(qEnvironmentVariable("LUMERIX_CONNECTIONS_REGISTRY"));
    TFileSecretStore Secrets(qEnvironmentVariable("LUMERIX_CONNECTIONS_SECRETS"));
    TConnectionList List;
    ReadConnections(Registry, Secrets, List);
    // A save that finds the other console's lock held is made with the next one, as the console
    // saves again later; the last is tried until it is made.
    for (int Number = 0; Number < kAddedPerConsole; ++Number) {
        ASSERT_TRUE(
            List.Add(Entry(Prefix + QString::number(Number)), [](const QString&) { return true; }));
        (void)WriteConnections(Registry, Secrets, List);
    }
    ASSERT_TRUE(SaveWhenFree(Registry, Secrets, List));
}

namespace {

const char* const kRemovedCaption = "LUMERIX_CONNECTIONS_REMOVED";

// The fallback file, whose first change of several secrets (a save's) first runs Meanwhile.
class TMeanwhileStore : public TSecretStore
{
public:
    TMeanwhileStore(const QString& FileName, std::function<void()> Meanwhile)
        : FFile(FileName)
        , FMeanwhile(std::move(Meanwhile))
    {
    }
    bool Read(const QString& Key, QString& Secret) override { return FFile.Read(Key, Secret); }
    bool Write(const QString& Key, const QString& Secret) override { return FFile.Write(Key, Secret); }
    bool Remove(const QString& Key) override { return FFile.Remove(Key); }
    bool ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets) override
    {
        return FFile.ReadMany(Keys, Secrets);
    }
    bool WriteMany(const QMap<QString, QString>& Changes) override
    {
        if (const auto Meanwhile = std::exchange(FMeanwhile, {}))
            Meanwhile();
        return FFile.WriteMany(Changes);
    }
    QString LastError() const override { return FFile.LastError(); }
    TChangesLock LockChanges() override { return FFile.LockChanges(); }
    void UnlockChanges() override { FFile.UnlockChanges(); }

private:
    TFileSecretStore FFile;
    std::function<void()> FMeanwhile;
};

}  // namespace

// Two consoles on one home: one saves a new password of a connection, and while its save is
// under way (its passwords given, its list not yet written) the other removes that connection.
// Whichever save the other console's comes before or after, the connection ends gone, or listed
// with the new password; never listed with none.
TEST_F(SavedConnections, APasswordSavedBesideTheRemovalOfItsConnectionIsNeverLost)
{
    {
        TFileSecretStore Secrets(SecretFile());
        TRegistry Registry;
        TConnectionList Stored = ListOf({"Delta", "X"}, 0);
        SetPassword(Stored, 1, QStringLiteral("stare-heslo"));
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
    }
    TRegistry Registry;
    QProcess Remover;
    TMeanwhileStore Secrets(SecretFile(), [&Remover, this] {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(kRemovedCaption), QStringLiteral("X"));
        Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_REGISTRY"), RegistryFileName());
        Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_SECRETS"), SecretFile());
        Remover.setProcessEnvironment(Environment);
        Remover.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=SavedConnectionsChild.DISABLED_RemovesAConnection")});
        // Until the other console has tried its save once.
        QByteArray Output;
        while (!Output.contains("TRIED") && Remover.waitForReadyRead(60000))
            Output += Remover.readAllStandardOutput();
        ASSERT_TRUE(Output.contains("TRIED")) << Output.toStdString();
    });
    TConnectionList A;
    ReadConnections(Registry, Secrets, A);
    ASSERT_EQ(Captions(A), QStringList({"Delta", "X"}));
    SetPassword(A, 1, QStringLiteral("nove-heslo"));
    ASSERT_TRUE(WriteConnections(Registry, Secrets, A));
    ASSERT_TRUE(Remover.waitForFinished(120000));
    const QByteArray Output = Remover.readAll() + Remover.readAllStandardError();
    ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();

    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    const int X = Read.FindCaption(QStringLiteral("X"));
    EXPECT_EQ(Read.Items[Read.FindCaption(QStringLiteral("Delta"))].Password, QStringLiteral("pw-Delta"));
    if (X >= 0) {
        EXPECT_EQ(Read.Items[X].Password, QStringLiteral("nove-heslo"));
    }
}

TEST(SavedConnectionsChild, DISABLED_RemovesAConnection)
{
    TRegistry Registry(qEnvironmentVariable("LUMERIX_CONNECTIONS_REGISTRY"));
    TFileSecretStore Secrets(qEnvironmentVariable("LUMERIX_CONNECTIONS_SECRETS"));
    TConnectionList List;
    ReadConnections(Registry, Secrets, List);
    List.Index = List.FindCaption(qEnvironmentVariable(kRemovedCaption));
    ASSERT_GE(List.Index, 0);
    List.DeleteCurrent();
    const bool Saved = WriteConnections(Registry, Secrets, List);
    std::fputs("TRIED\n", stdout);
    std::fflush(stdout);
    if (!Saved) {
        ASSERT_TRUE(SaveWhenFree(Registry, Secrets, List));
    }
}

namespace {

const char* const kCrashRegistry = "LUMERIX_CRASH_REGISTRY";
const char* const kCrashSecrets = "LUMERIX_CRASH_SECRETS";
const char* const kCrashChange = "LUMERIX_CRASH_CHANGE";  // "remove X" or "add Nový"
const char* const kCrashWhen = "LUMERIX_CRASH_WHEN";  // "before" or "after"

// The fallback file, whose process ends at once (as one killed) before or after the first change
// of the file.
class TCrashingStore : public TSecretStore
{
public:
    TCrashingStore(const QString& FileName, bool After)
        : FFile(FileName)
        , FAfter(After)
    {
    }
    bool Read(const QString& Key, QString& Secret) override { return FFile.Read(Key, Secret); }
    bool Write(const QString& Key, const QString& Secret) override
    {
        return Changed([&] { return FFile.Write(Key, Secret); });
    }
    bool Remove(const QString& Key) override
    {
        return Changed([&] { return FFile.Remove(Key); });
    }
    bool ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets) override
    {
        return FFile.ReadMany(Keys, Secrets);
    }
    bool WriteMany(const QMap<QString, QString>& Changes) override
    {
        return Changed([&] { return FFile.WriteMany(Changes); });
    }
    bool RemoveMany(const QStringList& Keys) override
    {
        return Changed([&] { return FFile.RemoveMany(Keys); });
    }
    TChangesLock LockChanges() override { return FFile.LockChanges(); }
    void UnlockChanges() override { FFile.UnlockChanges(); }

private:
    bool Changed(const std::function<bool()>& Change)
    {
        if (!FAfter)
            ::_exit(9);
        const bool Done = Change();
        ::_exit(Done ? 9 : 8);
    }

    TFileSecretStore FFile;
    bool FAfter;
};

}  // namespace

// A console killed while it saves a change of the list, just before or just after the passwords
// file is replaced, leaves the list as it was or as it was to be, each connection of it with its
// own password: never a connection listed without the password it had, which a login would send
// as an empty one.
TEST_F(SavedConnections, AConsoleKilledWhileItSavesLeavesEveryListedConnectionWithItsPassword)
{
    const QString Empty = QStringLiteral("connection:prázdné");
    for (const char* Change : {"remove X", "add Nový"}) {
        for (const char* When : {"before", "after"}) {
            SCOPED_TRACE(std::string(Change) + " " + When);
            QFile::remove(RegistryFileName());
            QFile::remove(SecretFile());
            {
                TFileSecretStore Secrets(SecretFile());
                TRegistry Registry;
                TConnectionList Stored = ListOf({"Delta", "X", "Prázdné"}, 0);
                // An empty password is a kept one.
                SetPassword(Stored, Stored.FindCaption(QStringLiteral("Prázdné")), QString());
                ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
            }
            QProcess Child;
            QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
            Environment.insert(QString::fromLatin1(kCrashRegistry), RegistryFileName());
            Environment.insert(QString::fromLatin1(kCrashSecrets), SecretFile());
            Environment.insert(QString::fromLatin1(kCrashChange), QString::fromUtf8(Change));
            Environment.insert(QString::fromLatin1(kCrashWhen), QString::fromLatin1(When));
            Child.setProcessEnvironment(Environment);
            Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=SavedConnectionsChild.DISABLED_DiesWhileItSaves")});
            ASSERT_TRUE(Child.waitForFinished(60000));
            ASSERT_EQ(Child.exitCode(), 9) << (Child.readAllStandardOutput() + Child.readAllStandardError()).toStdString();

            TFileSecretStore Secrets(SecretFile());
            TRegistry Registry;
            TConnectionList Read;
            ReadConnections(Registry, Secrets, Read);
            const QStringList Listed = Captions(Read);
            const QString Name = QString::fromUtf8(Change).section(u' ', 1);
            const bool Removing = QByteArray(Change).startsWith("remove");
            const QStringList Old = {"Delta", "Prázdné", "X"};
            const QStringList New = Removing ? QStringList({"Delta", "Prázdné"})
                                             : QStringList({"Delta", "Nový", "Prázdné", "X"});
            EXPECT_TRUE(Listed == Old || Listed == New) << Listed.join(',').toStdString();
            for (const TConnection& Connection : Read.Items) {
                SCOPED_TRACE(Connection.Caption.toStdString());
                EXPECT_FALSE(Connection.PasswordUnread);
                EXPECT_EQ(Connection.Password,
                    Connection.Caption == QStringLiteral("Prázdné") ? QString() : QStringLiteral("pw-") + Connection.Caption);
            }
        }
    }
}

TEST(SavedConnectionsChild, DISABLED_DiesWhileItSaves)
{
    TCrashingStore Secrets(qEnvironmentVariable(kCrashSecrets), qEnvironmentVariable(kCrashWhen) == QStringLiteral("after"));
    TRegistry Registry(qEnvironmentVariable(kCrashRegistry));
    TConnectionList List;
    ReadConnections(Registry, Secrets, List);
    const QString Change = qEnvironmentVariable(kCrashChange);
    const QString Name = Change.section(u' ', 1);
    if (Change.startsWith(QStringLiteral("remove"))) {
        List.Index = List.FindCaption(Name);
        ASSERT_GE(List.Index, 0);
        List.DeleteCurrent();
    } else {
        ASSERT_TRUE(List.Add(Entry(Name), [](const QString&) { return false; }));
    }
    WriteConnections(Registry, Secrets, List);
    ::_exit(7);  // the save changed no password
}

// A listed connection whose password is not kept (lost to another program, or to a console
// stopped before this order of writes) is read as unread, never as an empty password.
TEST_F(SavedConnections, AListedConnectionWithoutAKeptPasswordIsReadAsUnread)
{
    TFileSecretStore Secrets(SecretFile());
    TRegistry Registry;
    TConnectionList Stored = ListOf({"Delta", "X"}, 0);
    ASSERT_TRUE(WriteConnections(Registry, Secrets, Stored));
    ASSERT_TRUE(Secrets.RemoveMany(SecretsOf(SecretFile(), QStringLiteral("x"))));
    TConnectionList Read;
    ReadConnections(Registry, Secrets, Read);
    ASSERT_EQ(Captions(Read), QStringList({"Delta", "X"}));
    EXPECT_FALSE(Read.Items[0].PasswordUnread);
    EXPECT_TRUE(Read.Items[1].PasswordUnread);
    TConnection One = Stored.Items[1];
    EXPECT_FALSE(ReadPassword(Secrets, One));
    EXPECT_TRUE(One.PasswordUnread);
}

// A save of the list refused while the settings file was spoiled keeps this console's change as a
// change: after the file is mended and another console stored a connection, an unrelated write of
// this console leaves that connection stored, and the next save of the list adds this console's.
TEST_F(SavedConnections, ASaveRefusedByASpoiledFileIsMergedLaterAndOverwritesNothing)
{
    TFileSecretStore Secrets(SecretFile());
    TConnectionList List = ListOf({"Alfa"}, 0);
    {
        TRegistry Registry;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    const QString File = RegistryFileName();
    QFile Stored(File);
    ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
    const QByteArray Before = Stored.readAll();
    Stored.close();
    ASSERT_TRUE(QFile::remove(File));
    ASSERT_TRUE(QDir().mkdir(File));
    ASSERT_TRUE(List.Add(Entry(QStringLiteral("Beta")), [](const QString&) { return false; }));
    {
        TRegistry Registry;
        EXPECT_THROW(WriteConnections(Registry, Secrets, List), ERegistryException);
    }
    ASSERT_TRUE(QDir().rmdir(File));
    ASSERT_TRUE(WriteFileWhole(File, Before));

    // Another console stores Zeta.
    QProcess Other;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_REGISTRY"), File);
    Environment.insert(QStringLiteral("LUMERIX_CONNECTIONS_SECRETS"), SecretFile());
    Other.setProcessEnvironment(Environment);
    Other.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=SavedConnectionsChild.DISABLED_StoresZeta")});
    ASSERT_TRUE(Other.waitForFinished(60000));
    const QByteArray Output = Other.readAllStandardOutput() + Other.readAllStandardError();
    ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();

    {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Jinde"), true));
        Registry.WriteString(QStringLiteral("Hodnota"), QStringLiteral("1"));
    }
    TConnectionList Read;
    {
        TRegistry Registry;
        ReadConnections(Registry, Secrets, Read);
    }
    EXPECT_EQ(Captions(Read), QStringList({"Alfa", "Zeta"}));
    {
        TRegistry Registry;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    TRegistry Registry;
    ReadConnections(Registry, Secrets, Read);
    EXPECT_EQ(Captions(Read), QStringList({"Alfa", "Beta", "Zeta"}));
    for (const TConnection& Connection : Read.Items)
        EXPECT_EQ(Connection.Password, QStringLiteral("pw-") + Connection.Caption) << Connection.Caption.toStdString();
}

TEST(SavedConnectionsChild, DISABLED_StoresZeta)
{
    TRegistry Registry(qEnvironmentVariable("LUMERIX_CONNECTIONS_REGISTRY"));
    TFileSecretStore Secrets(qEnvironmentVariable("LUMERIX_CONNECTIONS_SECRETS"));
    TConnectionList List;
    ReadConnections(Registry, Secrets, List);
    ASSERT_TRUE(List.Add(Entry(QStringLiteral("Zeta")), [](const QString&) { return false; }));
    ASSERT_TRUE(SaveWhenFree(Registry, Secrets, List));
}
