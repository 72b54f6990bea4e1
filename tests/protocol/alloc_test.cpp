// The bounds of frames and archive entries act before memory is taken: this
// program watches the size of every allocation (malloc interposed).
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "protocol/transport.h"
#include "rawpeer.h"

#include <QtEndian>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>

extern "C" {
// These are glibc's own allocators. The replacements below hand every request on to them, so
// allocation still works while sizes are recorded.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace
{
// Switched on only while largestAllocation runs its function, so allocations made before and after
// are not counted.
std::atomic<bool> tracking{false};
std::atomic<size_t> largest{0};

// Raises largest to size if size is bigger. When another thread changes the value first,
// compare_exchange_weak reloads seen and the loop tries again. It stops once seen is at least
// size.
void note(size_t size)
{
    if (!tracking.load(std::memory_order_relaxed))
        return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size))
        ;
}

// The largest single allocation while f runs.
template <class F> size_t largestAllocation(F &&f)
{
    largest = 0;
    // Tracking is switched off again on both exits, so allocations made while the exception
    // propagates are not counted.
    tracking = true;
    try {
        f();
    } catch (...) {
        tracking = false;
        throw;
    }
    tracking = false;
    return largest;
}

constexpr size_t MiB = 1 << 20;
} // namespace

// Replaces malloc for the whole test program, so every request that reaches malloc is recorded.
extern "C" void *malloc(size_t size)
{
    note(size);
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t n, size_t size)
{
    note(n * size);
    return __libc_calloc(n, size);
}

extern "C" void *realloc(void *p, size_t size)
{
    note(size);
    return __libc_realloc(p, size);
}

TEST(Bounds, AbsurdFrameLengthTakesNoMemory)
{
    RawPeer p; // default bound: 1 GiB
    // The four big-endian length bytes announce 4294967280 bytes, far over the bound. Receive must
    // throw with no allocation of even 1 MiB.
    p.Write(QByteArray("\xFF\xFF\xFF\xF0", 4) + QByteArray(64, 'x'));
    TIXML data;
    const size_t used = largestAllocation([&] { EXPECT_THROW(data.Receive(p.conn), FrameError); });
    EXPECT_LT(used, MiB);
}

TEST(Bounds, LengthUnderTheBoundIsNotTrustedUpFront)
{
    // 900 MB announced, 1000 bytes sent, then the peer goes away.
    RawPeer p;
    // 900,000,000 is under the 1 GiB bound, so the length check passes. The 17 MiB limit means the
    // buffer must grow with the bytes that actually arrive, not be reserved for the announced
    // length.
    p.Write(BigEndian32(900u * 1000 * 1000) + QByteArray(1000, 'x'));
    p.Close();
    TIXML data;
    const size_t used = largestAllocation([&] { EXPECT_THROW(data.Receive(p.conn), SocketError); });
    EXPECT_LE(used, 17 * MiB);
}

TEST(Bounds, EntryWhoseHeaderClaimsTooMuchTakesNoMemory)
{
    // Every 32-bit field equal to 100000 holds the uncompressed size. Each is set to 0xF0000000,
    // which is over the 2 GiB bound passed below.
    QByteArray archive = ZipSingleEntry(QStringLiteral("data.xml"), QByteArray(100000, 'a'));
    for (qsizetype i = 0; i + 4 <= archive.size(); ++i)
        if (qFromLittleEndian<quint32>(archive.constData() + i) == 100000u)
            qToLittleEndian<quint32>(0xF0000000u, archive.data() + i);
    const size_t used =
        largestAllocation([&] { EXPECT_THROW(UnzipFirstEntry(archive, qint64(2) << 30), FrameError); });
    EXPECT_LT(used, MiB);
}
