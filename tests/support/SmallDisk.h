#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

// A tmpfs of a few pages mounted for one test, so that writes meet a real full disk ("No space
// left on device") or a real read-only file system, as they do on a user's machine. Mounting needs
// the privilege to mount (root, as in CI); without it isMounted() is false and the test skips.
class SmallDisk {
public:
    SmallDisk(const QString &path, qint64 bytes)
        : m_path(QDir::cleanPath(path))
        , m_options("size=" + QByteArray::number(bytes) + ",mode=0755")
    {
        QDir().mkpath(m_path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            m_options.constData())
            == 0;
        m_mountError = m_mounted ? 0 : errno;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNotMounted() const { return QString::fromLocal8Bit(std::strerror(m_mountError)); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

    // Takes all the room that is left, with a file that stays until makeRoom().
    void fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {
        }
        // The last pages a short write could not take.
        while (filler.write(QByteArray(1, 'x')) == 1) {
        }
    }
    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }

    // Takes the disk off its folder as `umount` does, or as `umount -l` (`lazy`: detached at once,
    // even while something still uses it). The folder beneath is seen at the path again.
    bool unmount(bool lazy)
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), lazy ? MNT_DETACH : 0) == 0)
            m_mounted = false;
        return !m_mounted;
    }

    bool setReadOnly(bool readOnly)
    {
        return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr,
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), m_options.constData())
            == 0;
    }

private:
    QString m_path;
    QByteArray m_options;
    bool m_mounted = false;
    int m_mountError = 0;
};

// Skips the test when no small disk could be mounted here.
#define ORTIX_REQUIRE_SMALL_DISK(disk)                                                             \
    if (!(disk).isMounted())                                                                       \
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << (disk).whyNotMounted().toStdString()
