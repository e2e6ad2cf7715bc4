/*
 * Sends the bot's lines through a flood-limited queue. Enqueue checks the connection and hands the
 * text to SendQueue. It then arms a single-shot pump timer for the moment the next waiting line
 * fits the budget. The queue calls back Transmit, which writes the encoded line and CRLF to the
 * socket, reports tagged lines and echoes ordinary talk. A one-second timer counts ticks toward
 * the anti-idle line.
 */
#include "connection/Outgoing.h"

#include <QElapsedTimer>

#include "base/PauseTicks.h"
#include "base/TextCodec.h"
#include "base/Texts.h"
#include "connection/Connection.h"
#include "display/ChatOutput.h"
#include "settings/Settings.h"

namespace zarivok {
namespace {

// Each call starts a fresh timer, so its reference point is now, read on the monotonic clock.
qint64 MonotonicMs() {
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

}  // namespace

// The queue reads time through a lambda over clock_, so a clock given later by SetClock is the one
// it uses.
Outgoing::Outgoing(Connection& connection, ChatOutput& output, const Settings& settings,
                   const QString& ownName)
    : connection_(connection),
      output_(output),
      settings_(settings),
      ownName_(ownName),
      clock_(&MonotonicMs),
      queue_([this] { return clock_(); },
             [this](const QString& line, quint64 tag) { Transmit(line, tag); }) {
    // The pump is single-shot: ArmPump restarts it after each pump with the wait the queue
    // reports.
    pump_.setSingleShot(true);
    connect(&pump_, &QTimer::timeout, this, &Outgoing::PumpQueue);
    antiIdle_.setInterval(kAntiIdleTickMs);
    connect(&antiIdle_, &QTimer::timeout, this, &Outgoing::AntiIdle_Timer);
    antiIdle_.start();
}

void Outgoing::SendChatText(const QString& text) { Enqueue(text, 0); }

void Outgoing::Enqueue(const QString& text, quint64 tag) {
    // A program that is ending neither says anything nor connects for it.
    if (connection_.IsEnding()) return;
    if (connection_.Socket().IsConnected()) {
        const int dropped = queue_.Enqueue(text, tag);
        if (dropped > 0) {
            output_.AppendChat(QStringLiteral("Too much to say at once: %1 line(s) dropped, %2 "
                                              "still waiting to be sent.")
                                       .arg(dropped)
                                       .arg(queue_.Pending()) +
                                   kCrLf,
                               kRed);
        }
        ArmPump();
        return;
    }
    // While disconnected, the text is not queued; it is dropped and a reconnect begins instead.
    output_.AppendChat(QLatin1String(kReconnecting) + kCrLf, kWhite);
    connection_.CloseConnection();
    connection_.ConnectToServer();
}

void Outgoing::SendChatText(const QString& text, quint64 link) { SendChatText(text, link, 0); }

void Outgoing::SendChatText(const QString& text, quint64 link, quint64 tag) {
    // A link of 0 means nothing was open when the handler began, so the reply is sent like any
    // other line.
    if (link == 0 || connection_.IsLinkOpen(link)) {
        Enqueue(text, tag);
        return;
    }
    if (connection_.IsEnding()) return;
    output_.AppendChat(
        QStringLiteral("Not sent, the connection it answers has closed: ") + text + kCrLf, kRed);
}

void Outgoing::Transmit(const QString& line, quint64 tag) {
    // The queue is emptied whenever the connection goes, so this only fails on a socket that
    // broke a moment ago; its error event follows.
    if (!connection_.Socket().SendData(EncodeText(line) + "\r\n")) return;
    if (tag != 0) emit LineSent(tag);
    // A line starting with "/" is a server command: it still reports LineSent, but it is not
    // echoed and Said is not emitted.
    if (line.startsWith(u'/')) return;
    output_.AppendChat(output_.TimeStamp() + u'<' + ownName_ + u'>', kCyan, u' ' + line + kCrLf,
                       kWhite);
    emit Said(line);
}

void Outgoing::Send(const QString& text) {
    SendChatText(text);
    LetEventsRun();
}

void Outgoing::DropQueuedLines() {
    queue_.Clear();
    pump_.stop();
}

void Outgoing::Shutdown() {
    antiIdle_.stop();
    DropQueuedLines();
}

void Outgoing::PumpQueue() {
    queue_.Pump();
    ArmPump();
}

void Outgoing::ArmPump() {
    const qint64 wait = queue_.MsUntilNextSend();
    // A negative wait means nothing is waiting.
    if (wait < 0) {
        pump_.stop();
    } else {
        // The cap keeps the int cast in range. A wait of 90000 ms fires at 60000 ms, and the pump
        // then re-arms with what remains.
        pump_.start(static_cast<int>(std::min<qint64>(wait, 60000)));
    }
}

void Outgoing::AntiIdle_Timer() {
    ++lngIdleCount_;
    // At 120 ticks of 1000 ms each, the line goes out every two minutes. The count restarts only
    // after it is sent.
    if (lngIdleCount_ < kAntiIdleTicks) return;
    SendChatText(QStringLiteral("/me -- ") + settings_.strIdleMsg + QStringLiteral(" -- ") +
                 Signature() + QStringLiteral(" --"));
    lngIdleCount_ = 0;
}

}  // namespace zarivok
