/*
 * Works out where each of the bot's files lives, and decides where a per-user profile goes and
 * whether the program runs from its installed folder. Default picks a base folder for each file.
 * ForFolder passes one folder as both bases.
 */
#include "base/ProfilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace zarivok {

// The same folder is both bases, so every path, the logs folder included, lands directly in it.
ProfilePaths ProfilePaths::ForFolder(const QString& folder) { return Default(folder, folder); }

ProfilePaths ProfilePaths::Default(const QString& programFolder, const QString& workingFolder) {
    const QDir program(programFolder);
    const QDir working(workingFolder);
    // One spelling for both the reader and the writer of the settings, so a file system that
    // tells letter cases apart still sees one file.
    return ProfilePaths{program.filePath(QStringLiteral("Config.ini")),
                        program.filePath(QStringLiteral("Users.txt")),
                        working.filePath(QStringLiteral("whisper.txt")),
                        working.filePath(QStringLiteral("Users.txt")),
                        working.filePath(QStringLiteral("logs")),
                        program.filePath(QStringLiteral("Protection.ini")),
                        program.filePath(QStringLiteral("Banlist.txt")),
                        program.filePath(QStringLiteral("Phrases.txt")),
                        program.filePath(QStringLiteral("web-token")),
                        program.filePath(QStringLiteral("scripts")),
                        program.filePath(QStringLiteral("script-data")),
                        program.filePath(QStringLiteral("history.sqlite"))};
}

QString UserProfileFolder(const QString& xdgConfigHome, const QString& home) {
    // An empty or relative XDG_CONFIG_HOME is ignored. For example, "" with home "/home/a" gives
    // "/home/a/.config/zarivok".
    const QString base = QDir::isAbsolutePath(xdgConfigHome)
                             ? xdgConfigHome
                             : QDir(home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("zarivok")));
}

bool IsInstalledFolder(const QString& programFolder, const QString& installedFolder) {
    // canonicalFilePath is empty for a path that does not exist, so two missing folders never
    // count as the same folder.
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    return !program.isEmpty() && program == QFileInfo(installedFolder).canonicalFilePath();
}

}  // namespace zarivok
