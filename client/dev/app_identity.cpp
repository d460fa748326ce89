/*
 * Gathers the program's version, build number, Qt version and platform from Qt and the build's
 * defines.
 */
#include "dev/app_identity.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace tandry {

AppIdentity appIdentity() {
    AppIdentity identity;
    identity.version = QCoreApplication::applicationVersion();
#ifdef TANDRY_BUILD_NUMBER
    identity.buildNumber = QStringLiteral(TANDRY_BUILD_NUMBER);
#endif
    identity.sdkVersion = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    // QSysInfo answers "unknown" for a system it can't name; the kernel type, such as "linux",
    // then stands in.
    identity.platform =
        QSysInfo::productType() == u"unknown" ? QSysInfo::kernelType() : QSysInfo::productType();
    identity.platformVersion =
        QSysInfo::productVersion() == u"unknown" ? QString() : QSysInfo::productVersion();
    return identity;
}

} // namespace tandry
