#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace zarivok {

// A PostgreSQL server and database as a libpq URI names them: postgresql://USER@HOST:PORT/DB, or
// postgresql:///DB?host=/run/postgresql for the server's socket, with any of libpq's parameters
// after the '?'. libpq itself reads the URI, as every PostgreSQL tool does; the password, when
// the server wants one, comes from ~/.pgpass or the environment as libpq reads them, never from
// the URI.
class PostgresAddress {
  public:
    struct Parameter {
        QByteArray keyword;
        QString value;
    };

    // Whether text names a PostgreSQL server rather than a file.
    static bool IsUri(const QString& text);
    // The URI's parameters, or the reason it cannot be used: libpq cannot read it, it holds a
    // password, or a value Qt's driver would cut up. No reason ever repeats a password.
    static std::optional<PostgresAddress> Read(const QString& uri, QString* problem);

    // Hands every parameter to Qt's PostgreSQL driver so that libpq gets it as the URI gave it.
    void Configure(QSqlDatabase& db) const;
    // After a connection failed: whether the server is not there for now (down, starting, or the
    // way to it cut), rather than refusing this bot (its password, its database, its rights).
    bool Unreachable() const;

    const std::vector<Parameter>& Parameters() const { return parameters_; }

  private:
    std::vector<Parameter> parameters_;
};

}  // namespace zarivok
