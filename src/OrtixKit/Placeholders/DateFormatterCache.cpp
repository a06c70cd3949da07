#include "Placeholders/DateFormatterCache.h"

#include <QHash>

#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include <optional>
#include <unordered_map>

namespace {

// A library uses a handful of patterns in one locale and zone; past this many, the cache starts
// over rather than grow with every pattern a user ever tried.
constexpr qsizetype maximumEntries = 64;

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

icu::Locale icuLocale(const QLocale &locale)
{
    // The C locale formats like the POSIX English one; any other keeps its language, script and
    // territory (likely ones omitted, which ICU fills back in the same way).
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale converted = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? converted : icu::Locale::getRoot();
}

// The zone ICU knows by the name Qt gives it, or null; looked up once per name.
const icu::TimeZone *namedZone(const QByteArray &id)
{
    thread_local QHash<QByteArray, std::shared_ptr<const icu::TimeZone>> zones;
    auto found = zones.constFind(id);
    if (found == zones.cend()) {
        if (zones.size() >= maximumEntries)
            zones.clear();
        const icu::UnicodeString icuId = icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), id.size()));
        std::shared_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icuId));
        icu::UnicodeString resolved;
        if (zone && zone->getID(resolved) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
            zone.reset();
        found = zones.insert(id, std::move(zone));
    }
    return found->get();
}

// The offset a zone ICU does not know by name is given as at `at`; none for a zone it knows.
std::optional<int> fixedOffset(const QTimeZone &timeZone, const QDateTime &at)
{
    if (!timeZone.isValid() || namedZone(timeZone.id()))
        return std::nullopt;
    return timeZone.offsetFromUtc(at);
}

struct Key {
    QString pattern;
    int language = 0;
    int script = 0;
    int territory = 0;
    QByteArray zone;   // empty for an invalid zone
    bool operator==(const Key &) const = default;
};

struct KeyHash {
    size_t operator()(const Key &key) const noexcept
    {
        return qHashMulti(0, key.pattern, key.language, key.script, key.territory, key.zone);
    }
};

struct Entry {
    std::unique_ptr<icu::SimpleDateFormat> formatter;
    std::optional<int> fixedOffset;   // the offset the formatter's zone was made with, if fixed
};

} // namespace

namespace DateFormatterCache {

std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone &timeZone, const QDateTime &at)
{
    if (!timeZone.isValid())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
    const QByteArray id = timeZone.id();
    if (const icu::TimeZone *named = namedZone(id))
        return std::unique_ptr<icu::TimeZone>(named->clone());
    // Zones Qt makes from a fixed offset ("UTC+01") have no IANA name.
    const icu::UnicodeString icuId = icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), id.size()));
    return std::make_unique<icu::SimpleTimeZone>(timeZone.offsetFromUtc(at) * 1000, icuId);
}

icu::SimpleDateFormat *formatter(const QString &pattern, const QLocale &locale, const QTimeZone &zone,
                                 const QDateTime &at)
{
    thread_local std::unordered_map<Key, Entry, KeyHash> entries;
    Key key{pattern, int(locale.language()), int(locale.script()), int(locale.territory()),
            zone.isValid() ? zone.id() : QByteArray()};
    const std::optional<int> offset = fixedOffset(zone, at);
    auto found = entries.find(key);
    if (found != entries.end() && found->second.fixedOffset == offset)
        return found->second.formatter.get();
    if (found == entries.end() && qsizetype(entries.size()) >= maximumEntries)
        entries.clear();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icuLocale(locale), status);
    if (U_FAILURE(status))
        made.reset();
    else
        made->adoptTimeZone(timeZone(zone, at).release());
    Entry &entry = entries[std::move(key)];
    entry.formatter = std::move(made);
    entry.fixedOffset = offset;
    return entry.formatter.get();
}

} // namespace DateFormatterCache
