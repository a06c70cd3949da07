// The library file's writer against the QJsonDocument it replaced: for varied libraries the bytes
// must be identical, so files written before and after read and compare alike.
#include "Model/StoreData.h"

#include "RandomLibrary.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>


namespace {

TEST(StoreDataEncodeProperty, SameBytesAsTheJsonDocumentOfToJson)
{
    QRandomGenerator random(20261216);
    for (int round = 0; round < 500; ++round) {
        const StoreData data = RandomLibrary::library(random);
        const QByteArray expected = QJsonDocument(data.toJson()).toJson(QJsonDocument::Indented);
        const QByteArray written = data.encode();
        ASSERT_EQ(written, expected) << "round " << round;
    }
}

} // namespace
