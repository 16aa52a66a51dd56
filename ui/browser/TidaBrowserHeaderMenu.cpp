/*
 * Builds the browser header's context menu once from the owner's data source. It makes a checkable
 * submenu for each field definition, whose items show or hide that column and choose its
 * alignment, then a sort submenu with one item per index of the source, then a restore item. Each
 * action's lambda captures a column number or an index name and acts through FOwner only when
 * triggered. FFields and FSortItems keep the actions in field order and index order so that
 * UpdateChecks can set their check marks. Popup runs UpdateChecks before opening, so the menu
 * opens in step with the header's current columns and the source's active index.
 */
#include "ui/browser/TidaBrowserHeaderMenu.h"

#include "foundation/PlainHint.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/style/ResourceLookup.h"

#include <QActionGroup>

#include <algorithm>

// The icons must be loaded before BuildHeaderMenu, which passes FImages to addAction; a bitmap
// that fails to load leaves its QIcon null, and that item shows no image.
TidaBrowserHeaderMenu::TidaBrowserHeaderMenu(TidaBrowser& Owner)
    : QMenu(&Owner)
    , FOwner(Owner)
{
    setObjectName(QStringLiteral("HeaderMenu"));
    // The order matches FImages: indexes 0 to 2 are the alignment icons in the order of the
    // Alignments array below (left, right, centre), and index 3 is the icon of the restore item.
    const char* const Names[] = {"TEXTALIGNLEFT", "TEXTALIGNRIGHT", "TEXTALIGNCENTER", "UNDO"};
    for (int N = 0; N < 4; ++N) {
        QImage Bitmap;
        if (LoadResourceBitmap(QString::fromLatin1(Names[N]), Bitmap))
            FImages[N] = QIcon(QPixmap::fromImage(Bitmap));
    }
    BuildHeaderMenu();
}

