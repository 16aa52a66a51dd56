// The saved connections against a model: the stored list is the users' operations applied in the
// order their saves stored them, whatever two consoles, logins, spoiled and mended files and a
// program stopped at any write of a save do meanwhile. A stop is taken as the disk stands at that
// step of the write (a copy of the folder), which is what a kill there leaves.

#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/WholeFile.h"
#include "platform/registry/Registry.h"
#include "tests/console/ConsoleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

TConnection Given(const QString& Caption, const QString& Address, const QString& Password)
{
    TConnection Entry;
    Entry.Caption = Caption;
    Entry.Address = Address;
    Entry.UserName = QStringLiteral("admin");
    Entry.Password = Password;
    return Entry;
}

// The stored list by identity (the lower-case caption), each entry with its password.
using TModel = std::map<QString, TConnection>;

// One operation of a user: a connection added or written over, or removed.
struct TOperation
{
    bool Remove = false;
    TConnection Entry;
};

TModel Applied(TModel Model, const std::vector<TOperation>& Operations)
{
    for (const TOperation& Operation : Operations) {
        if (Operation.Remove)
            Model.erase(Operation.Entry.Caption.toLower());
        else
            Model[Operation.Entry.Caption.toLower()] = Operation.Entry;
    }
    return Model;
}

// How Read differs from Model (the fields, and the passwords when Passwords); empty when it does
// not.
std::string Differences(const TModel& Read, const TModel& Model, bool Passwords)
{
    std::ostringstream Out;
    for (const auto& [Identity, Entry] : Model) {
        const auto Found = Read.find(Identity);
        if (Found == Read.end()) {
            Out << "missing " << Entry.Caption.toStdString() << "; ";
            continue;
        }
        const TConnection& Got = Found->second;
        if (Got.Caption != Entry.Caption || Got.Address != Entry.Address || Got.Https != Entry.Https
            || Got.Port != Entry.Port || Got.UserName != Entry.UserName)
            Out << Entry.Caption.toStdString() << " read as " << Got.Caption.toStdString() << "@"
                << Got.Address.toStdString() << " not @" << Entry.Address.toStdString() << "; ";
        else if (Passwords && (Got.PasswordUnread || Got.Password != Entry.Password))
            Out << Entry.Caption.toStdString() << "@" << Entry.Address.toStdString()
                << " has password "
                << (Got.PasswordUnread ? std::string("(unread)") : Got.Password.toStdString())
                << " not " << Entry.Password.toStdString() << "; ";
    }
    for (const auto& [Identity, Entry] : Read) {
        if (!Model.contains(Identity))
            Out << "extra " << Entry.Caption.toStdString() << "@" << Entry.Address.toStdString()
                << "; ";
    }
    return Out.str();
}

TModel ByIdentity(const TConnectionList& List)
{
    TModel Result;
    for (const TConnection& Entry : List.Items) {
        if (!Entry.RemovedElsewhere)
            Result[Entry.Caption.toLower()] = Entry;
    }
    return Result;
}

// What a console started on the files of Folder reads (after what its start does first).
TModel StartOn(const QString& Folder, bool& Whole)
{
    TRegistry Registry(Folder + QStringLiteral("/registry.ini"));
    TFileSecretStore Secrets(Folder + QStringLiteral("/secrets"));
    TConnectionList List;
    Whole = Registry.ReadError().isEmpty();
    if (Whole) {
        TidyConnectionStores(Registry, Secrets);
        try {
            ReadConnections(Registry, Secrets, List);
        } catch (const ERegistryException&) {
            Whole = false;
        }
    }
    return ByIdentity(List);
}

// The temporary files of the two stores in Folder.
QStringList Leftovers(const QString& Folder)
{
    static const QRegularExpression Temporary(
        QStringLiteral("^(registry\\.ini|secrets)\\.[A-Za-z0-9]{6}$"));
    QStringList Found;
    for (const QString& Name : QDir(Folder).entryList(QDir::Files | QDir::Hidden)) {
        if (Temporary.match(Name).hasMatch())
            Found.append(Name);
    }
    return Found;
}

// Whether a file of Folder holds Password as the secrets file keeps it.
bool HoldsPassword(const QString& Folder, const QString& Password)
{
    for (const QFileInfo& File : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile Open(File.filePath());
        if (Open.open(QIODevice::ReadOnly) && Open.readAll().contains(Password.toUtf8().toBase64()))
            return true;
    }
    return false;
}

