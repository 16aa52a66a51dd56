#pragma once
#include "platform/registry/Registry.h"
#include "ui/forms/TxForm.h"

#include <QFile>
#include <QString>

// Everything the console has written to its settings so far: the registry file and the form
// placements' INI file, as one text (files not written yet add nothing).
inline QString SavedSettingsText()
{
    QString Text;
    for (const QString& Name : {RegistryFileName(), TFormStorage::IniFileName()}) {
        QFile File(Name);
        if (File.open(QIODevice::ReadOnly))
            Text += QString::fromUtf8(File.readAll()) + QLatin1Char('\n');
    }
    return Text;
}
