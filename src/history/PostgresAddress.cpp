#include "history/PostgresAddress.h"

#include <libpq-fe.h>

#include <QSqlDatabase>
#include <QStringBuilder>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace zarivok {
namespace {

// What the bot sets when the URI does not. Without a timeout of the operator's own, a server
// that drops packets would hold the writer for as long as the system's TCP takes to give up;
// the name tells the fleet's connections apart in pg_stat_activity.
const std::pair<const char*, const char*> kDefaults[] = {
    {"connect_timeout", "10"},
    {"application_name", "zarivok"},
};

// A value for the connection options, quoted as libpq reads them.
QString Quoted(const QString& value) {
    QString quoted = value;
    quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' % quoted % u'\'';
}

std::optional<int> PlainPort(const PostgresAddress::Parameter& parameter) {
    if (parameter.keyword != "port") return std::nullopt;
    bool number = false;
    const int port = parameter.value.toInt(&number);
    if (!number || port < 1 || port > 65535 || parameter.value != QString::number(port)) {
        return std::nullopt;
    }
    return port;
}

// Qt's driver builds libpq's connection string from its setters for the host, the database, the
// user and the port, each value quoted whole, and appends its connection options as they are,
// every ';' in them turned into a blank.
bool HasSetter(const PostgresAddress::Parameter& parameter) {
    return parameter.keyword == "host" || parameter.keyword == "dbname" ||
           parameter.keyword == "user" || PlainPort(parameter);
}

// Whether a URI names a password, looked at before libpq reads it: its messages about a URI it
// cannot read may quote any part of it. libpq takes the user's part up to the first '@' before
// the first '/', and the password after a ':' in it; or a query parameter "password".
bool NamesPassword(const QString& uri) {
    const qsizetype start = uri.indexOf(QLatin1String("://")) + 3;
    for (qsizetype i = start; i < uri.size() && uri[i] != u'/'; ++i) {
        if (uri[i] != u'@') continue;
        if (uri.mid(start, i - start).contains(u':')) return true;
        break;
    }
    const qsizetype query = uri.indexOf(u'?');
    if (query < 0) return false;
    for (const QString& pair : uri.mid(query + 1).split(u'&')) {
        const QString key = QUrl::fromPercentEncoding(pair.section(u'=', 0, 0).toUtf8());
        if (key == QLatin1String("password")) return true;
    }
    return false;
}

}  // namespace

bool PostgresAddress::IsUri(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://"));
}

std::optional<PostgresAddress> PostgresAddress::Read(const QString& uri, QString* problem) {
    if (!IsUri(uri)) {
        *problem = QStringLiteral("a PostgreSQL URI begins with postgresql:// or postgres://");
        return std::nullopt;
    }
    const QString passwordProblem = QStringLiteral(
        "the URI holds a password: leave it out and keep it in ~/.pgpass (or PGPASSWORD), where "
        "libpq reads it");
    if (NamesPassword(uri)) {
        *problem = passwordProblem;
        return std::nullopt;
    }
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &message);
    if (!options) {
        *problem = message ? QString::fromUtf8(message).simplified()
                           : QStringLiteral("libpq cannot read the URI");
        PQfreemem(message);
        return std::nullopt;
    }
    PostgresAddress address;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        address.parameters_.push_back({option->keyword, QString::fromUtf8(option->val)});
    }
    PQconninfoFree(options);
    for (const auto& fallback : kDefaults) {
        const auto& keyword = fallback.first;
        const bool given = std::any_of(address.parameters_.begin(), address.parameters_.end(),
                                       [&](const Parameter& p) { return p.keyword == keyword; });
        if (!given) {
            address.parameters_.push_back({keyword, QString::fromLatin1(fallback.second)});
        }
    }
    for (const Parameter& parameter : address.parameters_) {
        if (parameter.keyword == "password") {
            *problem = passwordProblem;
            return std::nullopt;
        }
        if (!HasSetter(parameter) && parameter.value.contains(u';')) {
            *problem = QStringLiteral(
                           "the URI's %1 holds a ';', which Qt's PostgreSQL driver cannot pass "
                           "on to libpq")
                           .arg(QString::fromLatin1(parameter.keyword));
            return std::nullopt;
        }
    }
    return address;
}

void PostgresAddress::Configure(QSqlDatabase& db) const {
    QStringList options;
    for (const Parameter& parameter : parameters_) {
        if (parameter.keyword == "host") {
            db.setHostName(parameter.value);
        } else if (parameter.keyword == "dbname") {
            db.setDatabaseName(parameter.value);
        } else if (parameter.keyword == "user") {
            db.setUserName(parameter.value);
        } else if (const auto port = PlainPort(parameter)) {
            db.setPort(*port);
        } else {
            options << QString::fromLatin1(parameter.keyword) % u'=' % Quoted(parameter.value);
        }
    }
    db.setConnectOptions(options.join(u' '));
}

bool PostgresAddress::Unreachable() const {
    std::vector<QByteArray> values;
    std::vector<const char*> keywords;
    std::vector<const char*> valuePointers;
    for (const Parameter& parameter : parameters_) {
        keywords.push_back(parameter.keyword.constData());
        values.push_back(parameter.value.toUtf8());
    }
    for (const QByteArray& value : values) valuePointers.push_back(value.constData());
    keywords.push_back(nullptr);
    valuePointers.push_back(nullptr);
    const PGPing ping = PQpingParams(keywords.data(), valuePointers.data(), 0);
    return ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT;
}

}  // namespace zarivok
