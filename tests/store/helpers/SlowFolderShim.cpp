// Preloaded into a helper process (LD_PRELOAD) to make one folder as slow as a sync folder on a
// poor network: every stat, open and read of a path under $ORTIX_SLOW_FOLDER first sleeps
// $ORTIX_SLOW_MILLISECONDS. Everything else passes straight through to the C library.
// The headers that declare the wrapped calls are left out on purpose: their C++ declarations are
// marked as throwing nothing, which a plain definition here would contradict.
#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int trackedDescriptors = 4096;
// Which descriptors were opened under the slow folder (kept with atomic builtins: <atomic> brings
// in the headers left out above).
bool slowDescriptors[trackedDescriptors] = {};

void markDescriptor(int descriptor, bool slow)
{
    if (descriptor >= 0 && descriptor < trackedDescriptors)
        __atomic_store_n(&slowDescriptors[descriptor], slow, __ATOMIC_RELAXED);
}

bool isSlowDescriptor(int descriptor)
{
    return descriptor >= 0 && descriptor < trackedDescriptors
        && __atomic_load_n(&slowDescriptors[descriptor], __ATOMIC_RELAXED);
}

const char *slowFolder()
{
    static const char *const folder = std::getenv("ORTIX_SLOW_FOLDER");
    return folder && *folder ? folder : nullptr;
}

bool isSlow(const char *path)
{
    const char *folder = slowFolder();
    if (!folder || !path)
        return false;
    const size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

// Slow calls the process's main thread made while they were counted (see below).
bool countingMainThread = false;
int mainThreadCalls = 0;

} // namespace

extern "C" int getpid();
extern "C" int gettid();

namespace {

void sleepAWhile()
{
    if (__atomic_load_n(&countingMainThread, __ATOMIC_RELAXED) && gettid() == getpid())
        __atomic_add_fetch(&mainThreadCalls, 1, __ATOMIC_RELAXED);
    static const long milliseconds = [] {
        const char *value = std::getenv("ORTIX_SLOW_MILLISECONDS");
        return value ? std::atol(value) : 0L;
    }();
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

void slowIfUnder(const char *path)
{
    if (isSlow(path))
        sleepAWhile();
}

int followed(int descriptor, const char *path)
{
    markDescriptor(descriptor, isSlow(path));
    return descriptor;
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// O_CREAT and the bit of O_TMPFILE (the same on every Linux architecture we build for): only then
// does the caller pass a mode.
constexpr int createsFile = 0100;
constexpr int makesTemporaryFile = 020000000;

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (createsFile | makesTemporaryFile)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

struct stat;
struct stat64;
struct statx;

extern "C" {

#define ORTIX_SLOW_OPEN(name)                                                                      \
    int name(const char *path, int flags, ...)                                                     \
    {                                                                                              \
        static const auto real = next<int (*)(const char *, int, ...)>(#name);                   \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        slowIfUnder(path);                                                                         \
        return followed(real(path, flags, mode), path);                                            \
    }
ORTIX_SLOW_OPEN(open)
ORTIX_SLOW_OPEN(open64)

#define ORTIX_SLOW_OPENAT(name)                                                                    \
    int name(int folder, const char *path, int flags, ...)                                         \
    {                                                                                              \
        static const auto real = next<int (*)(int, const char *, int, ...)>(#name);              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        slowIfUnder(path);                                                                         \
        return followed(real(folder, path, flags, mode), path);                                    \
    }
ORTIX_SLOW_OPENAT(openat)
ORTIX_SLOW_OPENAT(openat64)

#define ORTIX_SLOW_STAT(name, Status)                                                              \
    int name(const char *path, struct Status *status)                                              \
    {                                                                                              \
        static const auto real = next<int (*)(const char *, struct Status *)>(#name);            \
        slowIfUnder(path);                                                                         \
        return real(path, status);                                                                 \
    }
ORTIX_SLOW_STAT(stat, stat)
ORTIX_SLOW_STAT(stat64, stat64)
ORTIX_SLOW_STAT(lstat, stat)
ORTIX_SLOW_STAT(lstat64, stat64)

#define ORTIX_SLOW_FSTATAT(name, Status)                                                           \
    int name(int folder, const char *path, struct Status *status, int flags)                       \
    {                                                                                              \
        static const auto real = next<int (*)(int, const char *, struct Status *, int)>(#name);  \
        slowIfUnder(path);                                                                         \
        return real(folder, path, status, flags);                                                  \
    }
ORTIX_SLOW_FSTATAT(fstatat, stat)
ORTIX_SLOW_FSTATAT(fstatat64, stat64)

int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *status)
{
    static const auto real = next<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    slowIfUnder(path);
    return real(folder, path, flags, mask, status);
}

int access(const char *path, int mode)
{
    static const auto real = next<int (*)(const char *, int)>("access");
    slowIfUnder(path);
    return real(path, mode);
}

ssize_t read(int descriptor, void *buffer, size_t size)
{
    static const auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    if (isSlowDescriptor(descriptor))
        sleepAWhile();
    return real(descriptor, buffer, size);
}

int close(int descriptor)
{
    static const auto real = next<int (*)(int)>("close");
    markDescriptor(descriptor, false);
    return real(descriptor);
}

// For the process the shim is preloaded into (found with dlsym): counts the slow calls its main
// thread makes from `on` to off, and tells how many there were.
void ortix_slow_folder_count_main_thread(bool on)
{
    if (on)
        __atomic_store_n(&mainThreadCalls, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&countingMainThread, on, __ATOMIC_RELAXED);
}

int ortix_slow_folder_main_thread_calls()
{
    return __atomic_load_n(&mainThreadCalls, __ATOMIC_RELAXED);
}

} // extern "C"
