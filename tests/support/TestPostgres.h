#pragma once

#include <QString>
#include <QStringList>

namespace zarivok::testing {

// The throwaway PostgreSQL server that scripts/with-postgres starts for the tests (any database
// the tests may empty will do): its URI, or empty when there is none.
QString TestPostgresUri();

// The tests that need the server skip without one, saying how to give them one.
#define ZARIVOK_REQUIRE_POSTGRES()                                                        \
    if (::zarivok::testing::TestPostgresUri().isEmpty())                                  \
    GTEST_SKIP() << "ZARIVOK_TEST_POSTGRES is not set: run under scripts/with-postgres, " \
                    "or set it to the URI of a PostgreSQL database the tests may empty"

// Runs statements as any tool would, through libpq alone, and returns the last one's rows, each
// row's fields joined by '|'. A failure fails the test.
QStringList PostgresRows(const QString& statements);

// No schema, no extension: the database as a new fleet finds it.
void EmptyPostgresDatabase();

// Stops and starts the server with pg_ctl as its owner (ZARIVOK_TEST_PGCTL, ZARIVOK_TEST_PGDATA);
// a test that ends while it is stopped leaves it running again.
class TestPostgresServer {
  public:
    ~TestPostgresServer();
    // Whether the variables name a server the tests may stop.
    static bool Controllable();
    bool Stop() { return Control(QStringLiteral("stop")); }
    bool Start() { return Control(QStringLiteral("start")); }

  private:
    bool Control(const QString& action);
    bool stopped_ = false;
};

}  // namespace zarivok::testing
