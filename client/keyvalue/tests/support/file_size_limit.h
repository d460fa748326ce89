#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tandry::testing {

// Runs `work` while files may not grow past `bytes`: its writes fail part way, as on a full disk.
template <typename Work> auto withFileSizeLimit(rlim_t bytes, Work work) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto result = work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    return result;
}

} // namespace tandry::testing
