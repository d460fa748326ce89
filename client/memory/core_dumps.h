#pragma once

namespace tandry::memory {

// The program holds the account key in memory: it is made non-dumpable, so a crash writes no core file and
// other processes of the same user cannot read its memory through ptrace or /proc. Call it first thing in
// main. Whether the system took it (false where it has no such switch).
bool forbidCoreDumps();

} // namespace tandry::memory
