#pragma once
#include <QString>

#include <exception>

// What became of a call that changes the server when it failed. A call that the server refused
// (it answered with a fault or an HTTP error) or that never went out (no connection, no live
// session, a call that an earlier failure of the same work stopped) was not carried out: it may be
// asked again. A call whose request went out whole and whose answer was lost (the connection broke
// or went silent after it) or came but could not be read may have been carried out: its fate is
// unknown, and it is told so, never as failed, so that nobody makes it again in the belief that it
// did not happen.

// Whether the call that failed with Error may have been carried out all the same.
bool CallFateUnknown(const std::exception& Error);

// The message of a call of Operation that failed with Error of unknown fate: Error's own text when
// it says that already (the transport's "...; není známo, zda jej server provedl.", or this
// function's own sentence), else the text followed by "Není známo, zda server požadavek
// <Operation> provedl.". The proxies of CreateControllerProxy say it of every change whose answer
// could not be read.
QString UnknownFateText(const std::exception& Error, const QString& Operation);