// Copies the regular files of From into To (made anew), as they stand.
void CopyFiles(const QString& From, const QString& To)
{
    QDir(To).removeRecursively();
    QDir().mkpath(To);
    for (const QFileInfo& File : QDir(From).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::copy(File.filePath(), To + QLatin1Char('/') + File.fileName());
}

// Takes a copy of Folder at each step of every replacement of a file (Only: at that one alone),
// as a stop of the program there leaves it.
class TStops
{
public:
    TStops(QString Folder, QString Copies, std::optional<int> Only = std::nullopt)
        : FFolder(std::move(Folder))
        , FCopies(std::move(Copies))
        , FOnly(Only)
    {
        SetWholeFileStepWatcher([this](TWholeFileStep Step, const QString& File) {
            static const char* const kSteps[] = {"temporary made", "temporary whole", "renamed"};
            const int Number = FCount++;
            if (FOnly && *FOnly != Number)
                return;
            const QString Copy = FCopies + QStringLiteral("/%1").arg(Number);
            CopyFiles(FFolder, Copy);
            Taken.push_back({Copy, QFileInfo(File).fileName().toStdString() + ": " + kSteps[Step]});
        });
    }
    ~TStops() { End(); }
    // No copy is taken from here on.
    static void End() { SetWholeFileStepWatcher({}); }
    TStops(const TStops&) = delete;
    TStops& operator=(const TStops&) = delete;

    struct TTaken
    {
        QString Folder;
        std::string Name;
    };
    std::vector<TTaken> Taken;

private:
    QString FFolder;
    QString FCopies;
    std::optional<int> FOnly;
    int FCount = 0;
};

const QString kOldAddress = QStringLiteral("10.1.2.3");
const QString kNewAddress = QStringLiteral("10.9.9.9");

class ConnectionStore : public TConsoleFixture
{
protected:
    QString Folder() const { return FRoot + QStringLiteral("/%1").arg(FRun); }
    QString Secrets() const { return Folder() + QStringLiteral("/secrets"); }
    QString Copies() const { return FScratch.Path() + QStringLiteral("/stops"); }

    // A new folder of the two stores, with files this process has never seen (it remembers what
    // it last read of a settings file that it cannot read any more).
    void Clear()
    {
        ++FRun;
        QDir().mkpath(Folder());
        SetRegistryFileName(Folder() + QStringLiteral("/registry.ini"));
    }

    // Alfa, Beta and Gama stored with their passwords ("pw-alfa" and so on) by a console, in a
    // folder of their own: the bytes of the settings file and of the passwords file.
    std::pair<QByteArray, QByteArray> StoreThree()
    {
        Clear();
        TFileSecretStore Kept(Secrets());
        TRegistry Registry;
        TConnectionList List;
        for (const QString& Caption :
            {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")})
            List.Add(Given(Caption, kOldAddress, QStringLiteral("pw-") + Caption.toLower()),
                [](const QString&) { return true; });
        List.Index = 1;
        EXPECT_TRUE(WriteConnections(Registry, Kept, List));
        QFile Settings(Folder() + QStringLiteral("/registry.ini"));
        QFile Passwords(Secrets());
        EXPECT_TRUE(Settings.open(QIODevice::ReadOnly) && Passwords.open(QIODevice::ReadOnly));
        return {Settings.readAll(), Passwords.readAll()};
    }

    QString FRoot = FScratch.Path();  // where the folders of the runs are made

private:
    int FRun = 0;
};

}  // namespace

// Each operation stopped at each write of each store (the temporary file made, made whole, renamed
// over the store) leaves the old list or the new one, each entry with the password given for its
// address; the next start leaves no temporary file, and no file holds a password that the list
// gave a new one in its place. The password of a removed connection goes with the save that
// removed it; one stopped before it could stays, named by no entry (the next start cannot tell it
// from the password of a list stored elsewhere).
TEST_F(ConnectionStore, AStopAtAnyWriteOfASaveLeavesTheOldOrTheNewList)
{
    const TModel Stored = {
        {"alfa", Given("Alfa", "10.0.0.1", "pw-alfa")},
        {"beta", Given("Beta", kOldAddress, "pw-beta")},
        {"x", Given("X", "10.3.3.3", "pw-x")},
    };
    struct TCase
    {
        const char* Name;
        TOperation Operation;
        const char* Dropped;  // the password that the new list names no more
    };
    const TCase Cases[] = {
        {"add", {false, Given("Nový", "10.5.5.5", "pw-new")}, nullptr},
        {"remove", {true, Given("X", {}, {})}, "pw-x"},
        {"password", {false, Given("Beta", kOldAddress, "pw-beta-2")}, "pw-beta"},
        {"address", {false, Given("Beta", kNewAddress, "pw-beta")}, nullptr},
        {"address and password", {false, Given("Beta", kNewAddress, "pw-beta-2")}, "pw-beta"},
        {"address, password and spelling", {false, Given("BETA", kNewAddress, "pw-beta-2")},
            "pw-beta"},
    };
    for (const TCase& Case : Cases) {
        for (const bool Older : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Older ? ", stored by an older version" : ""));
            Clear();
            if (Older) {
                // Each password under the lower-case caption alone, which no entry names.
                TRegistry Registry;
                TFileSecretStore Kept(Secrets());
                int Position = 0;
                for (const auto& [Identity, Entry] : Stored) {
                    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("%1\\Connection%2")
                                                     .arg(QString::fromLatin1(kConnectionsKey))
                                                     .arg(Position++),
                        true));
                    Registry.WriteString(QStringLiteral("Caption"), Entry.Caption);
                    Registry.WriteString(QStringLiteral("Address"), Entry.Address);
                    Registry.WriteBool(QStringLiteral("Https"), Entry.Https);
                    Registry.WriteInteger(QStringLiteral("Port"), Entry.Port);
                    Registry.WriteString(QStringLiteral("UserName"), Entry.UserName);
                    ASSERT_TRUE(
                        Kept.Write(QStringLiteral("connection:") + Identity, Entry.Password));
                }
                ASSERT_TRUE(Registry.OpenKey(QString::fromLatin1(kConnectionsKey), true));
                Registry.WriteInteger(QStringLiteral("Count"), Position);
                Registry.WriteInteger(QStringLiteral("ActiveIndex"), 0);
            } else {
                TFileSecretStore Kept(Secrets());
                TRegistry Registry;
                TConnectionList List;
                for (const auto& [Identity, Entry] : Stored)
                    List.Add(Entry, [](const QString&) { return true; });
                ASSERT_TRUE(WriteConnections(Registry, Kept, List));
            }
            const TModel New = Applied(Stored, {Case.Operation});
            TFileSecretStore Kept(Secrets());
            TRegistry Registry;
            TConnectionList List;
            ReadConnections(Registry, Kept, List);
            if (Case.Operation.Remove) {
                List.Index = List.FindCaption(Case.Operation.Entry.Caption);
                List.DeleteCurrent();
            } else
                List.Add(Case.Operation.Entry, [](const QString&) { return true; });
            TStops Stops(Folder(), Copies());
            ASSERT_TRUE(WriteConnections(Registry, Kept, List));
            Stops.End();
            ASSERT_FALSE(Stops.Taken.empty());
            for (const TStops::TTaken& Stop : Stops.Taken) {
                SCOPED_TRACE(Stop.Name);
                bool Whole = false;
                const TModel Read = StartOn(Stop.Folder, Whole);
                EXPECT_TRUE(Whole);
                const std::string FromOld = Differences(Read, Stored, true);
                const std::string FromNew = Differences(Read, New, true);
                EXPECT_TRUE(FromOld.empty() || FromNew.empty())
                    << "old: " << FromOld << "\nnew: " << FromNew;
                EXPECT_EQ(Leftovers(Stop.Folder), QStringList());
                if (Case.Dropped && !Case.Operation.Remove && FromNew.empty()) {
                    EXPECT_FALSE(HoldsPassword(Stop.Folder, QString::fromUtf8(Case.Dropped)));
                }
            }
            bool Whole = false;
            EXPECT_EQ(Differences(StartOn(Folder(), Whole), New, true), "");
            if (Case.Dropped) {
                EXPECT_FALSE(HoldsPassword(Folder(), QString::fromUtf8(Case.Dropped)));
            }
        }
    }
}

