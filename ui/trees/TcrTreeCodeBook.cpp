/*
 * A drop-down edit that picks one code from a hierarchical codebook served by CodeBookProvider(),
 * with a popup tree built once in the constructor. UpdateText checks the provider, name,
 * definition and root items in that order, then shows the current code's text and hint and sets
 * FValid and FActive, which choose the text colour. Each time the popup opens, SetPopupValue
 * rebuilds the tree through the recursive FillLevel and focuses the row of the current code. In
 * the tree, moving the focus onto a choosable row sets the picker's code at once, and a click on
 * the focused row, Enter or Esc calls Chosen, which closes the popup and fires OnChange.
 */
#include "ui/trees/TcrTreeCodeBook.h"

#include "ui/trees/CodeBookProvider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kInactiveText(128, 128, 128);

// The drop-down glyph: a small downward triangle, grey when disabled.
void PaintDropGlyph(QPainter& Painter, const QRect& Rect, bool Enabled)
{
    const QPoint Centre = Rect.center();
    // A 6-pixel-wide, 3-pixel-tall triangle around the centre, e.g. centre (10,10) gives (7,9),
    // (13,9) and (10,12).
    const QPolygon Triangle{QPoint(Centre.x() - 3, Centre.y() - 1), QPoint(Centre.x() + 3, Centre.y() - 1),
                            QPoint(Centre.x(), Centre.y() + 2)};
    const QColor Color = Enabled ? QColor(Qt::black) : QColor(128, 128, 128);
    Painter.setPen(Color);
    Painter.setBrush(Color);
    Painter.drawPolygon(Triangle);
}

}  // namespace

TcrTreeViewCodeBook::TcrTreeViewCodeBook(TcrCustomTreeCodeBook& Picker, QWidget* Parent)
    : TcrTreeView(Parent)
    , FPicker(Picker)
{
    setObjectName(QStringLiteral("CodeBookTree"));
    // Must precede any NodeData<TCodeBookNode> call, since the store sizes each node's data by
    // this type.
    Store().SetNodeDataType<TCodeBookNode>();
    TVtTreeOptions Options = TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.AutoOptions.Include(toAutoScroll);
    SetTreeOptions(Options);
    OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = NodeData<TCodeBookNode>(Node).Text;
    };
    // Keyboard navigation alone changes the picker's code, and so its field text through SetCode,
    // before anything is confirmed.
    OnFocusChanged = [this](TVtNode Node, int) {
        if (IsChoosable(Node))
            FPicker.SetCode(NodeData<TCodeBookNode>(Node).Code);
    };
}

bool TcrTreeViewCodeBook::IsChoosable(TVtNode Node) const
{
    // A row is choosable only if it is enabled, which FillLevel turns off for inactive items, and
    // has no created children. A row whose sub-items were all hidden as inactive therefore counts
    // as choosable.
    return Store().IsValid(Node) && !Store().Disabled(Node) && Store().CreatedChildCount(Node) == 0;
}

void TcrTreeViewCodeBook::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Esc behaves like Enter here: the code set by focus moves stays, and OnChange fires.
        FPicker.Chosen(true);
        Event->accept();
        return;
    default:
        TcrTreeView::keyPressEvent(Event);
    }
}

void TcrTreeViewCodeBook::mouseReleaseEvent(QMouseEvent* Event)
{
    // The base handler runs first so that the click has already moved the focus; only a release
    // over the focused row chooses.
    TcrTreeView::mouseReleaseEvent(Event);
    const TVtNode Node = Model().NodeOf(indexAt(Event->position().toPoint()));
    if (Node && Node == FocusedNode() && IsChoosable(Node)) {
        FPicker.SetCode(NodeData<TCodeBookNode>(Node).Code);
        FPicker.Chosen(true);
    }
}

TcrCustomTreeCodeBook::TcrCustomTreeCodeBook(QWidget* Parent)
    : TcrDropDownEdit(Parent)
{
    setGeometry(0, 0, 121, 19);
    QFont Font(QStringLiteral("Verdana"));
    Font.setPointSize(8);
    setFont(Font);
    DropButton()->PaintGlyph = PaintDropGlyph;
    Popup();  // the popup and its tree live as long as the picker
    // With an empty codebook name (or no provider) this shows the matching error text, and the
    // value starts not valid.
    UpdateText();
}

