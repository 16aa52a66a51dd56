#pragma once
#include <exception>

// An exception that escaped an event's handler and reached the application object, which must
// not let it into Qt (Qt would end the event loop and the program). It is written to the log and,
// on the main thread and outside the silent mode, told to the user in an error message, once per
// text: the same failure escaping again (at every tick) is only logged, and one escaping while
// such a message is shown is only logged too. The program goes on. Error is the escaped exception
// (std::current_exception in a catch block).
void ReportEscapedException(const std::exception_ptr& Error);
