/*
 * Lays out one row per lamp state for the gallery: a caption, an editor holding a sample value,
 * and a TValueState lamp. The lamp is set up by the row's own lambda before it is placed. The last
 * row changes a lamp and then hides it, so the shot shows that a hidden lamp leaves its cell
 * empty.
 */
#include "tests/gallery/Gallery.h"

#include "pages/shared/TValueState.h"
#include "ui/controls/TcrEdit.h"

#include <QGridLayout>
#include <QLabel>

#include <functional>

namespace {

// The setting-state lamp in each of its four states, beside an editor as the settings pages place
// it, and a hidden lamp last.
QWidget* ValueStateSheet()
{
    auto* Sheet = new QWidget;
    Sheet->setObjectName(QStringLiteral("ValueStateSheet"));
    auto* Grid = new QGridLayout(Sheet);
    struct TRow
    {
        const char* Caption;
        const char* Value;
        // Applied to a freshly made lamp; an empty lambda leaves it in its default state, which
        // the second row's caption calls bsDifferent.
        std::function<void(TValueState&)> Setup;
    };
    // The editors' values are empty for the first two rows and differ between the equivalent (8)
    // and changed (12) rows.
    const TRow Rows[] = {
        {"bsDisabled (nedostupné)", "", [](TValueState& Lamp) { Lamp.SetEnabled(false); }},
        {"bsDifferent (různé hodnoty)", "", [](TValueState&) {}},
        {"bsEquivalent (shodné hodnoty)", "8", [](TValueState& Lamp) { Lamp.SetEquivalent(true); }},
        {"bsChanged (změněno)", "12",
            [](TValueState& Lamp) {
                Lamp.SetEquivalent(true);
                Lamp.SetChanged(true);
            }},
        {"Visible = false", "8",
            [](TValueState& Lamp) {
                Lamp.SetChanged(true);
                Lamp.SetVisible(false);
            }},
    };
    int Row = 0;
    for (const auto& Line : Rows) {
        // The label gets no parent here; adding it to the grid of Sheet's layout reparents it to
        // Sheet.
        Grid->addWidget(new QLabel(QString::fromUtf8(Line.Caption)), Row, 0);
        auto* Editor = new TcrEdit(Sheet);
        Editor->setText(QString::fromUtf8(Line.Value));
        Editor->setFixedWidth(120);
        Grid->addWidget(Editor, Row, 1);
        // Every lamp is a new widget, so one row's setup never carries over to the next.
        auto* Lamp = new TValueState(Sheet);
        Line.Setup(*Lamp);
        Grid->addWidget(Lamp, Row, 2);
        ++Row;
    }
    return Sheet;
}

}  // namespace

// Registers ValueStateSheet directly as the factory for the ValueState shot.
GALLERY_SHOT("ValueState", ValueStateSheet);
