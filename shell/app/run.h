#pragma once

#include "context/application_context.h"

namespace tandry::shell {

// Assembles the desktop program and runs it until its window closes or Quit is chosen. Returns the exit code:
// 0 on a normal end, 101 when start-up fails.
int run(int argc, char** argv, const ContextFactory& makeContext);

} // namespace tandry::shell
