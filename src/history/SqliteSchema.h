#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace zarivok {

// The history's tables in SQLite, and the steps that bring a file of an older version (its
// PRAGMA user_version) up to this one.
inline constexpr int kSqliteSchemaVersion = 5;

// Takes db from version up to kSqliteSchemaVersion, one step at a time, each in a transaction of
// its own. Nothing when it is done; the error of the statement that failed otherwise, with its
// text in *problem (that step is undone, the ones before it are kept).
std::optional<QSqlError> MigrateSqliteSchema(QSqlDatabase& db, int version, QString* problem);

// What the full-text index reads for a line: its text with letter case folded as Qt folds it, and
// a NUL (where the index would end the text) made U+FFFD.
QString FoldedText(const QString& text);

// An error as the problem the history reports.
QString SqlReason(const QSqlError& error);

}  // namespace zarivok
