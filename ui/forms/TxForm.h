#pragma once
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "ui/forms/Messages.h"

#include <QDialog>
#include <QRect>

#include <memory>
#include <optional>

// While true, new forms keep their placement in the program's INI file in its per-user folder;
// while false, in the current user's registry under "\Software\<program>\Forms\<class>". True when
// the program starts; the start-up clears it before it creates any window.
extern bool FormStorageNoRegistry;

// Where a form's placement lives: its window rectangle (left, top, right, bottom) and state.
struct TFormPlacement
{
    QRect Normal;  // the normal (not minimised, not maximised) geometry of the frame-less window
    Qt::WindowStates State = Qt::WindowNoState;
    bool operator==(const TFormPlacement&) const = default;
};

// Reads and writes form placements in the registry or the INI file, under a section per form:
// "NormPos" = "left,top,right,bottom" and "ShowCmd" = 1 normal, 2 minimised, 3 maximised.
class TFormStorage
{
public:
    // UseRegistry chooses the registry, else the INI file; Section is "Forms\<class>".
    TFormStorage(bool UseRegistry, QString Section);

    bool UseRegistry() const { return FUseRegistry; }
    const QString& IniSection() const { return FSection; }
    void SetIniSection(const QString& Section) { FSection = Section; }

    // The stored placement; nothing when none is stored or any stored value is damaged (not a
    // number, an empty or absurd rectangle, an unknown state).
    std::optional<TFormPlacement> Load() const;
    // Stores Placement. A storage that cannot be written (a full disk) loses it: the answer is
    // then a Czech sentence that says why, else empty. While the settings file cannot be read
    // nothing is stored and nothing said (the start said it once); a write that finds another
    // console's lock held is made later (TRegistry).
    QString Save(const TFormPlacement& Placement) const;

    // The INI file of the INI mode.
    static QString IniFileName();

private:
    bool FUseRegistry;
    QString FSection;
};

// The base of the console's own windows. It keeps the window's placement between runs (restored
// before the first show, saved when the window hides or is destroyed), runs DoAfterShow once the
// shown window has been painted, and minimises every window of the program when the user
// minimises it. Execute<Form>() shows a form of that class modally and tells whether it was
// confirmed. Main thread.
class TxForm : public QDialog
{
    Q_OBJECT

public:
    explicit TxForm(QWidget* Owner = nullptr);
    ~TxForm() override;

    // The placement storage, made at the first call (the form's class is known from then on).
    TFormStorage& FormStorage();

    // Creates a form of class TForm without owner, runs DoExecute and frees it. An Exception on
    // the way is shown with MessageError (the class name and the message in
    // SUnexpectedModuleError) and gives false; other exceptions pass.
    template<class TForm>
    static bool Execute()
    {
        try {
            std::unique_ptr<TForm> Form(new TForm());
            return Form->DoExecute();
        } catch (const Exception& Error) {
            MessageError(SUnexpectedModuleError,
                {MessageText(QString::fromLatin1(TForm::staticMetaObject.className())),
                    MessageText(Error)},
                0);
            return false;
        }
    }

    // DoBeforeExecute, then shows the form modally and judges the result with IsExecuteOk; inside
    // a task the task waits for the form's end (WaitForDialog). False when the form went meanwhile.
    virtual bool DoExecute();

protected:
    virtual void DoBeforeExecute() { }
    virtual bool IsExecuteOk(int ModalResult) { return ModalResult == QDialog::Accepted; }
    // Runs after every show, once the window has been painted.
    virtual void DoAfterShow() { }

    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    // Saves the window's placement now, unless the placement saved (or tried) last is the same;
    // the window's hiding saves it too (and tells a failure once while it lasts). None when
    // nothing was saved, else why it could not be (a Czech sentence), empty when it was saved.
    std::optional<QString> SavePlacement();

private:
    void RestorePlacement();

    std::unique_ptr<TFormStorage> FFormStorage;
    bool FPlacementRestored = false;
    std::optional<TFormPlacement> FPlacementSaved;  // the placement saved or tried last
};
