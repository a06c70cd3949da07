#include "Store/MappedFile.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The mappings a bus error may hit: a load maps one file at a time, a few loads may overlap
// (the start, a relocation, a test's stores).
struct Guarded {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

constexpr int guardedCount = 8;
Guarded guarded[guardedCount];
struct sigaction previousBusAction;

// A read past the end of a file that was cut short while mapped raises SIGBUS. Inside a guarded
// mapping the whole mapping becomes zeros (only system calls that may run in a handler are used)
// and the read goes on; the load throws its result away. Any other bus error is handed back to
// what handled it before, by the fault happening again.
void onBusError(int, siginfo_t *info, void *)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guarded &mapping : guarded) {
        const std::uintptr_t begin = mapping.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = mapping.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        if (::mmap(reinterpret_cast<void *>(begin), end - begin, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        mapping.cut.store(true, std::memory_order_release);
        return;
    }
    ::sigaction(SIGBUS, &previousBusAction, nullptr);
}

void guardBusErrors()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

int takeGuard()
{
    for (int i = 0; i < guardedCount; ++i) {
        bool free = false;
        if (guarded[i].taken.compare_exchange_strong(free, true))
            return i;
    }
    return -1;
}

} // namespace

std::optional<MappedFile> MappedFile::map(int descriptor, qsizetype size)
{
    if (size <= 0)
        return std::nullopt;
    const int slot = takeGuard();
    if (slot < 0)
        return std::nullopt;
    guardBusErrors();
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t length = (std::size_t(size) + pageSize - 1) / pageSize * pageSize;
    // Populated at once: one call maps every page the system holds for the file.
    void *address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (address == MAP_FAILED) {
        guarded[slot].taken.store(false);
        return std::nullopt;
    }
    Guarded &mapping = guarded[slot];
    mapping.cut.store(false);
    mapping.end.store(reinterpret_cast<std::uintptr_t>(address) + length, std::memory_order_release);
    mapping.begin.store(reinterpret_cast<std::uintptr_t>(address), std::memory_order_release);
    return MappedFile(address, length, slot, size);
}

MappedFile::MappedFile(void *address, std::size_t length, int slot, qsizetype size)
    : m_address(address)
    , m_length(length)
    , m_slot(slot)
    , m_bytes(QByteArray::fromRawData(static_cast<const char *>(address), size))
{
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_address(std::exchange(other.m_address, nullptr))
    , m_length(std::exchange(other.m_length, 0))
    , m_slot(std::exchange(other.m_slot, -1))
    , m_bytes(std::exchange(other.m_bytes, QByteArray()))
{
}

MappedFile::~MappedFile()
{
    if (!m_address)
        return;
    m_bytes = QByteArray();
    Guarded &mapping = guarded[m_slot];
    mapping.begin.store(0, std::memory_order_release);
    mapping.end.store(0, std::memory_order_release);
    ::munmap(m_address, m_length);
    mapping.taken.store(false);
}

bool MappedFile::wasCut() const
{
    return m_slot >= 0 && guarded[m_slot].cut.load(std::memory_order_acquire);
}
