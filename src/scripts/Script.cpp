/*
 * Carries one script through its life and serves its engine. Load reads the file, makes the store
 * and the engine, and runs the source. From then on the host hands events to Fire and talk lines
 * to HearTalk; these walk the registered hooks in order and call the script through Run, bracketed
 * by the host's watchdog. What the script asks for arrives through the ScriptServices methods:
 * hooks and commands, lines to send (tagged so that their count in the send queue can be capped),
 * numbered timers, and its store. Failures pass through Report and SayRed, which throttles them
 * per script.
 */
#include "scripts/Script.h"

#include <QStringBuilder>
#include <algorithm>

#include "base/CoarseClock.h"
#include "base/ListFile.h"
#include "base/Texts.h"
#include "channel/RosterModel.h"
#include "commands/UserDatabase.h"
#include "connection/Connection.h"
#include "connection/Outgoing.h"
#include "display/ChatOutput.h"
#include "scripts/ScriptHost.h"
#include "settings/Settings.h"

namespace zarivok {
namespace {

// A pane line is one line: a line break inside the text would start another one.
QString OneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The command word at the start of text after the trigger: the word in any letter case, then
// the end or a blank. The argument is everything after that first blank, as typed.
std::optional<QString> CommandArgument(const QString& text, const QString& trigger,
                                       const QString& word) {
    // With trigger "!" and word "roll": "!ROLL 2d6" gives "2d6", "!roll" gives an empty argument,
    // and "!rolling" gives nothing. Only the first blank is taken off, so "!roll  2" gives " 2".
    if (!text.startsWith(trigger)) return std::nullopt;
    const QStringView rest = QStringView(text).sliced(trigger.size());
    if (!rest.startsWith(word, Qt::CaseInsensitive)) return std::nullopt;
    const QStringView after = rest.sliced(word.size());
    if (after.isEmpty()) return QString();
    if (after.front() != u' ') return std::nullopt;
    return after.sliced(1).toString();
}

}  // namespace

Script::Script(ScriptHost& host, QString name, QString path)
    : host_(host), name_(std::move(name)), path_(std::move(path)) {}

Script::~Script() {
    // The timers go first: none may fire into a runtime that is gone.
    timers_.clear();
    runtime_.reset();
}

bool Script::Load(const ScriptRuntimeFactory& factory) {
    const FileBytes read = ReadFileBytes(path_);
    // A file that cannot be read stops the load before any store or engine is made.
    if (read.problem) {
        SayRed(*read.problem);
        return false;
    }
    if (!factory) {
        SayRed(QStringLiteral("Script %1 cannot run: the script engine is missing.").arg(name_));
        return false;
    }
    // The store is made before the engine, so the script's top level can already use bot.store.
    store_ = std::make_unique<ScriptStore>(host_.DataFolder(), name_,
                                           [this](const QString& problem) { SayRed(problem); });
    // The script itself is the services object that the engine's bot calls into.
    runtime_ = factory(*this);
    if (!runtime_) {
        SayRed(QStringLiteral("Script %1 cannot run: the script engine could not be made.")
                   .arg(name_));
        return false;
    }
    Watchdog& watchdog = host_.Watch();
    watchdog.Begin(*runtime_);
    const std::optional<ScriptError> error = runtime_->Load(QString::fromUtf8(read.bytes), name_);
    // End tells whether the watchdog stopped the code. An interruption is reported as such, in
    // place of any error the load returned.
    const bool interrupted = watchdog.End();
    if (interrupted || error) {
        Report(interrupted ? std::optional<ScriptError>(ScriptError{{}, 0, true}) : error);
        // Nothing of a script that did not load may run later.
        timers_.clear();
        hooks_.clear();
        // commands_ goes back to 0 so HasCommands says false; the engine itself is kept.
        commands_ = 0;
        return false;
    }
    return true;
}

void Script::Run(int function, const QVariantList& arguments) {
    // A script whose engine was never made runs nothing.
    if (!runtime_) return;
    Watchdog& watchdog = host_.Watch();
    watchdog.Begin(*runtime_);
    const std::optional<ScriptError> error = runtime_->Call(function, arguments);
    if (watchdog.End()) {
        // Without Resume the engine would stay interrupted for every later call. The call's own
        // error is dropped in favour of the stopped message.
        runtime_->Resume();
        Report(ScriptError{{}, 0, true});
        return;
    }
    Report(error);
}

void Script::Report(const std::optional<ScriptError>& error) {
    if (!error) return;
    if (error->interrupted) {
        SayRed(QStringLiteral("Script %1 was stopped after 1 second.").arg(name_));
        return;
    }
    QString line = QStringLiteral("Script %1: %2").arg(name_, error->message);
    // A line of 0 means none was found in the stack, so it is left out.
    if (error->line > 0) line += QStringLiteral(" (line %1)").arg(error->line);
    SayRed(line);
}

void Script::SayRed(const QString& line) {
    // Kept even when the line is not said, so the front ends' list shows the newest problem. With
    // failures at 0, 400 and 1000 ms, the first and third are said and the second is only kept.
    lastError_ = line;
    // One line a second at most, this script's own: a flood of failures hides nobody else's.
    const qint64 now = CoarseMonotonicMs();
    if (now - lastReportMs_ < kReportIntervalMs) return;
    lastReportMs_ = now;
    host_.Output().AppendChat(OneLine(line) + kCrLf, kRed);
    // The lists of the front ends show the last problem too.
    Q_EMIT host_.StatesChanged();
}

void Script::Fire(ScriptEvent event, const QVariantList& arguments) {
    // By index: a handler cannot register another while the list is walked, but the count is
    // read each time round all the same.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        const Hook& hook = hooks_[i];
        // Only event handlers run here: a command's hook also carries kTalk, and its non-empty
        // word tells it apart.
        if (hook.word.isEmpty() && hook.event == event) Run(hook.function, arguments);
    }
}

