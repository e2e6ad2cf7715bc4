// Whatever a server sends goes through a bot with three scripts that use every part of the
// scripts' API (every event, commands for listed users and for anyone, every action, the list
// of users, timers, the store, exceptions) and with channel protection's lockdown and ban list
// on, and must keep these promises, checked the moment they could break:
// - every line the bot says is one line: it ends with CR LF and holds no other CR or LF;
// - channel protection kicks or bans nobody exempt: the bot itself, a listed user, the master
//   name, or a user whose latest line naming them had the flags 0x01, 0x02 or 0x08 (the scripts'
//   own kicks and bans, which say "script", may hit anybody);
// - no handler of a script runs after the script was unloaded.
//
// The input's first byte chooses which script, if any, is unloaded before the lines (its file
// removed, as an operator would; its three low bits, 0 to 2 naming one) and whether it comes back
// in the middle of them (its top bit); the rest are
// the server's lines, handed to the bot one at a time, so that the harness knows which line the
// bot is handling when something leaves. The bot is built once, logged in on a socket to a
// server on 127.0.0.1, and put back into the state of a fresh logon before every input.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "Breach.h"
#include "FuzzBot.h"
#include "bot/Bot.h"
#include "bot/WindowTexts.h"
#include "commands/UserDatabase.h"
#include "connection/Connection.h"
#include "connection/Outgoing.h"
#include "display/ChatPane.h"
#include "protocol/ChatEvent.h"
#include "protocol/LineFramer.h"
#include "scriptengine/JsRuntime.h"
#include "scripts/ScriptHost.h"

using namespace zarivok;
using zarivok::fuzz::Breach;
using zarivok::fuzz::NoTexts;
using zarivok::fuzz::Escaped;

namespace {

constexpr int kWaitMs = 5000;

const char* const kScripts[][2] = {
    {"a.js", R"js(
        var seen = 0;
        ['talk', 'emote', 'whisper', 'join', 'leave', 'flags', 'channel', 'info', 'error',
         'connected', 'disconnected'].forEach(function (name) {
            bot.on(name, function () {
                seen += 1;
                bot.print(name + ' ' + Array.prototype.slice.call(arguments).join('|'));
            });
        });
        bot.command('echo', function (user, argument) {
            bot.say(argument);
            bot.whisper(user, argument);
        });
        bot.command('hit', function (user, argument) {
            bot.kick(user + argument, 'script');
            bot.ban(argument, 'script');
        }, {anyone: true});
        bot.cancel(bot.every(100, function () { bot.say('never'); }));
    )js"},
    {"b.js", R"js(
        bot.on('talk', function (user, text, flags) {
            if (text.length % 5 === 3) throw new Error('talk ' + text);
            if (text.length % 5 === 4) throw text;
            if (text.length % 5 === 1) null.x;
        });
        bot.on('join', function (user, flags, product) {
            var users = bot.users();
            for (var i = 0; i < users.length; i += 1) bot.isListed(users[i].name);
            bot.store.set('last', {user: user, flags: flags, product: product, count: users.length});
        });
        bot.command('say2', function (user, argument) { bot.say('/me ' + argument); });
    )js"},
    {"c.js", R"js(
        bot.on('info', function (text) {
            bot.print(text + '\r\nsecond line');
            bot.store.set(text.slice(0, 20), [bot.name, bot.channel, bot.trigger]);
            if (text.length > 30) bot.store.remove(text.slice(0, 20));
        });
        bot.on('whisper', function (user, text) { bot.whisper(user, bot.store.get(text) || text); });
        bot.on('leave', function (user) { bot.after(100, function () { bot.say('gone ' + user); }); });
    )js"},
};
constexpr int kScriptCount = 3;

// The chat pane: only which script printed, and whether it had been unloaded. A script's line
// is one white run, "[time] [NAME] text"; a server's text never starts so in white.
class WatchingPane : public ChatPane {
  public:
    void AppendRun(const QString& text, ChatColour colour) override {
        if (unloaded.isEmpty() || colour != kWhite || !text.startsWith(u'[')) return;
        const qsizetype stamp = text.indexOf(u']');
        const QString mark = QStringLiteral("] [") + unloaded + QStringLiteral("] ");
        if (stamp >= 0 && QStringView(text).sliced(stamp).startsWith(mark)) {
            Breach("a handler ran after its script was unloaded", Escaped(text));
        }
    }
    void ReplaceAll(const QString&) override {}

    QString unloaded;
};

class Harness {
  public:
    Harness();
    int Run(const uint8_t* data, size_t size);

  private:
    void WriteScript(int index);
    void Feed(QStringView line);
    void OnSent(const QByteArray& bytes);
    bool IsExempt(const QString& name) const;

