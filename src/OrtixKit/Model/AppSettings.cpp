#include "Model/AppSettings.h"

#include "Model/JsonField.h"
#include "Text/Text.h"

#include <unicode/uchar.h>

namespace {

// How many characters a trigger prefix keeps at most.
constexpr int longestPrefix = 2;

// A user-perceived character is judged by its first code point, so a letter with combining marks
// is still a letter.
bool isPrefixCharacter(const QString &character)
{
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    const auto codePoint = static_cast<UChar32>(first);
    return !u_hasBinaryProperty(codePoint, UCHAR_WHITE_SPACE)
        && !u_hasBinaryProperty(codePoint, UCHAR_ALPHABETIC)
        && u_getIntPropertyValue(codePoint, UCHAR_NUMERIC_TYPE) == U_NT_NONE;
}

} // namespace

bool AppSettings::isExcluded(const std::optional<QString> &windowClass) const
{
    return windowClass && excludedWindowClasses.contains(*windowClass, Qt::CaseSensitive);
}

QString AppSettings::cleanedPrefix(const QString &input)
{
    QString result;
    int kept = 0;
    for (const QString &character : Text::graphemes(input)) {
        if (!isPrefixCharacter(character))
            continue;
        result += character;
        if (++kept == longestPrefix)
            break;
    }
    return result;
}

AppSettings AppSettings::fromJson(const QJsonValue &value)
{
    using namespace JsonField;
    const QJsonObject object = toObject(value);
    AppSettings s;
    optional(object, QStringLiteral("expansionEnabled"), s.expansionEnabled, toBool);
    optional(object, QStringLiteral("playSoundOnExpand"), s.playSoundOnExpand, toBool);
    optional(object, QStringLiteral("didFinishOnboarding"), s.didFinishOnboarding, toBool);
    optional(object, QStringLiteral("clipboardRestoreDelay"), s.clipboardRestoreDelay, toDouble);
    optional(object, QStringLiteral("inlineSearchEnabled"), s.inlineSearchEnabled, toBool);
    optional(object, QStringLiteral("inlineSearchKeyCode"), s.inlineSearchKeyCode, toUInt32);
    optional(object, QStringLiteral("inlineSearchModifiers"), s.inlineSearchModifiers, toUInt32);
    optional(object, QStringLiteral("excludedBundleIDs"), s.excludedWindowClasses, toStringList);
    optional(object, QStringLiteral("undoWithBackspace"), s.undoWithBackspace, toBool);
    optional(object, QStringLiteral("prefix"), s.prefix, toString);
    optional(object, QStringLiteral("expandImmediately"), s.expandImmediately, toBool);
    optional(object, QStringLiteral("quickAddKeyCode"), s.quickAddKeyCode, toUInt32);
    optional(object, QStringLiteral("quickAddModifiers"), s.quickAddModifiers, toUInt32);
    optional(object, QStringLiteral("pauseKeyCode"), s.pauseKeyCode, toUInt32);
    optional(object, QStringLiteral("pauseModifiers"), s.pauseModifiers, toUInt32);
    optional(object, QStringLiteral("menuShowsSnippets"), s.menuShowsSnippets, toBool);
    optional(object, QStringLiteral("dailyBackup"), s.dailyBackup, toBool);
    return s;
}

QJsonObject AppSettings::toJson() const
{
    using namespace JsonField;
    QJsonObject object;
    object.insert(QStringLiteral("expansionEnabled"), expansionEnabled);
    object.insert(QStringLiteral("playSoundOnExpand"), playSoundOnExpand);
    object.insert(QStringLiteral("didFinishOnboarding"), didFinishOnboarding);
    object.insert(QStringLiteral("clipboardRestoreDelay"),
                  at(QStringLiteral("clipboardRestoreDelay"), [&] { return fromDouble(clipboardRestoreDelay); }));
    object.insert(QStringLiteral("inlineSearchEnabled"), inlineSearchEnabled);
    object.insert(QStringLiteral("inlineSearchKeyCode"), qint64(inlineSearchKeyCode));
    object.insert(QStringLiteral("inlineSearchModifiers"), qint64(inlineSearchModifiers));
    object.insert(QStringLiteral("excludedBundleIDs"), QJsonArray::fromStringList(excludedWindowClasses));
    object.insert(QStringLiteral("undoWithBackspace"), undoWithBackspace);
    object.insert(QStringLiteral("prefix"), prefix);
    object.insert(QStringLiteral("expandImmediately"), expandImmediately);
    object.insert(QStringLiteral("quickAddKeyCode"), qint64(quickAddKeyCode));
    object.insert(QStringLiteral("quickAddModifiers"), qint64(quickAddModifiers));
    object.insert(QStringLiteral("pauseKeyCode"), qint64(pauseKeyCode));
    object.insert(QStringLiteral("pauseModifiers"), qint64(pauseModifiers));
    object.insert(QStringLiteral("menuShowsSnippets"), menuShowsSnippets);
    object.insert(QStringLiteral("dailyBackup"), dailyBackup);
    return object;
}

void AppSettings::write(JsonWriter &writer) const
{
    using namespace JsonField;
    const auto member = [&](const char *key, auto value) {
        writer.key(QLatin1StringView(key));
        writer.value(value);
    };
    writer.beginObject();
    writer.key(QLatin1StringView("clipboardRestoreDelay"));
    at(QStringLiteral("clipboardRestoreDelay"), [&] { fromDouble(clipboardRestoreDelay); });
    writer.value(clipboardRestoreDelay);
    member("dailyBackup", dailyBackup);
    member("didFinishOnboarding", didFinishOnboarding);
    writer.key(QLatin1StringView("excludedBundleIDs"));
    writeList(writer, excludedWindowClasses, [&](const QString &windowClass) { writer.value(QStringView(windowClass)); });
    member("expandImmediately", expandImmediately);
    member("expansionEnabled", expansionEnabled);
    member("inlineSearchEnabled", inlineSearchEnabled);
    member("inlineSearchKeyCode", qint64(inlineSearchKeyCode));
    member("inlineSearchModifiers", qint64(inlineSearchModifiers));
    member("menuShowsSnippets", menuShowsSnippets);
    member("pauseKeyCode", qint64(pauseKeyCode));
    member("pauseModifiers", qint64(pauseModifiers));
    member("playSoundOnExpand", playSoundOnExpand);
    writer.key(QLatin1StringView("prefix"));
    writer.value(QStringView(prefix));
    member("quickAddKeyCode", qint64(quickAddKeyCode));
    member("quickAddModifiers", qint64(quickAddModifiers));
    member("undoWithBackspace", undoWithBackspace);
    writer.endObject();
}

size_t qHash(const AppSettings &s, size_t seed) noexcept
{
    return qHashMulti(seed, s.expansionEnabled, s.playSoundOnExpand, s.didFinishOnboarding,
                      s.clipboardRestoreDelay, s.inlineSearchEnabled, s.inlineSearchKeyCode,
                      s.inlineSearchModifiers, s.excludedWindowClasses, s.undoWithBackspace, s.prefix,
                      s.expandImmediately, s.quickAddKeyCode, s.quickAddModifiers, s.pauseKeyCode,
                      s.pauseModifiers, s.menuShowsSnippets, s.dailyBackup);
}
