#pragma once

class JsonWriter;

#include "Model/JsonDecodeError.h"
#include "Model/JsonEncodeError.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The settings that travel with the library file. Every field has a default; a default-constructed
// value is the settings of a new library and the fallback of each key on reading.
struct AppSettings {
    bool expansionEnabled = true;
    bool playSoundOnExpand = false;
    bool didFinishOnboarding = false;
    double clipboardRestoreDelay = 0.35;   // seconds
    bool inlineSearchEnabled = true;
    quint32 inlineSearchKeyCode = 44;      // the "/" key position
    quint32 inlineSearchModifiers = 256;   // Command
    QStringList excludedWindowClasses;
    bool undoWithBackspace = true;
    QString prefix = QStringLiteral("\\");
    bool expandImmediately = true;
    quint32 quickAddKeyCode = 1;           // the "S" key position
    quint32 quickAddModifiers = 6400;      // Control, Option and Command
    quint32 pauseKeyCode = 35;             // the "P" key position
    quint32 pauseModifiers = 6400;
    bool menuShowsSnippets = true;
    bool dailyBackup = true;

    bool operator==(const AppSettings &) const = default;

    // Exact, case-sensitive membership; no application is excluded when the identifier is unknown.
    bool isExcluded(const std::optional<QString> &windowClass) const;

    // The first two characters of `input` that are neither whitespace, letters nor numbers.
    static QString cleanedPrefix(const QString &input);

    // Absent or null keys keep their default; a value of another type (or a number out of range)
    // throws JsonDecodeError.
    static AppSettings fromJson(const QJsonValue &value);
    // All 17 keys. Throws JsonEncodeError when clipboardRestoreDelay is not a finite number.
    QJsonObject toJson() const;
    // The same members as toJson, sorted, straight into the writer of the library file.
    void write(JsonWriter &writer) const;
};

size_t qHash(const AppSettings &settings, size_t seed = 0) noexcept;
