#pragma once

#include "Model/JsonDecodeError.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The shipped table of recommended trigger prefixes per keyboard layout, from which the default
// prefix of a new library is chosen (see DefaultPrefix).
struct KeyboardPrefixTable {
    // Where the program finds the shipped table among its compiled-in resources.
    static constexpr char resourcePath[] = ":/keyboard-prefixes.json";

    // XKB layout name, "layout" or "layout(variant)" (e.g. "us", "ch(fr)"), to its prefix.
    QMap<QString, QString> layouts;
    // The prefix of every JIS keyboard, whatever its layout.
    QString jis;
    // Prefixes to try, best first, when the layout has no usable entry.
    QStringList candidates;
    // Further prefixes to try, in order, when no candidate and no backslash can be typed.
    QStringList lastResort;

    bool operator==(const KeyboardPrefixTable &) const = default;

    // All four keys are required and typed ("layouts" an object of strings, "jis" a string, the
    // two lists arrays of strings); other keys are ignored. Throws JsonDecodeError otherwise.
    static KeyboardPrefixTable decode(const QByteArray &json);

    // The table in the file at `path` (the shipped one at resourcePath); nothing when the file
    // cannot be read or does not decode.
    static std::optional<KeyboardPrefixTable> read(const QString &path);
};
