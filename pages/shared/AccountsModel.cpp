#include "pages/shared/AccountsModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "foundation/Variant.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/XmlFields.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/style/WaitCursor.h"

#include <QSet>

#include <algorithm>

namespace {

void SortAccountNames(QStringList& Names)
{
    std::stable_sort(Names.begin(), Names.end(),
        [](const QString& A, const QString& B) { return AnsiCompareText(A, B) < 0; });
}

// The elements named Element of the root of the answer of a listing call (What: the operation),
// at most Bound of them; nothing after a failure (already shown).
template <class F>
std::optional<std::vector<std::shared_ptr<IXmlNode>>> AskList(const TlxSession& Session, F&& Op,
    const QString& What, const QString& Element, const TListBound& Bound)
{
    const std::optional<QString> Text = Session.Call(std::forward<F>(Op));
    if (!Text)
        return std::nullopt;
    std::optional<std::vector<std::shared_ptr<IXmlNode>>> Items;
    TlxSession::Guarded(
        [&] { Items = ChildrenNamed(AnswerRoot(*Text, What).get(), Element, Bound); });
    return Items;
}

}  // namespace

TAccountsModel::TAccountsModel(const TlxSession& Session, TAccountTexts Texts)
    : FSession(Session)
    , FTexts(std::move(Texts))
{
}

TAccountsModel::~TAccountsModel() = default;

void TAccountsModel::LoadAll()
{
    LoadNames();
    LoadApplications();
    LoadDetails();
}

void TAccountsModel::NoteNamesEdit(TNamesEdit::TKind Kind, int Row)
{
    FNamesEdit = FNamesEdit.Kind == TNamesEdit::nkNone ? TNamesEdit {Kind, Row} : TNamesEdit {TNamesEdit::nkWhole, -1};
}

void TAccountsModel::LoadNames()
{
    FConnected = FSession.Connected();
    FNames.clear();
    NoteNamesEdit(TNamesEdit::nkWhole, -1);
    FFocusedName.clear();
    FNamesEnabled = false;
    if (!FConnected)
        return;
    TWaitCursor Wait;
    // A list at its bound takes a second and more to read and sort: the answer is asked for,
    // read, sorted and freed on a call thread, and the list takes the result at once.
    std::optional<TNamesRead> Read;
    TlxSession::Guarded([&] {
        Read = FSession.Fetch(
            [List = ListNames(), What = FTexts.ListWhat, Element = FTexts.NameElement,
                Bound = FTexts.NameBound](LumerixController& Server, TCID Id, const QString& Auth) {
                return ReadNames(List(Server, Id, Auth), What, Element, Bound);
            });
    });
    if (!Read)
        return;
    TellLeftOut(Read->LeftOut);
    FNames = std::move(Read->Names);
    NoteNamesEdit(TNamesEdit::nkWhole, -1);
    FNamesEnabled = true;
}

TAccountsModel::TNamesRead TAccountsModel::ReadNames(
    const QString& Text, const QString& What, const QString& Element, const TListBound& Bound)
{
    const auto Items = ChildrenNamed(AnswerRoot(Text, What).get(), Element, Bound);
    TNamesRead Read;
    Read.Names.reserve(qsizetype(Items.size()));
    TLeftOutEntries LeftOut(What);
    for (const auto& Node : Items) {
        const QString Name = Node->GetValue().ToString();
        if (!LeftOut.Refused(Element, Name))
            Read.Names.append(Name);
    }
    Read.LeftOut = LeftOut.Message();
    SortAccountNames(Read.Names);
    return Read;
}

bool TAccountsModel::Live()
{
    if (FConnected && !FSession.Connected()) {
        FConnected = false;
        FNames.clear();
        NoteNamesEdit(TNamesEdit::nkWhole, -1);
        FFocusedName.clear();
        FNamesEnabled = false;
        FApps.clear();
        FAppsEnabled = false;
    }
    return FConnected;
}

