#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// Per-user preferences: one JSON file per suite in $XDG_CONFIG_HOME/Ortix/ ("ortixapp.Ortix.json"
// for the standard suite, "ortix.snapshot.json" for a named one). JSON keeps booleans, numbers
// and strings apart, so a getter can tell "absent" from "false" or 0, and a value of another type
// under a key counts as absent to the typed getters; the device-state seeding depends on both.
//
// Keys are flat ("Ortix.device.expansionCount"); a "/" in a key would become a nested object.
// Writes land in memory at once and reach the file on `sync()`, on destruction, and when the
// event loop runs; the file is replaced atomically and created 0600 inside a 0700 folder, since
// preferences can name the user's own files. Instances of the same suite share their values.
// Use an instance on one thread only (the main thread in the application).
class UserDefaults
{
public:
    // The standard suite, named after the application identifier.
    static const QString standardSuiteName;

    // $XDG_CONFIG_HOME/Ortix (or its standard fallback ~/.config/Ortix).
    static QString defaultFolder();

    // The suite `suiteName` (the standard suite when empty) in `folder` (defaultFolder() when
    // empty). The folder is created when missing.
    explicit UserDefaults(const QString &suiteName = QString(), const QString &folder = QString());
    ~UserDefaults();
    UserDefaults(const UserDefaults &other);
    UserDefaults &operator=(const UserDefaults &other);

    QString suiteName() const { return m_suiteName; }
    QString folder() const { return m_folder; }
    QString filePath() const;

    // False when the suite's file or folder could not be opened or created.
    bool isUsable() const;

    // The stored value, or an invalid QVariant when there is none.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    // A value of exactly that type, or nothing (absent, or stored as another type). Integers
    // accept whole numbers only; doubles accept any number.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;

    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes pending changes to the file and picks up changes made by other processes; the file
    // is replaced atomically and, with its folder, synced to the disk before this returns.
    void sync();

private:
    void open();

    QString m_suiteName;
    QString m_folder;
    std::unique_ptr<QSettings> m_settings;
};
