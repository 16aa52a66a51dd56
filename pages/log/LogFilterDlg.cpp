/*
 * Builds the log page's filter dialog from controls at fixed pixel positions, and moves a
 * TLogFilter between those controls and D. FormShow runs before each showing and copies D into the
 * check boxes, date and time edits and text edits. OK reads every control into a new filter,
 * replaces D with it and accepts. Close rejects and leaves D as it was. Loading, saving and the
 * filter expression hand D to the functions of LogFilter.h.
 */
#include "pages/log/LogFilterDlg.h"

#include "console/TlxSession.h"
#include "foundation/IniFile.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrDateEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/forms/Messages.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

// The fixed client size; every control below is placed in absolute pixels inside it.
constexpr int kClientWidth = 368;
constexpr int kClientHeight = 336;

// The caption shown on a check box and the object name it gets.
struct TBox
{
    const char* Caption;
    const char* Name;
};

// Entry i labels the box of module ordinal i, because FormShow and OkBtnClick map box i to
// TLumerixLogModule(i); the order must follow the enum's ordinal order.
const TBox kModuleBoxes[kLogModuleCount] = {{"Data", "ModuleDataEdi"}, {"Aplik", "ModuleAppEdi"},
    {"Map", "ModuleMapEdi"}, {"Wms", "ModuleWmsEdi"}, {"Sync", "ModuleSyncEdi"},
    {"Tran", "ModuleTranEdi"}, {"Update", "ModuleUpdateEdi"}, {"Port.", "ModulePortableEdi"},
    {"Plugin", "ModulePluginEdi"}, {"Web", "ModuleWebEdi"}};

// Entry i labels the box of TMsgType(i), in the same ordinal order as the modules.
const TBox kMsgTypeBoxes[TMsgTypes::Capacity()]
    = {{"Bezpečnost", "MsgTypeSecEdi"}, {"Chyba", "MsgTypeErrEdi"}, {"Varování", "MsgTypeWrnEdi"},
        {"Informace", "MsgTypeInfEdi"}, {"Ladící", "MsgTypeDbgEdi"}};

// Returns the widget it named, so a control can be created and named in one expression.
template <class TWidget> TWidget* Named(TWidget* Widget, const char* Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// A group of check boxes at Top, PerRow boxes a row, one for each of Boxes in Edits.
template <std::size_t Count>
void PlaceBoxes(QGroupBox* Group, int Top, const TBox (&Boxes)[Count], int PerRow,
    std::array<TcrCheckBox*, Count>& Edits)
{
    constexpr int kInnerWidth = 340;
    Group->setGeometry(8, Top, 352, 64);
    // Boxes share the inner width evenly. For example, with 5 modules a row the step is 68, so box
    // 7 sits at left 10+2*68=146 and top 20+1*20=40. Two rows fit in the group's height of 64.
    const int Step = kInnerWidth / PerRow;
    for (std::size_t Ordinal = 0; Ordinal < Count; ++Ordinal) {
        auto* Box = Named(
            new TcrCheckBox(QString::fromUtf8(Boxes[Ordinal].Caption), Group), Boxes[Ordinal].Name);
        Box->setGeometry(
            10 + int(Ordinal) % PerRow * Step, 20 + int(Ordinal) / PerRow * 20, Step - 2, 18);
        Edits[Ordinal] = Box;
    }
}

// Plain text keeps a caption from being read as markup. The extra 3 pixels line the label up with
// the 21-pixel edit beside it.
QLabel* Label(const char* Caption, QWidget* Parent, int Left, int Top)
{
    auto* Result = new QLabel(QString::fromUtf8(Caption), Parent);
    Result->setTextFormat(Qt::PlainText);
    Result->setGeometry(Left, Top + 3, 60, 17);
    return Result;
}

// The date edit shows the whole days of a bound, the time edit its fraction; an open bound (0 or
// below) shows as the empty date and midnight.
void ShowBound(TDateTime Bound, TcrDateEdit& Date, TcrTimeEdit& Time)
{
    // An open bound clears both edits rather than showing day 0.
    if (Bound.Value <= 0) {
        Date.SetDate(TDateTime());
        Time.SetTime(TDateTime());
        return;
    }
    // For example, 45000.75 shows as date 45000 with time fraction 0.75.
    Date.SetDate(TDateTime(std::floor(Bound.Value)));
    Time.SetTime(TDateTime(Bound.Value - std::floor(Bound.Value)));
}

TDateTime ReadBound(TcrDateEdit& Date, TcrTimeEdit& Time)
{
    const TDateTime Day = Date.Date();
    // An empty date leaves the bound open and its time is ignored; otherwise the bound is whole
    // days plus the time fraction.
    if (Day.Value <= 0)
        return TDateTime();
    return TDateTime(Day.Value + Time.Time().Value);
}

}  // namespace

