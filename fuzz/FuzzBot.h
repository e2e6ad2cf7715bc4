#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "Breach.h"
#include "bot/Bot.h"
#include "bot/WindowTexts.h"
#include "connection/Connection.h"

namespace zarivok::fuzz {

// Window texts nobody reads.
class NoTexts : public WindowTexts {
  public:
    void SetCaption(const QString&) override {}
    void SetUserCount(const QString&) override {}
    void SetColumnHeader(const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
};

// An input may have closed the connection (a reconnect command, a dropped line): the next input
// starts connected again.
inline void EnsureConnected(Bot& bot, int waitMs) {
    ChatSocket& socket = bot.GetConnection().Socket();
    if (socket.GetState() == ChatSocket::State::Closed) bot.GetConnection().ConnectToServer();
    const QDeadlineTimer deadline(waitMs);
    while (!socket.IsConnected() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!socket.IsConnected()) Breach("the bot does not connect again");
}

}  // namespace zarivok::fuzz
