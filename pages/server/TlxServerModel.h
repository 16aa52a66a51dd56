#pragma once
#include "console/soap/LumerixTypes.h"
#include "foundation/Variant.h"
#include "platform/vtree/VtNode.h"

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class IXmlDocument;
class IXmlNode;
class TVtNodeStore;
class TlxSession;

// The data of one node of the statistics tree: an element of the server's statistics document.
struct TStatisticsNode
{
    QString Name;  // the element's name
    QString Caption;  // its attribute "caption"
    QString Description;  // its attribute "desc"
    Variant Value;  // its text value
};

// The short texts of a statistics node are cut to this many characters.
inline constexpr int kStatisticsTextLength = 32;

// The text of a statistics cell: column 0 the caption, else the name; column 1 the description,
// else the value as text; nothing in other columns.
QString StatisticsCellText(const TStatisticsNode& Node, int Column);

// Brings the children of TreeNode (nil: the store's top level) in line with the children of
// XmlNode, in place: TreeNode's data takes the element's texts (not for the top level), the child
// count follows the element's, extra nodes go from the end and new ones come at the end, and the
// first children keep their place, data slot, expansion, selection and focus. A node is expanded
// when its number of children changed, so a node the user collapsed stays collapsed while its
// count stays. REQUIRES: the store's node data type is TStatisticsNode.
void FillStatisticsNode(TVtNodeStore& Store, TVtNode TreeNode, const IXmlNode& XmlNode);
// The whole tree from a statistics document (its document element is not shown), inside one
// update of the store.
void FillStatistics(TVtNodeStore& Store, const IXmlDocument& Statistics);

// The document "ssl-settings": "ssl-active" ("true"/"false"), "ssl-certificate",
// "ssl-privatekey", "ssl-password" and "ssl-directsslurl", in that order. DirectSSLUrl takes the
// place of Settings.DirectSSLUrl: the server learns the direct connection's SSL address.
QString SslSettingsToXml(const TSSLSettings& Settings, const QString& DirectSSLUrl);
// Reads such a document into Settings (missing elements keep their defaults). False, Settings
// cleared, when the text is no readable "ssl-settings" document; an "ssl-active" that is no
// Boolean throws EAnswerField.
bool SslSettingsFromXml(const QString& Text, TSSLSettings& Settings);

// The file-name part of a path on the server: the text after its last "\", "/" or ":".
QString ServerFileNamePart(const QString& Path);
// Stem followed by Suffix, made fit to stand as a file name in any folder: in Stem every path
// separator, control character and character that Windows forbids ("\/:*?\"<>|") becomes "_",
// blanks and dots at either end go ("server" when nothing is left), and Stem is cut so that the
// whole name takes at most 255 bytes of UTF-8. REQUIRES: Suffix is such a name itself.
QString SafeFileName(const QString& Stem, const QString& Suffix);
// The server log as it is saved: its lines (split at CR LF, LF or CR; no empty line after a
// final line break) each ended by CR LF, in UTF-8.
QByteArray LogFileBytes(const QString& LogText);

// The font colour of a module's state label.
QRgb ServerStateColor(TServerState State);

// The server page's view of the server: the texts and control states of the page, asked of the
// server by Load, and the actions of its buttons. Every server call goes through the live
// session; a failure is shown with MessageError. What only the direct local connection may do
// (SSL settings) is refused here without sending anything on any other connection. Main thread.
class TlxServerModel
{
public:
    // The modules shown, in the order of their labels: data, application, map, WMS, portable.
    static constexpr std::array<TServerModule, 5> kModules {smData, smApp, smMap, smWms, smPortable};

    struct TModuleLine
    {
        QRgb Color = 0xFF000000;
        QString Text = QStringLiteral("Stav");
    };

    // What the page shows; the initial values are those of a page that was never loaded.
    struct TView
    {
        QString ServerId = QStringLiteral("Server");
        std::array<TModuleLine, kModules.size()> Modules;
        QString SslState = QStringLiteral("Stav");
        QString SslCertificate = QStringLiteral("Stav");
        QString SslPrivateKey = QStringLiteral("Stav");
        QString Ip = QStringLiteral("---");
        QString ComputerName = QStringLiteral("---");
        QString BuildTime = QStringLiteral("---");
        QString Platform = QStringLiteral("---");
        QString SmtpAddress = QStringLiteral("Stav");
        QString SmtpPort = QStringLiteral("Stav");
        QString SmtpUse = QStringLiteral("Stav");
        bool DataSetupEnabled = false;
        bool AppSetupEnabled = false;
        bool PortableSetupVisible = true;
        bool PortableSetupEnabled = false;
        bool SslSetupEnabled = false;
        bool SmtpSetupEnabled = false;
        bool RemoteAccessEnabled = false;
        bool LogEnabled = false;
    };

    // Session is borrowed and must outlive the model.
    explicit TlxServerModel(const TlxSession& Session);

    const TView& View() const { return FView; }
    // The connected flag as it stood at the last Load.
    bool Connected() const { return FConnected; }
    // The full refresh without the statistics: the server's identity, module states, SSL and SMTP
    // summaries and the buttons. The first failure is shown and ends it; what was set stays.
    void Load();
    // The statistics document; empty (and the failure shown) when the call fails, null when not
    // connected or when the page was left while the call waited.
    std::shared_ptr<IXmlDocument> FetchStatistics();
    // The statistics document of an answer's text (what of a broken one could be read). Any
    // thread.
    static std::shared_ptr<IXmlDocument> StatisticsFromText(const QString& Text);

    // The server's SSL settings for the editor: false (the failure shown, nothing else done)
    // without full access, when the call fails or its answer cannot be read, so that a failed
    // read never leads to an overwrite.
    bool ReadSslForEdit(TSSLSettings& Settings);
    // Sends the edited SSL settings with the direct connection's SSL address and shows them in
    // the summary. Only with full access (nothing is sent otherwise); false after a failure.
    bool SendSsl(const TSSLSettings& Settings, const QString& DirectSSLUrl);
    // The same pair for the SMTP settings, which any connection may change. An empty answer (a
    // server that has no SMTP settings yet) reads as the defaults; only a damaged one is refused.
    bool ReadSmtpForEdit(TSmtpSettings& Settings);
    bool SendSmtp(const TSmtpSettings& Settings);

    // The server log's text. Throws, with a message for the user, when the call fails; the
    // caller shows it (after its hourglass is gone).
    QString LogText();
    // The file name proposed for saving the log: the server's name followed by "_main.log",
    // made a safe file name; nothing after a failure.
    std::optional<QString> LogFilePreset();
    // Asks for the log and replaces FileName with it (LogFileBytes) through WriteFileWhole as an
    // export: the file (the one a link names, when FileName is a link) is replaced only when it
    // was written whole, and keeps the mode and group of the file it replaces (a new one gets 0666
    // less the umask). False, with the failure shown once in Czech, otherwise.
    bool SaveLog(const QString& FileName);
    bool ClearLog();

private:
    void ShowSsl(const TSSLSettings& Settings);
    // The SSL summary of settings that could not be read: "nezjištěno", no file names.
    void ShowSslUnknown();
    void ShowSmtp(const TSmtpSettings& Settings);
    void ClearView();

    const TlxSession& FSession;
    TView FView;
    bool FConnected = false;
};