void Script::HearTalk(const QVariantList& talk, bool listed) {
    const QString& trigger = host_.GetSettings().strTrigger;
    const QString user = talk.at(0).toString();
    const QString text = talk.at(1).toString();
    for (size_t i = 0; i < hooks_.size(); ++i) {
        const Hook hook = hooks_[i];
        // Talk handlers get the whole line (user, text, flags). A command gets the user and its
        // argument, and only from a listed speaker unless it was registered for anyone.
        if (hook.word.isEmpty()) {
            if (hook.event == ScriptEvent::kTalk) Run(hook.function, talk);
            continue;
        }
        if (!listed && !hook.anyone) continue;
        if (const auto argument = CommandArgument(text, trigger, hook.word)) {
            Run(hook.function, {user, *argument});
        }
    }
}

bool Script::HasWord(const QString& word) const {
    return std::any_of(hooks_.begin(), hooks_.end(), [&word](const Hook& hook) {
        // Only commands count, and letter case is ignored, as CommandArgument ignores it.
        return !hook.word.isEmpty() && hook.word.compare(word, Qt::CaseInsensitive) == 0;
    });
}

std::optional<ScriptFailure> Script::On(const QString& event, int function) {
    const std::optional<ScriptEvent> known = ScriptEventNamed(event);
    if (!known) {
        // Nothing is registered for an unknown event name.
        return ScriptFailure{ScriptFailure::Kind::kTypeError,
                             QStringLiteral("bot.on: there is no event \"%1\"").arg(event)};
    }
    hooks_.push_back({*known, {}, false, function});
    return std::nullopt;
}

std::optional<ScriptFailure> Script::Command(const QString& word, int function, bool anyone) {
    // A word with a blank could never match, because CommandArgument needs a blank or the end
    // right after the word.
    if (word.isEmpty() || word.contains(u' ') || word.contains(u'\r') || word.contains(u'\n')) {
        return ScriptFailure{ScriptFailure::Kind::kError,
                             QStringLiteral("bot.command: a word is one or more characters "
                                            "without blanks")};
    }
    // A word that is already held is refused, and the host names who holds it.
    if (const std::optional<QString> owner = host_.WordOwner(word)) {
        return ScriptFailure{
            ScriptFailure::Kind::kError,
            QStringLiteral("bot.command: \"%1\" is taken by %2").arg(word, *owner)};
    }
    hooks_.push_back({ScriptEvent::kTalk, word, anyone, function});
    // Counted for HasCommands.
    ++commands_;
    return std::nullopt;
}

qsizetype Script::WaitingLines() {
    Outgoing& out = host_.GetOutgoing();
    // Tags whose lines have all left are forgotten; what the queue drops (a closed connection)
    // leaves with them.
    std::erase_if(tags_, [&out](quint64 tag) { return !out.IsWaiting(tag); });
    qsizetype waiting = 0;
    // The count is per tag, so one tag may stand for more than one line.
    for (const quint64 tag : tags_) waiting += out.WaitingLines(tag);
    return waiting;
}

bool Script::Send(const QString& line) {
    // Not logged in, or 20 of this script's lines still waiting: nothing is sent, and the script's
    // say or whisper returns false.
    if (!host_.LoggedIn() || WaitingLines() >= kMaxWaitingLines) return false;
    Outgoing& out = host_.GetOutgoing();
    const quint64 tag = out.NewTag();
    out.SendChatText(line, host_.GetConnection().ReplyLink(), tag);
    // Still queued: the tag is kept for the count. Otherwise the line counts as sent only when the
    // host's last sent tag is this one.
    if (out.IsWaiting(tag)) {
        tags_.push_back(tag);
        return true;
    }
    return host_.LastSentTag() == tag;
}

