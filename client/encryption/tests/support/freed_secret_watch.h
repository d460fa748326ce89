#pragma once
// Catches key bytes that reach the allocator unwiped. Under AddressSanitizer every heap block is shown to a
// hook just before it is freed (or left behind by a realloc); while a watch runs, each block that still holds
// the watched bytes is counted. Builds without the sanitizer have no such hook: available() is false there,
// and the tests that need it skip.
//
// The watched bytes live in static storage, so the watch itself never frees a copy of them; a test makes
// its key straight into wiped memory (a RandomSource that writes the pattern) for the same reason.

#include <QByteArrayView>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer) __attribute__((weak));
}

namespace tandry::testing {

class FreedSecretWatch {
public:
    static bool available() {
        return __sanitizer_install_malloc_and_free_hooks != nullptr &&
               __sanitizer_get_allocated_size != nullptr;
    }

    // Watches the bytes (at most 64) from now until the watch ends.
    explicit FreedSecretWatch(QByteArrayView secret) {
        static const bool installed =
            available() && __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        Q_ASSERT(installed && secret.size() > 0 && std::size_t(secret.size()) <= state().pattern.size());
        State& s = state();
        std::memcpy(s.pattern.data(), secret.data(), std::size_t(secret.size()));
        s.length = std::size_t(secret.size());
        s.found.store(0);
        s.active.store(true);
    }
    ~FreedSecretWatch() {
        State& s = state();
        s.active.store(false);
        s.pattern.fill(0);
    }
    FreedSecretWatch(const FreedSecretWatch&) = delete;
    FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

    // Blocks freed so far that still held the watched bytes.
    int unwipedFrees() const { return state().found.load(); }

private:
    struct State {
        std::array<unsigned char, 64> pattern{};
        std::size_t length = 0;
        std::atomic<bool> active{false};
        std::atomic<int> found{0};
    };
    static State& state() {
        static State s;
        return s;
    }
    static void onMalloc(const volatile void*, std::size_t) {}
    // Reads the block past the sanitizer's own checks: parts of a live block may be poisoned (the cookie of
    // an array made with new[]).
    __attribute__((no_sanitize("address"))) static bool
    holds(const unsigned char* bytes, std::size_t size, const unsigned char* pattern, std::size_t length) {
        for (std::size_t at = 0; at + length <= size; ++at) {
            std::size_t i = 0;
            while (i < length && bytes[at + i] == pattern[i])
                ++i;
            if (i == length)
                return true;
        }
        return false;
    }
    static void onFree(const volatile void* block) {
        State& s = state();
        if (!s.active.load() || block == nullptr)
            return;
        const auto* bytes =
            const_cast<const unsigned char*>(static_cast<const volatile unsigned char*>(block));
        if (holds(bytes, __sanitizer_get_allocated_size(block), s.pattern.data(), s.length))
            s.found.fetch_add(1);
    }
};

} // namespace tandry::testing
