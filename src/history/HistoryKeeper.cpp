#include "history/HistoryKeeper.h"

#include <QDateTime>
#include <QPointer>
#include <QStringBuilder>

#include "base/ChatColour.h"
#include "base/CoarseClock.h"
#include "base/Texts.h"
#include "channel/RosterModel.h"
#include "commands/CommandText.h"
#include "connection/Outgoing.h"
#include "display/ChatOutput.h"
#include "display/PaneText.h"
#include "history/HistoryWriter.h"
#include "settings/Settings.h"

namespace zarivok {
namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr int kRetentionEveryMs = 60 * 60 * 1000;
// Rows deleted in one statement: the writer's thread comes back to the new lines between them.
constexpr int kDeleteBatch = 2000;
// A turn that hears more lines than this hands them over as they gather.
constexpr size_t kHandOverAt = 512;

std::optional<HistoryKind> KindOf(EventKind kind) {
    switch (kind) {
        case EventKind::kTalk:
            return HistoryKind::kTalk;
        case EventKind::kEmote:
            return HistoryKind::kEmote;
        case EventKind::kWhisperFrom:
            return HistoryKind::kWhisperFrom;
        case EventKind::kWhisperTo:
            return HistoryKind::kWhisperTo;
        case EventKind::kJoin:
            return HistoryKind::kJoin;
        case EventKind::kLeave:
            return HistoryKind::kLeave;
        case EventKind::kFlags:
            return HistoryKind::kFlags;
        case EventKind::kError:
            return HistoryKind::kError;
        case EventKind::kBroadcast:
            return HistoryKind::kBroadcast;
        // The server's information, and the channel the bot entered or could not enter.
        case EventKind::kInfo:
        case EventKind::kChannel:
        case EventKind::kChannelFull:
        case EventKind::kChannelMissing:
        case EventKind::kChannelRestricted:
            return HistoryKind::kInfo;
        default:
            return std::nullopt;
    }
}

}  // namespace

HistoryKeeper::HistoryKeeper(Parts parts)
    : output_(parts.output),
      outgoing_(parts.outgoing),
      roster_(parts.roster),
      settings_(parts.settings),
      ownName_(parts.ownName),
      channel_(parts.channel) {
    connect(&outgoing_, &Outgoing::Said, this, [this](const QString& line) {
        if (writer_) Begin(HistoryKind::kOwn, ownName_, {}).Text() += OwnLineText(ownName_, line);
    });
    retention_.setInterval(kRetentionEveryMs);
    handOver_.setSingleShot(true);
    handOver_.setInterval(0);
    connect(&handOver_, &QTimer::timeout, this, &HistoryKeeper::HandOver);
    connect(&retention_, &QTimer::timeout, this, &HistoryKeeper::DeleteOld);
}

HistoryKeeper::~HistoryKeeper() { Stop(); }

void HistoryKeeper::Start(std::unique_ptr<HistoryDatabase> database, int keepDays) {
    Stop();
    writer_ = std::make_unique<HistoryWriter>(
        std::move(database), this,
        HistoryWriter::Reports{
            [this](const QString& text) { output_.AppendChat(text + kCrLf, kRed); },
            [this](const QString& text) { output_.AppendChat(text + kCrLf, kYellow); }});
    keepDays_ = keepDays;
}

void HistoryKeeper::Stop() {
    retention_.stop();
    if (!writer_) return;
    HandOver();
    writer_->Stop();
    writer_.reset();
}

HistoryBot HistoryKeeper::Identity() const { return {settings_.strUser, settings_.strServer}; }

HistoryBatch& HistoryKeeper::Begin(HistoryKind kind, QStringView user, QStringView flags) {
    // A new account or server (new settings) begins a batch of its own.
    if (!batch_.Empty() && (batch_.Bot().account != settings_.strUser ||
                            batch_.Bot().server != settings_.strServer)) {
        HandOver();
    }
    if (batch_.Empty()) {
        batch_ = HistoryBatch(Identity());
        handOver_.start();
    } else if (batch_.Size() >= kHandOverAt) {
        HandOver();
        batch_ = HistoryBatch(Identity());
        handOver_.start();
    }
    // The coarse clock: a precise read costs a tenth of a line on a virtual machine, and the
    // rows' order is their arrival's whatever their times.
    batch_.Begin(CoarseEpochMSecs(), kind, channel_, user, flags);
    return batch_;
}

void HistoryKeeper::HandOver() {
    handOver_.stop();
    if (batch_.Empty() || !writer_) return;
    writer_->Add(std::exchange(batch_, HistoryBatch()));
}