void TcrCustomTreeCodeBook::SetCodeBookName(const QString& Value)
{
    // Equal values return early and skip the provider lookups in UpdateText. SetShowFullText has
    // no such guard and always refreshes.
    if (Value == FCodeBookName)
        return;
    FCodeBookName = Value;
    UpdateText();
}

void TcrCustomTreeCodeBook::SetParentCode(std::int64_t Value)
{
    if (Value == FParentCode)
        return;
    FParentCode = Value;
    UpdateText();
}

void TcrCustomTreeCodeBook::SetCode(std::int64_t Value)
{
    if (Value == FCode)
        return;
    FCode = Value;
    UpdateText();
}

void TcrCustomTreeCodeBook::SetShowFullText(bool Value)
{
    FShowFullText = Value;
    UpdateText();
}

void TcrCustomTreeCodeBook::SetHeightPopup(int Value)
{
    if (Value == FPopupHeight)
        return;
    FPopupHeight = Value;
    // Zero or negative heights are stored but leave the frame's height unchanged.
    if (Value > 0 && FPopupFrame)
        FPopupFrame->setFixedHeight(Value);
    UpdateText();
}

bool TcrCustomTreeCodeBook::CodeExists(std::int64_t Code) const
{
    const auto& Provider = CodeBookProvider();
    return Provider && Provider->Exists(FCodeBookName, Code);
}

void TcrCustomTreeCodeBook::UpdateText()
{
    const auto& Provider = CodeBookProvider();
    auto Show = [this](const QString& Text, bool Valid, const QString& Hint) {
        FValid = Valid;
        FActive = Valid;
        setText(Text);
        setToolTip(Hint);
        UpdateTextColor();
    };
    // Each check below returns at its first failure, showing an error text and hint with both
    // FValid and FActive false, so the field is drawn red.
    if (!Provider)
        return Show(QStringLiteral("chybí propojení na databázi"), false,
                    QStringLiteral("Chyba: není zadáno propojení s databází číselníku - obraťte se na programátora!"));
    if (FCodeBookName.isEmpty())
        return Show(QStringLiteral("číselník nezadán!"), false,
                    QStringLiteral("Chyba: jméno číselníku nezadáno - obraťte se na programátora!"));
    if (Provider->GetDefinition(FCodeBookName).isEmpty())
        return Show(QStringLiteral("číselník nedefinován!"), false,
                    QStringLiteral("Chyba: číselník ") + FCodeBookName
                        + QStringLiteral(" není nadefinován - obraťte se na programátora!"));
    if (Provider->ChildCount(FCodeBookName, 0) == 0)
        return Show(QStringLiteral("číselník nenaplněn!"), false,
                    QStringLiteral("Chyba: číselník ") + FCodeBookName
                        + QStringLiteral(" neobsahuje ani jedinou položku!"));
    const QString Caption = Provider->GetCaption(FCodeBookName);
    const QString Code = QString::number(FCode);
    FValid = Provider->Exists(FCodeBookName, FCode);
    FActive = Provider->IsActive(FCodeBookName, FCode);
    QString Text = Code + QStringLiteral(" - ???");
    QString Hint;
    if (!FValid)
        Hint = Caption + QStringLiteral(", kód: ") + Code + QStringLiteral(" - není v číselníku");
    else {
        Text = FShowFullText ? Provider->FullText(FCodeBookName, FParentCode, FCode, QStringLiteral(" - "))
                             : Provider->CodeText(FCodeBookName, FCode);
        if (!FActive)
            Hint = Caption + QStringLiteral(": kód: ") + Code + QStringLiteral(" - není aktivní");
        else if (FPictureHint && Provider->HasPicture(FCodeBookName, FCode))
            Hint = QStringLiteral("%CODEBOOK:") + FCodeBookName + QLatin1Char(':') + Code;
        else
            Hint = Caption + QStringLiteral(": ") + Text + QStringLiteral(", kód: ") + Code;
    }
    setText(Text);
    setToolTip(Hint);
    UpdateTextColor();
}

void TcrCustomTreeCodeBook::UpdateTextColor()
{
    QPalette Colors = palette();
    // Not valid wins over inactive: an unknown code is red even though IsActive may be false too.
    Colors.setColor(QPalette::Text, !FValid    ? QColor(Qt::red)
                                    : !FActive ? kInactiveText
                                               : QApplication::palette().color(QPalette::WindowText));
    setPalette(Colors);
}

