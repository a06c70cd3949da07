#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// A ready-made date body offered by the snippet editor's date menu. Its localised title is the
// string "date.preset." + id.
struct DatePreset {
    QString id;
    QString body;

    // The placeholder the editor inserts: "%date:" + body + "%".
    QString macro() const;

    // What the body gives at `now`, shown next to the preset's title.
    QString example(const QDateTime &now, const QLocale &locale, const QTimeZone &timeZone) const;

    bool operator==(const DatePreset &) const = default;
};