TLogFilterDlg::TLogFilterDlg(QWidget* Owner)
    : TxForm(Owner)
{
    setWindowTitle(QStringLiteral("Filtr zpráv"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    PlaceBoxes(new QGroupBox(QStringLiteral("Modul"), this), 4, kModuleBoxes, 5, FModuleEdi);
    PlaceBoxes(
        new QGroupBox(QStringLiteral("Typ zprávy"), this), 72, kMsgTypeBoxes, 3, FMsgTypeEdi);

    auto* TimeBox = new QGroupBox(QStringLiteral("Čas"), this);
    TimeBox->setGeometry(8, 140, 352, 68);
    Label("Od", TimeBox, 10, 18);
    FFromDateEdi = Named(new TcrDateEdit(TimeBox), "FromDateEdi");
    FFromDateEdi->setGeometry(40, 18, 115, 21);
    FFromTimeEdi = Named(new TcrTimeEdit(TimeBox), "FromTimeEdi");
    FFromTimeEdi->setGeometry(163, 18, 100, 21);
    Label("Do", TimeBox, 10, 42);
    FToDateEdi = Named(new TcrDateEdit(TimeBox), "ToDateEdi");
    FToDateEdi->setGeometry(40, 42, 115, 21);
    FToTimeEdi = Named(new TcrTimeEdit(TimeBox), "ToTimeEdi");
    FToTimeEdi->setGeometry(163, 42, 100, 21);

    Label("Projekt", this, 12, 216);
    FProjectEdi = Named(new TcrEdit(this), "ProjectEdi");
    FProjectEdi->setGeometry(72, 216, 288, 21);
    Label("Vlákno", this, 12, 242);
    FThreadIdEdi = Named(new TcrNumericEdit(this), "ThreadIdEdi");
    // The range 0 to 2^32-1 keeps the narrowing to uint32 in OkBtnClick exact; 0 means any thread.
    FThreadIdEdi->SetNumberType(ntInt64);
    FThreadIdEdi->SetMinValue(Variant(0));
    FThreadIdEdi->SetMaxValue(
        Variant(static_cast<long long>(std::numeric_limits<std::uint32_t>::max())));
    FThreadIdEdi->setGeometry(72, 242, 115, 21);
    Label("Zpráva", this, 12, 268);
    FMsgEdi = Named(new TcrEdit(this), "MsgEdi");
    FMsgEdi->setGeometry(72, 268, 288, 21);

    FOkBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OkBtn");
    FOkBtn->setGeometry(200, 304, 75, 25);
    FCloseBtn = Named(new QPushButton(QStringLiteral("Zavřít"), this), "CloseBtn");
    FCloseBtn->setGeometry(285, 304, 75, 25);
    connect(FOkBtn, &QAbstractButton::clicked, this, [this] { TlxSession::Guarded([this] { OkBtnClick(); }); });
    connect(FCloseBtn, &QAbstractButton::clicked, this, [this] { reject(); });

    // Centred on the primary screen's free area. Without a screen, the dialog stays where Qt put
    // it.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

bool TLogFilterDlg::Execute()
{
    return DoExecute();
}

void TLogFilterDlg::LoadConfiguration(TCustomIniFile& Ini)
{
    QStringList Dropped;
    // LoadLogFilter keeps the undamaged fields. Dropped names the captions of the fields it reset,
    // and the warning is shown only when it holds any.
    D = LoadLogFilter(Ini, &Dropped);
    if (!Dropped.isEmpty())
        MessageWarning(MessageText(LogFilterDroppedText(Dropped)), {}, 0);
}

void TLogFilterDlg::SaveConfiguration(TCustomIniFile& Ini) const
{
    SaveLogFilter(Ini, D);
}

QString TLogFilterDlg::Filter() const
{
    return LogFilterExpression(D);
}

void TLogFilterDlg::FormShow()
{
    // Box i stands for ordinal i in both loops, matching the order of the box tables.
    for (int Ordinal = 0; Ordinal < int(FModuleEdi.size()); ++Ordinal)
        FModuleEdi[Ordinal]->SetChecked(D.Module.Contains(TLumerixLogModule(Ordinal)));
    for (int Ordinal = 0; Ordinal < int(FMsgTypeEdi.size()); ++Ordinal)
        FMsgTypeEdi[Ordinal]->SetChecked(D.MsgType.Contains(TMsgType(Ordinal)));
    ShowBound(D.FromTime, *FFromDateEdi, *FFromTimeEdi);
    ShowBound(D.ToTime, *FToDateEdi, *FToTimeEdi);
    FProjectEdi->setText(D.Project);
    FThreadIdEdi->SetValue(Variant(static_cast<long long>(D.ThreadId)));
    FMsgEdi->setText(D.Msg);
    FModuleEdi[mmData]->setFocus();
}

void TLogFilterDlg::OkBtnClick()
{
    TLogFilter Result;
    // A new TLogFilter starts with every module, so the set is cleared first and only checked
    // boxes count. With no box checked, the set is empty.
    Result.Module.Clear();
    for (int Ordinal = 0; Ordinal < int(FModuleEdi.size()); ++Ordinal)
        if (FModuleEdi[Ordinal]->Checked())
            Result.Module.Include(TLumerixLogModule(Ordinal));
    Result.MsgType.Clear();
    for (int Ordinal = 0; Ordinal < int(FMsgTypeEdi.size()); ++Ordinal)
        if (FMsgTypeEdi[Ordinal]->Checked())
            Result.MsgType.Include(TMsgType(Ordinal));
    Result.FromTime = ReadBound(*FFromDateEdi, *FFromTimeEdi);
    Result.ToTime = ReadBound(*FToDateEdi, *FToTimeEdi);
    Result.Project = FProjectEdi->text();
    Result.ThreadId = std::uint32_t(FThreadIdEdi->AsInt64());
    Result.Msg = FMsgEdi->text();
    // D changes only here, after every control has been read; Close never reaches this.
    D = Result;
    accept();
}
