#include "Store/FileCoordinator.h"
#include "Store/MappedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::optional<MappedFile> mapFile(const QString &path, qsizetype size)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<MappedFile> mapped = MappedFile::map(descriptor, size);
    ::close(descriptor);
    return mapped;
}

// Summing every byte reads every page, as decoding the library does.
long long sum(const QByteArray &bytes)
{
    long long total = 0;
    for (const char byte : bytes)
        total += static_cast<unsigned char>(byte);
    return total;
}

// Another program truncating the library while a load has it mapped must neither end this
// process nor pass for the file: the mapping reads as zeros and says it was cut, and a second
// mapping read meanwhile is left as it was.
TEST(MappedFile, AFileCutShortWhileMappedReadsAsZerosAndSaysSo)
{
    QTemporaryDir folder;
    const QString cutPath = folder.filePath(QStringLiteral("store.json"));
    const QString keptPath = folder.filePath(QStringLiteral("other.json"));
    const QByteArray bytes = pattern(5 * 4096 + 123);
    writeFile(cutPath, bytes);
    writeFile(keptPath, bytes);

    std::optional<MappedFile> cut = mapFile(cutPath, bytes.size());
    std::optional<MappedFile> kept = mapFile(keptPath, bytes.size());
    ASSERT_TRUE(cut && kept);
    EXPECT_EQ(cut->bytes(), bytes);
    EXPECT_FALSE(cut->wasCut());

    ASSERT_EQ(::truncate(QFile::encodeName(cutPath).constData(), 100), 0);
    // Reading past the new end: the whole mapping turns to zeros, the page before it included.
    EXPECT_LT(sum(cut->bytes()), sum(bytes));
    EXPECT_TRUE(cut->wasCut());
    EXPECT_EQ(sum(cut->bytes()), 0);
    EXPECT_EQ(kept->bytes(), bytes);
    EXPECT_FALSE(kept->wasCut());

    // The slot is free again once the mapping goes: the next mapping starts uncut.
    cut.reset();
    writeFile(cutPath, bytes);
    std::optional<MappedFile> again = mapFile(cutPath, bytes.size());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes(), bytes);
    EXPECT_FALSE(again->wasCut());
}

// A bus error anywhere else is not swallowed: it ends the process as it would without the guard.
TEST(MappedFileDeathTest, ABusErrorOutsideAGuardedMappingStillEndsTheProcess)
{
    QTemporaryDir folder;
    const QString guardedPath = folder.filePath(QStringLiteral("store.json"));
    const QString plainPath = folder.filePath(QStringLiteral("plain.bin"));
    writeFile(guardedPath, pattern(8192));
    writeFile(plainPath, pattern(8192));
    // The guard is installed by a mapping, and stays.
    ASSERT_TRUE(mapFile(guardedPath, 8192));
    EXPECT_EXIT(
        {
            const int descriptor = ::open(QFile::encodeName(plainPath).constData(), O_RDONLY);
            auto *plain = static_cast<const volatile char *>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, descriptor, 0));
            if (::ftruncate(descriptor, 0) != 0 && ::truncate(QFile::encodeName(plainPath).constData(), 0) != 0)
                std::_Exit(3);
            const char byte = plain[4096];
            std::_Exit(byte == 0 ? 1 : 2);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

// The load's reading: mapped for a file with bytes, read for an empty one; refused as read() is.
TEST(FileCoordinator, ReadMappedGivesTheFileAndRefusesWhatReadRefuses)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.json"));
    for (const QByteArray &bytes : {QByteArray(), QByteArray("{}"), pattern(3 * 1024 * 1024 + 5)}) {
        writeFile(path, bytes);
        const std::optional<FileCoordinator::Contents> contents = FileCoordinator::readMapped(path);
        ASSERT_TRUE(contents) << bytes.size();
        EXPECT_EQ(contents->bytes(), bytes);
        EXPECT_EQ(contents->mapped.has_value(), !bytes.isEmpty());
        EXPECT_FALSE(contents->wasCut());
    }
    for (const QString &refused : {folder.path(), folder.filePath(QStringLiteral("missing.json"))}) {
        QString error;
        QString readError;
        EXPECT_FALSE(FileCoordinator::readMapped(refused, &error));
        EXPECT_FALSE(FileCoordinator::read(refused, &readError));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(error, readError);
    }
}

} // namespace
