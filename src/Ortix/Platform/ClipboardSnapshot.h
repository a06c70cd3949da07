#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace Platform {

// Everything the clipboard held at one moment: each format (MIME type) with its bytes, in the
// order the owner offered them.
struct ClipboardSnapshot {
    struct Format {
        QString mimeType;
        QByteArray data;

        bool operator==(const Format &) const = default;
    };

    ClipboardSnapshot(QList<Format> formats_ = {}, QList<Format> legacyText_ = {})
        : formats(std::move(formats_))
        , legacyText(std::move(legacyText_))
    {
    }

    QList<Format> formats;
    // The bytes the owner gave for the old text targets "STRING" and "TEXT" (named in mimeType),
    // when it offered them. Programs may fill these differently from the text (another charset, a
    // plainer spelling), so they are handed out again as they were rather than rebuilt from it.
    QList<Format> legacyText;

    bool isEmpty() const { return formats.isEmpty(); }

    // Marked by a password manager, or our own transient text: clipboard managers skip such
    // contents, and putting them back would hand them a second chance to be recorded.
    bool isSecret() const;

    bool operator==(const ClipboardSnapshot &) const = default;
};

// The format that asks clipboard managers and history tools not to keep the contents.
inline constexpr char passwordManagerHintFormat[] = "x-kde-passwordManagerHint";
inline constexpr char passwordManagerHintSecret[] = "secret";

} // namespace Platform
