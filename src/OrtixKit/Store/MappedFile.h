#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>

// A library file's bytes for one load, mapped rather than copied. Reading a large library into
// fresh memory costs a page fault for every page of the copy, and on a virtual machine those
// faults took longer than decoding the file; mapping it uses the pages the system already holds
// for the file. Another program may cut the file short while it is mapped (the program's own
// saves replace the file and never do): the pages past its new end then read as zeros instead of
// ending the process, and wasCut() says that the bytes are not the file's and it must be read
// again.
class MappedFile {
public:
    // Maps the first `size` bytes of the open regular file `descriptor`, which may be closed
    // afterwards. Nothing when it cannot be mapped (the caller reads it instead).
    static std::optional<MappedFile> map(int descriptor, qsizetype size);

    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&) = delete;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile();

    // The file's bytes; they live as long as this object, and so must every use of them.
    const QByteArray &bytes() const { return m_bytes; }
    // The file was cut short while it was mapped.
    bool wasCut() const;

private:
    MappedFile(void *address, std::size_t length, int slot, qsizetype size);

    void *m_address = nullptr;
    std::size_t m_length = 0;
    int m_slot = -1;
    QByteArray m_bytes;
};
