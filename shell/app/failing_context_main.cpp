// The program with a context build that fails, so tests can watch the start-up failure path of the real
// binary.
#include "app/run.h"

#include <stdexcept>

int main(int argc, char** argv) {
    return tandry::shell::run(argc, argv, []() -> std::unique_ptr<tandry::shell::ApplicationContext> {
        throw std::runtime_error("the embedded asset table is missing");
    });
}
