/*
 * Reads and checks the command line into StartOptions, choosing and entering the profile folder,
 * and supplies the start helpers that both the windowed and the headless entry points call with
 * those options. The helpers load modules through dlopen, start the scripts, the history and the
 * web console, and run the two one-shot modes that search or import into the history and return an
 * exit status. ReadCommandLine must run first, because the helpers only read the options it
 * returns. Each of its refusals prints one line on stderr and gives std::nullopt.
 */
#include "CommandLine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <tuple>

#include "base/Texts.h"
#include "bot/Bot.h"
#include "history/HistoryKeeper.h"
#include "history/HistorySearch.h"
#include "history/PostgresAddress.h"
#include "history/PostgresHistory.h"
#include "history/LogImport.h"
#include "history/SqliteHistory.h"
#include "scripts/ScriptHost.h"
#include "settings/Settings.h"
#include "web/WebConsole.h"

namespace zarivok {

namespace {

// The user's profile folder is made on first use, private: it will hold the password.
bool MakeOwnFolder(const QString& folder) {
    // An existing folder is taken as it is, whatever its permissions; only a missing one is made.
    const QFileInfo info(folder);
    if (info.isDir()) return true;
    // The parents are made with default permissions. Only the last folder gets owner read, write
    // and search, so no other user can list or open what it holds. A name that already exists as a
    // file fails here and gets the message below.
    if (QDir().mkpath(info.absolutePath()) &&
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return true;
    }
    std::fprintf(stderr, "zarivok: the profile folder %s cannot be made\n", qPrintable(folder));
    return false;
}

}  // namespace

// Both entry points turn a std::nullopt into exit status 2. Nothing has started by then, so a bad
// option costs only its message.
std::optional<StartOptions> ReadCommandLine(QCoreApplication& app) {
    // Name and version are set before process(), which prints them for --help and --version.
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A chat bot for the Battle.net chat gateway: it logs in, sits in its home channel, shows "
        "the channel's traffic and answers the commands of its listed users. Without --headless "
        "it opens its window and connects when Bot > Connect is chosen."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window and connect at once: stdout is the chat pane (with "
                       "24-bit colour codes), stderr the status texts, and each line on stdin is "
                       "said in the channel."));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("Keep Config.ini, Users.txt, the protection files, web-token, "
                       "whisper.txt and the day logs in <dir>, which becomes the working "
                       "directory. Without it, an installed program uses ~/.config/zarivok."),
        QStringLiteral("dir"));
    const QCommandLineOption noLog(
        QStringLiteral("no-log"),
        QStringLiteral("Keep no day log. Without it, everything the chat pane shows is also "
                       "appended, without colours, to logs/YYYY-MM-DD.log in the working "
                       "directory."));
    parser.addOption(headless);
    parser.addOption(profile);
    const QCommandLineOption noMaster(
        QStringLiteral("no-master"),
        QStringLiteral("Give the master account QuEnDaR no more rights than any unlisted name: "
                       "only the names in Users.txt command the bot."));
    const QCommandLineOption web(
        QStringLiteral("web"),
        QStringLiteral("Serve the web console, a page to watch and steer the bot from a browser, "
                       "on [ADDRESS:]PORT (127.0.0.1 unless an address is given; IPv6 in "
                       "brackets). Log in with the token in the file web-token beside "
                       "Config.ini. Plain HTTP: put it behind a TLS proxy to reach it from "
                       "other machines."),
        QStringLiteral("[address:]port"));
    const QCommandLineOption noScripts(
        QStringLiteral("no-scripts"),
        QStringLiteral("Run no scripts: the scripts folder beside Config.ini is left alone."));
    parser.addOption(noLog);
    parser.addOption(noMaster);
    parser.addOption(web);
    parser.addOption(noScripts);
    const QCommandLineOption noHistory(
        QStringLiteral("no-history"),
        QStringLiteral("Keep no history: without it, every line of the channel and every line the "
                       "bot says is kept in history.sqlite beside Config.ini."));
    const QCommandLineOption historyDatabase(
        QStringLiteral("history"),
        QStringLiteral("Keep the history in this PostgreSQL database instead of history.sqlite, "
                       "and search it there with --search: a libpq URI, "
                       "postgresql://USER@HOST[:PORT]/DB, or postgresql:///DB?host=/run/postgresql "
                       "through the server's socket. A fleet of bots may share one database. The "
                       "password, when the server asks for one, comes from ~/.pgpass or "
                       "PGPASSWORD, never from the URI."),
        QStringLiteral("uri"));
    const QCommandLineOption historyDays(
        QStringLiteral("history-days"),
        QStringLiteral("Delete this bot's lines of the history that are older than <n> days, at "
                       "start and then hourly. Without it everything is kept."),
        QStringLiteral("n"));
    const QCommandLineOption search(
        QStringLiteral("search"),
        QStringLiteral("Print the lines of the history that hold every one of the words (one "
                       "argument, split at blanks; any letter case, every character literal), "
                       "oldest first, as 'YYYY-MM-DD HH:MM:SS CHANNEL TEXT' in local time, and "
                       "end. Works while the bot runs on the same profile."),
        QStringLiteral("words"));
    const QCommandLineOption searchUser(
        QStringLiteral("user"), QStringLiteral("With --search: only the lines of this speaker."),
        QStringLiteral("name"));
    const QCommandLineOption since(QStringLiteral("since"),
                                   QStringLiteral("With --search: from this local date on."),
                                   QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption until(
        QStringLiteral("until"), QStringLiteral("With --search: up to this local date, included."),
        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption limit(
        QStringLiteral("limit"),
        QStringLiteral("With --search: print the last <n> matches (100 without it)."),
        QStringLiteral("n"));
    // The options are added in this order, which is also the order --help lists them in.
    for (const auto* option : {&noHistory, &historyDatabase, &historyDays, &search, &searchUser,
                               &since, &until, &limit}) {
        parser.addOption(*option);
    }
    const QCommandLineOption importLogs(
        QStringLiteral("import-logs"),
        QStringLiteral("Read the day logs (logs/YYYY-MM-DD.log) into the history as the lines of "
                       "the account and server Config.ini names, and end. Lines read before are "
                       "not added again, so it may be run again as the logs grow, also while the "
                       "bot runs on the same profile. A line the bot already kept in the history "
                       "itself, within a second of its time stamp, is not added again."));
    parser.addOption(importLogs);
    // process() parses the arguments. For --help, --version or an unknown option it prints and
    // ends the program itself, so the code below only sees a parse that succeeded.
    parser.process(app);

    const QString programFolder = QCoreApplication::applicationDirPath();
    // These paths stay in use when neither --profile nor the installed-folder rule picks a profile
    // folder; the working directory is then left as it was.
    ProfilePaths paths = ProfilePaths::Default(programFolder, QDir::currentPath());
    QString profileFolder;
    // A --profile folder is never made here and must already exist; only the per-user folder below
    // is made on demand.
    if (parser.isSet(profile)) {
        profileFolder = parser.value(profile);
        if (!QDir(profileFolder).exists()) {
            std::fprintf(stderr, "zarivok: the profile folder %s does not exist\n",
                         qPrintable(profileFolder));
            return std::nullopt;
        }
    } else if (IsInstalledFolder(programFolder, QStringLiteral(ZARIVOK_INSTALLED_BINDIR))) {
        profileFolder =
            UserProfileFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
        if (!MakeOwnFolder(profileFolder)) return std::nullopt;
    }
    if (!profileFolder.isEmpty()) {
        // The path is made absolute before setCurrent, so a relative --profile is read against the
        // directory the program started in. The paths built from it then stay right whatever the
        // working directory becomes.
        const QString absolute = QDir(profileFolder).absolutePath();
        QDir::setCurrent(absolute);
        paths = ProfilePaths::ForFolder(absolute);
    }
    // An empty logs folder is what turns the day log off. RunImportLogs reads this emptiness and
    // falls back to the profile's own logs folder.
    if (parser.isSet(noLog)) paths.logsFolder.clear();
    StartOptions options;
    options.paths = paths;
    options.masterEnabled = !parser.isSet(noMaster);
    options.scriptsEnabled = !parser.isSet(noScripts);
    options.historyEnabled = !parser.isSet(noHistory);
    if (parser.isSet(historyDatabase)) {
        // Checked here, before anything starts: a URI that cannot serve is the operator's to
        // mend, and the message never repeats what was given (it may hold a password).
        QString problem;
        // The URI is stored before it is checked. A failed check still ends the start, so no bot
        // ever runs with it.
        options.historyUri = parser.value(historyDatabase);
        if (!PostgresAddress::Read(options.historyUri, &problem)) {
            std::fprintf(stderr, "zarivok: --history: %s\n", qPrintable(problem));
            return std::nullopt;
        }
    }
    if (parser.isSet(historyDays)) {
        bool number = false;
        // toInt reports failure for text such as 7d, for an empty value and for a number too large
        // for int. These, 0 and negatives all get the same message. Without the option,
        // historyDays stays 0.
        options.historyDays = parser.value(historyDays).toInt(&number);
        if (!number || options.historyDays < 1) {
            std::fprintf(stderr,
                         "zarivok: --history-days wants a whole number of days, 1 or "
                         "more\n");
            return std::nullopt;
        }
    }
    // --user, --since, --until and --limit are read only here. Given without --search, they are
    // accepted and have no effect.
    if (parser.isSet(search)) {
        HistoryQuery query;
        query.words = SearchWords(parser.value(search));
        query.user = parser.value(searchUser).trimmed();
        // Each entry pairs an option with the bound it fills and with whether the day's end is
        // wanted. So --since X --until X together cover the whole local day X, from its start to
        // its end.
        for (const auto& [option, bound, end] : {std::tuple{&since, &query.sinceMs, false},
                                                 std::tuple{&until, &query.untilMs, true}}) {
            if (!parser.isSet(*option)) continue;
            const QString text = parser.value(*option);
            *bound = end ? LocalDayEndMs(text) : LocalDayStartMs(text);
            // A bound that tests false means the text did not read as a date. The message names
            // the option given, since or until, taken from names().
            if (!*bound) {
                std::fprintf(stderr, "zarivok: --%s wants a date as YYYY-MM-DD, not %s\n",
                             qPrintable(option->names().constFirst()), qPrintable(text));
                return std::nullopt;
            }
        }
        if (parser.isSet(limit)) {
            bool number = false;
            query.limit = parser.value(limit).toInt(&number);
            // 0, negatives and text that is not a whole number are refused, as for --history-days.
            if (!number || query.limit < 1) {
                std::fprintf(stderr, "zarivok: --limit wants a whole number, 1 or more\n");
                return std::nullopt;
            }
        }
        options.search = query;
    }
    // Both one-shot modes may be set. main checks search first, so with --search and --import-logs
    // only the search runs.
    options.importLogs = parser.isSet(importLogs);
    if (parser.isSet(web)) {
        QString problem;
        // ParseWebAddress gives no address and puts a description in problem when the text does
        // not read; that description is printed as it stands.
        options.web = ParseWebAddress(parser.value(web), &problem);
        if (!options.web) {
            std::fprintf(stderr, "zarivok: %s\n", qPrintable(problem));
            return std::nullopt;
        }
    }
    return options;
}

// Returns the dlopen handle from the first place that loads. The handle is not closed here, so the
// module stays loaded.
void* OpenModule(const char* fileName, std::string* tried) {
    char self[4096] = {};
    // readlink adds no NUL and may fill the buffer, so one byte is held back and the returned
    // length is used instead. On failure it returns -1 and folder stays empty.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
    // Keeps everything up to and including the last slash, so /opt/z/bin/zarivok gives
    // /opt/z/bin/. With no slash, rfind gives npos, npos + 1 wraps to 0 and the folder is empty.
    // dlopen then gets the bare file name and searches the system library path.
    folder = folder.substr(0, folder.rfind('/') + 1);
    // The program's own folder is tried before the module folder below it, so a module beside the
    // binary wins when both exist.
    for (const std::string& place : {folder, folder + ZARIVOK_MODULES_FROM_BIN + "/"}) {
        const std::string path = place + fileName;
        // RTLD_NOW resolves every symbol at load, so a module that lacks one fails here with its
        // reason instead of at a later call. Each failure appends dlerror's text to *tried on its
        // own indented line, and callers print it after their own prefix.
        if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        *tried += std::string("\n  ") + ::dlerror();
    }
    return nullptr;
}

// Does nothing under --no-scripts. Otherwise it installs the runtime factory and only then calls
// Start, which loads the scripts.
void StartScripts(Bot& bot, const StartOptions& options) {
    if (!options.scriptsEnabled) return;
    ScriptHost& scripts = bot.Scripts();
    scripts.SetRuntimeFactory([](ScriptServices& services) -> std::unique_ptr<ScriptRuntime> {
        using Make = ScriptRuntime* (*)(ScriptServices*);
        // A function-local static is initialised once, by the first call, even when called from
        // several threads. So the module loads and any failure prints only one time, and every
        // later script reuses the result, even a null one.
        static const Make make = [] {
            std::string tried;
            void* module = OpenModule("zarivok_script_engine.so", &tried);
            if (!module) std::fprintf(stderr, "zarivok: the script engine:%s\n", tried.c_str());
            // A module without the ZarivokMakeScriptRuntime symbol gives a null entry, just as a
            // missing module does; either way the factory returns an empty pointer.
            return module ? reinterpret_cast<Make>(::dlsym(module, "ZarivokMakeScriptRuntime"))
                          : nullptr;
        }();
        return std::unique_ptr<ScriptRuntime>(make ? make(&services) : nullptr);
    });
    scripts.Start();
}

std::unique_ptr<HistoryDatabase> MakeHistory(const StartOptions& options, bool forWriting) {
    // A --history URI takes precedence; otherwise the SQLite file from the profile paths is used.
    // forWriting picks the write or the search mode of whichever store is chosen.
    if (!options.historyUri.isEmpty()) {
        return std::make_unique<PostgresHistory>(
            options.historyUri,
            forWriting ? PostgresHistory::Mode::kWrite : PostgresHistory::Mode::kSearch);
    }
    return std::make_unique<SqliteHistory>(
        options.paths.historyFile,
        forWriting ? SqliteHistory::Mode::kWrite : SqliteHistory::Mode::kSearch);
}

void StartHistory(Bot& bot, const StartOptions& options) {
    if (!options.historyEnabled) return;
    // historyDays is passed as read, which is 0 when --history-days was not given.
    bot.Keeper().Start(MakeHistory(options, true), options.historyDays);
}

int RunSearch(const StartOptions& options) {
    // Needs options.search to be set, which main checks before calling. The history is made in
    // search mode.
    const auto database = MakeHistory(options, false);
    return PrintSearch(*database, *options.search, stdout, stderr);
}

int RunImportLogs(const StartOptions& options) {
    // --no-log leaves the folder out of the paths; the logs written before are still there.
    const QString folder = options.paths.logsFolder.isEmpty()
                               ? ProfilePaths::ForFolder(QDir::currentPath()).logsFolder
                               : options.paths.logsFolder;
    // The account and server come from Config.ini, and the imported lines are stored as that bot's
    // lines.
    Settings settings;
    LoadSettings(options.paths.configFile, settings);
    if (settings.strUser.isEmpty() || settings.strServer.isEmpty()) {
        std::fprintf(stderr, "zarivok: %s names no User and Server: the lines would be no bot's\n",
                     qPrintable(QDir::toNativeSeparators(options.paths.configFile)));
        // Returns 2, the same status main uses for a command line it cannot serve, before any
        // history is opened.
        return 2;
    }
    LogImport import{folder, {settings.strUser, settings.strServer}, {{}, settings.strUser}};
    // Opened for writing, so an import into a missing history makes it.
    const auto database = MakeHistory(options, true);
    return PrintLogImport(import, *database, stderr);
}

std::unique_ptr<WebConsole> OpenWebConsole(Bot& bot, const StartOptions& options,
                                           std::FILE* status) {
    // Returns null without --web. A console whose Start gave no address is still returned, but
    // nothing is written to status. Callers hold the pointer for the rest of the run.
    if (!options.web) return nullptr;
    auto console = std::make_unique<WebConsole>(bot);
    const auto url = console->Start(*options.web);
    if (url && status) {
        std::fprintf(status, "%s%s\n", WebConsole::kWebConsoleAt, qPrintable(*url));
        // Flushed so the line reaches whoever reads status at once, whatever buffering that stream
        // has.
        std::fflush(status);
    }
    return console;
}

}  // namespace zarivok
