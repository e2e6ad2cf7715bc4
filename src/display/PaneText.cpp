/*
 * Builds the text of the chat pane's line for each event kind, without stamp or line end. The
 * Append functions write into a caller's buffer, such as a history batch's text, and the
 * value-returning functions wrap them. Heads for talk and whispers share one builder with the full
 * line text, so the chat view and the history write the same shapes. The kNoticeHead and related
 * constants are also what the day log reader matches against.
 */
#include "display/PaneText.h"

#include <QStringBuilder>

namespace zarivok {

// Kinds other than talk and the two whispers append nothing, so PaneHead returns an empty string
// for them.
void AppendPaneHead(EventKind kind, QStringView user, QString& out) {
    switch (kind) {
        case EventKind::kTalk:
            // For user "bob": "<bob> ".
            out += u'<' % user % QStringLiteral("> ");
            return;
        case EventKind::kWhisperFrom:
            out += QLatin1String(kWhisperFromHead) % user % QStringLiteral("> ");
            return;
        case EventKind::kWhisperTo:
            out += QLatin1String(kWhisperToHead) % user % QStringLiteral("> ");
            return;
        default:
            return;
    }
}

QString PaneHead(EventKind kind, QStringView user) {
    QString head;
    AppendPaneHead(kind, user, head);
    return head;
}

bool AppendPaneText(const ChatEvent& event, QString& out) {
    switch (event.kind) {
        case EventKind::kTalk:
        case EventKind::kWhisperFrom:
        case EventKind::kWhisperTo:
            // The head and then the text, e.g. "<From: bob> hi"; no time stamp or line end.
            AppendPaneHead(event.kind, event.user, out);
            out += event.text;
            return true;
        case EventKind::kEmote:
            // For user "bob" waving: "<bob waves>". The day log reader tells this from talk by the
            // blank after the name and the closing '>'.
            out += u'<' % event.user % u' ' % event.text % u'>';
            return true;
        case EventKind::kJoin:
            // For example "-- bob has joined the channel using " followed by the product and a
            // full stop.
            out += QLatin1String(kNoticeHead) % event.user % QLatin1String(kJoinedUsing) %
                   event.product % u'.';
            return true;
        case EventKind::kLeave:
            out += QLatin1String(kNoticeHead) % event.user % QLatin1String(kLeftChannel);
            return true;
        case EventKind::kBroadcast:
        case EventKind::kInfo:
        case EventKind::kError:
            out += event.text;
            return true;
        case EventKind::kChannel:
            out += QLatin1String(kJoinedChannel) % event.text;
            return true;
        case EventKind::kChannelFull:
            // The channel's name travels in event.text for these refused joins.
            out += QStringLiteral("Channel ") % event.text % QStringLiteral(" is full");
            return true;
        case EventKind::kChannelMissing:
            out += QStringLiteral("Channel ") % event.text % QStringLiteral(" does not exist");
            return true;
        case EventKind::kChannelRestricted:
            out += QStringLiteral("Channel ") % event.text % QStringLiteral(" is restricted");
            return true;
        case EventKind::kUniqueName:
            out += QLatin1String(kLoggedInAs) % event.user;
            return true;
        case EventKind::kLoginRefused:
            out += QStringLiteral("Your Login is Incorrect");
            return true;
        case EventKind::kUser:
        case EventKind::kFlags:
        case EventKind::kChannelLeft:
        case EventKind::kConnected:
        case EventKind::kClosed:
            // Kinds the pane writes no line for append nothing and report false.
            return false;
    }
    // Reached only for a value outside the listed kinds.
    return false;
}

std::optional<QString> PaneText(const ChatEvent& event) {
    QString text;
    if (!AppendPaneText(event, text)) return std::nullopt;
    return text;
}

TalkColours TalkColoursFor(QStringView flags) {
    // A 2 in the fourth place (channel operator) shows the whole line white, a 1 there (server
    // administrator) cyan.
    if (flags.mid(3, 2) == u"2") return {kWhite, kWhite};
    // Flags "0002" give white name and text, "0001" cyan for both, and "0000" yellow name with
    // white text.
    if (flags.mid(3, 1) == u"1") return {kCyan, kCyan};
    return {kYellow, kWhite};
}

QString OwnLineText(const QString& name, const QString& text) {
    // Same shape as a talk line, so a log reader can only tell the bot's own line from talk by
    // comparing the name.
    return u'<' % name % QStringLiteral("> ") % text;
}

}  // namespace zarivok