QFrame* TcrCustomTreeCodeBook::CreatePopup()
{
    FPopupFrame = new QFrame(this, Qt::Popup);
    FPopupFrame->setFrameShape(QFrame::Box);
    auto* Layout = new QVBoxLayout(FPopupFrame);
    Layout->setContentsMargins(0, 0, 0, 0);
    FTree = new TcrTreeViewCodeBook(*this, FPopupFrame);
    Layout->addWidget(FTree);
    // The popup is at least 200 wide at creation, e.g. 200 for the default 121-wide field;
    // resizeEvent later makes it match the field exactly.
    FPopupFrame->setFixedSize(std::max(width(), 200), FPopupHeight);
    return FPopupFrame;
}

void TcrCustomTreeCodeBook::SetPopupValue()
{
    // The tree is rebuilt from the provider on every opening; without a provider it stays empty.
    FTree->BeginUpdate();
    FTree->Clear();
    std::vector<std::int64_t> Path;
    if (CodeBookProvider())
        FillLevel(TVtNode(), FParentCode, Path);
    FTree->EndUpdate();
    FTree->setFocus();
}

void TcrCustomTreeCodeBook::FillLevel(TVtNode ParentNode, std::int64_t ParentCode,
                                      std::vector<std::int64_t>& Path)
{
    ICodeBookProvider& Provider = *CodeBookProvider();
    TVtNodeStore& Nodes = FTree->Store();
    // Path holds the codes of all ancestors. E.g. if item 5 lists 3 and 3 lists 5, the inner 5 is
    // added as a row but not descended into, because 5 is already on Path.
    Path.push_back(ParentCode);
    const int Count = Provider.ChildCount(FCodeBookName, ParentCode);
    for (int Index = 0; Index < Count; ++Index) {
        const std::int64_t Child = Provider.ChildCode(FCodeBookName, ParentCode, Index);
        const bool Active = Provider.IsActive(FCodeBookName, Child);
        // Hidden inactive items are left out entirely; shown ones are disabled below, so they
        // can't be chosen.
        if (!Active && !FShowInactiveCodes)
            continue;
        const TVtNode Node = Nodes.AddChild(ParentNode);
        FTree->NodeData<TCodeBookNode>(Node) =
            TCodeBookNode{Child, ParentCode, Provider.ChildText(FCodeBookName, ParentCode, Index)};
        Nodes.SetDisabled(Node, !Active);
        // Code 0 is never descended into, as it is the root's own parent code.
        if (Child != 0 && std::find(Path.begin(), Path.end(), Child) == Path.end())
            FillLevel(Node, Child, Path);
        // If the current code appears more than once, the last row filled takes the focus;
        // ClearSelection keeps a single selected row.
        if (Child == FCode) {
            Nodes.SetFocusedNode(Node);
            Nodes.ClearSelection();
            Nodes.SetSelected(Node, true);
            for (TVtNode Up = Nodes.Parent(Node); Up; Up = Nodes.Parent(Up))
                Nodes.SetExpanded(Up, true);
        }
    }
    // Any non-zero parent level switches on the root, buttons and tree lines; a flat list under
    // code 0 stays without them, and nothing here turns them off again.
    if (ParentCode != 0) {
        TVtTreeOptions Options = FTree->TreeOptions();
        Options.PaintOptions.Include(toShowRoot);
        Options.PaintOptions.Include(toShowButtons);
        Options.PaintOptions.Include(toShowTreeLines);
        FTree->SetTreeOptions(Options);
    }
    Path.pop_back();
}

void TcrCustomTreeCodeBook::AcceptPopupValue()
{
    // The tree has already set FCode, so accepting only refreshes the shown text.
    UpdateText();
}

void TcrCustomTreeCodeBook::Chosen(bool Notify)
{
    ClosePopup(true);
    // Focus returns to the field after the popup closes so the keyboard stays on the picker.
    setFocus(Qt::PopupFocusReason);
    if (Notify)
        FireEvent(OnChange, this);
}

void TcrCustomTreeCodeBook::keyPressEvent(QKeyEvent* Event)
{
    // The field takes no typing; the drop button and Alt+Down still open the popup.
    if (DropUserInput(Event, false))
        return;
    TcrDropDownEdit::keyPressEvent(Event);
}

void TcrCustomTreeCodeBook::resizeEvent(QResizeEvent* Event)
{
    TcrDropDownEdit::resizeEvent(Event);
    // The popup tracks the field's width, which can bring it below the 200-pixel minimum used at
    // creation.
    if (FPopupFrame)
        FPopupFrame->setFixedWidth(width());
}
