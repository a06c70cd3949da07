#pragma once

#include <QString>

#include <stdexcept>

// The one error of the core: a library document that cannot be read. `what()` is a one-line
// message naming the place, e.g. "groups[0].snippets[2].label: missing".
class JsonDecodeError : public std::runtime_error {
public:
    explicit JsonDecodeError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
