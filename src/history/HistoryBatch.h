#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "history/HistoryRow.h"

namespace zarivok {

// Rows gathered on the bot's thread and handed to the writer together. Their texts share one
// buffer, so that keeping a line costs a few appends rather than strings of its own; the writer's
// thread makes the rows' strings when it writes them.
class HistoryBatch {
  public:
    HistoryBatch() = default;
    explicit HistoryBatch(HistoryBot bot) : bot_(std::move(bot)) {}

    const HistoryBot& Bot() const { return bot_; }
    size_t Size() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }

    // Begins a row; its text is what is appended to Text() until the next row begins.
    void Begin(qint64 timeMs, HistoryKind kind, QStringView channel, QStringView user,
               QStringView flags);
    QString& Text() { return chars_; }

    // Keeps the first count rows only.
    void Truncate(size_t count);
    // The rows as the database writes them, appended to rows.
    void AppendRows(std::vector<HistoryRow>* rows) const;

  private:
    struct Row {
        qint64 timeMs;
        HistoryKind kind;
        qsizetype channel;
        qsizetype channelSize;
        qsizetype user;  // the user runs up to the flags, the flags up to the text
        qsizetype flags;
        qsizetype text;
        qsizetype end;  // set when the next row begins; the last row's text runs to the end
    };
    qsizetype TextEnd(size_t row) const;

    HistoryBot bot_;
    std::vector<Row> rows_;
    QString chars_;
};

}  // namespace zarivok
