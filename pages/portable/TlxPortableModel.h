#pragma once
#include "console/TlxSession.h"
#include "console/soap/PortableServer.h"
#include "platform/vtree/VtNode.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TLastingFailureLog;
class TVtNodeStore;

// One node of the download tree: a folder (a part of a key path shared by sections), a section
// or a table of a section. A node is a table node exactly when TableName is not empty.
struct TPortableNodeRec
{
    TLayerType Layer = ltNone;  // every node: the layer of the section
    QString Section;  // section and table nodes: the section's key path
    QString Key;  // folder and section nodes: one part of the key path
    QString Caption;  // every node: a part of the caption path, or the table name
    bool ReadOnly = false;  // section nodes
    bool Default = false;  // folder and section nodes
    bool Use = false;  // table nodes: the table is offered
    QString TableName;  // table nodes
    TidaFileType FileType = ftUndetermined;  // table nodes; may lie outside TidaFileType
    TVersion Version;  // table nodes
    std::int64_t Size = 0;  // bytes; for other nodes the sum of the tables below them
    TDateTime Time;  // table nodes

    bool IsTable() const { return !TableName.isEmpty(); }
};

// The columns of the download tree.
enum TPortableColumn { pcSection, pcLayer, pcSize, pcTime, pcVersion, pcFileType, pcColumnCount };

// The part of a node's first cell that a mouse press hit.
enum TPortableHit {
    phOther,  // the check box, the text or the space beside them
    phImage,  // the node's image: the read-only flag
    phStateImage,  // the state image: the default flag
};

// What the page "Přenosné aplikace" shows and does, without the page: the chosen portable
// application's settings document, the download tree built from the download list with its
// texts, images, order and size totals, the clicks on a node's flags, and the server calls of the
// page (the application list is PortableApplications'). Each server call goes through the
// session, which shows a failure with MessageError; a call's result is then nothing or false.
// Main thread.
class TlxPortableModel
{
public:
    // The application's portable settings document.
    struct TAppSettings
    {
        bool Active = false;
        QString ApkFileName;
        QString ApkComment;
        QString ApkVersion;
        TDateTime ApkUploadTime;
    };

    // The totals of the status bar, in bytes.
    struct TTotals
    {
        std::int64_t Used = 0;  // the tables offered
        std::int64_t Default = 0;  // those of default sections that count whole
    };

    // The settings section of the tree's body layout of an application. The identifier comes
    // from the server and is escaped, so that it names one section below the page's and nothing
    // else: every character but ASCII letters, digits, "-", "_" and "~" is written as "%" and the
    // hexadecimal UTF-8 bytes.
    static QString LayoutSection(const QString& PageSection, const QString& LicName);

    // The document element's "Active", "ApkFileName", "ApkComment", "ApkVersion" and
    // "ApkUploadTime"; missing values give false, empty texts and 0 (so does an empty text).
    // Throws Exception naming LicName for a text that is no document, EAnswerField for a value
    // that does not fit its field.
    static TAppSettings ReadAppSettings(const QString& Document, const QString& LicName);

