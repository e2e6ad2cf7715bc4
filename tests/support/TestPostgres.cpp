/*
 * Gives tests direct use of the PostgreSQL server named in the environment. Each `PostgresRows`
 * call opens its own libpq connection, runs the statements and flattens the last result into
 * '|'-joined rows; emptying the database is one such call. `TestPostgresServer` runs pg_ctl on the
 * data folder from the environment and remembers whether its last successful action was a stop, so
 * that its destructor can start the server again.
 */
#include "support/TestPostgres.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QProcess>

namespace zarivok::testing {

QString TestPostgresUri() { return qEnvironmentVariable("ZARIVOK_TEST_POSTGRES"); }

QStringList PostgresRows(const QString& statements) {
    QStringList rows;
    PGconn* connection = PQconnectdb(TestPostgresUri().toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(connection);
        PQfinish(connection);
        return rows;
    }
    // The server's notices (what a DROP ... CASCADE took with it) are no test's output.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    // PQexec accepts several statements separated by semicolons and returns only the last one's
    // result, which is why the rows come from the last statement.
    PGresult* result = PQexec(connection, statements.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        ADD_FAILURE() << statements.toStdString() << ": " << PQresultErrorMessage(result);
    }
    // A command that returns no rows, or one that failed, has zero tuples, so rows stays empty; a
    // row holding 1 and 'a' becomes "1|a".
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList fields;
        for (int field = 0; field < PQnfields(result); ++field) {
            fields << QString::fromUtf8(PQgetvalue(result, row, field));
        }
        rows << fields.join(u'|');
    }
    PQclear(result);
    PQfinish(connection);
    return rows;
}

void EmptyPostgresDatabase() { PostgresRows("DROP SCHEMA public CASCADE; CREATE SCHEMA public"); }

TestPostgresServer::~TestPostgresServer() {
    // Only a stop that succeeded sets stopped_, so a server this object never stopped is left as
    // it is.
    if (stopped_) Start();
}

bool TestPostgresServer::Controllable() {
    return !qEnvironmentVariableIsEmpty("ZARIVOK_TEST_PGCTL") &&
           !qEnvironmentVariableIsEmpty("ZARIVOK_TEST_PGDATA");
}

bool TestPostgresServer::Control(const QString& action) {
    const QString data = qEnvironmentVariable("ZARIVOK_TEST_PGDATA");
    // -w makes pg_ctl wait until the server has really started or stopped.
    QStringList arguments{"-D", data, "-w"};
    // A fast stop ends the bot's connection under it, as a server's restart does.
    if (action == QLatin1String("stop"))
        arguments << "-m"
                  << "fast";
    if (action == QLatin1String("start")) arguments << "-l" << data + "/server.log";
    QProcess pgctl;
    // The action goes after every option, e.g. pg_ctl -D DATA -w -m fast stop.
    pgctl.start(qEnvironmentVariable("ZARIVOK_TEST_PGCTL"), arguments << action);
    const bool done = pgctl.waitForFinished(60000) && pgctl.exitStatus() == QProcess::NormalExit &&
                      pgctl.exitCode() == 0;
    // A failed action leaves stopped_ unchanged; a successful start clears it.
    if (done) stopped_ = action == QLatin1String("stop");
    return done;
}

}  // namespace zarivok::testing
