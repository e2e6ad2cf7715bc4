#pragma once

#include <QString>
#include <optional>

#include "base/ChatColour.h"
#include "protocol/ChatEvent.h"

namespace zarivok {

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