namespace {

// One step of the model's run.
enum TStepKind {
    skPut,  // console adds or writes over Caption at Address with a new password
    skRemove,  // console removes Caption
    skLogin,  // console picks Caption and logs in to it (reads its password when unread)
    skSave,  // console saves its changes
    skStop,  // console saves, stopped at its Stop-th write (when it writes so many), and starts
             // again
    skRestart,  // console ends (its unsaved changes lost) and starts again
    skSpoilSecrets,  // the secrets file damaged, or mended when it is
    skSpoilSettings,  // a folder in the settings file's place, or the file put back when it is
    skStepKinds,
};

struct TStep
{
    TStepKind Kind;
    int Console = 0;
    const char* Caption = "";
    bool NewAddress = false;
    int Stop = 0;
};

class TModelRun
{
public:
    TModelRun(QString Folder, QString SecretFile, QString Copies)
        : FFolder(std::move(Folder))
        , FSecretFile(std::move(SecretFile))
        , FCopies(std::move(Copies))
    {
        for (TConsole& Console : FConsoles)
            Console.Secrets = std::make_unique<TFileSecretStore>(FSecretFile);
    }

    // Does Step and checks the stored list against the model; false with Why set when it differs.
    bool Do(const TStep& Step, int Number)
    {
        TConsole& Console = FConsoles[Step.Console];
        const QString Caption = QString::fromUtf8(Step.Caption);
        const int Position = Console.List.FindCaption(Caption);
        switch (Step.Kind) {
        case skPut: {
            const TConnection Entry = Given(Caption, Step.NewAddress ? kNewAddress : kOldAddress,
                QStringLiteral("pw-%1").arg(Number));
            Console.List.Add(Entry, [](const QString&) { return true; });
            Console.Operations.push_back({false, Entry});
            break;
        }
        case skRemove:
            if (Position < 0 || Console.List.Items[Position].RemovedElsewhere)
                break;
            Console.List.Index = Position;
            Console.List.DeleteCurrent();
            Console.Operations.push_back({true, Given(Caption, {}, {})});
            break;
        case skLogin:
            Console.List.Pick(Position + 1);
            if (!Console.List.IsDirect() && Console.List.Items[Console.List.Index].PasswordUnread)
                ReadPassword(*Console.Secrets, Console.List.Items[Console.List.Index]);
            break;
        case skSave:
        case skStop:
            if (!Save(Console, Step.Kind == skStop ? std::optional<int>(Step.Stop) : std::nullopt))
                return false;
            break;
        case skRestart:
            Start(Console);
            break;
        case skSpoilSecrets:
            if (FSecretsKept) {
                QFile::remove(FSecretFile);
                if (!FSecretsKept->isEmpty())
                    WriteFileWhole(FSecretFile, *FSecretsKept);
                FSecretsKept.reset();
            } else {
                QFile File(FSecretFile);
                FSecretsKept = File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
                File.close();
                WriteFileWhole(FSecretFile, *FSecretsKept + "poškozený řádek\n");
            }
            break;
        case skSpoilSettings:
            if (FSettingsKept) {
                QDir(RegistryFileName()).removeRecursively();
                if (!FSettingsKept->isEmpty())
                    WriteFileWhole(RegistryFileName(), *FSettingsKept);
                FSettingsKept.reset();
            } else {
                QFile File(RegistryFileName());
                FSettingsKept = File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
                File.close();
                QFile::remove(RegistryFileName());
                QDir().mkdir(RegistryFileName());
            }
            break;
        case skStepKinds:
            break;
        }
        return Check();
    }

