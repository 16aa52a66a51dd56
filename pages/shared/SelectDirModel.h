#pragma once
#include <QString>

#include <memory>
#include <vector>

class TlxSession;

// One folder of the picker's tree.
struct TDirNode
{
    QString Path;  // the folder's full path on the server
    QString Name;  // the folder's name as shown; for the top folder the root path itself
    bool Loaded = false;  // the subfolders have been read from the server
    TDirNode* Parent = nullptr;  // null for the top folder
    std::vector<std::unique_ptr<TDirNode>> Children;  // the subfolders read, in the server's order
};

// What the server directory picker knows and asks, without the dialog: the folders below a root
// read level by level from the server (DirList), the walk down to an initial folder, which folder
// may be chosen, and the creation, renaming and removal of folders (DirInsert, DirRename,
// DirDelete). Every call goes through the session, which shows a failure with MessageError; the
// tree then stays as it was (a failed listing leaves a folder without subfolders). A listing that
// is no well-formed document is shown the same way.
//
// Names stay inside their folder: a name that the server lists or that the user types is joined
// to a path only when IsSafeServerName accepts it. Listed names that it refuses are left out of
// the tree alone and told once for the listing (TLeftOutEntries); a typed one is refused with
// kBadNameText and nothing is sent. A listing of more folders than kDirListBound is refused.
//
// Nodes are owned by the model; a node stays valid until it or an ancestor is removed (Delete,
// a new listing of its parent, Rename of an ancestor, Open). Main thread.
class TSelectDirModel
{
public:
    // Shown for a typed name that would not stay in its folder; %1 is the name (HTML-encoded).
    static constexpr char kBadNameText[] =
        "Jméno adresáře „%1“ nelze použít: nesmí být prázdné ani „.“ či „..“ a nesmí obsahovat "
        "znaky \\ / : ani řídicí znaky.";

    // Session is borrowed and must outlive the model.
    TSelectDirModel(const TlxSession& Session, QString Root, QString Dir);

    const QString& Root() const { return FRoot; }
    TDirNode* Top() const { return FTop.get(); }

    // Builds the tree afresh: the top folder (the root, read) with its subfolders, then walks
    // down towards the initial folder: at each level the part of the initial folder relative to
    // the current folder names the next folder (found among the subfolders by the server's rule
    // for names: ignoring case on a Windows server), which is read in turn. Answers the folder
    // where the walk stopped: the top folder for an initial folder that is empty, the root
    // itself, outside the root or on another drive.
    TDirNode* Open();

    // Reads the subfolders of Node from the server in place of those it had, and marks it read.
    void LoadDirs(TDirNode& Node);

    // Whether Node may be the picker's result: any folder but the root (exact comparison).
    bool CanChoose(const TDirNode* Node) const { return Node && Node->Path != FRoot; }

    // Creates the folder Name in Node. Node's subfolders are read again afterwards, also after
    // the server refused. False when Name was refused or the server failed.
    bool Insert(TDirNode& Node, const QString& Name);
    // Renames Node to NewName in its parent. On success Node takes the new path and name, and
    // its subfolders are forgotten (read again on the next expansion), so that none keeps the
    // old path. False, with Node unchanged, for the top folder, a refused name or a failure.
    bool Rename(TDirNode& Node, const QString& NewName);
    // Removes the folder Node on the server and then from the tree (Node is freed). False, with
    // the tree unchanged, for the top folder or a failure.
    bool Delete(TDirNode& Node);

private:
    // Whether Name may be joined to a path; shows kBadNameText otherwise.
    static bool CheckTypedName(const QString& Name);

    const TlxSession& FSession;
    QString FRoot;
    QString FDir;
    std::unique_ptr<TDirNode> FTop;
};
