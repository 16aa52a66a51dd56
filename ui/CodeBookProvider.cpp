/*
 * Keeps one codebook provider per thread, read and set through the returned reference.
 */
#include "ui/CodeBookProvider.h"

std::shared_ptr<ICodeBookProvider>& CodeBookProvider()
{
    // Each thread's slot starts empty until assigned.
    thread_local std::shared_ptr<ICodeBookProvider> Provider;
    return Provider;
}
