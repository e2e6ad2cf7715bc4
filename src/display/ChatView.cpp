/*
 * Turns each channel event into lines of the chat pane through ChatOutput, each line a time stamp
 * plus one or two coloured runs. Hear picks the text, its colours and whether a line is written at
 * all from the event's kind; talk colours come from the speaker's flags and notices depend on the
 * settings. A received whisper is written twice, to the chat pane and to the whisper pane if one
 * was set. The texts come from PaneText, so the lines match what the history keeps.
 */
#include "display/ChatView.h"

#include <QStringBuilder>

#include "base/Texts.h"
#include "display/ChatOutput.h"
#include "display/ChatPane.h"
#include "display/PaneText.h"
#include "settings/Settings.h"

namespace zarivok {

ChatView::ChatView(ChatOutput& output, const Settings& settings)
    : output_(output), settings_(settings) {}

void ChatView::AppendWhisper(const QString& firstText, ChatColour firstColour,
                             const QString& secondText, ChatColour secondColour) {
    // With no whisper pane set, the call does nothing and the chat pane's copy is the only one.
    if (!whisperPane_) return;
    whisperPane_->AppendRuns(firstText, firstColour, secondText, secondColour);
}

// Only the value 1 turns notices on; 0 and any other value leave join and leave lines out.
bool ChatView::NotificationsOn() const { return settings_.intEnableNotifications == 1; }

void ChatView::Hear(const ChannelEvent& event) {
    ChatOutput& out = output_;
    switch (event.kind) {
        case EventKind::kLoginRefused:
            // A refused login has no time stamp. PaneText yields text for every kind dereferenced
            // in this switch, so each * here has a value.
            out.AppendChat(*PaneText(event) + kCrLf, kRed);
            return;
        case EventKind::kWhisperFrom:
            ShowWhisperFrom(event);
            return;
        case EventKind::kTalk:
            ShowTalk(event);
            return;
        case EventKind::kBroadcast:
            // Broadcasts show the server's text as it came, in the same red as errors.
            out.AppendChat(out.TimeStamp() % event.text % kCrLf, kRed);
            return;
        case EventKind::kWhisperTo:
            // Two runs: the "<To: name> " head in cyan, the whispered text in grey.
            out.AppendChat(out.TimeStamp() % PaneHead(event.kind, event.user), kCyan,
                           event.text % kCrLf, kGrey);
            return;
        case EventKind::kChannelFull:
        case EventKind::kChannelMissing:
        case EventKind::kChannelRestricted:
        case EventKind::kChannel:
            out.AppendChat(out.TimeStamp() % *PaneText(event) % kCrLf, kGreen);
            return;
        case EventKind::kInfo:
            out.AppendChat(out.TimeStamp() % event.text % kCrLf, kYellow);
            return;
        case EventKind::kError:
            out.AppendChat(out.TimeStamp() % event.text % kCrLf, kRed);
            return;
        case EventKind::kEmote:
            out.AppendChat(out.TimeStamp() % *PaneText(event) % kCrLf, kYellow);
            return;
        case EventKind::kUniqueName:
            out.AppendChat(*PaneText(event) + kCrLf, kGreen);
            return;
        case EventKind::kJoin:
            if (!NotificationsOn()) return;
            ShowNotice(*PaneText(event) + kCrLf);
            return;
        case EventKind::kLeave:
            // A leave is only shown when the event is marked listed, and then only while notices
            // are on.
            if (!event.listed || !NotificationsOn()) return;
            ShowNotice(*PaneText(event) + kCrLf);
            return;
        case EventKind::kUser:
        case EventKind::kFlags:
        case EventKind::kChannelLeft:
        case EventKind::kConnected:
        case EventKind::kClosed:
            // The user list shows these; the connection says its own lines.
            return;
    }
}

void ChatView::ShowWhisperFrom(const ChannelEvent& event) {
    const QString prefix = PaneHead(event.kind, event.user);
    const QString text = event.text % kCrLf;
    // Each pane gets its own TimeStamp() call, with the head in yellow and the text in grey.
    output_.AppendChat(output_.TimeStamp() + prefix, kYellow, text, kGrey);
    AppendWhisper(output_.TimeStamp() + prefix, kYellow, text, kGrey);
}

void ChatView::ShowTalk(const ChannelEvent& event) {
    // The speaker's flags choose both colours: the name run and the text run.
    const TalkColours colours = TalkColoursFor(event.flags);
    // The busiest line of all: its head is built in place rather than through PaneHead.
    output_.AppendChat(output_.TimeStamp() % u'<' % event.user % QStringLiteral("> "),
                       colours.name, event.text % kCrLf, colours.text);
}

void ChatView::ShowNotice(const QString& text) {
    // The stamp is in white and the notice text in green; the notice already ends in kCrLf.
    output_.AppendChat(output_.TimeStamp(), kWhite, text, kGreen);
}

}  // namespace zarivok
