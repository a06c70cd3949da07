#include "StoreTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The digest that tells the store's own writes from outside ones is the file's SHA-256, whatever
// does the hashing: checked against Qt's own implementation on an empty file, a short one and one
// long enough to be read in many pieces.
TEST(FileDigest, IsTheSha256OfTheFileBytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.json"));
    QByteArray large;
    for (int i = 0; large.size() < 3 * 1024 * 1024 + 17; ++i)
        large += QByteArray::number(i * 2654435761u) + (i % 7 ? " " : "\n");
    for (const QByteArray &bytes : {QByteArray(), QByteArray("abc"), large}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(Store::FileDigest::ofFile(path), Store::FileDigest(Store::FileDigest::Sha{expected}))
            << bytes.size() << " bytes";
    }
    EXPECT_TRUE(Store::FileDigest::ofFile(folder.filePath(QStringLiteral("missing.json"))).is<Store::FileDigest::Absent>());
}

} // namespace
