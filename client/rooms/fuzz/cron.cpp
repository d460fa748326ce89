// Any cron text either fails to parse or yields whole UTC minutes within a year that the rule agrees with.
#include "rooms/schedule.h"

#include <cstdlib>

using namespace tandry::rooms;

static void check(bool condition) {
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString expr = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 from = 1767225600123; // 2026-01-01, mid-minute
    const auto next = nextCronTime(expr, from);
    if (!parseCron(expr)) {
        check(!next);
        return 0;
    }
    if (!next)
        return 0;
    check(*next > from && *next <= from + 366LL * 86400000);
    check(*next % 60000 == 0);
    // Searching from the minute before finds the same minute again.
    check(nextCronTime(expr, *next - 60000) == next);
    return 0;
}
