/*
 * Keeps a script's JSON object in memory, read from its file at construction. It is written back a
 * second after the first unsaved change, on Save, and on destruction. The compact text size of
 * each key and value is tracked per key, so Set can refuse a change that would push the whole text
 * past kMaxBytes without composing the whole store.
 */
#include "scripts/ScriptStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include "base/ListFile.h"
#include "base/ReplaceFile.h"

namespace zarivok {
namespace {

QByteArray Compose(const QJsonObject& values) {
    return QJsonDocument(values).toJson(QJsonDocument::Compact);
}

qsizetype EntryBytes(const QString& key, const QJsonValue& value) {
    // A one-entry object minus its two braces gives the entry's size: key "a" with value 1
    // composes to {"a":1}, 7 bytes, so 5.
    return Compose(QJsonObject{{key, value}}).size() - 2;
}

// "quotes.js" keeps "quotes.json".
QString StoreFileName(const QString& scriptName) {
    QString name = scriptName;
    if (name.endsWith(QLatin1String(".js"))) name.chop(3);
    return name + QStringLiteral(".json");
}

}  // namespace

ScriptStore::ScriptStore(QString folder, const QString& scriptName,
                         std::function<void(const QString&)> report)
    : folder_(std::move(folder)),
      path_(QDir(folder_).filePath(StoreFileName(scriptName))),
      report_(std::move(report)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    QObject::connect(&saveTimer_, &QTimer::timeout, [this] { Save(); });
    const FileBytes read = ReadFileBytes(path_);
    // A read problem is reported, and the store starts empty.
    if (read.problem) {
        report_(*read.problem);
        return;
    }
    // An empty or absent file is an empty store, not an error.
    if (read.bytes.isEmpty()) return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    // Anything but a JSON object, a failed parse included, is reported, and the store starts
    // empty.
    if (!document.isObject()) {
        report_(QStringLiteral("Could not read %1: %2").arg(path_, error.errorString()));
        return;
    }
    values_ = document.object();
    for (auto entry = values_.constBegin(); entry != values_.constEnd(); ++entry) {
        const qsizetype bytes = EntryBytes(entry.key(), entry.value());
        entryBytes_.insert(entry.key(), bytes);
        entriesBytes_ += bytes;
    }
}

// Writes any change still waiting on the timer before the store goes.
ScriptStore::~ScriptStore() { Save(); }

std::optional<QJsonValue> ScriptStore::Get(const QString& key) const {
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) return std::nullopt;
    return *found;
}

qsizetype ScriptStore::TextBytesWith(const QString& key, qsizetype entryBytes) const {
    // Swaps the key's old size, if any, for the new one, and adds a comma per entry after the
    // first: entries of 5 and 7 bytes give 2 + 12 + 1 = 15.
    const qsizetype entries = entriesBytes_ - entryBytes_.value(key, 0) + entryBytes;
    const qsizetype count = entryBytes_.size() + (entryBytes_.contains(key) ? 0 : 1);
    return 2 + entries + (count - 1);
}

bool ScriptStore::Set(const QString& key, const QJsonValue& value) {
    const qsizetype bytes = EntryBytes(key, value);
    // Checked before anything changes, so a refused Set leaves the store as it was.
    if (TextBytesWith(key, bytes) > kMaxBytes) return false;
    entriesBytes_ += bytes - entryBytes_.value(key, 0);
    entryBytes_.insert(key, bytes);
    values_.insert(key, value);
    Changed();
    return true;
}

void ScriptStore::Remove(const QString& key) {
    if (!values_.contains(key)) return;
    entriesBytes_ -= entryBytes_.take(key);
    values_.remove(key);
    Changed();
}

void ScriptStore::Changed() {
    unsaved_ = true;
    // Later changes do not restart the timer, so a steady stream of changes is still written about
    // once a second.
    if (!saveTimer_.isActive()) saveTimer_.start();
}

void ScriptStore::Save() {
    // Stopped first, so a pending tick does not write again after an explicit Save.
    saveTimer_.stop();
    if (!unsaved_) return;
    unsaved_ = false;
    // The folder holds what scripts keep, perhaps more than a script's author would show.
    if (!QFileInfo(folder_).isDir() &&
        !QDir().mkdir(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        report_(SaveProblem(path_, QStringLiteral("the folder cannot be made")));
        return;
    }
    if (const auto problem = SaveFileBytes(path_, Compose(values_), kOwnerOnly)) {
        report_(*problem);
    }
}

}  // namespace zarivok