void TidaBrowserHeaderMenu::BuildHeaderMenu()
{
    // Without a source, Fields is empty, so no field submenus are made, and the sort menu is
    // disabled and left empty.
    const std::shared_ptr<IidaDataSource>& Source = FOwner.DataSource();
    const TWizardFields& Wizards = FOwner.Wizards();
    const TidaFields Fields = Source ? Source->GetFieldDefs() : TidaFields();
    for (std::size_t Index = 0; Index < Fields.size(); ++Index) {
        const TidaField& Field = Fields[Index];
        const int Column = static_cast<int>(Index);
        QMenu* Menu = addMenu(Field.Caption.isEmpty() ? Field.Name : Field.Caption);
        // The object name is the field name with each '-' turned into '_', e.g. "ship-date"
        // becomes "ship_date".
        Menu->setObjectName(QString(Field.Name).replace(QLatin1Char('-'), QLatin1Char('_')));
        // The column number rides on the submenu's action, which is checkable so that UpdateChecks
        // can mark the columns that are visible.
        Menu->menuAction()->setData(Column);
        Menu->menuAction()->setCheckable(true);
        // A field is hidden only when a wizard entry exists at its index and that entry's Visible
        // is wvNever; fields past the end of the wizard list stay visible.
        Menu->menuAction()->setVisible(
            !(Index < Wizards.size() && Wizards[Index].Visible == wvNever));
        TFieldItems Items {Menu, nullptr, {}};
        Items.Show = Menu->addAction(QStringLiteral("Zobrazovat"));
        Items.Show->setCheckable(true);
        // The menu outlives a re-activation with other columns: an item acts on a column only
        // while it exists.
        connect(Items.Show, &QAction::triggered, this, [this, Column] {
            if (!FOwner.Header().IsValidColumn(Column))
                return;
            TcrTreeViewColumn& Each = FOwner.Header().Column(Column);
            // This toggles the header's current visibility rather than using the action's checked
            // state, so it stays right even if the check mark is stale.
            Each.SetVisible(!Each.Visible());
        });
        Menu->addSeparator();
        // The group belongs to Menu and is exclusive, so checking one alignment unchecks the other
        // two.
        auto* Group = new QActionGroup(Menu);
        const QString Captions[] = {QStringLiteral("Zarovnat vlevo"),
            QStringLiteral("Zarovnat vpravo"), QStringLiteral("Zarovnat doprostřed")};
        // The positions here must match Captions and FImages 0 to 2, and also UpdateChecks, which
        // maps taRightJustify to 1, taCenter to 2 and any other value to 0.
        const TVtAlignment Alignments[] = {taLeftJustify, taRightJustify, taCenter};
        for (int N = 0; N < 3; ++N) {
            QAction* Align = Menu->addAction(FImages[N], Captions[N]);
            Align->setCheckable(true);
            Group->addAction(Align);
            const TVtAlignment Alignment = Alignments[N];
            connect(Align, &QAction::triggered, this, [this, Column, Alignment] {
                if (FOwner.Header().IsValidColumn(Column))
                    FOwner.Header().Column(Column).SetAlignment(Alignment);
            });
            Items.Align[N] = Align;
        }
        // FFields[i] belongs to column i, and UpdateChecks relies on this.
        FFields.push_back(Items);
    }
    addSeparator();
    FSortMenu = addMenu(QStringLiteral("Třídění"));
    FSortMenu->setEnabled(Source && Source->GetIndexCount() > 0);
    auto* SortGroup = new QActionGroup(FSortMenu);
    // ExclusiveOptional allows at most one checked item but also allows none, which UpdateChecks
    // produces when the active index matches no item.
    SortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int Index = 0; Source && Index < Source->GetIndexCount(); ++Index) {
        const TidaIndex Def = Source->GetIndices(Index);
        QAction* Item = FSortMenu->addAction(Def.Caption.isEmpty() ? Def.Name : Def.Caption);
        Item->setCheckable(true);
        SortGroup->addAction(Item);
        const bool Linked = std::any_of(Wizards.begin(), Wizards.end(),
            [&](const TWizardField& Wizard) { return Wizard.LinkIndex == Def.Name; });
        // With no wizards, every index is offered; with wizards, only indices that some wizard's
        // LinkIndex names are offered.
        Item->setVisible(Wizards.empty() || Linked);
        QStringList Keys;
        // Key field names that do not resolve (FieldIndex < 0) are left out of the tool tip. For
        // example, key fields captioned "Name" and "City" give the tool tip "Name, City".
        for (int Key = 0; Key < Source->GetIndexFieldCount(Index); ++Key) {
            const int Field = Source->FieldIndex(Source->GetIndexFields(Index, Key));
            if (Field < 0)
                continue;
            const TidaField KeyField = Source->GetFields(Field);
            Keys << (KeyField.Caption.isEmpty() ? KeyField.Name : KeyField.Caption);
        }
        Item->setToolTip(PlainHint(Keys.join(QStringLiteral(", "))));
        const QString Name = Def.Name;
        connect(Item, &QAction::triggered, this, [this, Name] { FOwner.ChangeIndex(Name); });
        // Each item is paired with its index name so that UpdateChecks can compare it with the
        // source's active index.
        FSortItems.emplace_back(Item, Name);
    }
    FSortMenu->setToolTipsVisible(true);
    addSeparator();
    QAction* Restore = addAction(FImages[3], QStringLiteral("Obnovit výchozí nastavení"));
    // The header layout is restored first and the index afterwards; the check marks catch up on
    // the next Popup.
    connect(Restore, &QAction::triggered, this, [this] {
        FOwner.RestoreDefaultHeaderLayout();
        FOwner.ChangeIndex(QString());
    });
}

void TidaBrowserHeaderMenu::UpdateChecks()
{
    // Columns that no longer exist in the header are skipped, and their items keep whatever check
    // marks they had.
    for (std::size_t Index = 0; Index < FFields.size(); ++Index) {
        const int Column = static_cast<int>(Index);
        if (!FOwner.Header().IsValidColumn(Column))
            continue;
        const TcrTreeViewColumn& Each = FOwner.Header().Column(Column);
        const TFieldItems& Items = FFields[Index];
        Items.Menu->menuAction()->setChecked(Each.Visible());
        Items.Show->setChecked(Each.Visible());
        // For example, taCenter gives 2, and taLeftJustify or any other value gives 0.
        const int Aligned = Each.Alignment() == taRightJustify ? 1
            : Each.Alignment() == taCenter                     ? 2
                                                               : 0;
        Items.Align[Aligned]->setChecked(true);
    }
    // Each sort item is checked only when its name equals the active index name; without a source,
    // Active is an empty string.
    const QString Active = FOwner.DataSource() ? FOwner.DataSource()->GetActiveIndex() : QString();
    for (const auto& [Item, Name] : FSortItems)
        Item->setChecked(Name == Active);
}

void TidaBrowserHeaderMenu::Popup(const QPoint& Pos)
{
    // The check marks are updated before popup() so the menu never opens showing stale state.
    UpdateChecks();
    popup(Pos);
}