    std::string Why;

private:
    struct TConsole
    {
        std::unique_ptr<TFileSecretStore> Secrets;
        TConnectionList List;
        std::vector<TOperation> Operations;  // the user's, not stored yet
    };

    void Start(TConsole& Console)
    {
        Console.Operations.clear();
        Console.List = TConnectionList();
        TRegistry Registry;
        if (!Registry.ReadError().isEmpty())
            return;
        TidyConnectionStores(Registry, *Console.Secrets);
        try {
            ReadConnections(Registry, *Console.Secrets, Console.List);
        } catch (const ERegistryException&) {
        }
    }

    bool Save(TConsole& Console, std::optional<int> Stop)
    {
        const TModel New = Applied(FModel, Console.Operations);
        bool Saved = false;
        std::optional<TStops> Stops;
        if (Stop)
            Stops.emplace(FFolder, FCopies, *Stop);
        try {
            TRegistry Registry;
            Saved = WriteConnections(Registry, *Console.Secrets, Console.List);
        } catch (const ERegistryException&) {
        }
        const bool Stopped = Stops && !Stops->Taken.empty();
        if (Stopped) {
            // The program stopped there: the disk holds what it held then, and the console starts
            // again without its unsaved changes. The list stored is the old one or the new one.
            const QString Copy = Stops->Taken.front().Folder;
            Stops.reset();
            for (const QFileInfo& File : QDir(FFolder).entryInfoList(QDir::Files | QDir::Hidden))
                QFile::remove(File.filePath());
            for (const QFileInfo& File : QDir(Copy).entryInfoList(QDir::Files | QDir::Hidden))
                QFile::copy(File.filePath(), FFolder + QLatin1Char('/') + File.fileName());
            Start(Console);
            if (!Leftovers(FFolder).isEmpty() && !FSettingsKept) {
                Why = "a start left " + Leftovers(FFolder).join(',').toStdString();
                return false;
            }
            if (!FSettingsKept && Differences(Read(), New, !FSecretsKept).empty())
                FModel = New;
            return true;
        }
        if (!Saved)
            return true;  // kept for a later save
        FModel = New;
        Console.Operations.clear();
        if (const std::string Shown = Differences(ByIdentity(Console.List), FModel, false);
            !Shown.empty()) {
            Why = "the saving console shows " + Shown;
            return false;
        }
        return true;
    }

    TModel Read()
    {
        TRegistry Registry;
        TFileSecretStore Secrets(FSecretFile);
        TConnectionList List;
        try {
            ReadConnections(Registry, Secrets, List);
        } catch (const ERegistryException&) {
        }
        return ByIdentity(List);
    }

