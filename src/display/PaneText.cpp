#include "display/PaneText.h"

#include <QStringBuilder>

namespace zarivok {

QString PaneHead(EventKind kind, QStringView user) {
    switch (kind) {
        case EventKind::kTalk:
            return u'<' % user % QStringLiteral("> ");
        case EventKind::kWhisperFrom:
            return QLatin1String(kWhisperFromHead) % user % QStringLiteral("> ");
        case EventKind::kWhisperTo:
            return QLatin1String(kWhisperToHead) % user % QStringLiteral("> ");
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
            return QLatin1String(kNoticeHead) % event.user % QLatin1String(kJoinedUsing) %
                   event.product % u'.';
        case EventKind::kLeave:
            return QLatin1String(kNoticeHead) % event.user % QLatin1String(kLeftChannel);
        case EventKind::kBroadcast:
        case EventKind::kInfo:
        case EventKind::kError:
            return event.text.toString();
        case EventKind::kChannel:
            return QLatin1String(kJoinedChannel) % event.text;
        case EventKind::kChannelFull:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" is full");
        case EventKind::kChannelMissing:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" does not exist");
        case EventKind::kChannelRestricted:
            return QStringLiteral("Channel ") % event.text % QStringLiteral(" is restricted");
        case EventKind::kUniqueName:
            return QLatin1String(kLoggedInAs) % event.user;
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

QString OwnLineText(const QString& name, const QString& text) {
    return u'<' % name % QStringLiteral("> ") % text;
}

}  // namespace zarivok
