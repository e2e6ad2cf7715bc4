/*
 * Watches the scripts folder every kPollMs and keeps one entry per .js file, by name. Each script
 * is loaded, reloaded or unloaded on its own as its file appears, changes or goes. Poll compares
 * Look's snapshot of size, change time and inode with what each entry last saw, then calls Unload
 * and Load. Those bump generation_, so ForEachScript, which walks a snapshot of scripts for each
 * event Hear passes on, can skip one removed under it. A failed load keeps its entry and error, so
 * States lists it too. Stop, also run by the destructor, unloads every entry in name order.
 */
#include "scripts/ScriptHost.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

#include "base/ProfilePaths.h"
#include "base/Texts.h"
#include "commands/CommandInterpreter.h"
#include "commands/CommandText.h"
#include "commands/UserDatabase.h"
#include "connection/Connection.h"
#include "connection/Outgoing.h"
#include "display/ChatOutput.h"
#include "scripts/Script.h"
#include "settings/Settings.h"

namespace zarivok {
namespace {

// The one command word the host answers itself; WordOwner reports it, in any letter case, as the
// bot's.
constexpr char kScriptsWord[] = "scripts";

}  // namespace

ScriptHost::ScriptHost(const Parts& parts)
    : paths_(parts.paths),
      output_(parts.output),
      connection_(parts.connection),
      outgoing_(parts.outgoing),
      roster_(parts.roster),
      users_(parts.users),
      commands_(parts.commands),
      settings_(parts.settings),
      ownName_(parts.ownName),
      channel_(parts.channel) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ScriptHost::Poll);
    // Keeps the tag of each line the send queue lets out, for LastSentTag.
    connect(&outgoing_, &Outgoing::LineSent, this, [this](quint64 tag) { lastSentTag_ = tag; });
}

ScriptHost::~ScriptHost() { Stop(); }

const QString& ScriptHost::DataFolder() const { return paths_.scriptDataFolder; }

Watchdog& ScriptHost::Watch() {
    // Made with the first script: a bot without scripts runs no thread for them.
    if (!watchdog_) watchdog_ = std::make_unique<Watchdog>();
    return *watchdog_;
}

// The flag alone is not enough: it is set on the unique-name event and cleared on close, and the
// socket is asked as well.
bool ScriptHost::LoggedIn() const { return loggedIn_ && connection_.Socket().IsConnected(); }

void ScriptHost::Start() {
    if (started_) return;
    started_ = true;
    // Polls at once, so the scripts already there load now rather than a kPollMs tick later.
    Poll();
    poll_.start();
}

void ScriptHost::Stop() {
    poll_.stop();
    started_ = false;
    // In name order, as they were loaded.
    while (!entries_.empty()) {
        // A copy, because Unload erases the entry, and with it the key a reference would point to.
        const QString name = entries_.begin()->first;
        if (entries_.begin()->second.script) {
            Unload(name);
        } else {
            // An entry whose script failed is dropped without a message and without bumping
            // generation_.
            entries_.erase(entries_.begin());
        }
    }
}

std::map<QString, ScriptHost::Seen> ScriptHost::Look() const {
    std::map<QString, Seen> found;
    const QDir folder(paths_.scriptsFolder);
    // No folder gives an empty map, which Poll treats as every script gone.
    if (!folder.exists()) return found;
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.js")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        Seen seen{file.size(), file.lastModified(), 0};
        struct stat status {};
        // The inode tells apart a file replaced under the same name with the same size and time;
        // if stat fails it stays 0.
        if (::stat(QFile::encodeName(file.filePath()).constData(), &status) == 0) {
            seen.inode = static_cast<quint64>(status.st_ino);
        }
        found[file.fileName()] = seen;
    }
    return found;
}

void ScriptHost::Poll() {
    const std::map<QString, Seen> now = Look();
    bool changed = false;
    // Gone first, then new or changed ones, each in name order.
    for (auto it = entries_.begin(); it != entries_.end();) {
        const QString name = it->first;
        // The iterator moves on before the current entry may be erased, so erasing it does not
        // break the walk.
        ++it;
        if (now.count(name) == 0) {
            if (entries_[name].script) {
                Unload(name);
            } else {
                entries_.erase(name);
            }
            changed = true;
        }
    }
    for (const auto& [name, seen] : now) {
        const auto known = entries_.find(name);
        // Unchanged files are left alone, loaded or failed. A changed one is unloaded first, while
        // a failed one is loaded over, since Load reuses the entry.
        if (known != entries_.end() && known->second.seen == seen) continue;
        if (known != entries_.end() && known->second.script) Unload(name);
        Load(name, seen);
        changed = true;
    }
    if (changed) Q_EMIT StatesChanged();
}

void ScriptHost::Load(const QString& name, const Seen& seen) {
    // operator[] makes the entry for a new file, and it stays even if loading fails, so States
    // shows the file with its error.
    Entry& entry = entries_[name];
    entry.seen = seen;
    entry.lastError.clear();
    auto script = std::make_unique<Script>(*this, name, QDir(paths_.scriptsFolder).filePath(name));
    if (!script->Load(factory_)) {
        entry.lastError = script->LastError();
        entry.script.reset();
        return;
    }
    entry.script = std::move(script);
    // Only a successful load counts as a change for ForEachScript walks.
    ++generation_;
    output_.AppendChat(QStringLiteral("Script ") % name % QStringLiteral(" loaded.") % kCrLf,
                       kGreen);
}

