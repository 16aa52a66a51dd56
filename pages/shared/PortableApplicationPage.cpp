/*
 * Builds the shared top of the portable-application pages: a bold "Licence" caption and a
 * disabled, fixed-width, owner-drawn choice in the first row of the page's column, with the list
 * made when the page calls CreateTree. A change of the choice runs through TlxSession::Read and
 * calls the page's LicencesEdiChange. OfferApplications fills the choice with its signals blocked,
 * so filling it starts no such read. The kept identifier moves between the settings and
 * FActiveLicName. DoOnUpdateControls compares the session's connection with FConnected to decide
 * on a new DoOnShow.
 */
#include "pages/shared/PortableApplicationPage.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/PortableApplications.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

TPortableApplicationPage::TPortableApplicationPage(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    resize(883, 447);
    FPageLayout = new QVBoxLayout(this);
    FPageLayout->setContentsMargins(4, 4, 4, 0);
    FPageLayout->setSpacing(4);
    FLabel1 = new QLabel(QStringLiteral("Licence"), this);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel1->setFont(DesignFont("Verdana", true));
    FLicencesEdi = new TcrComboBox(this);
    FLicencesEdi->setObjectName(QStringLiteral("LicencesEdi"));
    FLicencesEdi->SetStyle(csOwnerDrawFixed);
    FLicencesEdi->setFixedWidth(233);
    FLicencesEdi->setEnabled(false);
    FTopRow = new QHBoxLayout();
    FTopRow->addWidget(FLabel1);
    FTopRow->addWidget(FLicencesEdi);
    FPageLayout->addLayout(FTopRow);
    // The chosen application's content is a read of the page: leaving it drops the answer.
    connect(FLicencesEdi, &QComboBox::currentIndexChanged, this,
        [this] { TlxSession::Read(this, [this] { LicencesEdiChange(); }); });
}

const TlxSession* TPortableApplicationPage::LiveSession()
{
    // lxSetup is the main window, and the session is reached through it; with no main window there
    // is no session.
    return lxSetup ? &lxSetup->Session() : nullptr;
}

void TPortableApplicationPage::CreateTree()
{
    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->setFont(DesignFont("Verdana"));
    FTree->SetDefaultNodeHeight(19);
    FTree->Images = SharedImage;
    FTree->StateImages = SharedImage;
    FTree->Header().setFont(DesignFont("Tahoma"));
}

void TPortableApplicationPage::DoOnUpdateControls()
{
    const TlxSession* Session = LiveSession();
    // A missing session counts as not connected: with FConnected true and no main window, false !=
    // true holds and the page loads again.
    if ((Session && Session->Connected()) != FConnected)
        DoOnShow();
}

void TPortableApplicationPage::LoadConfiguration(TCustomIniFile& Cfg)
{
    // With no key in the section this is empty, and OfferApplications then chooses the first
    // portable application.
    FActiveLicName = Cfg.ReadString(ClassName(), QStringLiteral("ActiveLicName"), QString());
    FTree->LoadHeaderLayout(Cfg, ClassName());
}

void TPortableApplicationPage::SaveConfiguration(TCustomIniFile& Cfg)
{
    Cfg.WriteString(ClassName(), QStringLiteral("ActiveLicName"), FActiveLicName);
    FTree->SaveHeaderLayout(Cfg, ClassName());
}

bool TPortableApplicationPage::OfferApplications(const TlxSession& Session)
{
    const std::optional<TPortableApplicationChoice> Choice = LoadPortableApplications(Session, FActiveLicName);
    if (!Choice)
        return false;
    // While the blocker lives, adding items and setting the index emit no currentIndexChanged, so
    // LicencesEdiChange does not run here.
    const QSignalBlocker Blocker(FLicencesEdi);
    FLicencesEdi->addItems(Choice->LicNames);
    FLicencesEdi->setCurrentIndex(Choice->Selected);
    // This is empty when nothing was offered: Selected stays -1, and setCurrentIndex(-1) leaves
    // the choice without a current item.
    FActiveLicName = Choice->ActiveLicName;
    return true;
}
