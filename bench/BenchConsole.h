#pragma once
// The console's per-user files for the benchmarks that run a console against the loopback test
// server: kept in a scratch folder, with the direct local connection pointed at the server.
#include "console/ConnectionManager.h"
#include "platform/registry/Registry.h"
#include "ui/forms/Messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Puts the console's data folder, registry and address file into Folder and writes the address
// file for a server on Port; a message the console would show is written to stderr and answered
// "OK". Ends the program when the address file cannot be written.
inline void UseScratchConsole(const QTemporaryDir& Folder, quint16 Port)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("data"))));
    SetRegistryFileName(Folder.filePath(QStringLiteral("registry.ini")));
    SetLocalServerIniFileName(Folder.filePath(QStringLiteral("lumerix.ini")));
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return mrOk;
    });
    QFile Ini(LocalServerIniFileName());
    if (!Ini.open(QIODevice::WriteOnly)
        || Ini.write("[Lumerix]\nPort=" + QByteArray::number(Port) + "\nSSLUrl=\n") < 0) {
        std::fprintf(stderr, "benchmark setup failed: the address file cannot be written\n");
        std::abort();
    }
}
