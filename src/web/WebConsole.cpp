/*
 * Serves the bot's web console over Qt's HTTP server: the page's files from compiled-in resources,
 * a login that trades the token for a session cookie, a live event stream, queries, actions and a
 * history search. Each gated route calls Refusal, and through it Admit, before it reaches
 * WebActions, LiveFeed or the HistoryKeeper. Admit checks the Origin first, then takes either a
 * session cookie or a bearer token. Start must run before anyone can be admitted: until it loads a
 * token, access_ is null, so gated routes answer 401 and login answers 503. When the bot has no
 * whisper log, the console keeps one, and the destructor takes it back from the bot.
 */
#include "web/WebConsole.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "base/Texts.h"
#include "bot/Bot.h"
#include "display/WhisperRecord.h"
#include "history/HistoryKeeper.h"
#include "history/HistorySearch.h"
#include "web/JsonText.h"
#include "web/LiveFeed.h"
#include "web/WebAccess.h"
#include "web/WebActions.h"
#include "web/WebListener.h"
#include "web/WebToken.h"

namespace zarivok {
namespace {

using Status = QHttpServerResponder::StatusCode;

// Every answer tells the browser to run only the console's own files, to keep the page out of
// other sites' frames and to send no address of it elsewhere.
const QList<std::pair<QByteArray, QByteArray>> kSecurityHeaders = {
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self'; style-src 'self'; script-src 'self'; "
     "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

// The reasons a refusal gives, in its JSON body.
constexpr char kForeignOrigin[] = "foreign origin";
constexpr char kTooManyWrongTokens[] = "too many wrong tokens";

// Serialised compactly; with no status given, the answer is 200.
QHttpServerResponse Json(const QJsonObject& object, Status status = Status::Ok) {
    return QHttpServerResponse("application/json",
                               QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

// For example, Problem(Status::NotFound, "no such query") answers 404 with {"error":"no such
// query"}.
QHttpServerResponse Problem(Status status, const char* why) {
    return Json(QJsonObject{{QStringLiteral("error"), QLatin1String(why)}}, status);
}

// Only the last suffix counts, and case matters: "a.min.js" is JavaScript, but "A.JS" falls
// through to octet-stream.
QByteArray ContentType(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("html")) return "text/html; charset=utf-8";
    if (suffix == QLatin1String("css")) return "text/css; charset=utf-8";
    if (suffix == QLatin1String("js")) return "text/javascript; charset=utf-8";
    if (suffix == QLatin1String("png")) return "image/png";
    if (suffix == QLatin1String("svg")) return "image/svg+xml";
    return "application/octet-stream";
}

// For the header "a=1; sid=xyz" and the name "sid", this gives "xyz". A part "sidx=1" does not
// match, because the character after the name must be '='. The first match wins, and an absent
// cookie gives an empty array.
QByteArray CookieValue(const QByteArray& header, const QByteArray& name) {
    for (const QByteArray& part : header.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.startsWith(name) && trimmed.size() > name.size() &&
            trimmed[name.size()] == '=') {
            return trimmed.mid(name.size() + 1);
        }
    }
    return {};
}

// Any non-empty Upgrade header counts, whatever protocol it names.
bool IsUpgrade(const QHttpServerRequest& request) { return !request.value("upgrade").isEmpty(); }

}  // namespace

WebConsole::WebConsole(Bot& bot, QObject* parent)
    : QObject(parent),
      bot_(bot),
      feed_(std::make_unique<LiveFeed>(bot)),
      actions_(std::make_unique<WebActions>(bot)) {
    // Now counts milliseconds from here unless clock_ is set.
    monotonic_.start();
    // Refused WebSocket upgrades and clients that go away are the server's everyday business,
    // not news for the operator's standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.httpserver.warning=false"));
    // A header is added only where the route has not set it already, so a route's own value wins.
    server_.afterRequest([](QHttpServerResponse&& response) {
        for (const auto& [name, value] : kSecurityHeaders) {
            if (!response.hasHeader(name)) response.addHeader(name, value);
        }
        return std::move(response);
    });
    AddRoutes();
}

// Only whispers_ made by Start is unhooked, so the bot keeps no pointer into this object once it
// is gone.
WebConsole::~WebConsole() {
    if (whispers_) {
        bot_.SetWhisperPane(nullptr);
        bot_.SetWhisperLog(nullptr);
    }
}

// This is the time handed to CheckToken alongside each token.
qint64 WebConsole::Now() const { return clock_ ? clock_() : monotonic_.elapsed(); }

// Returns the console's URL, or nullopt once the reason has been written to the chat in red.
std::optional<QString> WebConsole::Start(const WebAddress& where) {
    const WebTokenFile token = LoadWebToken(bot_.Paths().webTokenFile);
    for (const QString& note : token.notes) bot_.AppendChat(note + kCrLf, kYellow);
    // With no token, nothing listens at all.
    if (token.token.isEmpty()) {
        bot_.AppendChat(token.problem + kCrLf, kRed);
        return std::nullopt;
    }
    access_ = std::make_unique<WebAccess>(token.token);

    // The listener is parented to this object, but a failed one is deleted at once.
    auto* listener = new WebListener(this);
    if (!listener->listen(where.address, where.port)) {
        bot_.AppendChat(QStringLiteral("The web console is off: cannot listen on %1: %2.")
                                .arg(where.HostAndPort(), listener->errorString()) +
                            kCrLf,
                        kRed);
        delete listener;
        return std::nullopt;
    }
    server_.bind(listener);
    WebAddress bound = where;
    // The port actually bound goes into the URL, so asking for port 0 yields the port the system
    // chose.
    bound.port = port_ = listener->serverPort();
    // Only a non-loopback address gets the warning, since loopback traffic stays on the machine.
    if (!where.IsLoopback()) {
        bot_.AppendChat(QStringLiteral("The web console on %1 is plain HTTP: anyone on the way "
                                       "can read the token. Reach it only through a TLS proxy.")
                                .arg(bound.HostAndPort()) +
                            kCrLf,
                        kYellow);
    }
    // A bot without a whisper window keeps its whisper log here, for the console's.
    if (!bot_.GetWhisperLog()) {
        // A record writing to the bot's output and its whisper file, which stands in as both the
        // whisper pane and the log.
        whispers_ = std::make_unique<WhisperRecord>(bot_.Output(), bot_.Paths().whisperFile);
        bot_.SetWhisperPane(whispers_.get());
        bot_.SetWhisperLog(whispers_.get());
    }
    const QString url = bound.Url();
    bot_.AppendChat(QLatin1String(kWebConsoleAt) + url + kCrLf, kGreen);
    return url;
}

// False before Start has made access_.
bool WebConsole::HasSession(const QHttpServerRequest& request) const {
    return access_ && access_->HasSession(CookieValue(request.value("cookie"), kSessionCookie));
}

// The Origin a browser sends names the page that made the request. The console's own page is
// served from the Host it asked for, directly or through a TLS proxy that passes Host on.
bool WebConsole::OriginIsOwn(const QHttpServerRequest& request) const {
    // An Origin with a trailing slash or a different port does not match its host.
    const QByteArray origin = request.value("origin");
    if (origin.isEmpty()) return true;  // not from a browser's page (curl, a script)
    const QByteArray host = request.value("host");
    if (host.isEmpty()) return false;
    return origin.compare("http://" + host, Qt::CaseInsensitive) == 0 ||
           origin.compare("https://" + host, Qt::CaseInsensitive) == 0;
}

// A foreign origin is refused even when a valid session comes with it.
WebConsole::Gate WebConsole::Admit(const QHttpServerRequest& request) {
    if (!OriginIsOwn(request)) return Gate::kForbidden;
    if (HasSession(request)) return Gate::kOpen;
    const QByteArray authorization = request.value("authorization");
    static const QByteArray kBearer = "Bearer ";
    if (!access_ || !authorization.startsWith(kBearer)) return Gate::kUnauthorized;
    // For "Bearer  abc ", mid(7) gives " abc ", which is trimmed to "abc" and checked along with
    // the remote address and Now().
    switch (access_->CheckToken(authorization.mid(kBearer.size()).trimmed(),
                                request.remoteAddress().toString(), Now())) {
        case WebAccess::Verdict::kAllowed:
            return Gate::kOpen;
        case WebAccess::Verdict::kTooMany:
            return Gate::kTooMany;
        case WebAccess::Verdict::kWrongToken:
            break;
    }
    return Gate::kUnauthorized;
}

// nullopt means the request may go on; anything else is the finished refusal.
std::optional<QHttpServerResponse> WebConsole::Refusal(const QHttpServerRequest& request) {
    switch (Admit(request)) {
        case Gate::kForbidden:
            return Problem(Status::Forbidden, kForeignOrigin);
        case Gate::kUnauthorized:
            return Problem(Status::Unauthorized, "no session");
        case Gate::kTooMany:
            return Problem(Status::TooManyRequests, kTooManyWrongTokens);
        case Gate::kOpen:
            break;
    }
    return std::nullopt;
}

// These specific paths are registered ahead of the generic /api/<arg> routes, so they reach their
// own handlers first.
void WebConsole::AddRoutes() {
    using Method = QHttpServerRequest::Method;
    server_.route("/", Method::Get,
                  [this](const QHttpServerRequest& request) { return Page(request); });
    server_.route("/index.html", Method::Get,
                  [this](const QHttpServerRequest& request) { return Page(request); });
    server_.route("/api/login", Method::Post,
                  [this](const QHttpServerRequest& request) { return Login(request); });
    server_.route("/api/logout", Method::Post,
                  [this](const QHttpServerRequest& request) { return Logout(request); });
    server_.route("/events", Method::Get,
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      Events(request, std::move(responder));
                  });
    server_.route("/api/<arg>", Method::Get,
                  [this](const QString& name, const QHttpServerRequest& request) {
                      return Query(request, name);
                  });
    // Runs as the action named "clearWhispers".
    server_.route("/api/whispers/clear", Method::Post, [this](const QHttpServerRequest& request) {
        return Action(request, QStringLiteral("clearWhispers"));
    });
    server_.route("/api/history/search", Method::Post,
                  [this](const QHttpServerRequest& request) { return SearchHistory(request); });
    server_.route("/api/<arg>", Method::Post,
                  [this](const QString& name, const QHttpServerRequest& request) {
                      return Action(request, name);
                  });
    // This is the catch-all. An upgrade to any other path is refused here with 404.
    server_.route("/<arg>", Method::Get,
                  [this](const QUrl& path, const QHttpServerRequest& request) {
                      if (IsUpgrade(request)) return QHttpServerResponse(Status::NotFound);
                      return StaticFile(path.path());
                  });
}

// A visitor without a session gets the login page, at the same URL.
QHttpServerResponse WebConsole::Page(const QHttpServerRequest& request) {
    return Resource(HasSession(request) ? QStringLiteral("index.html")
                                        : QStringLiteral("login.html"));
}

// The console page itself only comes through Page, which asks for the session first.
QHttpServerResponse WebConsole::StaticFile(const QString& path) {
    if (path == QLatin1String("index.html")) return QHttpServerResponse(Status::NotFound);
    return Resource(path);
}

QHttpServerResponse WebConsole::Resource(const QString& path) {
    // The page's files are compiled in; nothing on the disk is ever served.
    if (path.contains(QLatin1String(".."))) return QHttpServerResponse(Status::NotFound);
    QFile file(QStringLiteral(":/web/") + path);
    // An empty path, or a name with no resource behind it, is 404.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return QHttpServerResponse(Status::NotFound);
    }
    return QHttpServerResponse(ContentType(path), file.readAll());
}

