#pragma once

class QQuickWindow;

namespace tandry::shell {

class ClientRoot;

// For measuring the program's start from outside (bench/program): with TANDRY_REPORT_READY set, prints one
// line to standard error at the window's first frame, saying what it shows ("tandry: first frame: signed
// in", "signed out" or "starting"), one at the first frame of the signed-in main view ("tandry: main view
// shown") and one at the first frame drawn once the account's sessions are in the store ("tandry: sessions
// shown: N"). Without it, nothing.
void reportReadyFrames(QQuickWindow& window, ClientRoot& client);

} // namespace tandry::shell
