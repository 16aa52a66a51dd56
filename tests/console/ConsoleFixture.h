#pragma once
#include "console/ConnectionManager.h"
#include "console/SecretStore.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "ui/forms/Messages.h"

#include <QStringList>

#include <gtest/gtest.h>

// A threshold of "Server odpovídá pomalu" that no loopback call reaches, for the tests that
// check the connection list's text of a server answering in time: on a busy machine a login can
// wait longer than the console's own threshold.
inline constexpr int kNeverSlowMs = 3600000;

// A console's per-user files in a scratch folder (registry, address file, secrets, program
// folder) and the messages it shows, recorded instead of shown; questions get Answer.
class TConsoleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", FScratch.File(QStringLiteral("data")).toLocal8Bit());
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
        SetLocalServerIniFileName(FScratch.File(QStringLiteral("lumerix.ini")));
        RecordMessages();
    }

    // The messages are recorded instead of shown, and questions get Answer (again, after a test
    // showed some itself).
    void RecordMessages()
    {
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&,
                                const QString& Text, int) {
            Messages.append(Text);
            return Kind == dtQST ? Answer : mrOk;
        });
    }

    void TearDown() override
    {
        SetMessagePresenter({});
        SetLocalServerIniFileName(QString());
        SetRegistryFileName(QString());
    }

    QString SecretFile() const { return FScratch.File(QStringLiteral("secrets")); }

    // Points the direct local connection at Port.
    void WriteLocalServerIni(quint16 Port) const
    {
        QFile File(LocalServerIniFileName());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("[Lumerix]\nPort=" + QByteArray::number(Port) + "\nSSLUrl=\n");
    }

    TScratchDir FScratch;
    QStringList Messages;
    TModalResult Answer = mrYes;
};
