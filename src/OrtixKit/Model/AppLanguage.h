#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The interface language the user chose: one of the seven the program speaks, or `system` to
// follow the system's preferred languages. Written as `AppLanguage::ptBR`, compared with ==, and
// stored by its raw value ("system", "it", "en", "es", "ru", "pt-BR", "de", "fr").
struct AppLanguage {
    enum Value { system, it, en, es, ru, ptBR, de, fr };

    // Implicit, so that a case can stand wherever an AppLanguage is expected.
    constexpr AppLanguage(Value language = system) : value(language) {}

    Value value;

    bool operator==(const AppLanguage &) const = default;

    // The case whose raw value is exactly `rawValue` (case-sensitive), or nothing.
    static std::optional<AppLanguage> fromRawValue(const QString &rawValue);
    // Every choice in menu order, `system` first.
    static QList<AppLanguage> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The language's name in itself ("Deutsch"); empty for `system`, whose title is localized.
    QString endonym() const;
};

size_t qHash(AppLanguage language, size_t seed = 0) noexcept;
