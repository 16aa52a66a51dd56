/*
 * Keeps a tree of server folders under a root for choosing a folder. Open makes the root, loads
 * its subfolders and walks down along the starting folder FDir, loading each level, and returns
 * the deepest node it reaches. LoadDirs fetches one folder's subfolders through the session,
 * leaves out names that are not a single safe folder name and reports all of them together.
 * Insert, Rename and Delete call the server first and then update the tree. Nodes own their
 * children through unique_ptr and point to their parent with a raw pointer.
 */
#include "pages/shared/SelectDirModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "foundation/Tokens.h"
#include "pages/shared/ServerPath.h"
#include "pages/shared/XmlFields.h"
#include "ui/forms/Messages.h"

#include <algorithm>

TSelectDirModel::TSelectDirModel(const TlxSession& Session, QString Root, QString Dir)
    : FSession(Session)
    , FRoot(std::move(Root))
    , FDir(std::move(Dir))
{
}

TDirNode* TSelectDirModel::Open()
{
    FTop = std::make_unique<TDirNode>();
    FTop->Path = FRoot;
    FTop->Name = FRoot;
    LoadDirs(*FTop);

    TDirNode* Current = FTop.get();
    for (;;) {
        // First is the next segment of FDir below Current's path; the walk ends at the first level
        // where no child matches it.
        const QString Rel = ServerRelativePath(FDir, ServerPathJoin(Current->Path, QString()));
        const QString First = Rel.section(ServerPathSeparator(Current->Path), 0, 0);
        TDirNode* Found = nullptr;
        for (const auto& Child : Current->Children)
            if (SameServerName(Current->Path, Child->Name, First))
                Found = Child.get();  // the last one of several that match
        if (!Found)
            return Current;
        LoadDirs(*Found);
        Current = Found;
    }
}

void TSelectDirModel::LoadDirs(TDirNode& Node)
{
    // The old children are dropped and Loaded is set before the call, so a failed call leaves the
    // node loaded and empty.
    Node.Children.clear();
    Node.Loaded = true;
    const std::optional<QString> Text
        = FSession.Call([&](LumerixController& Server, TCID ClientId, const QString& Auth) {
              return Server.DirList(ClientId, Auth, Node.Path);
          });
    // A failed call is told already.
    const QString Operation = QStringLiteral("DirList");
    std::vector<std::shared_ptr<IXmlNode>> Dirs;
    // Guarded turns an unreadable answer into false, again leaving the node empty; kDirListBound
    // limits how many dir elements are read.
    if (!Text || !TlxSession::Guarded([&] {
            Dirs = ChildrenNamed(AnswerRoot(*Text, Operation).get(), QStringLiteral("dir"), kDirListBound);
        }))
        return;
    // A name that is no single folder's would lead the path it is joined to elsewhere.
    TLeftOutEntries LeftOut(Operation);
    for (const auto& Dir : Dirs) {
        const QString Name = Dir->GetValue().ToString();
        QString Fault = NameFault(Name);
        if (Fault.isEmpty() && !IsSafeServerName(Name))
            Fault = QStringLiteral("(platné je jméno jedné složky)");
        // Refused names are collected, then reported in one message by TellLeftOut after the loop.
        if (LeftOut.Refused(QStringLiteral("dir"), Name, Fault))
            continue;
        auto Child = std::make_unique<TDirNode>();
        Child->Name = Name;
        Child->Path = ServerPathJoin(Node.Path, Name);
        Child->Parent = &Node;
        Node.Children.push_back(std::move(Child));
    }
    TellLeftOut(LeftOut.Message());
}

bool TSelectDirModel::CheckTypedName(const QString& Name)
{
    // A typed name must pass the same single-folder test as the names LoadDirs accepts; otherwise
    // it is reported and nothing is sent.
    if (IsSafeServerName(Name))
        return true;
    MessageError(TMarkup(kBadNameText).Arg(MessageText(Name)));
    return false;
}

bool TSelectDirModel::Insert(TDirNode& Node, const QString& Name)
{
    if (!CheckTypedName(Name))
        return false;
    const QString Path = ServerPathJoin(Node.Path, Name);
    const bool Done = FSession.Call([&](LumerixController& Server, TCID ClientId, const QString& Auth) {
        Server.DirInsert(ClientId, Auth, Path);
    });
    // The parent is reloaded even after a failed call, and the result is still the call's own.
    LoadDirs(Node);
    return Done;
}

bool TSelectDirModel::Rename(TDirNode& Node, const QString& NewName)
{
    // The root has no parent and cannot be renamed.
    if (!Node.Parent || !CheckTypedName(NewName))
        return false;
    const QString Target = ServerPathJoin(Node.Parent->Path, NewName);
    const bool Done = FSession.Call([&](LumerixController& Server, TCID ClientId, const QString& Auth) {
        Server.DirRename(ClientId, Auth, Node.Path, Target);
    });
    if (!Done)
        return false;
    Node.Path = Target;
    Node.Name = NewName;
    // The children's paths hold the old path, so they are dropped and the node is marked not
    // loaded.
    Node.Children.clear();
    Node.Loaded = false;
    return true;
}

bool TSelectDirModel::Delete(TDirNode& Node)
{
    TDirNode* Parent = Node.Parent;
    if (!Parent)
        return false;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID ClientId, const QString& Auth) {
        Server.DirDelete(ClientId, Auth, Node.Path);
    });
    if (!Done)
        return false;
    // Erasing destroys Node itself, so the caller's reference is invalid after true.
    std::erase_if(Parent->Children, [&](const std::unique_ptr<TDirNode>& Child) { return Child.get() == &Node; });
    return true;
}