void TAccountsModel::LoadApplications()
{
    FApps.clear();
    FAppsEnabled = false;
    if (!Live() || FFocusedName.isEmpty())
        return;
    TWaitCursor Wait;
    const QString Name = FFocusedName;
    const auto Items = AskList(
        FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return ListApps(Server, Id, Auth, Name);
        },
        FTexts.AppsWhat, QStringLiteral("Licence"), kApplicationListBound);
    if (!Items)
        return;
    QList<TAccountApp> Apps;
    TLeftOutEntries LeftOut(FTexts.AppsWhat);
    const bool Read = TlxSession::Guarded([&] {
        DecodeAnswer(FTexts.AppsWhat, [&] {
            for (const auto& Node : *Items) {
                TAccountApp App;
                App.LicName = Node->GetValue().ToString();
                if (LeftOut.Refused(QStringLiteral("Licence"), App.LicName))
                    continue;
                App.Exists = ReadBooleanAttribute(*Node, QStringLiteral("Exists"), false);
                App.Licenced = ReadBooleanAttribute(*Node, QStringLiteral("Licenced"), false);
                App.Active = ReadBooleanAttribute(*Node, QStringLiteral("Active"), false);
                App.Selected = true;
                Apps.append(App);
            }
        });
    });
    if (!Read)
        return;
    TellLeftOut(LeftOut.Message());
    FApps = std::move(Apps);
    std::stable_sort(FApps.begin(), FApps.end(), [](const TAccountApp& A, const TAccountApp& B) {
        return AnsiCompareText(A.LicName, B.LicName) < 0;
    });
    FAppsEnabled = true;
}

QStringList TAccountsModel::SelectedLicNames() const
{
    // A set of the names taken: every tick and every choice asks, over a list at its bound too.
    QStringList Result;
    QSet<QString> Taken;
    for (const TAccountApp& App : FApps) {
        if (!App.Selected)
            continue;
        const qsizetype Before = Taken.size();
        Taken.insert(App.LicName.toCaseFolded());
        if (Taken.size() != Before)
            Result.append(App.LicName);
    }
    return Result;
}

void TAccountsModel::LoadDetails()
{
    if (FInLoadDetails)
        return;
    FInLoadDetails = true;
    struct TClearFlag
    {
        bool& Flag;
        ~TClearFlag() { Flag = false; }
    } ClearFlag {FInLoadDetails};

    if (!Live() || FFocusedName.isEmpty()) {
        ClearDetails();
        return;
    }
    for (TAccountApp& App : FApps)
        if (!App.Exists)
            App.Selected = false;
    const QStringList Chosen = SelectedLicNames();
    if (Chosen.isEmpty()) {
        ClearDetails();
        return;
    }
    TWaitCursor Wait;
    // A copy: the focused account may change while the call waits.
    const QString Name = FFocusedName;
    ReadDetails(Name, Chosen.join(QLatin1Char(';')));
}

void TAccountsModel::FocusName(const QString& Name)
{
    FFocusedName = FNames.contains(Name) ? Name : QString();
    LoadApplications();
    LoadDetails();
}

void TAccountsModel::SelectApps(const QStringList& Selected)
{
    const QSet<QString> Chosen(Selected.cbegin(), Selected.cend());
    for (TAccountApp& App : FApps)
        App.Selected = Chosen.contains(App.LicName);
    LoadDetails();
}

bool TAccountsModel::AddName(const QString& Name)
{
    // The list is sorted: the names equal to Name, if any, stand together where it goes, after
    // them (as a sort keeps equal names in their order).
    const auto Before = [](const QString& Left, const QString& Right) { return AnsiCompareText(Left, Right) < 0; };
    const auto Equal = std::equal_range(FNames.cbegin(), FNames.cend(), Name, Before);
    if (Equal.first != Equal.second) {
        MessageWarning(FTexts.Exists + MessageText(Name) + " již existuje!", {}, 0);
        return false;
    }
    const int Row = int(Equal.second - FNames.cbegin());
    FNames.insert(Row, Name);
    NoteNamesEdit(TNamesEdit::nkInserted, Row);
    FocusName(Name);
    return true;
}