// A body that is not JSON gives an empty object, so its token reads as an empty string.
QHttpServerResponse WebConsole::Login(const QHttpServerRequest& request) {
    if (!OriginIsOwn(request)) return Problem(Status::Forbidden, kForeignOrigin);
    if (!access_) return Problem(Status::ServiceUnavailable, "no token");
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    const QJsonValue token = body.value(QLatin1String("token"));
    switch (access_->CheckToken(token.toString().trimmed().toUtf8(),
                                request.remoteAddress().toString(), Now())) {
        case WebAccess::Verdict::kTooMany:
            return Problem(Status::TooManyRequests, kTooManyWrongTokens);
        case WebAccess::Verdict::kWrongToken:
            return Problem(Status::Unauthorized, "wrong token");
        case WebAccess::Verdict::kAllowed:
            break;
    }
    QHttpServerResponse response(Status::NoContent);
    // The cookie has no Max-Age, so it lasts only as long as the browser session. HttpOnly hides
    // it from scripts, and SameSite=Strict keeps other sites' requests from carrying it.
    response.addHeader("Set-Cookie", QByteArray(kSessionCookie) + '=' + access_->NewSession() +
                                         "; Path=/; HttpOnly; SameSite=Strict");
    return response;
}

// The cookie is cleared even when there is no session to end.
QHttpServerResponse WebConsole::Logout(const QHttpServerRequest& request) {
    if (!OriginIsOwn(request)) return Problem(Status::Forbidden, kForeignOrigin);
    if (access_) access_->EndSession(CookieValue(request.value("cookie"), kSessionCookie));
    QHttpServerResponse response(Status::NoContent);
    response.addHeader("Set-Cookie", QByteArray(kSessionCookie) +
                                         "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
    return response;
}

void WebConsole::Events(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    // Left unanswered, an upgrade is refused by the server itself, with no handshake.
    if (IsUpgrade(request)) return;
    if (auto refused = Refusal(request)) {
        // This route writes to the responder itself, so the security headers are added here by
        // hand.
        for (const auto& [name, value] : kSecurityHeaders) refused->addHeader(name, value);
        return refused->write(std::move(responder));
    }
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(Status::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream; charset=utf-8"},
                            {"Cache-Control", "no-store"},
                            {"X-Content-Type-Options", "nosniff"},
                            // Proxies must pass every event on at once.
                            {"X-Accel-Buffering", "no"}});
    // The empty body closes the header block; the open socket is then handed to LiveFeed.
    responder.writeBody("");
    feed_->AddStream(socket);
}

