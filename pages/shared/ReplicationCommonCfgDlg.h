#pragma once
#include "pages/shared/ReplicationCommonCfg.h"

#include <QString>

class QWidget;

// Shows a replication module's settings in an input dialog owned by Owner and titled Title: the
// port (0 to 9999, required), the most downloads (1 to 12; only for a module that has the limit,
// shown from the module's default when the server sent none) and the message level. The ranges
// bound what the user enters: a setting outside them (a port of 18405, a level that is no message
// kind) shows as it is and, left untouched, stays as it was. On OK Cfg holds the entries and the
// result is true; a level list left without a choice keeps the level Cfg had. Cancel leaves Cfg
// as it was.
bool EditReplicationCommonCfg(QWidget* Owner, const QString& Title, TReplicationCommonCfg& Cfg,
    const TReplicationCommonCfg& Defaults);
