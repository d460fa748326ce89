#include "app/run.h"
#include "memory/allocator_policy.h"

int main(int argc, char** argv) {
    tandry::memory::applyAllocatorPolicy();
    return tandry::shell::run(argc, argv, &tandry::shell::buildApplicationContext);
}