void TAccountsModel::TickApp(QString Name, QString LicName, bool Ticked)
{
    // The tick's application in the list of the shown account; end() when either is not shown.
    const auto Shown = [this, &Name, &LicName] {
        if (Name.isEmpty() || FFocusedName != Name)
            return FApps.end();
        return std::find_if(FApps.begin(), FApps.end(),
            [&LicName](const TAccountApp& App) { return App.LicName == LicName; });
    };
    if (Shown() == FApps.end())
        return;
    TlxSession::TActionEnd End = TlxSession::aeRefused;
    {
        TWaitCursor Wait;
        End = FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
            if (Ticked)
                AddToApp(Server, Id, Auth, Name, LicName);
            else
                RemoveFromApp(Server, Id, Auth, Name, LicName);
        });
    }
    // Found again after the wait: the lists may have been read anew meanwhile. Only a change the
    // server refused (or that never went out) turns the tick back: one of unknown fate keeps what
    // the user set, since the server may hold it.
    const auto App = Shown();
    if ((End == TlxSession::aeDone || End == TlxSession::aeFateUnknown) && App != FApps.end())
        App->Exists = Ticked;
    LoadDetails();
}

TAccountsModel::TAppRun TAccountsModel::RunOverApps(const QString& Caption,
    QList<TAccountApp> Apps, bool TAccountApp::*Needed, const TAppCall& Op) const
{
    TAppRun Result;
    TProgressLevel Run(pmProgress, int(Apps.size()), Caption);
    // Taken once: after a lost session its calls fail at once, naming what lost it.
    LumerixController* Server = FSession.Lumerix();
    const TCID Id = FSession.ClientId();
    const QString Auth = FSession.Auth();
    qsizetype Index = 0;
    for (; Index < Apps.size(); ++Index) {
        const TAccountApp& App = Apps.at(Index);
        if (!Needed || App.*Needed) {
            try {
                TWaitCursor Wait;
                // A failure throws: the run writes it as an error line instead of a message.
                Op(Server ? *Server : FSession.LiveProxy(), Id, Auth, App.LicName);
                ++Result.Succeeded;
            } catch (const ECallDropped&) {
                // The run's page was left: the run ends without a word.
                throw;
            } catch (const ESoapTransportError& Error) {
                ProgressError(MessageText(Error.Message()));
                ++Result.Failed;
                Result.Stopped = true;
                break;
            } catch (const std::exception& Error) {
                ProgressError(MessageText(QString::fromUtf8(Error.what())));
                ++Result.Failed;
            }
        }
        ProgressStep(1, false);
        if (ProgressCanceled()) {
            Result.Interrupted = true;
            break;
        }
    }
    if (Result.Stopped) {
        // The rest is written as not done a few lines at a time, the window's loop running
        // between them: a run stopped at its first application of a list at its bound writes
        // a line for each of the others.
        constexpr int kLinesAtOnce = 32;
        int Written = 0;
        for (qsizetype Rest = Index + 1; Rest < Apps.size(); ++Rest) {
            if (Needed && !(Apps.at(Rest).*Needed))
                continue;
            if (Written > 0 && Written % kLinesAtOnce == 0)
                YieldToWindow();
            ProgressWarning("Neprovedeno: " + MessageText(Apps.at(Rest).LicName));
            ++Written;
        }
    }
    return Result;
}

void TAccountsModel::DeleteFocused()
{
    if (FFocusedName.isEmpty())
        return;
    const QString Name = FFocusedName;
    if (!MessageQuestion(FTexts.DeleteQuestion + MessageText(Name) + "?"))
        return;
    const TAppRun Run = RunOverApps(FTexts.DeleteCaption, FApps, &TAccountApp::Exists,
        [&](LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName) {
            RemoveFromApp(Server, Id, Auth, Name, LicName);
            ProgressInfo(FTexts.Removed + MessageText(LicName));
        });
    // The account leaves the list only when it still holds it (a reload may have dropped it).
    const qsizetype Index = Run.Failed > 0 || Run.Interrupted ? -1 : FNames.indexOf(Name);
    if (Index >= 0) {
        FNames.removeAt(Index);
        NoteNamesEdit(TNamesEdit::nkRemoved, int(Index));
        FFocusedName = FNames.isEmpty() ? QString() : FNames.at(std::min(Index, FNames.size() - 1));
    }
    LoadApplications();
    LoadDetails();
}
