#pragma once

#include <QString>

#include <stdexcept>

// An error about one value inside a JSON document, with the path that leads to it. Each level of
// the reader or writer that passes the error on adds the segment it came through, so the message
// ends up naming the place from the root: "groups[0].snippets[2].label: missing".
template <typename Derived>
class JsonPlacedError : public std::runtime_error {
public:
    explicit JsonPlacedError(const QString &message)
        : std::runtime_error(message.toStdString()), m_reason(message) {}

    // `place` is the path of the offending value inside the document ("" for the value itself).
    JsonPlacedError(const QString &place, const QString &reason)
        : std::runtime_error(compose(place, reason).toStdString()), m_place(place), m_reason(reason) {}

    QString message() const { return QString::fromStdString(what()); }
    QString place() const { return m_place; }
    QString reason() const { return m_reason; }

    // The same error seen from the enclosing value, which reached the failing one through
    // `segment`: a key ("label") or an array index ("[2]").
    Derived within(const QString &segment) const
    {
        if (m_place.isEmpty())
            return Derived(segment, m_reason);
        const bool index = m_place.startsWith(QLatin1Char('['));
        return Derived(segment + (index ? QString() : QStringLiteral(".")) + m_place, m_reason);
    }

private:
    static QString compose(const QString &place, const QString &reason)
    {
        return place.isEmpty() ? reason : place + QStringLiteral(": ") + reason;
    }

    QString m_place;
    QString m_reason;
};
