#pragma once

#include <QString>
#include <optional>

#include "base/ChatColour.h"
#include "protocol/ChatEvent.h"

namespace zarivok {

// The fixed parts of the pane's lines, which the day log's reader looks for too.
inline constexpr char kNoticeHead[] = "-- ";
inline constexpr char kJoinedUsing[] = " has joined the channel using ";
inline constexpr char kLeftChannel[] = " has left the channel.";
inline constexpr char kJoinedChannel[] = "Joined Channel: ";
inline constexpr char kLoggedInAs[] = "Successfully logged in as ";
inline constexpr char kWhisperFromHead[] = "<From: ";
inline constexpr char kWhisperToHead[] = "<To: ";

// The text of the chat pane's line for an event, without its time stamp and line end, as the
// chat view writes it: what the history keeps and finds. A join or a leave has its notice's text
// whether or not the pane shows notices; an event the pane writes no line for has none.
std::optional<QString> PaneText(const ChatEvent& event);
// The same text appended to out, for a caller that gathers many lines in one buffer; false (and
// nothing appended) when the pane writes no line for the event.
bool AppendPaneText(const ChatEvent& event, QString& out);

// What the pane shows ahead of a talk line's or a whisper's text, in its own colour: "<name> ",
// "<From: name> ", "<To: name> "; nothing for other kinds.
QString PaneHead(EventKind kind, QStringView user);
void AppendPaneHead(EventKind kind, QStringView user, QString& out);

// The colours of a talk line's speaker and text, from the speaker's flags as the server sends them.
struct TalkColours {
    ChatColour name;
    ChatColour text;
};
TalkColours TalkColoursFor(QStringView flags);

// The pane's line for a line the bot said itself: "<name> text".
QString OwnLineText(const QString& name, const QString& text);

}  // namespace zarivok
