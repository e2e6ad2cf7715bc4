#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "channel/ChannelEvent.h"
#include "commands/CommandSet.h"
#include "history/HistoryBatch.h"
#include "history/HistoryDatabase.h"

namespace zarivok {

class ChatOutput;
class HistoryWriter;
class Outgoing;
class RosterModel;
struct Settings;

// The history: every event of the channel and every line the bot says, kept in a database (one
// listener of the event stream, after all others), and the command seen, answered from it.
// Nothing is kept until Start; the writing happens on the writer's thread.
class HistoryKeeper : public QObject, public ChannelListener, public CommandSet {
    Q_OBJECT

  public:
    struct Parts {
        ChatOutput& output;
        Outgoing& outgoing;
        const RosterModel& roster;
        const Settings& settings;
        const QString& ownName;
        const QString& channel;
    };
    explicit HistoryKeeper(Parts parts);
    ~HistoryKeeper() override;

    // Keeps the history in database from now on, and, with keepDays above 0, deletes this bot's
    // rows older than that many days at the first logon and every hour after it.
    void Start(std::unique_ptr<HistoryDatabase> database, int keepDays = 0);
    // Writes what waits and keeps nothing more.
    void Stop();
    bool IsOn() const { return writer_ != nullptr; }

    void Hear(const ChannelEvent& event) override;
    void RunCommand(const CommandText& line, quint64 link) override;
    QStringList Words() const override;

    // Runs on the writer's thread after every line kept so far is written: for the front ends'
    // searches and the tests. Nothing runs while the history is off.
    void Ask(std::function<void(HistoryDatabase* database)> job);

    // The front ends' search: the lines found after every line kept so far is written, or the
    // problem, given to answer on this object's thread unless receiver is gone by then.
    struct SearchAnswer {
        std::vector<FoundLine> lines;
        QString problem;
    };
    void Search(const HistoryQuery& query, QObject* receiver,
                std::function<void(const SearchAnswer&)> answer);

    // "3 hours": the largest whole unit of a span.
    static QString SpanText(qint64 ms);

  private:
    HistoryBot Identity() const;
    // Begins a row in the batch of this turn of the event loop; its text is appended to the
    // batch's Text() next.
    HistoryBatch& Begin(HistoryKind kind, QStringView user, QStringView flags);
    // Hands the rows gathered so far to the writer.
    void HandOver();
    void AnswerSeen(const QString& name, quint64 link);
    void DeleteOld();

    ChatOutput& output_;
    Outgoing& outgoing_;
    const RosterModel& roster_;
    const Settings& settings_;
    const QString& ownName_;
    const QString& channel_;
    std::unique_ptr<HistoryWriter> writer_;
    int keepDays_ = 0;
    QTimer retention_;
    // The rows of the lines heard in this turn of the event loop, handed over together when it
    // ends (or sooner, when many gather).
    HistoryBatch batch_;
    QTimer handOver_;
};

}  // namespace zarivok