void HistoryKeeper::Hear(const ChannelEvent& event) {
    if (!writer_) return;
    // Which rows are this bot's is known once the settings are read, at the first logon.
    if (event.kind == EventKind::kUniqueName && keepDays_ > 0 && !retention_.isActive()) {
        DeleteOld();
        retention_.start();
    }
    const std::optional<HistoryKind> kind = KindOf(event.kind);
    if (!kind) return;
    AppendPaneText(event, Begin(*kind, event.user, event.flags).Text());
}

void HistoryKeeper::Ask(std::function<void(HistoryDatabase* database)> job) {
    if (!writer_) return;
    // The job comes after every line heard before it.
    HandOver();
    writer_->Ask(std::move(job));
}

void HistoryKeeper::Search(const HistoryQuery& query, QObject* receiver,
                           std::function<void(const SearchAnswer&)> answer) {
    const QPointer<QObject> guard(receiver);
    const auto deliver = [this, guard, answer](SearchAnswer found) {
        // The answer is handed over on the bot's thread, where the receiver lives and dies.
        QMetaObject::invokeMethod(
            this,
            [guard, answer, found = std::move(found)] {
                if (guard) answer(found);
            },
            Qt::QueuedConnection);
    };
    if (!writer_) {
        deliver({{}, QStringLiteral("The history is off: the bot was started with --no-history.")});
        return;
    }
    Ask([query, deliver](HistoryDatabase* database) {
        SearchAnswer found;
        if (!database) {
            found.problem = QStringLiteral("The history cannot be opened now.");
        } else if (const auto problem = database->Search(query, &found.lines)) {
            found.problem = QStringLiteral("The history cannot be searched: %1").arg(*problem);
        }
        deliver(std::move(found));
    });
}

QStringList HistoryKeeper::Words() const { return {QStringLiteral("seen")}; }

void HistoryKeeper::RunCommand(const CommandText& line, quint64 link) {
    if (!line.Is(QLatin1String("seen")) && !line.StartsWith(QLatin1String("seen "))) return;
    const QString name = line.Argument(QLatin1String("seen ")).trimmed();
    if (name.isEmpty()) {
        outgoing_.SendChatText(QStringLiteral("Error: seen needs a name."), link);
        return;
    }
    AnswerSeen(name, link);
}

void HistoryKeeper::AnswerSeen(const QString& name, quint64 link) {
    const qsizetype row = roster_.FindIgnoringCase(name);
    if (row >= 0) {
        outgoing_.SendChatText(roster_.At(row).name % QStringLiteral(" is here."), link);
        return;
    }
    if (!writer_) {
        outgoing_.SendChatText(QStringLiteral("I have not seen ") % name % u'.', link);
        return;
    }
    const QString server = settings_.strServer;
    // The writer's thread ends before this object does; an answer posted to it is dropped if it
    // is gone by then.
    Ask([this, name, server, link](HistoryDatabase* database) {
        std::optional<SeenLine> seen;
        if (database) database->Seen(name, server, &seen);
        QMetaObject::invokeMethod(
            this,
            [this, name, seen, link] {
                const QString answer =
                    seen ? QString(seen->user % QStringLiteral(" was last seen in ") %
                                   seen->channel % u' ' %
                                   SpanText(QDateTime::currentMSecsSinceEpoch() - seen->timeMs) %
                                   QStringLiteral(" ago."))
                         : QString(QStringLiteral("I have not seen ") % name % u'.');
                outgoing_.SendChatText(answer, link);
            },
            Qt::QueuedConnection);
    });
}

QString HistoryKeeper::SpanText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms / 1000);
    const auto unit = [](qint64 count, const char* one) -> QString {
        return QString::number(count) % u' ' % QLatin1String(one) %
               (count == 1 ? QString() : QStringLiteral("s"));
    };
    if (seconds < 60) return unit(seconds, "second");
    if (seconds < 60 * 60) return unit(seconds / 60, "minute");
    if (seconds < 24 * 60 * 60) return unit(seconds / (60 * 60), "hour");
    return unit(seconds / (24 * 60 * 60), "day");
}

void HistoryKeeper::DeleteOld() {
    if (!writer_ || keepDays_ <= 0) return;
    const qint64 before = QDateTime::currentMSecsSinceEpoch() - keepDays_ * kDayMs;
    const HistoryBot bot = Identity();
    // One batch a job: the rows that came meanwhile are written between two batches.
    Ask([this, bot, before](HistoryDatabase* database) {
        if (!database) return;
        if (database->DeleteOlder(bot, before, kDeleteBatch) < kDeleteBatch) return;
        QMetaObject::invokeMethod(
            this, [this] { DeleteOld(); }, Qt::QueuedConnection);
    });
}

}  // namespace zarivok
