#pragma once

#include <QString>

namespace tandry {

// What the running program says about itself; a part that is not known is empty.
struct AppIdentity {
    QString version;         // the application's version
    QString buildNumber;     // set by the build (TANDRY_BUILD_NUMBER), usually empty
    QString sdkVersion;      // the UI toolkit's version at run time
    QString platform;        // the operating system's name
    QString platformVersion; // and its version
};

AppIdentity appIdentity();

} // namespace tandry
