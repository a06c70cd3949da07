// The library file's writer against the QJsonDocument it replaced: for varied libraries the bytes
// must be identical, so files written before and after read and compare alike - except U+FEFF,
// which the writer escapes so that a text starting with it keeps it when read back.
#include "Model/StoreData.h"

#include "RandomLibrary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QRandomGenerator>

#include <gtest/gtest.h>


namespace {

TEST(StoreDataEncodeProperty, SameBytesAsTheJsonDocumentOfToJson)
{
    QRandomGenerator random(20261216);
    for (int round = 0; round < 500; ++round) {
        const StoreData data = RandomLibrary::library(random);
        const QByteArray expected =
            QJsonDocument(data.toJson()).toJson(QJsonDocument::Indented).replace("\xEF\xBB\xBF", "\\ufeff");
        const QByteArray written = data.encode();
        ASSERT_EQ(written, expected) << "round " << round;
    }
}

// Every text of the library starting or ending with U+FEFF reads back whole, through the direct
// reader and through the tree reader it falls back to.
TEST(StoreDataEncodeProperty, TextsStartingWithAZeroWidthNoBreakSpaceKeepIt)
{
    const QString mark(QChar(0xfeff));
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.abbreviation = mark + QStringLiteral("sig");
    snippet.content = mark + QStringLiteral("Best regards") + mark;
    snippet.label = mark;
    snippet.createdAt = QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone::utc());
    snippet.modifiedAt = snippet.createdAt;
    StoreData data;
    data.groups = {SnippetGroup{QUuid::createUuid(), mark + QStringLiteral("Mail"), true, {snippet}, mark}};

    const QByteArray written = data.encode();
    EXPECT_FALSE(written.contains("\xEF\xBB\xBF"));
    const StoreData direct = StoreData::decode(written);
    const StoreData tree = StoreData::fromJson(QJsonDocument::fromJson(written).object());
    for (const StoreData &read : {direct, tree}) {
        ASSERT_EQ(read.groups.size(), 1);
        EXPECT_EQ(read.groups.first().name, data.groups.first().name);
        EXPECT_EQ(read.groups.first().prefix, data.groups.first().prefix);
        ASSERT_EQ(read.groups.first().snippets.size(), 1);
        EXPECT_EQ(read.groups.first().snippets.first(), snippet);
    }
}

} // namespace
