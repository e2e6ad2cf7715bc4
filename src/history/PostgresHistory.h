#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "history/HistoryDatabase.h"
#include "history/PostgresAddress.h"

class QSqlError;
class QSqlQuery;

namespace zarivok {

// The history of a fleet of bots in one PostgreSQL database, through Qt SQL's driver for
// Debian's libpq (QPSQL), at the address a libpq URI names. The schema is made and brought up to
// date under an advisory lock, so bots starting together on one database take turns; the search
// looks up a case-folded copy of each line in a trigram index (pg_trgm).
class PostgresHistory : public HistoryDatabase {
  public:
    enum class Mode {
        kWrite,   // the schema is made or brought up to date
        kSearch,  // nothing is made; no schema yet is no history yet
    };
    // The schema this code writes; an older one is migrated when opened for writing.
    static constexpr int kSchemaVersion = 1;

    PostgresHistory(QString uri, Mode mode);
    ~PostgresHistory() override;

    Opened Open() override;
    void Close() override;
    bool Outage() const override { return outage_; }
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

  private:
    bool Connect(QString* problem);
    // The schema's version in search mode (0: none yet), or made current in write mode.
    std::optional<int> Migrate(QString* problem);
    std::optional<qint64> BotId(const HistoryBot& bot, QSqlQuery& query, QString* problem);
    bool InsertRows(qint64 bot, const std::vector<HistoryRow>& rows, QString* problem);
    std::optional<QString> WriteWith(const HistoryBot& bot, const std::vector<HistoryRow>& rows,
                                     const QString* log, qint64 lines);
    // The reason a statement failed, noting whether the connection went with it.
    QString Failed(const QSqlError& error);
    bool ConnectionLost() const;

    QString uri_;
    Mode mode_;
    std::optional<PostgresAddress> address_;
    QString connectionName_;
    QSqlDatabase db_;
    // INSERTs of 1 to kRowsPerInsert rows, each prepared once for the connection.
    std::map<int, std::unique_ptr<QSqlQuery>> inserts_;
    QHash<QString, qint64> botIds_;  // account + '\n' + server
    bool outage_ = false;
};

}  // namespace zarivok