void ScriptHost::Unload(const QString& name) {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return;
    const bool wasLoaded = found->second.script != nullptr;
    // Its timers, handlers and engine go with it; its store is written.
    entries_.erase(found);
    // Counted even for an entry that never loaded, though only a loaded one is announced.
    ++generation_;
    if (wasLoaded) {
        output_.AppendChat(QStringLiteral("Script ") % name % QStringLiteral(" unloaded.") % kCrLf,
                           kYellow);
    }
}

void ScriptHost::Reload(const QString& name) {
    // The folder is looked at now, not at the next tick, so the Seen stored is current. A file
    // that has gone is unloaded and not loaded again.
    const std::map<QString, Seen> now = Look();
    const auto file = now.find(name);
    if (entries_.count(name) && entries_[name].script) Unload(name);
    if (file != now.end()) Load(name, file->second);
    // Emitted every time, even when nothing was there to load.
    Q_EMIT StatesChanged();
}

QList<ScriptState> ScriptHost::States() const {
    QList<ScriptState> states;
    for (const auto& [name, entry] : entries_) {
        states.append({name, entry.script != nullptr,
                       entry.script ? entry.script->LastError() : entry.lastError});
    }
    return states;
}

std::optional<QString> ScriptHost::WordOwner(const QString& word) const {
    // Built-in words and the scripts word are checked before any script, so no script is reported
    // as owning them.
    if (word.compare(QLatin1String(kScriptsWord), Qt::CaseInsensitive) == 0 ||
        commands_.IsBuiltInWord(word)) {
        return QStringLiteral("the bot");
    }
    for (const auto& [name, entry] : entries_) {
        // The first script in name order that has the word wins.
        if (entry.script && entry.script->HasWord(word)) return name;
    }
    return std::nullopt;
}

template <typename Call>
void ScriptHost::ForEachScript(Call call) {
    // The list is taken first and looked at again only when a script was loaded or unloaded
    // meanwhile: a script's code never lets events run, but the walk does not rely on it.
    QVarLengthArray<Script*, 16> scripts;
    for (const auto& [name, entry] : entries_) {
        if (entry.script) scripts.append(entry.script.get());
    }
    const quint64 generation = generation_;
    for (Script* script : scripts) {
        if (generation_ != generation) {
            // Only after a load or unload is the pointer checked against the current entries;
            // otherwise the walk does no lookup.
            const bool still = std::any_of(
                entries_.begin(), entries_.end(),
                [script](const auto& entry) { return entry.second.script.get() == script; });
            if (!still) continue;
        }
        call(*script);
    }
}

void ScriptHost::Hear(const ChannelEvent& event) {
    // The bot's own events keep their order with or without scripts: with none loaded, nothing
    // below runs but this test.
    if (event.kind == EventKind::kUniqueName) loggedIn_ = true;
    // Taken before kClosed clears the flag, so Disconnected fires only when a login came first,
    // and a connection closed before login tells scripts nothing.
    const bool wasLoggedIn = loggedIn_;
    if (event.kind == EventKind::kClosed) loggedIn_ = false;
    if (entries_.empty()) return;

    const auto fire = [this](ScriptEvent kind, const QVariantList& arguments) {
        ForEachScript([&](Script& script) { script.Fire(kind, arguments); });
    };
    const QString user = event.user.toString();
    switch (event.kind) {
        case EventKind::kTalk: {
            const QVariantList talk{user, event.text.toString(), FlagsValue(event.flags)};
            // The user database is asked only when some script has a command to answer.
            std::optional<bool> listed;
            ForEachScript([&](Script& script) {
                // The first script with commands makes the one lookup. Scripts without commands
                // that come ahead of it in name order are handed false.
                if (!listed && script.HasCommands()) listed = users_.IsAuthorizedUser(event.user);
                script.HearTalk(talk, listed.value_or(false));
            });
            return;
        }
        case EventKind::kEmote:
            fire(ScriptEvent::kEmote, {user, event.text.toString(), FlagsValue(event.flags)});
            return;
        case EventKind::kWhisperFrom:
            fire(ScriptEvent::kWhisper, {user, event.text.toString()});
            return;
        case EventKind::kJoin:
            fire(ScriptEvent::kJoin,
                 {user, FlagsValue(event.flags), ProductCode(event.product).toString()});
            return;
        case EventKind::kLeave:
            fire(ScriptEvent::kLeave, {user});
            return;
        case EventKind::kFlags:
            fire(ScriptEvent::kFlags, {user, FlagsValue(event.flags)});
            return;
        case EventKind::kChannel:
            fire(ScriptEvent::kChannel, {event.text.toString()});
            return;
        case EventKind::kInfo:
            fire(ScriptEvent::kInfo, {event.text.toString()});
            return;
        case EventKind::kError:
            fire(ScriptEvent::kError, {event.text.toString()});
            return;
        case EventKind::kUniqueName:
            fire(ScriptEvent::kConnected, {user});
            return;
        case EventKind::kClosed:
            if (wasLoggedIn) fire(ScriptEvent::kDisconnected, {});
            return;
        default:
            return;
    }
}

void ScriptHost::RunCommand(const CommandText& line, quint64 link) {
    // Any other word is not this host's to answer.
    if (!line.Is(QLatin1String(kScriptsWord))) return;
    QStringList loaded;
    for (const auto& [name, entry] : entries_) {
        if (entry.script) loaded.append(name);
    }
    // Only loaded scripts are named, in name order, e.g. "Scripts: a.js, quotes.js.", and failed
    // ones are left out.
    outgoing_.SendChatText(
        loaded.isEmpty() ? QStringLiteral("Scripts: none.")
                         : QStringLiteral("Scripts: ") % loaded.join(QStringLiteral(", ")) % u'.',
        link);
}

QStringList ScriptHost::Words() const { return {QLatin1String(kScriptsWord)}; }

}  // namespace zarivok
