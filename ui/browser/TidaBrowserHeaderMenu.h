#pragma once
#include <QIcon>
#include <QMenu>
#include <QString>

#include <utility>
#include <vector>

class TidaBrowser;

// The header's popup menu of a browser: per field a submenu to show or hide the column and to
// align it, the sort orders of the source's indices, and the way back to the default layout.
// Built once from the source bound when it is made. Owned by the browser.
class TidaBrowserHeaderMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TidaBrowserHeaderMenu(TidaBrowser& Owner);

    // Checks the items that match the columns and the active index, then opens at Pos.
    void Popup(const QPoint& Pos);
    // The menu's state as Popup shows it, without opening.
    void UpdateChecks();
    QMenu* SortMenu() const { return FSortMenu; }

private:
    struct TFieldItems
    {
        QMenu* Menu;
        QAction* Show;
        QAction* Align[3];  // left, right, centre
    };
    void BuildHeaderMenu();

    TidaBrowser& FOwner;
    QIcon FImages[4];  // align left, right, centre; undo
    std::vector<TFieldItems> FFields;
    QMenu* FSortMenu = nullptr;
    std::vector<std::pair<QAction*, QString>> FSortItems;  // item, index name
};
