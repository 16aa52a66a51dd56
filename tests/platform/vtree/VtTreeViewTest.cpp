#include "platform/vtree/VtTreeView.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A tree of Roots top-level nodes with Children children each, texts "r.c".
class VtTreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FTree.resize(400, 90);
        FTree.Store().SetNodeDataType<QString>();
        FTree.OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
            Text = FTree.NodeData<QString>(Node) + (Column > 0 ? QString("/%1").arg(Column) : QString());
        };
        FTree.Store().OnInitNode = [this](TVtNode Parent, TVtNode Node, TVtInitStates& States) {
            FTree.NodeData<QString>(Node) =
                Parent ? QString("%1.%2").arg(FTree.Store().Index(Parent)).arg(FTree.Store().Index(Node))
                       : QString::number(FTree.Store().Index(Node));
            if (!Parent)
                States.Include(ivsHasChildren);
        };
        FTree.Store().OnInitChildren = [](TVtNode, std::uint32_t& Count) { Count = 3; };
        FTree.SetRootNodeCount(5);
        FTree.show();
    }

    TVtNode Top(std::uint32_t Index) { return FTree.Store().Child(TVtNode(), Index); }
    QModelIndex IndexOf(TVtNode Node, int Column = 0) { return FTree.Model().IndexOf(Node, Column); }

    TVtTreeView FTree;
};

TEST_F(VtTreeViewTest, CountsChildrenWhenTheViewExpandsAndMirrorsExpansion)
{
    EXPECT_EQ(FTree.model()->data(IndexOf(Top(2))).toString(), QString("2"));
    EXPECT_TRUE(FTree.model()->hasChildren(IndexOf(Top(2))));
    EXPECT_EQ(FTree.Store().CreatedChildCount(Top(2)), 0u);

    FTree.expand(IndexOf(Top(2)));
    EXPECT_TRUE(FTree.Store().Expanded(Top(2)));
    ASSERT_EQ(FTree.Store().CreatedChildCount(Top(2)), 3u);
    EXPECT_EQ(FTree.model()->data(IndexOf(FTree.Store().Child(Top(2), 1))).toString(), QString("2.1"));

    FTree.Store().SetExpanded(Top(2), false);
    EXPECT_FALSE(FTree.isExpanded(IndexOf(Top(2))));
    FTree.Store().SetExpanded(Top(4), true);
    EXPECT_TRUE(FTree.isExpanded(IndexOf(Top(4))));
}

