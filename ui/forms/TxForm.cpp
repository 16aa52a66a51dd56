/*
 * Keeps each dialog's window placement between runs and adds shared show, hide and minimise
 * behaviour. TFormStorage turns a placement into two values, "NormPos" and "ShowCmd", under a
 * section per form class. It writes them to the registry or to an INI file, chosen by the global
 * flag when the storage is made, and parses them back with range checks. TxForm makes its storage
 * at first use, restores the placement on the first non-spontaneous show, and saves it when the
 * window hides or is destroyed. A save happens only after a restore and only when the placement
 * differs from the one saved or tried last.
 */
#include "ui/forms/TxForm.h"

#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "platform/system/ProgramFolders.h"
#include "ui/style/DialogWait.h"

#include <QApplication>
#include <QPointer>
#include <QFontDatabase>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

// Read only when a form first makes its storage in FormStorage, so a change afterwards leaves the
// storage of existing forms as it is.
bool FormStorageNoRegistry = true;

namespace {

// Bounds of a believable stored window.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxSize = 32767;

// Minimised takes precedence over maximised, so Minimized|Maximized gives 2; any other state gives
// 1.
int ShowCmdOf(Qt::WindowStates State)
{
    if (State & Qt::WindowMinimized) {
        return 2;
    }
    return (State & Qt::WindowMaximized) ? 3 : 1;
}

// For example "10,20,410,320" with ShowCmd 3 gives QRect(10,20,400,300), maximised. A non-number,
// an edge beyond kMaxCoordinate, a width or height that is not positive or exceeds kMaxSize, or a
// ShowCmd outside 1..3 rejects the whole placement.
std::optional<TFormPlacement> ParsePlacement(const QString& NormPos, int ShowCmd)
{
    const QStringList Parts = NormPos.split(QLatin1Char(','));
    if (Parts.size() != 4) {
        return std::nullopt;
    }
    int Edges[4];
    for (int Index = 0; Index < 4; ++Index) {
        bool Ok = false;
        Edges[Index] = Parts[Index].trimmed().toInt(&Ok);
        if (!Ok || Edges[Index] < -kMaxCoordinate || Edges[Index] > kMaxCoordinate) {
            return std::nullopt;
        }
    }
    // Right and bottom are the exclusive edges that Save writes (left plus width), so the
    // differences are the width and height directly.
    const int Width = Edges[2] - Edges[0];
    const int Height = Edges[3] - Edges[1];
    if (Width <= 0 || Height <= 0 || Width > kMaxSize || Height > kMaxSize) {
        return std::nullopt;
    }
    TFormPlacement Placement;
    Placement.Normal = QRect(Edges[0], Edges[1], Width, Height);
    switch (ShowCmd) {
    case 1: break;
    case 2: Placement.State = Qt::WindowMinimized; break;
    case 3: Placement.State = Qt::WindowMaximized; break;
    default: return std::nullopt;
    }
    return Placement;
}

QString RegistryKey(const QString& Section)
{
    return QStringLiteral("\\Software\\%1\\%2").arg(ExeBaseName(), Section);
}

}  // namespace

TFormStorage::TFormStorage(bool UseRegistry, QString Section)
    : FUseRegistry(UseRegistry)
    , FSection(std::move(Section))
{
}

QString TFormStorage::IniFileName()
{
    return ProgramDataDirectory() + ExeBaseName() + QStringLiteral(".ini");
}

std::optional<TFormPlacement> TFormStorage::Load() const
{
    try {
        // Both values must exist in the registry; if either one is missing, the default placement
        // is used.
        if (FUseRegistry) {
            TRegistry Registry;
            if (!Registry.OpenKey(RegistryKey(FSection), false) || !Registry.ValueExists(QStringLiteral("NormPos"))
                || !Registry.ValueExists(QStringLiteral("ShowCmd"))) {
                return std::nullopt;
            }
            return ParsePlacement(Registry.ReadString(QStringLiteral("NormPos")),
                Registry.ReadInteger(QStringLiteral("ShowCmd")));
        }
        QSettings Ini(IniFileName(), QSettings::IniFormat);
        Ini.beginGroup(FSection);
        bool Ok = false;
        // A missing ShowCmd fails toInt. A missing NormPos reads as an empty string, which splits
        // into one part and is rejected by ParsePlacement.
        const int ShowCmd = Ini.value(QStringLiteral("ShowCmd")).toInt(&Ok);
        if (!Ok) {
            return std::nullopt;
        }
        return ParsePlacement(Ini.value(QStringLiteral("NormPos")).toString(), ShowCmd);
    } catch (const std::exception&) {
        // A value of another type or an unreadable store: the default placement.
        return std::nullopt;
    }
}