    bool Check()
    {
        if (FSettingsKept)
            return true;
        Why = Differences(Read(), FModel, !FSecretsKept);
        return Why.empty();
    }

    QString FFolder;
    QString FSecretFile;
    QString FCopies;
    std::array<TConsole, 2> FConsoles;
    TModel FModel;
    std::optional<QByteArray> FSecretsKept;  // the secrets file while it is damaged
    std::optional<QByteArray>
        FSettingsKept;  // the settings file while a folder stands in its place
};

const char* StepText(TStepKind Kind)
{
    static const char* const kTexts[] = {"put", "remove", "login", "save", "stop", "restart",
        "spoil/mend secrets", "spoil/mend settings"};
    return kTexts[Kind];
}

std::string StepsText(const std::vector<TStep>& Steps)
{
    std::ostringstream Out;
    for (const TStep& Step : Steps)
        Out << "\n  "
            << "AB"[Step.Console] << " " << StepText(Step.Kind) << " " << Step.Caption
            << (Step.NewAddress ? " @new" : "")
            << (Step.Kind == skStop ? " #" + std::to_string(Step.Stop) : "");
    return Out.str();
}

}  // namespace

// The runs of steps that lost or misdirected a stored connection: each checked step by step.
TEST_F(ConnectionStore, KnownRunsKeepTheModel)
{
    struct TCase
    {
        const char* Name;
        std::vector<TStep> Steps;
    };
    const std::vector<TStep> Stored
        = {{skPut, 0, "Alfa"}, {skPut, 0, "Beta"}, {skSave, 0}, {skRestart, 1}};
    const TCase Cases[] = {
        {"a start with unread passwords, then a login and another console's removal",
            {{skSpoilSecrets}, {skRestart, 0}, {skSpoilSecrets}, {skLogin, 0, "Beta"},
                {skRemove, 1, "Beta"}, {skSave, 1}, {skSave, 0}}},
        {"a start with unread passwords, then a login and another console's move",
            {{skSpoilSecrets}, {skRestart, 0}, {skSpoilSecrets}, {skLogin, 0, "Beta"},
                {skPut, 1, "Beta", true}, {skSave, 1}, {skLogin, 0, "Alfa"}, {skSave, 0}}},
        {"a save while the passwords cannot be read",
            {{skSpoilSecrets}, {skPut, 0, "Gama"}, {skRemove, 0, "Gama"}, {skSave, 0},
                {skSpoilSecrets}, {skLogin, 0, "Beta"}, {skRemove, 1, "Beta"}, {skSave, 1},
                {skSave, 0}}},
        {"a save refused by a spoiled settings file, then mended",
            {{skSpoilSettings}, {skPut, 0, "Gama"}, {skSave, 0}, {skSpoilSettings},
                {skRemove, 1, "Alfa"}, {skSave, 1}, {skSave, 0}}},
        {"a move stopped before the list is written",
            {{skPut, 0, "BETA", true}, {skStop, 0, "", false, 4}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Clear();
        TModelRun Run(Folder(), Secrets(), Copies());
        std::vector<TStep> Steps = Stored;
        Steps.insert(Steps.end(), Case.Steps.begin(), Case.Steps.end());
        for (std::size_t Number = 0; Number < Steps.size(); ++Number) {
            if (!Run.Do(Steps[Number], int(Number))) {
                ADD_FAILURE() << Run.Why << "\nafter:" << StepsText({Steps.begin(), Steps.begin() + Number + 1});
                break;  // the next run
            }
        }
    }
}

// Random runs of two consoles' steps, seeded: the same seed repeats the same run. The number of
// runs and of their steps can be raised for a longer search (LUMERIX_STORE_MODEL_RUNS,
// LUMERIX_STORE_MODEL_STEPS, LUMERIX_STORE_MODEL_SEED for the first seed).
TEST_F(ConnectionStore, RandomRunsOfTwoConsolesKeepTheModel)
{
    const auto Setting = [](const char* Name, int Default) {
        bool Number = false;
        const int Value = qEnvironmentVariableIntValue(Name, &Number);
        return Number ? Value : Default;
    };
    const int Runs = Setting("LUMERIX_STORE_MODEL_RUNS", 12);
    const int Length = Setting("LUMERIX_STORE_MODEL_STEPS", 60);
    const int First = Setting("LUMERIX_STORE_MODEL_SEED", 1);
    static const char* const kCaptions[] = {"Alfa", "Beta", "BETA", "Gama"};
    for (int Seed = First; Seed < First + Runs; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        Clear();
        std::mt19937 Random {std::uint32_t(Seed)};
        const auto Pick = [&Random](int Count) { return int(Random() % std::uint32_t(Count)); };
        TModelRun Run(Folder(), Secrets(), Copies());
        std::vector<TStep> Steps;
        for (int Number = 0; Number < Length; ++Number) {
            // Changes and saves most often; the files spoiled now and then.
            static const TStepKind kWeighted[]
                = {skPut, skPut, skPut, skRemove, skRemove, skLogin, skLogin, skSave, skSave,
                    skSave, skStop, skStop, skRestart, skSpoilSecrets, skSpoilSettings};
            const TStep Step {kWeighted[Pick(int(std::size(kWeighted)))], Pick(2),
                kCaptions[Pick(4)], Pick(2) == 1, Pick(8)};
            Steps.push_back(Step);
            ASSERT_TRUE(Run.Do(Step, Number)) << Run.Why << "\nafter:" << StepsText(Steps);
        }
    }
}

namespace {

// One damage of one of the two files: what it is, and the bytes it leaves (none: the file absent).
struct TDamage
{
    std::string Name;
    std::optional<QByteArray> Bytes;
};

// The damages of a file of lines, generated from its bytes: each line removed, duplicated,
// emptied after its "=", the last character of its key and of its value changed, the last number
// in its value one down and one up; the file absent (put back later); the file cut at every byte.
std::vector<TDamage> DamagesOf(const QByteArray& Bytes)
{
    std::vector<TDamage> Damages;
    QList<QByteArray> Lines = Bytes.split('\n');
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    const auto Other = [](char Character) { return Character == 'x' ? 'y' : 'x'; };
    const auto IsDigit = [](char Character) { return Character >= '0' && Character <= '9'; };
    for (qsizetype At = 0; At < Lines.size(); ++At) {
        const QByteArray& Line = Lines[At];
        const std::string Where
            = "line " + std::to_string(At + 1) + " " + Line.left(60).toStdString();
        const auto With
            = [&](const char* What, std::optional<QByteArray> Changed, bool Twice = false) {
                  QList<QByteArray> Changed_ = Lines;
                  if (Twice)
                      Changed_.insert(At, Line);
                  else if (!Changed)
                      Changed_.removeAt(At);
                  else
                      Changed_[At] = *Changed;
                  Damages.push_back({Where + " " + What, Changed_.join('\n') + '\n'});
              };
        With("removed", std::nullopt);
        With("duplicated", Line, true);
        const qsizetype Equals = Line.indexOf('=');
        if (Equals <= 0)
            continue;
        With("emptied", Line.left(Equals + 1));
        QByteArray Key = Line;
        Key[Equals - 1] = Other(Key[Equals - 1]);
        With("with its key changed", Key);
        const qsizetype Last = Line.size() - (Line.endsWith('"') ? 2 : 1);
        if (Last > Equals) {
            QByteArray Value = Line;
            Value[Last] = Other(Value[Last]);
            With("with its value changed", Value);
        }
        qsizetype End = Line.size();
        while (End > Equals && !IsDigit(Line[End - 1]))
            --End;
        qsizetype Begin = End;
        while (Begin > Equals + 1 && End - Begin < 9 && IsDigit(Line[Begin - 1]))
            --Begin;
        if (Begin < End) {
            const qlonglong Number = Line.mid(Begin, End - Begin).toLongLong();
            With("with its number one down",
                Line.left(Begin) + QByteArray::number(Number - 1) + Line.mid(End));
            With("with its number one up",
                Line.left(Begin) + QByteArray::number(Number + 1) + Line.mid(End));
        }
    }
    Damages.push_back({"absent", std::nullopt});
    for (qsizetype Cut = 0; Cut < Bytes.size(); ++Cut)
        Damages.push_back({"cut at byte " + std::to_string(Cut), Bytes.left(Cut)});
    return Damages;
}

// Puts Bytes in the place of File (none: removes it), as a user or a restore from a backup does.
void PutFile(const QString& File, const std::optional<QByteArray>& Bytes)
{
    QFile::remove(File);
    if (!Bytes)
        return;
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    ASSERT_EQ(Out.write(*Bytes), Bytes->size());
    Out.close();
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QByteArray> FileBytes(const QString& File)
{
    QFile In(File);
    if (!In.open(QIODevice::ReadOnly))
        return std::nullopt;
    return In.readAll();
}

// What the two files of Folder hold that no start or save may remove, unless the user removed or
// replaced its connection: each secret of the passwords file (its bytes while it cannot be read),
// and each entry of the settings file that has a name, as its name and SecretId stand in the file.
struct TKept
{
    std::optional<QHash<QString, QString>> Secrets;  // none: the file cannot be read
    std::optional<QByteArray> SecretBytes;
    QSet<QString> Entries;  // name, "|" and SecretId
};

TKept KeptIn(const QString& Folder)
{
    TKept Kept;
    QHash<QString, QString> Secrets;
    if (TFileSecretStore(Folder + QStringLiteral("/secrets")).ReadAll(Secrets))
        Kept.Secrets = Secrets;
    Kept.SecretBytes = FileBytes(Folder + QStringLiteral("/secrets"));
    static const QRegularExpression EntryValue(
        QStringLiteral(
            "^Software/Orvinel/Pelkor/Cfg/(Connection(?:0|[1-9][0-9]{0,2}))/(Caption|SecretId)$"),
        QRegularExpression::CaseInsensitiveOption);
    QMap<QString, std::pair<QString, QString>> Groups;
    const TRegistryValues Values = ParseRegistryText(
        FileBytes(Folder + QStringLiteral("/registry.ini")).value_or(QByteArray()));
    for (auto Value = Values.cbegin(); Value != Values.cend(); ++Value) {
        const QRegularExpressionMatch Match = EntryValue.match(Value.key());
        if (!Match.hasMatch() || !Value->startsWith(QStringLiteral("sz:")))
            continue;
        auto& [Caption, SecretId] = Groups[Match.captured(1).toLower()];
        (Match.captured(2).compare(QStringLiteral("Caption"), Qt::CaseInsensitive) == 0 ? Caption
                                                                                        : SecretId)
            = Value->mid(3);
    }
    for (const auto& [Caption, SecretId] : Groups) {
        if (!Caption.isEmpty())
            Kept.Entries.insert(Caption + QLatin1Char('|') + SecretId);
    }
    return Kept;
}

// What of Kept the files of Folder lack, but for what belongs to the connection Replaced (its
// lower-case caption; none when empty); empty when they lack nothing.
std::string Lost(const TKept& Kept, const QString& Folder, const QString& Replaced = QString())
{
    const TKept Now = KeptIn(Folder);
    const auto Allowed = [&Replaced](const QString& Caption) {
        return !Replaced.isEmpty() && Caption.toLower() == Replaced;
    };
    std::ostringstream Out;
    if (!Kept.Secrets) {
        if (Now.SecretBytes != Kept.SecretBytes)
            Out << "the unreadable passwords file was changed; ";
    } else if (!Now.Secrets)
        Out << "the passwords file became unreadable; ";
    else {
        for (auto Secret = Kept.Secrets->cbegin(); Secret != Kept.Secrets->cend(); ++Secret) {
            const QString Caption
                = Secret.key().section(QLatin1Char(':'), 1).section(QLatin1Char('|'), 0, 0);
            if (Now.Secrets->value(Secret.key(), QStringLiteral("(none)")) != *Secret
                && !Allowed(Caption))
                Out << "the secret " << Secret.key().toStdString() << " is gone; ";
        }
    }
    for (const QString& Entry : Kept.Entries) {
        if (!Now.Entries.contains(Entry) && !Allowed(Entry.section(QLatin1Char('|'), 0, 0)))
            Out << "the entry " << Entry.toStdString() << " is gone; ";
    }
    return Out.str();
}

// A console over the files of the scratch folder: its store of passwords and its list.
struct TDamagedConsole
{
    explicit TDamagedConsole(const QString& SecretFile)
        : Secrets(SecretFile)
    {
    }

    // What the console does at its start; what it told.
    QString Start()
    {
        List = TConnectionList();
        TRegistry Registry;
        if (!Registry.ReadError().isEmpty())
            return Registry.ReadError();
        const QString Found = TidyConnectionStores(Registry, Secrets);
        try {
            ReadConnections(Registry, Secrets, List);
        } catch (const ERegistryException& Error) {
            return Error.Message();
        }
        return Found;
    }

    // Adds or writes over Caption and saves; whether it was saved.
    bool Put(const QString& Caption, const QString& Password)
    {
        List.Add(Given(Caption, kNewAddress, Password), [](const QString&) { return true; });
        try {
            TRegistry Registry;
            return WriteConnections(Registry, Secrets, List);
        } catch (const ERegistryException&) {
            return false;
        }
    }

    TFileSecretStore Secrets;
    TConnectionList List;
};

// The passwords of the connections Captions as a start on the files reads them ("(unread)",
// "(none)"), each after its caption.
std::string PasswordsOf(const QString& SecretFile, const QStringList& Captions)
{
    TDamagedConsole Console(SecretFile);
    Console.Start();
    std::string Out;
    for (const QString& Caption : Captions) {
        const int Position = Console.List.FindCaption(Caption);
        const TConnection* Entry = Position < 0 ? nullptr : &Console.List.Items[Position];
        Out += Caption.toStdString() + " "
            + (!Entry                       ? "(none)"
                    : Entry->PasswordUnread ? "(unread)"
                                            : Entry->Password.toStdString())
            + "; ";
    }
    return Out;
}

// The stores of the scratch folder damaged, and met by consoles. The folders of the runs lie in
// memory where the system keeps a folder there: every save syncs its files, and thousands of
// saves synced to a disk take minutes, while what the runs check is what the files hold.
class DamagedStore : public ConnectionStore
{
protected:
    void SetUp() override
    {
        ConnectionStore::SetUp();
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
            FMemory.emplace(QStringLiteral("/dev/shm/lumerix-test-XXXXXX"));
            if (FMemory->isValid())
                FRoot = FMemory->path();
        }
    }

    // Meets each damage of either file, generated from the files themselves (DamagesOf), with one
    // console or with two, one started before the damage: each start, each save and the next start
    // remove no password and no entry that the damaged files hold, but for the connection the user
    // replaced, and once the file is put back as it was (from a backup), every other connection
    // reads with its password. How many damages were met.
    int MeetEvery(bool TwoConsoles)
    {
        const auto [Settings, Passwords] = StoreThree();
        int Met = 0;
        for (const bool OfPasswords : {false, true}) {
            for (const TDamage& Damage : DamagesOf(OfPasswords ? Passwords : Settings)) {
                EXPECT_EQ(Meet(Damage, OfPasswords, TwoConsoles, Settings, Passwords), "")
                    << (OfPasswords ? "the passwords file " : "the settings file ") << Damage.Name;
                ++Met;
            }
        }
        return Met;
    }

private:
    // Meets Damage of the passwords file (OfPasswords) or of the settings file, the two files
    // stored as Settings and Passwords before it. How it failed; empty when it did not.
    std::string Meet(const TDamage& Damage, bool OfPasswords, bool TwoConsoles,
        const QByteArray& Settings, const QByteArray& Passwords)
    {
        Clear();
        const QString SettingsFile = Folder() + QStringLiteral("/registry.ini");
        const QString File = OfPasswords ? Secrets() : SettingsFile;
        PutFile(SettingsFile, Settings);
        PutFile(Secrets(), Passwords);
        std::optional<TDamagedConsole> Before;
        if (TwoConsoles) {
            Before.emplace(Secrets());
            if (const QString Told = Before->Start(); !Told.isEmpty())
                return "the start before the damage told " + Told.toStdString();
        }
        PutFile(File, Damage.Bytes);
        const TKept Kept = KeptIn(Folder());
        QString Replaced;
        const auto Failed = [&](const char* After) {
            const std::string Why = Lost(Kept, Folder(), Replaced);
            return Why.empty() ? Why : std::string("after ") + After + ": " + Why;
        };

        TDamagedConsole After(Secrets());
        const QString Told = After.Start();
        if (const std::string Why = Failed("the start"); !Why.empty())
            return Why + "(it told: " + Told.toStdString() + ")";
        const bool Saved = After.Put(QStringLiteral("Delta"), QStringLiteral("pw-delta"));
        if (const std::string Why = Failed("the save"); !Why.empty())
            return Why;
        if (const std::string Read = PasswordsOf(Secrets(), {QStringLiteral("Delta")});
            Saved && Kept.Secrets && Read != "Delta pw-delta; ")
            return "the connection saved reads as " + Read;
        if (Before) {
            Replaced = QStringLiteral("beta");
            Before->Put(QStringLiteral("Beta"), QStringLiteral("pw-beta-2"));
            if (const std::string Why = Failed("the save of the console started before");
                !Why.empty())
                return Why;
        }
        TDamagedConsole Next(Secrets());
        Next.Start();
        if (const std::string Why = Failed("the next start"); !Why.empty())
            return Why;

        PutFile(File, OfPasswords ? Passwords : Settings);
        const std::string Read = PasswordsOf(Secrets(),
            TwoConsoles ? QStringList {"Alfa", "Gama"} : QStringList {"Alfa", "Beta", "Gama"});
        const std::string Expected = TwoConsoles ? "Alfa pw-alfa; Gama pw-gama; "
                                                 : "Alfa pw-alfa; Beta pw-beta; Gama pw-gama; ";
        return Read == Expected ? std::string() : "with the file put back: " + Read;
    }

    std::optional<QTemporaryDir> FMemory;
};

}  // namespace

// Every damage of either file, met by one console.
TEST_F(DamagedStore, NoDamageOfTheFilesMakesAConsoleRemoveAPasswordOrAnEntry)
{
    EXPECT_GT(MeetEvery(false), 100);
}

// Every damage of either file, met by two consoles.
TEST_F(DamagedStore, NoDamageOfTheFilesMakesTwoConsolesRemoveAPasswordOrAnEntry)
{
    EXPECT_GT(MeetEvery(true), 100);
}