    // Fills Nodes (node data TPortableNodeRec, emptied first) with the tree of List: per section
    // the folders of its key path below a folder of its layer (shared by sections with the same
    // path prefix, matched ignoring letter case), a node of its own and a node per table, every
    // node with a tri-state check box: a table checked when offered, a node above tables
    // checked, unchecked or mixed as they are; then sorted by CompareNodes. Check states are set
    // directly: no check event runs. The work is linear in the list's size (one look-up per
    // part of a path), besides the sorting. A list of more than kPortableSectionBound sections,
    // or whose tree would have more than kPortableNodeBound nodes (ServerLists.h), throws
    // EListTooLarge and leaves Nodes as it was.
    static void BuildTree(TVtNodeStore& Nodes, const TPortableDownloadList& List);
    // What the walks of a tick (TakeChecks, CountUseTurned, RestoreChecks) run after every
    // kPauseNodes nodes they touched, so that over a tree at its bound the page gives the window
    // its turn between the parts (YieldToWindow); none: the walk runs whole. The tree keeps its
    // nodes meanwhile; a pause that throws (a task cancelled) ends the walk there.
    using TPause = std::function<void()>;
    static constexpr std::size_t kPauseNodes = 16384;
    // A tree at its bound takes seconds to build: BuildTree and UpdateSize run in a store of the
    // tree's own, off the window's thread, and the page's tree takes the nodes whole (TakeTree).
    // Any thread.
    // The totals as sums that never stop (TTotals stops them at the largest Int64): a tick or a
    // press changes them by the tables it touched, so that no walk of a large tree follows it.
    struct TSums
    {
        __int128 Used = 0;
        __int128 Default = 0;
        TTotals Totals() const;
    };
    struct TBuiltTree
    {
        std::unique_ptr<TVtNodeStore> Nodes;
        TSums Sums;
    };
    static TBuiltTree NewTree(const TPortableDownloadList& List);
    // Nodes takes the nodes of Built (NewTree's) in place of its own, with the order of
    // CompareNodes; Built is left with the nodes Nodes had.
    static void TakeTree(TVtNodeStore& Nodes, TVtNodeStore& Built);
    // Sets every non-table node's Size to the sum of the tables below it and gives the totals:
    // an offered table counts in Used, and in Default when its section has Default and the file
    // counts whole (IsPartialFile is false). A sum too large for an Int64 stops at its largest
    // value. The tree is walked without recursion: no depth of it exhausts the stack.
    static TTotals UpdateSize(TVtNodeStore& Nodes);
    // UpdateSize with the totals as sums.
    static TSums UpdateSums(TVtNodeStore& Nodes);
    // Changes Sums by Tables, whose Use has just turned over (TakeChecks, RestoreChecks).
    static void CountUseTurned(TVtNodeStore& Nodes, const std::vector<TVtNode>& Tables, TSums& Sums,
        const TPause& Pause = {});
    // Changes Sums by the tables right below each of Turned, whose Default has just turned over.
    static void CountDefaultTurned(TVtNodeStore& Nodes, const std::vector<TVtNode>& Turned, TSums& Sums);
    // "Celkem vystaveno: " and "Default: " with the totals as SizeToText.
    static QString UsedText(const TTotals& Totals);
    static QString DefaultText(const TTotals& Totals);

    static QString CellText(const TPortableNodeRec& Node, int Column);
    // The image of the first column: the folder image of a section of the application layer
    // (read-only or writeable), -1 otherwise.
    static int NodeImage(const TPortableNodeRec& Node);
    // The state image of the first column: default or not, for every non-table node; -1 for a
    // table.
    static int NodeStateImage(const TPortableNodeRec& Node);
    // Table nodes before the others, then by caption ignoring case in the Czech collation.
    static int CompareNodes(const TPortableNodeRec& Left, const TPortableNodeRec& Right);
    // The name of a node in saved layouts: a table's name, a section's or folder's key part, a
    // layer folder's layer sign.
    static QString NodeName(const TPortableNodeRec& Node);

    // A counted press on Node: a press on the image toggles ReadOnly, one on the state image
    // toggles Default; Default set goes up the ancestors to the first that has it, Default
    // cleared goes down to every descendant that has it. The nodes whose flags changed beside
    // Node, in the order they changed, then Node itself: the nodes whose settings are to be sent.
    static std::vector<TVtNode> Click(TVtNodeStore& Nodes, TVtNode Node, TPortableHit Hit);
    // The table nodes at and below Node whose Use differs from their check box, after Use was
    // set from it (the tables whose use is to be sent), in tree order.
    static std::vector<TVtNode> TakeChecks(
        TVtNodeStore& Nodes, TVtNode Node, const TPause& Pause = {});
    // Turns Use of each of Tables back and sets their boxes from it, and the boxes of the nodes
    // above them from their children's (checked, unchecked or mixed). No check event runs; the
    // views are told once between two pauses. Each node above takes its box once, from one walk
    // of its children: the work is linear in the tables and the children of the nodes above
    // them, however many tables share those nodes.
    static void RestoreChecks(
        TVtNodeStore& Nodes, const std::vector<TVtNode>& Tables, const TPause& Pause = {});

