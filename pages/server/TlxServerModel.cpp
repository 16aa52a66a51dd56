/*
 * Reads the server's state for the server page into FView and sends its SSL and SMTP settings, its
 * statistics and its log through the session. Load fills every summary line inside
 * TlxSession::Guarded; ClearView resets them when there is no connection. ShowSsl and ShowSmtp
 * update the summary after a successful send as well. Everywhere except the log's LogText,
 * ECallDropped is let through so a left page stops asking. The free helpers convert the SSL XML,
 * trim names and paths for display and file use, normalise log line ends and fill the statistics
 * tree.
 */
#include "pages/server/TlxServerModel.h"

#include "console/TlxSession.h"
#include "console/soap/AnswerFields.h"
#include "console/soap/LumerixCodecs.h"
#include "foundation/Exception.h"
#include "foundation/Task.h"
#include "foundation/TextForms.h"
#include "foundation/WholeFile.h"
#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "platform/vtree/VtNodeStore.h"

#include <exception>

namespace {

// These are the element names of the SSL settings document; SslSettingsToXml and
// SslSettingsFromXml must use the same ones.
const QString kSslRoot = QStringLiteral("ssl-settings");
const QString kSslActive = QStringLiteral("ssl-active");
const QString kSslCertificate = QStringLiteral("ssl-certificate");
const QString kSslPrivateKey = QStringLiteral("ssl-privatekey");
const QString kSslPassword = QStringLiteral("ssl-password");
const QString kSslDirectUrl = QStringLiteral("ssl-directsslurl");

// These are fully opaque ARGB colours for the module state lines.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGreen = 0xFF008000;
constexpr QRgb kRed = 0xFFFF0000;

// The first kStatisticsTextLength characters, never half of a surrogate pair.
QString ShortText(const QString& Text)
{
    // For example, with a limit of L whose L-th character is a high surrogate, only L−1 characters
    // are kept, so the pair is never split.
    if (Text.size() <= kStatisticsTextLength)
        return Text;
    qsizetype Length = kStatisticsTextLength;
    if (Text.at(Length - 1).isHighSurrogate())
        --Length;
    return Text.left(Length);
}

// The proxy of the live login; throws the session's "not connected" error without one.
LumerixController& Live(const TlxSession& Session)
{
    // The proxy comes from LiveProxy, which throws the session's "not connected" error without a
    // live login.
    return Session.LiveProxy();
}

}  // namespace

QString StatisticsCellText(const TStatisticsNode& Node, int Column)
{
    // The name shows when there is no caption, and the value's text shows when there is no
    // description; any other column is empty.
    if (Column == 0)
        return Node.Caption.isEmpty() ? Node.Name : Node.Caption;
    if (Column == 1)
        return Node.Description.isEmpty() ? Node.Value.ToString() : Node.Description;
    return QString();
}

void FillStatisticsNode(TVtNodeStore& Store, TVtNode TreeNode, const IXmlNode& XmlNode)
{
    // A null TreeNode stands for the invisible root, which holds no data of its own.
    if (TreeNode) {
        TStatisticsNode& Data = Store.NodeData<TStatisticsNode>(TreeNode);
        Data.Name = ShortText(XmlNode.GetName());
        Data.Value = XmlNode.GetValue();
        Data.Caption = ShortText(XmlNode.GetCaption());
        Data.Description = ShortText(XmlNode.GetDescription());
    }
    const std::uint32_t OldCount = Store.CreatedChildCount(TreeNode);
    const int NewCount = XmlNode.GetChildCount();
    // The child count is set only when it differs, so existing child nodes and their expansion
    // survive a refresh; for example, 3 children going to 5 adds two nodes.
    if (OldCount != std::uint32_t(NewCount))
        Store.SetChildCount(TreeNode, std::uint32_t(NewCount));
    for (int Index = 0; Index < NewCount; ++Index)
        FillStatisticsNode(Store, Store.Child(TreeNode, std::uint32_t(Index)), *XmlNode.GetChildNodes(Index));
    // Only a node whose child count changed is expanded, so a node the user collapsed stays
    // collapsed on an unchanged refresh.
    if (TreeNode && OldCount != std::uint32_t(NewCount))
        Store.SetExpanded(TreeNode, true);
}

void FillStatistics(TVtNodeStore& Store, const IXmlDocument& Statistics)
{
    Store.BeginUpdate();
    // An exception from any node still closes the update bracket before it propagates.
    try {
        FillStatisticsNode(Store, TVtNode(), *Statistics.GetDocumentElement());
    } catch (...) {
        Store.EndUpdate();
        throw;
    }
    Store.EndUpdate();
}

