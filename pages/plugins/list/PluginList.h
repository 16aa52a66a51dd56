#pragma once
#include "foundation/Version.h"

#include <QString>
#include <QUuid>

#include <vector>

// One plug-in of the server as its list document describes it.
struct TPluginItem
{
    QUuid Id;  // the all-zero GUID when the document's id is no GUID
    QString FileName;  // the file of the plug-in's set-up module, as the server names it
    QString ModuleName;
    TVersion Version;
    bool AutoRun = false;  // starts with the server
    QString Status;
    bool Active = false;

    bool operator==(const TPluginItem&) const = default;
};

// The plug-in's name towards the server: the GUID as 38 characters, upper-case hexadecimal
// digits in the groups 8-4-4-4-12 separated by "-" and enclosed in "{" and "}".
QString PluginIdText(const QUuid& Id);

// "Major.Minor" of a plug-in's version, major number first ("2.10", "3.0").
QString PluginVersionText(const TVersion& Version);

// The plug-ins of the list document Text: each child of the document element, whatever its name,
// is one plug-in, in document order, with the children "id" (no GUID gives the all-zero GUID),
// "file-name", "module-name", "status", "version" (major and minor number, a third part ignored,
// or the major number alone), "auto-run" and "active" ("true" or "false" in any letter case, or
// a number: 0 false, other true), each defaulting to empty, 0.0 or false when missing. An empty
// text is an empty list; an "active" of another form is false (and logged once). Throws Exception
// for a text that is no XML document, EAnswerField for an "auto-run" of another form,
// EListTooLarge (console/soap/ServerLists.h) for more plug-ins than kPluginListBound, before any
// is read; each names PluginList.
std::vector<TPluginItem> ReadPluginList(const QString& Text);

// The list document of Plugins, as ReadPluginList reads it back ("PluginList" with one "plugin"
// per plug-in).
QString PluginListToXml(const std::vector<TPluginItem>& Plugins);
