/*
 * Keeps the process-wide login salt, read and replaced under one mutex so threads never see a torn
 * value.
 */
#include "console/soap/LoginSalt.h"

#include <mutex>

namespace {

std::mutex GSaltLock;
QString GSalt = QString::fromLatin1(kDefaultLoginSalt);

}  // namespace

QString LoginSalt()
{
    std::lock_guard Guard(GSaltLock);
    return GSalt;
}

void SetLoginSalt(const QString& Salt)
{
    std::lock_guard Guard(GSaltLock);
    GSalt = Salt;
}