QString SslSettingsToXml(const TSSLSettings& Settings, const QString& DirectSSLUrl)
{
    const auto Document = TXmlDocument::Create(kSslRoot);
    const auto Root = Document->GetDocumentElement();
    Root->WriteBoolean(kSslActive, Settings.Active);
    Root->WriteStr(kSslCertificate, Settings.SSLCertificate);
    Root->WriteStr(kSslPrivateKey, Settings.SSLPrivateKey);
    Root->WriteStr(kSslPassword, Settings.Password);
    Root->WriteStr(kSslDirectUrl, DirectSSLUrl);
    // The key's password is written as plain text into the document.
    return Document->SaveToXml();
}

bool SslSettingsFromXml(const QString& Text, TSSLSettings& Settings)
{
    const auto Document = TXmlDocument::Create(QString());
    const bool Loaded = Document->LoadFromXml(Text, false);
    const auto Root = Document->GetDocumentElement();
    // The record is reset before any check, so a false return leaves the defaults rather than
    // partial values.
    Settings = TSSLSettings();
    if (!Loaded || Root->GetName() != kSslRoot)
        return false;
    Settings.Active = DecodeAnswer(QStringLiteral("GetSSLServerSettings"),
        [&Root] { return ReadBooleanField(*Root, kSslActive, false); });
    // Missing text elements read as empty strings.
    Settings.SSLCertificate = Root->ReadStr(kSslCertificate, 0, QString());
    Settings.SSLPrivateKey = Root->ReadStr(kSslPrivateKey, 0, QString());
    Settings.Password = Root->ReadStr(kSslPassword, 0, QString());
    Settings.DirectSSLUrl = Root->ReadStr(kSslDirectUrl, 0, QString());
    return true;
}

QString ServerFileNamePart(const QString& Path)
{
    qsizetype Last = -1;
    // The part after the last backslash, slash or colon is kept: "C:\certs\a.pem" gives "a.pem",
    // and a name with no separator comes back whole.
    for (const QChar Separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        Last = std::max(Last, Path.lastIndexOf(Separator));
    return Path.mid(Last + 1);
}

QString SafeFileName(const QString& Stem, const QString& Suffix)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    QString Safe;
    Safe.reserve(Stem.size());
    for (const QChar Char : Stem)
        Safe.append(Char.unicode() < 0x20 || Char.unicode() == 0x7F || kForbidden.contains(Char)
                ? QLatin1Char('_')
                : Char);
    auto IsTrimmed = [](QChar Char) { return Char == QLatin1Char(' ') || Char == QLatin1Char('.'); };
    qsizetype First = 0;
    qsizetype End = Safe.size();
    while (First < End && IsTrimmed(Safe.at(First)))
        ++First;
    while (End > First && IsTrimmed(Safe.at(End - 1)))
        --End;
    // Leading and trailing spaces and dots are trimmed: "my:srv." becomes "my_srv", and with
    // "_main.log" the result is "my_srv_main.log".
    Safe = Safe.mid(First, End - First);
    // A stem that is empty after trimming becomes "server".
    if (Safe.isEmpty())
        Safe = QStringLiteral("server");

    constexpr qsizetype kMaxBytes = 255;
    // The stem and suffix together are kept within 255 UTF-8 bytes, the usual limit for a file
    // name.
    const qsizetype Room = kMaxBytes - Suffix.toUtf8().size();
    while (Safe.toUtf8().size() > Room)
        Safe.chop(Safe.size() >= 2 && Safe.at(Safe.size() - 1).isLowSurrogate() ? 2 : 1);
    return Safe + Suffix;
}

QByteArray LogFileBytes(const QString& LogText)
{
    QString Text;
    Text.reserve(LogText.size() + LogText.size() / 32);
    qsizetype Start = 0;
    const qsizetype Size = LogText.size();
    // Each line, the last included, ends in CRLF: "a\nb" gives "a\r\nb\r\n", and empty text gives
    // no bytes.
    while (Start < Size) {
        qsizetype End = Start;
        while (End < Size && LogText.at(End) != QLatin1Char('\r') && LogText.at(End) != QLatin1Char('\n'))
            ++End;
        Text.append(QStringView(LogText).mid(Start, End - Start));
        Text.append(QStringLiteral("\r\n"));
        // A CRLF counts as one break, while a lone CR or LF each counts as one, so "\r\r" gives
        // two empty lines.
        if (End < Size && LogText.at(End) == QLatin1Char('\r') && End + 1 < Size
            && LogText.at(End + 1) == QLatin1Char('\n'))
            ++End;
        Start = End + 1;
    }
    return Text.toUtf8();
}