    // Session is borrowed and must outlive the model.
    explicit TlxPortableModel(const TlxSession& Session);

    std::optional<bool> ServerIsRunning() const;
    std::optional<TAppSettings> LoadAppSettings(const QString& LicName) const;
    // The "Aktivní" box's change, telling how it ended: one of unknown fate keeps what the user set.
    TlxSession::TActionEnd SetActive(const QString& LicName, bool Active) const;
    bool DeletePackage(const QString& LicName) const;
    // The download list of an answer of GetPortableDownloadList (Base64 of the list's stream;
    // empty: no list). An answer that cannot be read throws Exception naming the operation, as
    // any unreadable answer: one that is no Base64 "… není platný text Base64." (the decoder's
    // own words go to Failures, which logs each once while the failure lasts), a damaged list or
    // an unknown stream version EStreamError with the list reader's words after the operation,
    // more sections or nodes than the bounds EListTooLarge. A list read ends the failure. The
    // decoding and reading run off the window's thread (AwaitOffThread).
    static TPortableDownloadList ReadDownloadList(
        const QString& Answer, TLastingFailureLog& Failures);

    // The download list asked for and read as ReadDownloadList reads it, both on a call thread
    // (TlxSession::Fetch), so that the answer never reaches the window's thread; a failure of
    // the call and an answer that cannot be read are shown and give nothing. Failures is
    // borrowed for the call and written on the caller's thread.
    std::optional<TPortableDownloadList> LoadDownloadList(
        const QString& LicName, TLastingFailureLog& Failures) const;
    bool SetTableUse(const QString& LicName, const TPortableNodeRec& Table) const;
    // Sends the flags of each node in order and stops at the first failure; the count of nodes
    // sent before it (all of them after none).
    std::size_t SendSettings(
        const QString& LicName, const std::vector<TPortableNodeRec>& Nodes) const;
    // Rebuilds the download list on the server under the hourglass level of a progress run.
    bool Refresh(const QString& LicName) const;
    // Uploads the file as the application's package named after the file: the start, the file
    // in parts of kApkPartSize bytes as Base64 under a progress level counting its bytes, then
    // the acceptance with the size and Adler-32 of the bytes sent, Version and Comment. Only a
    // regular file is sent, opened once and without blocking; anything else is refused before
    // the server hears of it. A part waits kCallTimeoutUploadPartMs for its answer at most. A
    // failure stops the upload (the progress level closed) and is shown; the acceptance is then
    // not sent. An interruption between parts, or a file that changed while it was sent (cut,
    // grown or written to; shown), ends the upload without the acceptance too, so the package
    // published before stays. True when the new package was accepted.
    bool Upload(const QString& LicName, const QString& FileName, quint32 Version,
        const QString& Comment) const;

    static constexpr std::int64_t kApkPartSize = 262144;

private:
    // An answer of GetPortableDownloadList decoded and read; an answer that is no Base64 gives
    // the decoder's words instead, for the failure's log, which belongs to the caller's thread.
    struct TDownloadRead
    {
        TPortableDownloadList List;
        std::optional<QString> NoBase64;
    };
    // Any thread; throws what ReadDownloadList throws but for an answer that is no Base64.
    static TDownloadRead DecodeDownloadList(const QString& Answer);
    // The list of Read, or the failure of an answer that is no Base64 (logged to Failures).
    static TPortableDownloadList TakeDownloadList(TDownloadRead Read, TLastingFailureLog& Failures);
    // The beginning of the messages of an answer that cannot be read.
    static QString DownloadListWhere();

    const TlxSession& FSession;
};
