/*
 * Packs rows into one QString, each row holding offsets into it instead of strings of its own.
 * Begin appends the channel (unless it matches the previous row's), the user and the flags, then
 * the caller appends the text through Text(). The next Begin closes the previous row's text.
 * AppendRows turns the offsets back into HistoryRow strings, and Truncate drops trailing rows
 * together with their characters.
 */
#include "history/HistoryBatch.h"

namespace zarivok {

void HistoryBatch::Begin(qint64 timeMs, HistoryKind kind, QStringView channel, QStringView user,
                         QStringView flags) {
    // A channel of -1 marks "not yet placed"; end stays 0 until the next Begin sets it.
    Row row{timeMs, kind, -1, channel.size(), 0, 0, 0, 0};
    if (!rows_.empty()) {
        Row& last = rows_.back();
        // The previous row's text is whatever was appended since its Begin, up to here.
        last.end = chars_.size();
        // The channel seldom changes: a row whose channel is the last row's shares its
        // characters.
        if (QStringView(chars_).mid(last.channel, last.channelSize) == channel) {
            row.channel = last.channel;
        }
    }
    if (row.channel < 0) {
        row.channel = chars_.size();
        chars_ += channel;
    }
    // Starting empty with channel "#a", user "bob" and flags "0": the channel is at 0 (size 2),
    // the user at 2, the flags at 5 and the text at 6.
    row.user = chars_.size();
    chars_ += user;
    row.flags = chars_.size();
    chars_ += flags;
    row.text = chars_.size();
    rows_.push_back(row);
}

qsizetype HistoryBatch::TextEnd(size_t row) const {
    // The last row's end is never set, so its text runs to the buffer's end.
    return row + 1 < rows_.size() ? rows_[row].end : chars_.size();
}

void HistoryBatch::Truncate(size_t count) {
    if (count >= rows_.size()) return;
    // Cuts the buffer after row count-1's text; zero rows empty it, and keeping all rows or more
    // does nothing.
    chars_.truncate(count == 0 ? 0 : TextEnd(count - 1));
    rows_.resize(count);
}

void HistoryBatch::AppendRows(std::vector<HistoryRow>* rows) const {
    const QStringView chars(chars_);
    QString channel;
    qsizetype channelAt = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        // Rows of one channel share one string, as they shared their characters.
        if (row.channel != channelAt) {
            channel = chars.mid(row.channel, row.channelSize).toString();
            channelAt = row.channel;
        }
        rows->push_back({row.timeMs, row.kind, channel,
                         chars.mid(row.user, row.flags - row.user).toString(),
                         chars.mid(row.flags, row.text - row.flags).toString(),
                         chars.mid(row.text, TextEnd(i) - row.text).toString()});
    }
}

}  // namespace zarivok