QRgb ServerStateColor(TServerState State)
{
    switch (State) {
    case ssRun:
        return kGreen;
    case ssError:
    case ssSuspend:
        return kRed;
    case ssStopped:
    case ssStopping:
    case ssStarting:
        break;
    }
    // Stopped, stopping and starting share black with any value outside the enumeration.
    return kBlack;  // also for a value outside the enumeration
}

TlxServerModel::TlxServerModel(const TlxSession& Session)
    : FSession(Session)
{
}

void TlxServerModel::Load()
{
    // The connection state is kept in FConnected, and without a connection the view is only
    // cleared.
    FConnected = FSession.Connected();
    if (!FConnected) {
        ClearView();
        return;
    }
    TlxSession::Guarded([this] {
        LumerixController& Lumerix = Live(FSession);
        QString Id = QStringLiteral(" (") + Lumerix.ServerName() + QStringLiteral(")");
        if (Lumerix.ServerIsService())
            Id += QStringLiteral(" - service");
        FView.ServerId = Id;

        // Every module in kModules except the last is filled here; the last line of FView.Modules
        // gets smPortable below, and Index + 1 avoids underflow on an empty list.
        for (std::size_t Index = 0; Index + 1 < kModules.size(); ++Index) {
            TModuleLine& Line = FView.Modules[Index];
            Line.Color = ServerStateColor(Lumerix.ServerModuleState(kModules[Index]));
            Line.Text = Lumerix.ServerModuleStateMsg(kModules[Index]);
        }
        // A server without the portable module cannot tell its state: that is no failure.
        TModuleLine& Portable = FView.Modules.back();
        try {
            Portable.Color = ServerStateColor(Lumerix.ServerModuleState(smPortable));
            Portable.Text = Lumerix.ServerModuleStateMsg(smPortable);
        } catch (const ECallDropped&) {
            throw;  // the page was left: nothing more is asked or shown
        } catch (const std::exception&) {
            Portable.Color = kRed;
            Portable.Text = QStringLiteral("nepodporováno");
        }

        FView.RemoteAccessEnabled = FSession.FullAccess();

        // The summary never fails: a settings read that fails, or an answer that cannot be read,
        // shows the state as unknown, never as SSL switched off. The password is not kept.
        TSSLSettings Ssl;
        bool SslRead = false;
        try {
            SslRead = SslSettingsFromXml(
                Lumerix.GetSSLServerSettings(FSession.ClientId(), FSession.Auth()), Ssl);
        } catch (const ECallDropped&) {
            throw;
        } catch (const std::exception&) {
            SslRead = false;
        }
        if (SslRead)
            ShowSsl(Ssl);
        else
            ShowSslUnknown();

        FView.Ip = Lumerix.ServerIp();
        FView.ComputerName = Lumerix.ServerComputerName();
        // Only the date part of the server's ISO build time is shown.
        FView.BuildTime = DateToStr(DateOf(IsoToDateTime(Lumerix.ServerBuildTime())));
        FView.Platform = Lumerix.ServerPlatform();
        ShowSmtp(SmtpSettingsFromXml(Lumerix.GetSmtpSettings()));

        // Data setup and the portable setup apply only when the server is not single.
        FView.DataSetupEnabled = !Lumerix.ServerIsSingle();
        FView.AppSetupEnabled = true;
        const bool PortableServer = !Lumerix.ServerIsSingle();
        FView.PortableSetupVisible = PortableServer;
        FView.PortableSetupEnabled = PortableServer;
        FView.SslSetupEnabled = FSession.FullAccess();
        FView.SmtpSetupEnabled = true;
        FView.LogEnabled = true;
    });
}

void TlxServerModel::ClearView()
{
    FView.ServerId.clear();
    for (TModuleLine& Line : FView.Modules)
        Line.Text.clear();
    FView.Ip = QStringLiteral("-");
    FView.ComputerName = QStringLiteral("-");
    FView.SslState = QStringLiteral("-");
    FView.SslCertificate.clear();
    FView.SslPrivateKey.clear();
    FView.SmtpAddress.clear();
    FView.SmtpUse.clear();
    FView.SmtpPort.clear();
    FView.RemoteAccessEnabled = false;
    FView.DataSetupEnabled = false;
    FView.AppSetupEnabled = false;
    FView.PortableSetupEnabled = false;
    FView.LogEnabled = false;
    FView.SslSetupEnabled = false;
    FView.SmtpSetupEnabled = false;
}

