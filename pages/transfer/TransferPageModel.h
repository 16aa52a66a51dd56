#pragma once
#include "console/soap/LumerixController.h"
#include "pages/transfer/TransferTypes.h"

#include <QString>
#include <QStringList>

#include <array>

class IXmlNode;
class TlxSession;

// The columns of the transfer page's project list.
enum TTransferColumn { tcProject, tcState, tcLastConnect, tcIncome, tcOutcome, tcColumnCount };
inline const std::array<QString, tcColumnCount> TransferColumnHeaders = {QStringLiteral("Projekt"),
    QStringLiteral("Stav"), QStringLiteral("Naposledy připojeno"), QStringLiteral("Přijímání"),
    QStringLiteral("Odesílání")};

// Which controls of the page are enabled.
struct TTransferButtonStates
{
    bool Connected = false;  // the tree, add, counter reset, module settings
    bool Project = false;  // remove, edit, statistics
    bool Accomplish = false;  // start by hand
    bool operator==(const TTransferButtonStates&) const = default;
};
// A focused project enables its actions; an active client project can also be started by hand.
TTransferButtonStates TransferButtonStates(bool Connected, const TTransferProjectRow* Focused);

// The lines of the statistics report of the project Name.
QStringList TransferStatisticsLines(const QString& ProjectName, const TTransferProjectStat& Stat);

// The server side of the transfer page without the page: every action's call and the documents
// it carries. Every call throws, with the server's or the reader's message, when it fails or the
// session is not connected. Main thread.
class TTransferPageModel
{
public:
    using TRow = TTransferProjectRow;
    using TCfg = TTransferProjectCfg;

    // Session is borrowed and must outlive the model.
    explicit TTransferPageModel(const TlxSession& Session);

    // A row of the project list from a "Project" element of the state document.
    static TTransferProjectRow RowFromXml(const IXmlNode* Project);
    // What a cell of the project list shows, and its picture (-1 for none). A mode or state
    // outside the known ones has no picture.
    static QString CellText(const TTransferProjectRow& Row, int Column);
    static int CellImage(const TTransferProjectRow& Row, int Column);
    static const TTransferProjectCfg& DefaultCfg() { return TransferProjectCfgDefault; }

    // The module's state with the log lines from LogFromLine on.
    QString Info(int LogFromLine) const;
    // The operation that asks it (the page's poll calls it on the call thread).
    static constexpr auto kInfoCall = &LumerixController::TransferInfo;
    TTransferProjectCfg GetCfg(const QString& ProjectName) const;
    void Add(const TTransferProjectCfg& Cfg) const;
    // Sends Cfg for the project known as ProjectName (a renamed project by its old name).
    void SetCfg(const QString& ProjectName, const TTransferProjectCfg& Cfg) const;
    void Remove(const QString& ProjectName) const;
    void Accomplish(const QString& ProjectName) const;
    TTransferProjectStat Stat(const QString& ProjectName) const;
    void RestartModule() const;
    // Clears the module's message counters.
    void ClearCounters() const;
    TTransferCommonCfg GetCommonCfg() const;
    void SetCommonCfg(const TTransferCommonCfg& Cfg) const;

    // The server's database names, in its order, and the table names of Database.
    QStringList Databases() const;
    QStringList Tables(const QString& Database) const;

private:
    // The live proxy; throws while not connected.
    LumerixController& Server() const;

    const TlxSession& FSession;
};
