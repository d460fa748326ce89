#include "memory/allocator_policy.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tandry::memory;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true; // the sanitizer's allocator: the C library's settings do not apply
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Larger than the per-thread caches keep, smaller than a block mapped on its own: heap memory proper.
constexpr std::size_t kPiece = 4000;

void touch(void* p, std::size_t size) {
    std::memset(p, 1, size);
    asm volatile("" : : "r"(p) : "memory"); // the block is used: the pair of calls stays
}

// Allocates about `bytes` in heap-sized pieces, then frees them all.
void churn(std::size_t bytes) {
    std::vector<void*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (std::size_t n = 0; n < bytes; n += kPiece) {
        pieces.push_back(std::malloc(kPiece));
        touch(pieces.back(), kPiece);
    }
    for (void* p : pieces)
        std::free(p);
}

// The free memory at the top of the heap: what a trim would give back.
std::size_t freeAtTop() {
#if defined(__GLIBC__)
    return mallinfo2().keepcost;
#else
    return 0;
#endif
}
// The blocks mapped on their own, together.
std::size_t mappedOnTheirOwn() {
#if defined(__GLIBC__)
    return mallinfo2().hblkhd;
#else
    return 0;
#endif
}

} // namespace

class TestAllocatorPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library's allocator has these settings");
#endif
        if (kOwnAllocator)
            QSKIP("the sanitizer replaces the allocator");
        QVERIFY(applyAllocatorPolicy());
    }

    // The fault this policy mends: a burst freed and allocated again was handed back and faulted in again.
    void freedMemoryUnderTheLimitIsKept() {
        churn(kKeptFreeBytes / 2);
        QVERIFY2(freeAtTop() >= kKeptFreeBytes / 2 - (1 << 20), QByteArray::number(qulonglong(freeAtTop())));
    }

    void freedMemoryOverTheLimitGoesBack() {
        churn(kKeptFreeBytes * 2);
        QVERIFY2(freeAtTop() < kKeptFreeBytes, QByteArray::number(qulonglong(freeAtTop())));
    }

    void blockSizes_data() {
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<bool>("ownMapping");
        QTest::newRow("a reply's list of lines") << qulonglong(1 << 20) << false;
        QTest::newRow("just under the limit") << qulonglong(kOwnMappingBytes - 4096) << false;
        QTest::newRow("a large image") << qulonglong(kOwnMappingBytes * 2) << true;
    }
    // Large blocks are mapped on their own and gone once freed; smaller ones come from the heap.
    void blockSizes() {
        QFETCH(qulonglong, size);
        QFETCH(bool, ownMapping);
        const std::size_t before = mappedOnTheirOwn();
        void* block = std::malloc(size);
        touch(block, size);
        QCOMPARE(mappedOnTheirOwn() >= before + size, ownMapping);
        std::free(block);
        QCOMPARE(mappedOnTheirOwn(), before);
    }
};

QTEST_APPLESS_MAIN(TestAllocatorPolicy)
#include "test_allocator_policy.moc"