bool Script::Say(const QString& text) { return Send(text); }

bool Script::Whisper(const QString& user, const QString& text) {
    return Send(QStringLiteral("/w ") % user % u' ' % text);
}

bool Script::Kick(const QString& user, const QString& reason) {
    // Without a reason no trailing blank is sent: "/kick name".
    return Send(reason.isEmpty() ? QStringLiteral("/kick ") + user
                                 : QStringLiteral("/kick ") % user % u' ' % reason);
}

bool Script::Ban(const QString& user, const QString& reason) {
    return Send(reason.isEmpty() ? QStringLiteral("/ban ") + user
                                 : QStringLiteral("/ban ") % user % u' ' % reason);
}

QString Script::BotName() const { return host_.OwnName(); }
QString Script::Channel() const { return host_.CurrentChannel(); }
QString Script::Trigger() const { return host_.GetSettings().strTrigger; }

QList<ScriptUser> Script::Users() const {
    QList<ScriptUser> users;
    const QList<RosterEntry>& entries = host_.Roster().Entries();
    users.reserve(entries.size());
    for (const RosterEntry& entry : entries) users.append({entry.name, entry.flags, entry.product});
    return users;
}

bool Script::IsListed(const QString& name) const { return host_.UserList().IsAuthorizedUser(name); }

void Script::Print(const QString& text) {
    ChatOutput& out = host_.Output();
    // Printed in white after the time stamp as "[name] text", always on one line.
    out.AppendChat(out.TimeStamp() % u'[' % name_ % QStringLiteral("] ") % OneLine(text) % kCrLf,
                   kWhite);
}

std::optional<ScriptFailure> Script::StartTimer(int ms, int function, bool repeat, int* id) {
    // Anything under 100 ms is refused as a RangeError, and no timer or number is spent.
    if (ms < kShortestTimerMs) {
        return ScriptFailure{
            ScriptFailure::Kind::kRangeError,
            QStringLiteral("a timer's interval is at least %1 ms").arg(kShortestTimerMs)};
    }
    *id = ++nextTimer_;
    // Numbers start at 1 and are not reused. operator[] makes the entry, which owns its QTimer.
    Timer& timer = timers_[*id];
    timer.timer = std::make_unique<QTimer>();
    timer.timer->setSingleShot(!repeat);
    timer.function = function;
    timer.repeat = repeat;
    // The lambda holds the number, not the entry: the entry may be erased before the timer fires,
    // so TimerFired looks it up again.
    QObject::connect(timer.timer.get(), &QTimer::timeout,
                     [this, timerId = *id] { TimerFired(timerId); });
    timer.timer->start(ms);
    return std::nullopt;
}

void Script::TimerFired(int id) {
    const auto found = timers_.find(id);
    // A number no longer held (a cancelled timer, or a one-shot already done) is ignored.
    if (found == timers_.end()) return;
    const int function = found->second.function;
    if (!found->second.repeat) {
        // Done before its function runs, which may start or cancel timers of its own. The
        // QTimer is deleted later: this runs inside its own signal.
        found->second.timer.release()->deleteLater();
        timers_.erase(found);
        Run(function, {});
        // Forgotten only after the call, so the runtime still knows the function while it runs.
        if (runtime_) runtime_->Forget(function);
        return;
    }
    // A repeating timer keeps its entry and its function until CancelTimer.
    Run(function, {});
}

void Script::CancelTimer(int id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    // Never deleted at once: a timer may cancel itself from its own function.
    found->second.timer->stop();
    found->second.timer.release()->deleteLater();
    const int function = found->second.function;
    timers_.erase(found);
    // The function goes with its timer, so a stale number cannot reach it through Call.
    if (runtime_) runtime_->Forget(function);
}

std::optional<QJsonValue> Script::StoreGet(const QString& key) const {
    // Before Load makes the store, nothing is found.
    return store_ ? store_->Get(key) : std::nullopt;
}

std::optional<ScriptFailure> Script::StoreSet(const QString& key, const QJsonValue& value) {
    // A false from Set means the store refused to grow; without a store the same failure comes
    // back.
    if (store_ && store_->Set(key, value)) return std::nullopt;
    return ScriptFailure{ScriptFailure::Kind::kError,
                         QStringLiteral("bot.store.set: the store would grow beyond 1 MiB")};
}

void Script::StoreRemove(const QString& key) {
    if (store_) store_->Remove(key);
}

}  // namespace zarivok
