#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/ProfilePaths.h"
#include "history/HistoryDatabase.h"
#include "web/WebAddress.h"

class QCoreApplication;

namespace zarivok {

struct StartOptions {
    // Where the bot's files are.
    ProfilePaths paths;
    // --no-master: the master name has no more rights than any unlisted name.
    bool masterEnabled = true;
    // --web: where the web console listens; none when it is off.
    std::optional<WebAddress> web;
    // --no-scripts: the scripts folder is left alone.
    bool scriptsEnabled = true;
    // --no-history: nothing is kept in the history.
    bool historyEnabled = true;
    // --history: the PostgreSQL database (a libpq URI, without a password) that keeps the
    // history instead of history.sqlite; empty for the file.
    QString historyUri;
    // --history-days: this bot's lines older than that many days are deleted; 0 keeps all.
    int historyDays = 0;
    // --search: the program prints what the history finds and ends.
    std::optional<HistoryQuery> search;
    // --import-logs: the program reads the day logs into the history and ends.
    bool importLogs = false;
};

class Bot;
class WebConsole;

// Names the application and reads the command line, the same for the bot with and without its
// window: --help and --version answer and end the program here. Without --profile, a program run
// from the folder it was installed to keeps its files in the user's own profile folder (made,
// private, when missing); one run from anywhere else keeps them beside itself. Returns nothing
// (after saying why on stderr) when the profile folder named does not exist or cannot be made.
std::optional<StartOptions> ReadCommandLine(QCoreApplication& app);

// Loads one of the program's modules (the window, the scripts' engine): beside the program in
// the build tree, in its library folder once installed. Nothing, with the reasons in *tried,
// when neither place has one that loads.
void* OpenModule(const char* fileName, std::string* tried);

// Starts the scripts unless the command line said --no-scripts: they load now, before the first
// connect, and the engine's module is loaded with the first of them.
void StartScripts(Bot& bot, const StartOptions& options);

// The history the command line names, for the bot to write (made when missing) or to search
// (read only; nothing is made).
std::unique_ptr<HistoryDatabase> MakeHistory(const StartOptions& options, bool forWriting);

// Starts keeping the history unless the command line said --no-history.
void StartHistory(Bot& bot, const StartOptions& options);

// --search: prints the lines found and returns the program's exit status.
int RunSearch(const StartOptions& options);

// --import-logs: reads the day logs into the history and returns the program's exit status.
int RunImportLogs(const StartOptions& options);

// Starts the web console when the command line asks for it; where it listens is also written to
// status, when given (the headless bot's standard error).
std::unique_ptr<WebConsole> OpenWebConsole(Bot& bot, const StartOptions& options,
                                           std::FILE* status);

}  // namespace zarivok