    QTemporaryDir profile_;
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    WatchingPane pane_;
    NoTexts texts_;
    std::unique_ptr<Bot> bot_;
    // Case-folded name -> the flags of the latest line naming that user.
    QHash<QString, int> flags_;
    // Talk may make scripts and commands say anything, kicks and bans included: protection's
    // promise is checked on the other lines, where nothing but protection kicks or bans.
    bool handlingTalk_ = false;
    qint64 clockMs_ = 0;
};

Harness::Harness() {
    if (!profile_.isValid() || !server_.listen(QHostAddress::LocalHost)) {
        Breach("cannot set the harness up");
    }
    const QDir folder(profile_.path());
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            Breach("cannot write a file of the profile");
        }
    };
    write("Config.ini", "[Login]\r\nUser=fuzzbot\r\nPass=secret\r\nServer=127.0.0.1:" +
                            QByteArray::number(server_.serverPort()) +
                            "\r\nHome=Lobby\r\n[Options]\r\nTrigger=!\r\nReconnect=0\r\n");
    write("Users.txt", "alice\r\nBoss\r\n");
    write("Protection.ini", "[Lockdown]\r\nEnabled=1\r\nReason=guard\r\n");
    write("Banlist.txt", "troll* guard\r\n*bot* guard\r\n");
    folder.mkdir("scripts");
    ProfilePaths paths = ProfilePaths::ForFolder(profile_.path());
    paths.logsFolder.clear();
    bot_ = std::make_unique<Bot>(pane_, texts_, paths);
    bot_->SetQuitHandler([] {});
    bot_->GetOutgoing().SetClock([this] { return clockMs_ += 3600 * 1000; });
    for (int i = 0; i < kScriptCount; ++i) WriteScript(i);
    bot_->Scripts().SetRuntimeFactory(&MakeJsRuntime);
    bot_->Scripts().Start();
    QObject::connect(&bot_->GetConnection().Socket(), &ChatSocket::DataSent,
                     [this](const QByteArray& bytes) { OnSent(bytes); });
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* next = server_.nextPendingConnection()) {
            peer_ = next;
            QObject::connect(peer_, &QTcpSocket::readyRead, peer_,
                             [socket = peer_] { socket->readAll(); });
        }
    });
    bot_->GetConnection().ConnectToServer();
    const QDeadlineTimer deadline(kWaitMs);
    while (!bot_->GetConnection().Socket().IsConnected() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!bot_->GetConnection().Socket().IsConnected()) Breach("the bot does not connect");
}

void Harness::WriteScript(int index) {
    QFile file(QDir(profile_.path()).filePath(QStringLiteral("scripts/") + kScripts[index][0]));
    const QByteArray source(kScripts[index][1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) {
        Breach("cannot write a script");
    }
}

bool Harness::IsExempt(const QString& name) const {
    const QString& own = bot_->strName();
    if (!own.isEmpty() && SameName(name, own)) return true;
    if (bot_->UserList().IsAuthorizedUser(name)) return true;
    return (flags_.value(name.toCaseFolded()) & (0x01 | 0x02 | 0x08)) != 0;
}

void Harness::OnSent(const QByteArray& bytes) {
    // The login handshake is the connection's own, three lines in one send.
    if (bytes.startsWith("\x03\x04")) return;
    if (!bytes.endsWith("\r\n") || bytes.count('\r') != 1 || bytes.count('\n') != 1) {
        Breach("a line said is not one line", Escaped(bytes));
    }
    if (handlingTalk_) return;
    const QString line = QString::fromUtf8(bytes.chopped(2));
    for (const char* command : {"/kick ", "/ban "}) {
        if (!line.startsWith(QLatin1String(command)) || !line.endsWith(QLatin1String(" guard"))) {
            continue;
        }
        const QString target = line.mid(
            qsizetype(std::strlen(command)),
            line.size() - qsizetype(std::strlen(command)) - qsizetype(std::strlen(" guard")));
        if (IsExempt(target)) {
            Breach("channel protection acted on a user it must leave alone", Escaped(line));
        }
    }
}

void Harness::Feed(QStringView line) {
    // The flags a line gives for the user it names count from the moment it is handled.
    const auto event = ParseChatEvent(line);
    handlingTalk_ = event && event->kind == EventKind::kTalk;
    if (event) {
        switch (event->kind) {
            case EventKind::kUser:
            case EventKind::kJoin:
            case EventKind::kFlags:
            case EventKind::kTalk:
            case EventKind::kEmote:
                flags_[event->user.toString().toCaseFolded()] = FlagsValue(event->flags);
                break;
            default:
                break;
        }
    }
    bot_->ProcessReceivedData(line.toUtf8() + "\r\n");
    handlingTalk_ = false;
}

int Harness::Run(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Most inputs keep every script: making a script's engine anew is the slow part.
    const int choice = data[0] & 0x07;
    const bool comesBack = (data[0] & 0x80) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size) - 1);

    // A fresh logon in Lobby, the scripts' handlers hearing it as any other.
    bot_->ForgetSession();
    flags_.clear();
    Feed(u"2010 NAME fuzzbot");
    Feed(u"1007 CHANNEL \"Lobby\"");
    ScriptHost& scripts = bot_->Scripts();
    QString removed;
    if (choice < kScriptCount) {
        removed = QString::fromLatin1(kScripts[choice][0]);
        QFile::remove(QDir(profile_.path()).filePath(QStringLiteral("scripts/") + removed));
        scripts.Reload(removed);
        pane_.unloaded = removed;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (comesBack && !removed.isEmpty() && i == lines.size() / 2) {
            pane_.unloaded.clear();
            WriteScript(choice);
            scripts.Reload(removed);
        }
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.contains('\r') || line.isEmpty()) continue;
        Feed(QString::fromUtf8(line));
    }
    if (!removed.isEmpty()) {
        pane_.unloaded.clear();
        WriteScript(choice);
        scripts.Reload(removed);
    }
    bot_->GetOutgoing().DropQueuedLines();
    zarivok::fuzz::EnsureConnected(*bot_, kWaitMs);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_scripts";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Harness harness;
    return harness.Run(data, size);
}
