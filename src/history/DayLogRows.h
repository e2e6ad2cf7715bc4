#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "history/HistoryRow.h"

namespace zarivok {

// What one day log leaves to the next, read in date order: the channel its last line was in and
// the name the server last gave the bot (its own lines are told from other talk by it).
struct DayLogContext {
    QString channel;
    QString ownName;
};

// The time of day in a pane line's stamp ("9:05:03 PM", "21:05:03", "21.05.03", the locale's AM
// and PM texts before or after): none when text is not one.
std::optional<QTime> ReadStampTime(QStringView text);

// One day log's lines, read in order, as the rows HistoryKeeper keeps for the lines it showed:
// the same kind, user and text (the line without its time stamp). The log has no colours, so the
// server's errors and broadcasts read as its information, and no flags; the program's own lines
// (logged in, connected, a problem) are kept as information too, as is anything else.
//
// A line's date is the log's, its time that of its stamp. A line without one is the program's
// own (the server's texts cannot hold a line break, the framer ends a line at each) or the next
// line of a multi-line one: it is a row of its own, at the time of the line before it, so that
// each line of the file is one row or none and a log read again in part never splits a text.
// Lines before the log's first stamp wait for it (a bot that starts writes a few), up to
// kMostWaiting of them; past that, or with no stamp at all, they take the start of the day.
class DayLogRows {
  public:
    static constexpr int kMostWaiting = 1000;

    // skip: the first lines already read into the history, read again only for the context.
    DayLogRows(const QDate& date, DayLogContext context, qint64 skip = 0);

    // A line of the file without its line end; its rows go to out, in order.
    void Read(QByteArrayView line, std::vector<HistoryRow>* out);
    // At the end of the file: the lines still waiting go to out.
    void Finish(std::vector<HistoryRow>* out);

    // How many of the file's first lines have all their rows in out.
    qint64 LinesDone() const { return waiting_.empty() ? read_ : firstWaiting_ - 1; }
    const DayLogContext& Context() const { return context_; }

  private:
    qint64 TimeOf(QTime time);
    void Release(qint64 timeMs, std::vector<HistoryRow>* out);

    QDate date_;
    DayLogContext context_;
    qint64 skip_;
    qint64 read_ = 0;
    std::optional<qint64> lastTimeMs_;
    // The day's start, when it has 24 hours; otherwise each stamp is looked up, consecutive
    // lines mostly sharing one second.
    std::optional<qint64> dayStartMs_;
    QTime cachedTime_;
    qint64 cachedMs_ = 0;
    std::vector<HistoryRow> waiting_;
    qint64 firstWaiting_ = 0;  // the line number of the first of them, from 1
};

}  // namespace zarivok
