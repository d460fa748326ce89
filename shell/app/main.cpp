#include "app/run.h"
#include "memory/allocator_policy.h"
#include "memory/core_dumps.h"

int main(int argc, char** argv) {
    // Before the account key is anywhere in memory.
    tandry::memory::forbidCoreDumps();
    tandry::memory::applyAllocatorPolicy();
    return tandry::shell::run(argc, argv, &tandry::shell::buildApplicationContext);
}
