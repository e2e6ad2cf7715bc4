#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>

#include "base/ListFile.h"
#include "scripts/ScriptStore.h"

namespace zarivok {
namespace {

// The limit is on the file's text, kept as a running sum; the sum must match what is written,
// through inserts, replacements, removals and a restart, to the byte at the edge.
TEST(ScriptStoreTest, TheLimitHoldsToTheByteThroughChangesAndARestart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList problems;
    const auto report = [&problems](const QString& problem) { problems << problem; };
    const auto text = [](qsizetype bytes) { return QJsonValue(QString(bytes, QLatin1Char('x'))); };
    // {"a":"…","b":"…"} = 2 + (4 + 2 + a) + 1 + (4 + 2 + b)
    const qsizetype room = ScriptStore::kMaxBytes - 15;
    {
        ScriptStore store(folder.path(), QStringLiteral("s.js"), report);
        EXPECT_TRUE(store.Set(QStringLiteral("a"), text(room - 100)));
        EXPECT_TRUE(store.Set(QStringLiteral("b"), text(100)));
        EXPECT_FALSE(store.Set(QStringLiteral("b"), text(101)));
        EXPECT_FALSE(store.Set(QStringLiteral("c"), 1));
        EXPECT_EQ(store.Get(QStringLiteral("b")), text(100));
        // Replacing and removing free the room they held.
        EXPECT_TRUE(store.Set(QStringLiteral("a"), text(room - 101)));
        EXPECT_TRUE(store.Set(QStringLiteral("b"), text(101)));
        store.Remove(QStringLiteral("b"));
        EXPECT_TRUE(store.Set(QStringLiteral("b"), text(101)));
    }
    const FileBytes written = ReadFileBytes(folder.filePath(QStringLiteral("s.json")));
    EXPECT_EQ(written.bytes.size(), ScriptStore::kMaxBytes);
    ScriptStore again(folder.path(), QStringLiteral("s.js"), report);
    EXPECT_FALSE(again.Set(QStringLiteral("b"), text(102)));
    EXPECT_TRUE(again.Set(QStringLiteral("b"), text(100)));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace zarivok
