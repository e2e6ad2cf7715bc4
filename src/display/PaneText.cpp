#include "display/PaneText.h"

#include <QStringBuilder>

namespace zarivok {

QString PaneHead(EventKind kind, QStringView user) {
    switch (kind) {
        case EventKind::kTalk:
            return u'<' % user % QStringLiteral("> ");
        case EventKind::kWhisperFrom:
            return QStringLiteral("<From: ") % user % QStringLiteral("> ");
        case EventKind::kWhisperTo:
            return QStringLiteral("<To: ") % user % QStringLiteral("> ");
        default:
            return {};
    }
}

std::optional<QString> PaneText(const ChatEvent& event) {
    switch (event.kind) {
        case EventKind::kTalk:
        case EventKind::kWhisperFrom:
        case EventKind::kWhisperTo:
            return PaneHead(event.kind, event.user) % event.text;
        case EventKind::kEmote:
            return u'<' % event.user % u' ' % event.text % u'>';
        case EventKind::kJoin:
            return QStringLiteral("-- ") % event.user %
                   QStringLiteral(" has joined the channel using ") % event.product % u'.';
        case EventKind::kLeave:
            return QStringLiteral("-- ") % event.user % QStringLiteral(" has left the channel.");
        case EventKind::kBroadcast:
        case EventKind::kInfo:
        case EventKind::kError:
            return event.text.toString();
        case EventKind::kChannel:
            return QStringLiteral("Joined Channel: ") % event.text;
        case EventKind::kChannelFull:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" is full");
        case EventKind::kChannelMissing:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" does not exist");
        case EventKind::kChannelRestricted:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" is restricted");
        case EventKind::kUniqueName:
            return QStringLiteral("Successfully logged in as ") % event.user;
        case EventKind::kLoginRefused:
            return QStringLiteral("Your Login is Incorrect");
        case EventKind::kUser:
        case EventKind::kFlags:
        case EventKind::kChannelLeft:
        case EventKind::kConnected:
        case EventKind::kClosed:
            return std::nullopt;
    }
    return std::nullopt;
}

TalkColours TalkColoursFor(QStringView flags) {
    // A 2 in the fourth place (channel operator) shows the whole line white, a 1 there (server
    // administrator) cyan.
    if (flags.mid(3, 2) == u"2") return {kWhite, kWhite};
    if (flags.mid(3, 1) == u"1") return {kCyan, kCyan};
    return {kYellow, kWhite};
}

QString OwnLineText(const QString& name, const QString& text) {
    return u'<' % name % QStringLiteral("> ") % text;
}

}  // namespace zarivok
