#pragma once
#include "console/soap/AscTypes.h"
#include "data/IdaTypes.h"
#include "foundation/XmlNode.h"

#include <QString>

// Text forms of the vocabulary's sets. A sign list is the signs of the members joined by ","
// in ordinal order, without blanks. Reading takes a value as a member when its sign equals one of
// the comma-separated items, ignoring case; items are not trimmed, and unknown items are ignored.
// Set members without a sign (bits past the enumeration) are never written.

QString LayerSetToText(const TLayerSet& Layers);
TLayerSet TextToLayerSet(const QString& Text);
// A non-empty set is followed by all of ModuleExtraSigns, which reading ignores. amNone has an
// empty sign: a list holding it starts with a comma, and an empty item reads as amNone.
QString ModuleSetToText(const TAppModuleSet& Modules);
TAppModuleSet TextToModuleSet(const QString& Text);
TAppPlatforms TextToAppPlatforms(const QString& Text);
QString AppPlatformsToText(const TAppPlatforms& Platforms);

// Fills Data from the child elements of one client element ("cid", "lic-name", "app-name",
// "app-platform" (the ordinal; kept as read, so it may lie outside TAppPlatform), "app-version",
// "binding-ip", "device-id", "device-name", "version-info", "build-time" (a date),
// "connect-time", "login-time", "last-receive", "user-id", "user-name"). A missing element gives
// 0, empty text or version 0.0; a value that does not fit its field (a client identifier that is
// no cardinal, a platform beyond a byte) throws EAnswerField (AnswerFields.h). ClientVersion,
// SystemInfo and ModelInfo are not read and keep what Data held.
void ClientDataListFromXml(const IXmlNode& Node, TClientData& Data);
// Appends to Node the child elements that ClientDataListFromXml reads, in its order: texts as
// plain text, numbers and the platform's ordinal as integers, the version as "major.minor",
// "build-time" as a date and the other times as date and time.
void ClientDataListToXml(IXmlNode& Node, const TClientData& Data);

// Whether a file of the download list counts only in part: raster and document-part files, and
// pile files of the layers DIG, PAR, GRF, REF, RAS and DSP.
bool IsPartialFile(TLayerType Layer, TidaFileType FileType);
