#pragma once

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "history/HistoryDatabase.h"
#include "history/SqliteSchema.h"

class QSqlQuery;

namespace zarivok {

// The history in one SQLite file (history.sqlite in the profile), through Qt SQL's driver for
// Debian's SQLite: write-ahead logging, so that a search from the command line reads while the
// bot writes; a full-text index with the trigram tokenizer, which finds parts of words in any
// letter case. The file is made readable by its owner only before SQLite first opens it (SQLite
// gives its journal files the same permissions).
class SqliteHistory : public HistoryDatabase {
  public:
    enum class Mode {
        kWrite,   // made when missing; a file that is not a database is moved aside
        kSearch,  // read only; nothing is made
    };
    // The schema this code writes; an older one is migrated when opened for writing.
    static constexpr int kSchemaVersion = kSqliteSchemaVersion;

    SqliteHistory(QString path, Mode mode);
    ~SqliteHistory() override;

    Opened Open() override;
    void Close() override;
    std::optional<QString> Write(const HistoryBot& bot,
                                 const std::vector<HistoryRow>& rows) override;
    std::optional<QString> Search(const HistoryQuery& query,
                                  std::vector<FoundLine>* found) override;
    std::optional<QString> Seen(const QString& user, const QString& server,
                                std::optional<SeenLine>* seen) override;
    int DeleteOlder(const HistoryBot& bot, qint64 beforeMs, int batch) override;
    std::optional<QString> ImportedLines(const HistoryBot& bot, const QString& log,
                                         qint64* lines) override;
    std::optional<QString> WriteImported(const HistoryBot& bot, const std::vector<HistoryRow>& rows,
                                         const QString& log, qint64 lines) override;
    std::optional<QString> KeptLines(const HistoryBot& bot, qint64 fromMs, qint64 untilMs,
                                     std::vector<std::pair<qint64, QString>>* lines) override;

    const QString& Path() const { return path_; }

  private:
    enum class Outcome { kOk, kNotADatabase, kFailed };
    Outcome OpenConnection(QString* problem);
    Outcome Migrate(QString* problem);
    std::optional<qint64> BotId(const HistoryBot& bot, QString* problem);
    // Inserts rows inside the open transaction; false with the problem when one failed.
    bool InsertRows(qint64 bot, const std::vector<HistoryRow>& rows, QString* problem);
    std::optional<QString> WriteWith(const HistoryBot& bot, const std::vector<HistoryRow>& rows,
                                     const QString* log, qint64 lines);

    QString path_;
    Mode mode_;
    QString connectionName_;
    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> insert_;
    QHash<QString, qint64> botIds_;  // account + '\n' + server
};

// The name a file that is not a database is moved aside to: "history.sqlite.corrupt-" and the
// local date and time, YYYYMMDD-HHMMSS.
QString CorruptName(const QString& path, const QDateTime& when);

}  // namespace zarivok
