#include "RandomLibrary.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace RandomLibrary {

QString text(QRandomGenerator &random)
{
    static const QList<QString> pieces = {
        QString(), QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral("\x7f"),
        QStringLiteral("Grüße"), QStringLiteral("✓ €"), QStringLiteral("\U0001F600"), QStringLiteral("日本語"),
        QString(QChar(0xd800)), QString(QChar(0xdc00)), QStringLiteral("%date:dd/MM/yyyy%"),
        QStringLiteral("plain words "), QString(QChar(0x2028)), QString(QChar(0xfeff)),
    };
    QString result;
    const int count = random.bounded(6);
    for (int i = 0; i < count; ++i) {
        if (random.bounded(3) == 0)
            result += QChar(char16_t(random.bounded(0x20)));
        else
            result += pieces.at(random.bounded(pieces.size()));
    }
    return result;
}

namespace {

QDateTime randomDate(QRandomGenerator &random)
{
    const QDate day = QDate(1, 1, 1).addDays(random.bounded(3652058));
    const QTime time = QTime::fromMSecsSinceStartOfDay(random.bounded(86400000));
    // Dates in other zones are written in UTC; keep those whose UTC year the file can hold.
    if (random.bounded(4) == 0 && day.year() > 1 && day.year() < 9999)
        return QDateTime(day, time, QTimeZone(3600 * (random.bounded(27) - 13)));
    return QDateTime(day, time, QTimeZone::utc());
}

} // namespace

StoreData library(QRandomGenerator &random)
{
    StoreData data;
    static const qint64 numbers[] = {0, 1, -1, 42, std::numeric_limits<qint64>::max(),
                                     std::numeric_limits<qint64>::min(), 9007199254740993};
    data.version = int(random.generate());
    data.expansionCount = numbers[random.bounded(int(std::size(numbers)))];
    const int groupCount = random.bounded(4);
    for (int g = 0; g < groupCount; ++g) {
        SnippetGroup group;
        group.id = random.bounded(5) == 0 ? QUuid() : QUuid::createUuid();
        group.name = text(random);
        group.enabled = random.bounded(2) == 0;
        if (random.bounded(2) == 0)
            group.prefix = text(random);
        const int snippetCount = random.bounded(4);
        for (int s = 0; s < snippetCount; ++s) {
            Snippet snippet;
            snippet.id = QUuid::createUuid();
            snippet.abbreviation = text(random);
            snippet.content = text(random);
            snippet.label = text(random);
            snippet.caseSensitive = random.bounded(2) == 0;
            snippet.adaptCase = random.bounded(2) == 0;
            snippet.enabled = random.bounded(2) == 0;
            snippet.createdAt = randomDate(random);
            snippet.modifiedAt = randomDate(random);
            group.snippets.append(snippet);
        }
        data.groups.append(group);
    }
    static const double delays[] = {0.35, 0.0, -0.0, 1.0, 1e15, 9007199254740993.0, 1e20, 1e-7,
                                    5e-324, 123456789012.5, -2.5, 1.7976931348623157e308};
    data.settings.clipboardRestoreDelay = delays[random.bounded(int(std::size(delays)))];
    data.settings.inlineSearchKeyCode = random.generate();
    data.settings.pauseModifiers = std::numeric_limits<quint32>::max();
    const int excluded = random.bounded(3);
    for (int i = 0; i < excluded; ++i)
        data.settings.excludedWindowClasses.append(text(random));
    data.settings.prefix = text(random);
    data.settings.expansionEnabled = random.bounded(2) == 0;
    return data;
}

} // namespace RandomLibrary
