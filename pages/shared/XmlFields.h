#pragma once
#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <functional>

// The documents of the pages: their answers are read by the one rule of console/soap/AnswerFields.h
// (a refused field is a failure of the answer, a missing one its default); the documents the pages
// send are built here.

// The text of a new document whose root, named RootName, Fill has written.
QString DocumentText(const QString& RootName, const std::function<void(IXmlNode&)>& Fill);
