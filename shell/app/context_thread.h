#pragma once

#include "context/application_context.h"

#include <QString>
#include <memory>
#include <variant>

namespace tandry::shell {

struct ContextThreadError {
    int exitCode = 101;
    QString message;
};

// Builds the application context on a thread of its own with an 8 MiB stack, named for that job, and waits
// for it: nothing else may run meanwhile.
std::variant<std::unique_ptr<ApplicationContext>, ContextThreadError>
createContextOnThread(const ContextFactory& makeContext);

constexpr size_t contextThreadStackBytes = 8 * 1024 * 1024;
constexpr const char* contextThreadName = "context-builder";

} // namespace tandry::shell
