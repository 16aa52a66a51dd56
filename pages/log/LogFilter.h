#pragma once
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "pages/log/LumerixLogRec.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TCustomIniFile;

// The filter of the server log page: which messages of the local log table the user sees.
struct TLogFilter
{
    TLumerixLogModules Module = TLumerixLogModules::All();
    TMsgTypes MsgType = TMsgTypes::All();
    QString Project;  // pattern of the project name ("%" any run, "_" one character); empty: any
    std::uint32_t ThreadId = 0;  // 0: any
    TDateTime FromTime;  // earliest time; 0 or below: open
    TDateTime ToTime;  // latest time; 0 or below: open
    QString Msg;  // text that the message contains ("%" and "_" as in Project); empty: any
};

// The section that keeps the filter in the page's configuration, with the keys "Modules",
// "MsgTypes" (the members' names and signs in ordinal order joined by ", "), "Project",
// "ThreadId", "FromTime", "ToTime" and "Msg".
inline const QString kLogFilterSection = QStringLiteral("TLogFilterDlg");

// The filter kept in Ini. A missing key gives the field's initial value. A set is read by
// splitting its text at each ", ", trimming the parts and comparing them with the names (or
// signs) ignoring letter case: unknown parts are skipped, an empty text gives the empty set. A
// negative thread number written by a signed writer is taken modulo 2^32. A damaged value (a
// thread number that is no whole number or fits no unsigned 32-bit number, a time that reads as
// no date and time) is dropped: its field keeps its initial value, the rest of the filter stands,
// and the field's caption in the dialog ("Vlákno", "Od", "Do") is added to Dropped when given.
TLogFilter LoadLogFilter(TCustomIniFile& Ini, QStringList* Dropped = nullptr);
// The warning that the stored filter's values of the captions Dropped (not empty) were dropped.
QString LogFilterDroppedText(const QStringList& Dropped);
void SaveLogFilter(TCustomIniFile& Ini, const TLogFilter& Filter);

// The filter as a condition of the engine's filter dialect on the fields of the log table:
// "(True)", then joined by "and" the module list, the message-type list, the time bounds, the
// project pattern, the thread and the message text, each only when it narrows anything, e.g.
//   (True)and((False)or(Module=0)or(Module=2))and("Project" like 'abc' ignore case)
// The project and message texts are written as string literals with every quote doubled, so that
// whatever the user typed stays one value (the engine binds every literal as a parameter); "%"
// and "_" in them keep their meaning of wildcards. The condition names only the fields of the
// log table.
QString LogFilterExpression(const TLogFilter& Filter);

// The same text with the project and message texts put in as typed, quotes not doubled: how the
// filter reads for a person. For showing only; never give it to the engine.
QString LogFilterDisplayText(const TLogFilter& Filter);