TEST_F(VtTreeViewTest, MirrorsSelectionAndFocusBothWays)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.SelectionOptions.Include(toMultiSelect);
    FTree.SetTreeOptions(Options);
    std::vector<TVtNode> Changes;
    std::vector<TVtNode> Focus;
    FTree.OnChange = [&](TVtNode Node) { Changes.push_back(Node); };
    FTree.OnFocusChanged = [&](TVtNode Node, int) { Focus.push_back(Node); };

    FTree.Store().SetSelected(Top(1), true);
    EXPECT_TRUE(FTree.selectionModel()->isRowSelected(1, QModelIndex()));
    FTree.selectionModel()->select(IndexOf(Top(3)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(FTree.Store().Selected(Top(3)));
    EXPECT_EQ(FTree.SelectedCount(), 2u);
    EXPECT_EQ(Changes, (std::vector<TVtNode>{Top(1), Top(3)}));

    FTree.InvertSelection();
    EXPECT_EQ(FTree.selectionModel()->selectedRows().size(), 3);
    EXPECT_FALSE(FTree.selectionModel()->isRowSelected(1, QModelIndex()));

    FTree.setCurrentIndex(IndexOf(Top(4)));
    EXPECT_EQ(FTree.FocusedNode(), Top(4));
    FTree.SetFocusedNode(Top(0));
    EXPECT_EQ(FTree.currentIndex(), IndexOf(Top(0)));
    EXPECT_EQ(Focus, (std::vector<TVtNode>{Top(4), Top(0)}));
}

TEST_F(VtTreeViewTest, RestoresExpansionSelectionAndFocusAfterABatchOfChanges)
{
    FTree.Store().SetExpanded(Top(1), true);
    FTree.Store().SetSelected(Top(3), true);
    FTree.SetFocusedNode(Top(3));
    FTree.BeginUpdate();
    FTree.DeleteNode(Top(0));
    FTree.SetRootNodeCount(10);
    FTree.EndUpdate();

    // Top(0) is the former second node now.
    EXPECT_TRUE(FTree.isExpanded(IndexOf(Top(0))));
    EXPECT_TRUE(FTree.selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_EQ(FTree.currentIndex(), IndexOf(Top(2)));
    EXPECT_EQ(FTree.model()->rowCount(), 10);
}

TEST_F(VtTreeViewTest, ChecksByTheUserFollowTriStateAndReadOnly)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    const TVtNode Parent = Top(0);
    FTree.Store().SetCheckType(Parent, ctTriStateCheckBox);
    FTree.Store().ChildCount(Parent);
    for (std::uint32_t N = 0; N < 3; ++N)
        FTree.Store().SetCheckType(FTree.Store().Child(Parent, N), ctCheckBox);

    const TVtNode Child = FTree.Store().Child(Parent, 1);
    EXPECT_TRUE(FTree.model()->setData(IndexOf(Child), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(FTree.model()->data(IndexOf(Parent), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_TRUE(FTree.model()->setData(IndexOf(Parent), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(FTree.Store().CheckState(FTree.Store().Child(Parent, 2)), csCheckedNormal);

    Options.MiscOptions.Include(toReadOnly);
    FTree.SetTreeOptions(Options);
    EXPECT_FALSE(FTree.model()->flags(IndexOf(Child)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(FTree.model()->setData(IndexOf(Child), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(FTree.Store().CheckState(Child), csCheckedNormal);
}

TEST_F(VtTreeViewTest, GivesEventsColumnMinusOneWithoutHeaderColumns)
{
    // Only the questions asked here count, not those of painting.
    std::vector<int> Columns;
    FTree.OnGetText = [&](TVtNode Node, int Column, TVtTextType, QString& Text) {
        if (Node == Top(4))
            Columns.push_back(Column);
        Text = "x";
    };
    FTree.model()->data(IndexOf(Top(4)));
    FTree.Header().AddColumn();
    FTree.Header().AddColumn();
    FTree.model()->data(IndexOf(Top(4), 1));
    EXPECT_EQ(Columns, (std::vector<int>{-1, 1}));
    EXPECT_EQ(FTree.FocusedColumn(), 0);
}

TEST_F(VtTreeViewTest, HeaderColumnsApplyAndReportClicksAndCheckBoxes)
{
    TVtHeader& Header = FTree.Header();
    for (const char* Text : {"A", "B", "C"})
        Header.AddColumn().SetText(Text);
    ASSERT_EQ(FTree.model()->columnCount(), 3);
    Header.Column(1).SetWidth(120);
    Header.Column(2).SetVisible(false);
    Header.Column(0).SetPosition(1);
    EXPECT_EQ(Header.sectionSize(1), 120);
    EXPECT_TRUE(Header.isSectionHidden(2));
    EXPECT_EQ(Header.Column(0).Position(), 1);
    EXPECT_EQ(Header.ColumnsInOrder(), (std::vector<int>{1, 0, 2}));
    Header.Column(2).SetVisible(true);
    EXPECT_EQ(Header.sectionSize(2), 50) << "a hidden column keeps its width";

    std::vector<int> Clicks;
    std::vector<int> Checks;
    Header.OnHeaderClick = [&](int Column, Qt::MouseButton, Qt::KeyboardModifiers) {
        Clicks.push_back(Column);
    };
    Header.OnColumnChecked = [&](int Column) { Checks.push_back(Column); };
    TVtColumnOptions Clickable = Header.Column(1).Options();
    Clickable.Include(coAllowClick);
    Header.Column(1).SetOptions(Clickable);
    Header.Column(2).SetCheckBox(true);
    QApplication::processEvents();
    const int Middle = Header.height() / 2;
    for (const int Column : {0, 1})
        QTest::mouseClick(Header.viewport(), Qt::LeftButton, {},
                          QPoint(Header.sectionViewportPosition(Column) + Header.sectionSize(Column) - 8, Middle));
    QTest::mouseClick(Header.viewport(), Qt::LeftButton, {},
                      QPoint(Header.sectionViewportPosition(2) + 8, Middle));
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_EQ(Checks, std::vector<int>{2});
    EXPECT_EQ(Header.Column(2).CheckState(), csCheckedNormal);
}

TEST_F(VtTreeViewTest, KeyHandlerCanSwallowAKey)
{
    FTree.setFocus();
    FTree.SetFocusedNode(Top(0));
    int Swallow = 0;
    FTree.OnKeyDown = [&](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Down && Swallow-- > 0)
            Key = 0;
    };
    Swallow = 1;
    QTest::keyClick(&FTree, Qt::Key_Down);
    EXPECT_EQ(FTree.FocusedNode(), Top(0));
    QTest::keyClick(&FTree, Qt::Key_Down);
    EXPECT_EQ(FTree.FocusedNode(), Top(1));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