QString TFormStorage::Save(const TFormPlacement& Placement) const
{
    const QRect& Rect = Placement.Normal;
    // A 400 x 300 window at 10,20 is written as "10,20,410,320", the exclusive edges that
    // ParsePlacement subtracts back.
    const QString NormPos = QStringLiteral("%1,%2,%3,%4")
                                .arg(Rect.left())
                                .arg(Rect.top())
                                .arg(Rect.left() + Rect.width())
                                .arg(Rect.top() + Rect.height());
    if (!FUseRegistry) {
        // The INI path reports no failure; its answer is always empty.
        QSettings Ini(IniFileName(), QSettings::IniFormat);
        Ini.beginGroup(FSection);
        Ini.setValue(QStringLiteral("NormPos"), NormPos);
        Ini.setValue(QStringLiteral("ShowCmd"), ShowCmdOf(Placement.State));
        return QString();
    }
    QString Why;
    TRegistry Registry;
    // When the registry's settings could not be read, nothing is written and nothing is reported.
    if (!Registry.ReadError().isEmpty())
        return QString();
    try {
        // Opened with creation allowed. The registry's own write error is preferred over the
        // generic sentence naming the key.
        if (!Registry.OpenKey(RegistryKey(FSection), true))
            Why = Registry.LastWriteError().isEmpty()
                ? QStringLiteral("klíč %1 nelze otevřít.").arg(RegistryKey(FSection))
                : Registry.LastWriteError();
        else {
            Registry.WriteString(QStringLiteral("NormPos"), NormPos);
            Registry.WriteInteger(QStringLiteral("ShowCmd"), ShowCmdOf(Placement.State));
        }
    } catch (const ERegistryException& Error) {
        Why = Registry.LastWriteError().isEmpty() ? Error.Message() : Registry.LastWriteError();
    } catch (const std::exception& Error) {
        Why = QString::fromUtf8(Error.what());
    }
    return Why.isEmpty() ? QString() : QStringLiteral("Umístění okna nelze uložit: ") + Why;
}

TxForm::TxForm(QWidget* Owner)
    : QDialog(Owner)
{
    QFont Font(QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                  : QStringLiteral("DejaVu Sans"));
    Font.setPointSize(8);
    setFont(Font);
    setBackgroundRole(QPalette::Button);
    resize(233, 111);
}

TxForm::~TxForm()
{
    // Logged when it fails: no window is shown from here.
    if (isVisible()) {
        // Only a visible window saves here; a hidden one already saved in hideEvent.
        const std::optional<QString> Failure = SavePlacement();
        if (Failure && !Failure->isEmpty())
            WriteLog(mtErr, *Failure);
    }
}

bool TxForm::DoExecute()
{
    DoBeforeExecute();
    const QPointer<TxForm> Guard(this);
    // If the form is destroyed while the dialog runs, Guard becomes null, and the result is false
    // without IsExecuteOk being called on it.
    const int Result = WaitForDialog(*this);
    return Guard && IsExecuteOk(Result);
}

TFormStorage& TxForm::FormStorage()
{
    // Not in the constructor: the class is known only once the derived constructor runs.
    if (!FFormStorage) {
        // metaObject() gives the most derived Q_OBJECT class, so each form class gets its own
        // section, "Forms\" plus the class name.
        FFormStorage = std::make_unique<TFormStorage>(!FormStorageNoRegistry,
            QStringLiteral("Forms\\") + QString::fromLatin1(metaObject()->className()));
    }
    return *FFormStorage;
}

void TxForm::RestorePlacement()
{
    // Set before loading, so a form with nothing stored, or with damaged values, still saves its
    // placement later.
    FPlacementRestored = true;
    const std::optional<TFormPlacement> Placement = FormStorage().Load();
    if (!Placement) {
        return;
    }
    // Only a stored maximised state is applied; a stored minimised state is ignored. The geometry
    // is set first, so the window returns to it when un-maximised.
    setGeometry(Placement->Normal);
    if (Placement->State & Qt::WindowMaximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

std::optional<QString> TxForm::SavePlacement()
{
    // Nothing is saved before a restore. Otherwise a form that was never shown could overwrite the
    // stored placement with its default size.
    if (!FPlacementRestored || !FFormStorage) {
        return std::nullopt;
    }
    TFormPlacement Placement;
    Placement.Normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    Placement.State = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    // The last placement counts even when its save failed, so a failing store is not tried again
    // until the placement changes.
    if (FPlacementSaved == Placement) {
        return std::nullopt;
    }
    FPlacementSaved = Placement;
    return FFormStorage->Save(Placement);
}

void TxForm::showEvent(QShowEvent* Event)
{
    // Spontaneous shows, such as the window system restoring a minimised window, do not reload the
    // placement.
    if (!FPlacementRestored && !Event->spontaneous()) {
        RestorePlacement();
    }
    QDialog::showEvent(Event);
    // After the pending paint: the window is on the screen when DoAfterShow runs.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            DoAfterShow();
        }
    });
}

void TxForm::hideEvent(QHideEvent* Event)
{
    if (!Event->spontaneous()) {
        // Told as other settings that cannot be written are, once while the failure lasts.
        static QString Told;
        if (const std::optional<QString> Failure = SavePlacement()) {
            if (!Failure->isEmpty() && *Failure != Told)
                MessageError(MessageText(*Failure));
            Told = *Failure;
        }
    }
    QDialog::hideEvent(Event);
}

void TxForm::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    // Reacts only to a change that leaves this window minimised.
    if (Event->type() != QEvent::WindowStateChange || !isMinimized()) {
        return;
    }
    // Minimising one window minimises the whole program.
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        // Hidden and already minimised windows are skipped. Each window minimised here runs its
        // own changeEvent, which finds no window left except those not yet reached.
        if (Window != this && Window->isVisible() && !Window->isMinimized()) {
            Window->showMinimized();
        }
    }
}
