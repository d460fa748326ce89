/*
 * Follows the window's frames with a counter that only rises, from -1 to 2, so a line is printed
 * at most once per call.
 */
#include "app/ready_report.h"

#include "app/client_root.h"
#include "store/storage.h"

#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace tandry::shell {

void reportReadyFrames(QQuickWindow& window, ClientRoot& client) {
    if (qEnvironmentVariableIsEmpty("TANDRY_REPORT_READY"))
        return;
    // Checked after each frame: the first one drawn in the state it reports.
    auto reported = std::make_shared<int>(-1);
    // With the client as context, the lambda runs in the client's thread even when frames are
    // swapped on a render thread, and the connection ends before its reference dangles.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &client, [reported, &client] {
        if (*reported == -1) {
            const char* shows = client.signedIn()  ? "signed in"
                                : client.decided() ? "signed out"
                                                   : "starting";
            std::fprintf(stderr, "tandry: first frame: %s\n", shows);
            *reported = 0;
        }
        // Not an else: a first frame already signed in with its data ready prints all three lines,
        // taking the counter from -1 to 2.
        if (*reported == 0 && client.signedIn()) {
            std::fprintf(stderr, "tandry: main view shown\n");
            *reported = 1;
        }
        if (*reported == 1 && client.storage().isDataReady()) {
            std::fprintf(stderr, "tandry: sessions shown: %d\n",
                         int(client.storage().state().sessions.size()));
            *reported = 2;
        }
        std::fflush(stderr);
    });
}

} // namespace tandry::shell
