#include "Support/RotatingLogFile.h"

#include "Store/PrivateFiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

void RotatingLogFile::append(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    const QByteArray path = QFile::encodeName(url);

    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && info.st_size > 0
        && quint64(info.st_size) + quint64(bytes.size()) > maxBytes) {
        const QByteArray previous = QFile::encodeName(previousURL());
        ::unlink(previous.constData());
        std::rename(path.constData(), previous.constData());
    }

    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        PrivateFiles::makeFolder(QFileInfo(url).path());
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, privateFileMode);
        if (fd < 0)
            return;
    }
    writeAll(fd, bytes);
    ::close(fd);
}

void RotatingLogFile::clear() const
{
    const QByteArray path = QFile::encodeName(url);
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, privateFileMode);
    if (fd >= 0)
        ::close(fd);
    ::unlink(QFile::encodeName(previousURL()).constData());
}
