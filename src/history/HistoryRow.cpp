/*
 * Maps each history kind to the name stored in the database and back, and gives the case-folded
 * key users are matched by.
 */
#include "history/HistoryRow.h"

#include <array>

namespace zarivok {
namespace {

// Indexed by the kind's value, so the order here has to follow the enum's order.
constexpr std::array<const char*, 11> kNames = {"talk",  "emote",     "whisper-from", "whisper-to",
                                                "join",  "leave",     "flags",        "info",
                                                "error", "broadcast", "own"};

}  // namespace

QLatin1String HistoryKindName(HistoryKind kind) {
    return QLatin1String(kNames[static_cast<size_t>(kind)]);
}

// A linear scan over the eleven names; the match is exact and case-sensitive.
std::optional<HistoryKind> HistoryKindNamed(QStringView name) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == QLatin1String(kNames[i])) return static_cast<HistoryKind>(i);
    }
    return std::nullopt;
}

QString HistoryUserKey(const QString& user) { return user.toCaseFolded(); }

}  // namespace zarivok
