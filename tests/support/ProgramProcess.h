#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// build/ortix run as its own process with a home and XDG folders of its own and no display, the
// way a user runs the switches from a terminal. Tests that want a display give it one.
class ProgramProcess
{
public:
    struct Result {
        int exitStatus = -1;
        QString out;
        QString err;
    };

    ProgramProcess()
    {
        const QString root = m_home.path();
        m_environment.insert(QStringLiteral("HOME"), root);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/.local/state"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        QDir().mkpath(root + QStringLiteral("/run"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORTIX_STORE_DIR",
                                 "ORTIX_SNAPSHOT_DIR"})
            m_environment.remove(QString::fromLatin1(name));
    }

    QString home() const { return m_home.path(); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QProcessEnvironment &environment() { return m_environment; }

    static QString program() { return QStringLiteral(ORTIX_PROGRAM); }

    // Starts the program and leaves it running; the caller ends it.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->start(program(), arguments);
        return process;
    }

    Result run(const QStringList &arguments, int timeoutMs = 30000) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program(), arguments);
        Result result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};
