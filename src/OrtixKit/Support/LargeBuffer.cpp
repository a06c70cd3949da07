#include "Support/LargeBuffer.h"

#include <cstdint>

#include <sys/mman.h>

namespace LargeBuffer {

void reserve(QByteArray &bytes, qsizetype capacity)
{
    bytes.reserve(capacity);
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (capacity < qsizetype(2 * hugePage))
        return;
    // Only the whole huge pages inside the reservation are advised: the memory around it belongs
    // to the allocator. Pages already touched keep their size; the advice is a hint, and failing
    // it (no transparent huge pages here) leaves an ordinary buffer.
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + std::uintptr_t(bytes.capacity())) & ~(hugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

} // namespace LargeBuffer