QHttpServerResponse WebConsole::Query(const QHttpServerRequest& request, const QString& name) {
    if (auto refused = Refusal(request)) return std::move(*refused);
    // After the gate, ping answers 204, which lets the page check that its session still holds.
    if (name == QLatin1String("ping")) return QHttpServerResponse(Status::NoContent);
    const auto answer = actions_->Query(name);
    if (!answer) return Problem(Status::NotFound, "no such query");
    return Json(*answer);
}

namespace {

// {"lines": [[[text, colour], ...], ...], "status": text} or {"problem": text}: each line's runs
// as the chat pane draws them.
QByteArray SearchAnswerJson(const HistoryKeeper::SearchAnswer& answer) {
    // One line with a single run reads {"lines":[[["hi",colour]]],"status":...}.
    QByteArray out;
    if (!answer.problem.isEmpty()) {
        out += "{\"problem\":";
        AppendJsonString(out, answer.problem);
        out += '}';
        return out;
    }
    out += "{\"lines\":[";
    for (size_t i = 0; i < answer.lines.size(); ++i) {
        if (i > 0) out += ',';
        out += '[';
        const std::vector<PaneRun> runs = FoundLineRuns(answer.lines[i]);
        for (size_t j = 0; j < runs.size(); ++j) {
            if (j > 0) out += ',';
            out += '[';
            AppendJsonString(out, runs[j].text);
            out += ',';
            AppendCssColour(out, runs[j].colour);
            out += ']';
        }
        out += ']';
    }
    out += "],\"status\":";
    AppendJsonString(out, FoundCountText(answer.lines.size()));
    out += '}';
    return out;
}

// An already finished future, for answers known before any search runs.
QFuture<QHttpServerResponse> Ready(QHttpServerResponse&& response) {
    QFutureInterface<QHttpServerResponse> ready;
    ready.reportStarted();
    ready.reportAndMoveResult(std::move(response));
    ready.reportFinished();
    return ready.future();
}

}  // namespace

