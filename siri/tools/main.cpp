/*
 * Hands the arguments after the program name to runTandrySiri, with standard output for its
 * answer, and exits with its result.
 */
#include "siri/td_runner.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return tandry::siri::runTandrySiri(arguments, std::cout);
}