void TlxServerModel::ShowSsl(const TSSLSettings& Settings)
{
    FView.SslState = Settings.Active ? QStringLiteral("povoleno") : QStringLiteral("zakázáno");
    FView.SslCertificate = ServerFileNamePart(Settings.SSLCertificate);
    FView.SslPrivateKey = ServerFileNamePart(Settings.SSLPrivateKey);
}

void TlxServerModel::ShowSslUnknown()
{
    FView.SslState = QStringLiteral("nezjištěno");
    FView.SslCertificate.clear();
    FView.SslPrivateKey.clear();
}

void TlxServerModel::ShowSmtp(const TSmtpSettings& Settings)
{
    FView.SmtpAddress = Settings.Host;
    FView.SmtpPort = QString::number(Settings.Port);
    FView.SmtpUse = CaptionText(SmtpUseTLSCaptions, Settings.UseTLS);
}

std::shared_ptr<IXmlDocument> TlxServerModel::FetchStatistics()
{
    // Without a connection the caller gets null, and the tree stays as it is.
    if (!FSession.Connected())
        return nullptr;
    const std::optional<QString> Text = FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetStatistics(Id, Auth); });
    // The page was left while it waited: the tree stays as it is.
    if (!Text && TaskCancelled())
        return nullptr;
    // A failed call that was not cancelled becomes an empty document, so the tree is emptied
    // rather than kept.
    return StatisticsFromText(Text.value_or(QString()));
}

std::shared_ptr<IXmlDocument> TlxServerModel::StatisticsFromText(const QString& Text)
{
    const auto Document = TXmlDocument::Create(QString());
    // An empty text leaves the new document without any content.
    if (!Text.isEmpty())
        Document->LoadFromXml(Text, false);
    return Document;
}

bool TlxServerModel::ReadSslForEdit(TSSLSettings& Settings)
{
    // The SSL settings are read only over full access, since they carry the key's password.
    if (!FSession.FullAccess())
        return false;
    return TlxSession::Guarded([&] {
        const QString Text = Live(FSession).GetSSLServerSettings(FSession.ClientId(), FSession.Auth());
        // A text that is not an SSL settings document becomes an exception inside Guarded, just as
        // a failed call does.
        if (!SslSettingsFromXml(Text, Settings))
            throw Exception(QStringLiteral("Nastavení SSL serveru nelze přečíst."));
    });
}

bool TlxServerModel::SendSsl(const TSSLSettings& Settings, const QString& DirectSSLUrl)
{
    // The settings carry the key's password: they go only over the direct local connection.
    if (!FSession.FullAccess())
        return false;
    const QString Document = SslSettingsToXml(Settings, DirectSSLUrl);
    const bool Sent = FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.SetSSLServerSettings(Id, Auth, Document);
    });
    // The summary changes only after the server accepted the settings.
    if (Sent)
        ShowSsl(Settings);
    return Sent;
}

bool TlxServerModel::ReadSmtpForEdit(TSmtpSettings& Settings)
{
    return TlxSession::Guarded([&] {
        // A server without SMTP settings answers an empty text: the editor starts from the
        // reader's defaults, so that SMTP can be set up there.
        Settings = SmtpSettingsFromXml(Live(FSession).GetSmtpSettings());
    });
}

bool TlxServerModel::SendSmtp(const TSmtpSettings& Settings)
{
    // The document is built before the call, so an encoding error fails before anything is sent.
    const QString Document = SmtpSettingsToXml(Settings);
    const bool Sent = FSession.Call(
        [&](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.SetSmtpSettings(Id, Auth, Document); });
    if (Sent)
        ShowSmtp(Settings);
    return Sent;
}

QString TlxServerModel::LogText()
{
    // Without a live login this throws; SaveLog calls it inside Guarded.
    return Live(FSession).LogShow(FSession.ClientId(), FSession.Auth());
}

std::optional<QString> TlxServerModel::LogFilePreset()
{
    const std::optional<QString> Name
        = FSession.Call([](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerName(); });
    if (!Name)
        return std::nullopt;
    // A server named "main:1" gives "main_1_main.log".
    return SafeFileName(*Name, QStringLiteral("_main.log"));
}

bool TlxServerModel::SaveLog(const QString& FileName)
{
    return TlxSession::Guarded([&] {
        const QString Text = LogText();
        // Whole or not at all: a full disk leaves an earlier file as it was.
        ExportFileWhole(FileName, LogFileBytes(Text));
    });
}

bool TlxServerModel::ClearLog()
{
    // The result is true only when the server carried out the clear.
    return FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.LogClear(Id, Auth); });
}