QFuture<QHttpServerResponse> WebConsole::SearchHistory(const QHttpServerRequest& request) {
    if (auto refused = Refusal(request)) return Ready(std::move(*refused));
    // Anything other than JSON is refused here, as in Action.
    if (!request.value("content-type").startsWith("application/json")) {
        return Ready(Problem(Status::UnsupportedMediaType, "JSON only"));
    }
    const QJsonDocument body = QJsonDocument::fromJson(request.body());
    if (!body.isObject()) return Ready(Problem(Status::BadRequest, "a JSON object is expected"));
    const QJsonObject form = body.object();
    const auto field = [&form](const char* name) {
        return form.value(QLatin1String(name)).toString();
    };
    // Missing fields read as empty strings, and ReadSearchForm returns either a problem text or a
    // HistoryQuery.
    const auto read = ReadSearchForm({field("words"), field("user"), field("since"), field("until")});
    if (const QString* problem = std::get_if<QString>(&read)) {
        // A form problem is answered with 200 and a {"problem":...} body, not with an error
        // status.
        return Ready(QHttpServerResponse("application/json", SearchAnswerJson({{}, *problem})));
    }
    // A promise made by hand: Qt 6.4's QPromise runs the server's continuation twice when it is
    // finished from another thread's queued call.
    QFutureInterface<QHttpServerResponse> answer;
    // Copies of a QFutureInterface share one state, so the captured copy finishing in the callback
    // completes the future returned below.
    answer.reportStarted();
    // The answer comes later through the callback, with this object as its context.
    bot_.Keeper().Search(std::get<HistoryQuery>(read), this,
                         [answer](const HistoryKeeper::SearchAnswer& found) mutable {
                             answer.reportAndMoveResult(
                                 QHttpServerResponse("application/json", SearchAnswerJson(found)));
                             answer.reportFinished();
                         });
    return answer.future();
}

