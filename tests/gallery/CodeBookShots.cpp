/*
 * Shows the codebook combo and tree pickers in a form, fed by a small in-memory codebook.
 * TSampleProvider answers every provider query from one fixed table of five items, ignoring the
 * codebook name it is passed. MakeCodeBooks installs it as the global provider and builds a combo
 * and a tree for a valid, an inactive and an unknown code. It removes the provider again before
 * returning. A first combo with no codebook name is made before the provider is installed.
 */
#include "tests/gallery/Gallery.h"

#include "ui/trees/CodeBookProvider.h"
#include "ui/trees/TcrCodeBook.h"
#include "ui/trees/TcrTreeCodeBook.h"

#include <QFormLayout>

namespace {

// A small codebook "Využití" for the pictures: Garáž is inactive.
class TSampleProvider : public ICodeBookProvider
{
public:
    struct TItem
    {
        std::int64_t Code;
        std::int64_t Parent;
        const char* Text;
        bool Active;
    };
    // Parent 0 marks a root, so code 0 is never an item: Stavby (1) holds 11, 12 and 13, and Vodní
    // plochy (3) is a second root with no children.
    static constexpr TItem Items[] = {{1, 0, "Stavby", true},  {11, 1, "Dům", true},
                                      {12, 1, "Garáž", false}, {13, 1, "Chata", true},
                                      {3, 0, "Vodní plochy", true}};

    static const TItem* Find(std::int64_t Code)
    {
        for (const TItem& Item : Items)
            if (Item.Code == Code)
                return &Item;
        return nullptr;
    }
    // Children come back in table order, which fixes what each Index means in ChildText and
    // ChildCode.
    static std::vector<const TItem*> Children(std::int64_t Parent)
    {
        std::vector<const TItem*> Result;
        for (const TItem& Item : Items)
            if (Item.Parent == Parent)
                Result.push_back(&Item);
        return Result;
    }
    int ChildCount(const QString&, std::int64_t Parent) override { return int(Children(Parent).size()); }
    QString CodeText(const QString&, std::int64_t Code) override
    {
        return Find(Code) ? QString::fromUtf8(Find(Code)->Text) : QString();
    }
    QString FullText(const QString& Name, std::int64_t, std::int64_t Code, const QString& Separator) override
    {
        const TItem* Item = Find(Code);
        // Walks up through the parents: code 13 gives FullText(1) + Separator + "Chata", that is
        // "Stavby", Separator, "Chata".
        return Item->Parent ? FullText(Name, 0, Item->Parent, Separator) + Separator + CodeText(Name, Code)
                            : CodeText(Name, Code);
    }
    // Exact, case-sensitive match of the whole text over all items; 0, which no item uses, means
    // not found.
    std::int64_t FindCode(const QString&, std::int64_t, const QString& Text, int) override
    {
        for (const TItem& Item : Items)
            if (QString::fromUtf8(Item.Text) == Text)
                return Item.Code;
        return 0;
    }
    QString ChildText(const QString&, std::int64_t Parent, int Index) override
    {
        // Index counts children in table order: for parent 1, index 2 is "Chata", and ChildCode
        // gives 13 for it.
        return QString::fromUtf8(Children(Parent)[Index]->Text);
    }
    std::int64_t ChildCode(const QString&, std::int64_t Parent, int Index) override
    {
        return Children(Parent)[Index]->Code;
    }
    bool HasPicture(const QString&, std::int64_t) override { return false; }
    QString GetCaption(const QString&) override { return QStringLiteral("Využití území"); }
    QString GetDefinition(const QString&) override { return QStringLiteral("x"); }
    bool Exists(const QString&, std::int64_t Code) override { return Find(Code) != nullptr; }
    // False for an unknown code as well as for an inactive one, so 99 and 12 both read as not
    // active.
    bool IsActive(const QString&, std::int64_t Code) override { return Find(Code) && Find(Code)->Active; }
    int ItemCount(const QString&) override { return int(std::size(Items)); }
};

QWidget* MakeCodeBooks()
{
    auto* Window = new QWidget;
    Window->setWindowTitle(QStringLiteral("Codebook controls"));
    auto* Layout = new QFormLayout(Window);
    auto* Missing = new TcrCodeBook;
    Missing->setFixedWidth(220);
    Layout->addRow(QStringLiteral("bez propojení"), Missing);

    CodeBookProvider() = std::make_shared<TSampleProvider>();
    struct TRow
    {
        const char* Label;
        std::int64_t Code;
        bool Tree;
    };
    // Codes 13, 12 and 99 are an active item, the inactive Garáž and a code missing from the
    // table, each shown once as a combo and once as a tree.
    for (const TRow Row : {TRow{"kombo: platný", 13, false}, TRow{"kombo: neaktivní", 12, false},
                           TRow{"kombo: neznámý kód", 99, false}, TRow{"strom: platný", 13, true},
                           TRow{"strom: neaktivní", 12, true}, TRow{"strom: neznámý kód", 99, true}}) {
        QWidget* Field;
        if (Row.Tree) {
            auto* Picker = new TcrTreeCodeBook;
            Picker->SetCodeBookName(QStringLiteral("Využití"));
            Picker->SetCode(Row.Code);
            Field = Picker;
        } else {
            auto* Combo = new TcrCodeBook;
            Combo->SetCodeBookName(QStringLiteral("Využití"));
            Combo->SetCode(Row.Code);
            Field = Combo;
        }
        Field->setFixedWidth(220);
        Layout->addRow(QString::fromUtf8(Row.Label), Field);
    }
    // The provider is installed only while the six rows are built; the returned window no longer
    // has it.
    CodeBookProvider().reset();
    return Window;
}

}  // namespace

GALLERY_SHOT("TcrCodeBook", [] { return MakeCodeBooks(); });
