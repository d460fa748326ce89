#pragma once

#include "siri/td_intents.h"

#include <ostream>
#include <string>
#include <vector>

namespace tandry::siri {

// Exit codes of tandry-siri.
enum TDRunnerExit { exitOk = 0, exitTDError = 1, exitPlatform = 2, exitAsk = 3 };

// Runs one command of tandry-siri (arguments without the program name) and prints one JSON object.
int runTandrySiri(const std::vector<std::string>& arguments, std::ostream& out,
                  const TDEnvironment& environment = {});

} // namespace tandry::siri