QHttpServerResponse WebConsole::Action(const QHttpServerRequest& request, const QString& name) {
    if (auto refused = Refusal(request)) return std::move(*refused);
    // A form on another site can post only form encodings and plain text, never JSON.
    if (!request.value("content-type").startsWith("application/json")) {
        return Problem(Status::UnsupportedMediaType, "JSON only");
    }
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.body(), &error);
    // A parse error, or valid JSON that is an array, is answered 400.
    if (error.error != QJsonParseError::NoError || !body.isObject()) {
        return Problem(Status::BadRequest, "a JSON object is expected");
    }
    // "complete" answers with data, or 204 when there is none. Every other action only reports how
    // it was taken.
    if (name == QLatin1String("complete")) {
        const auto completed = actions_->Complete(body.object());
        return completed ? Json(*completed) : QHttpServerResponse(Status::NoContent);
    }
    switch (actions_->Run(name, body.object())) {
        case WebActions::Outcome::kQueued:
            return QHttpServerResponse(Status::NoContent);
        case WebActions::Outcome::kUnknown:
            return Problem(Status::NotFound, "no such action");
        case WebActions::Outcome::kBadBody:
            return Problem(Status::BadRequest, "bad body");
    }
    // Reached only by an Outcome value that none of the cases handle.
    return QHttpServerResponse(Status::InternalServerError);
}

}  // namespace zarivok
