#pragma once
// The central database's connection string, as the web server publishes it, turned into what Qt SQL needs.
// It carries a password: no message, log or status built here ever quotes it or any of its values.
//
// Accepted forms:
//   ADO (OLE DB) for SQL Server: Provider=SQLOLEDB.1;Data Source=host[,port];Initial Catalog=db;User ID=u;Password=p
//       (also SQLNCLI* and MSOLEDBSQL* providers, and the same keys without a Provider); becomes an ODBC
//       connection string for the SQL Server ODBC driver (FreeTDS on POSIX).
//   ODBC: any string with a Driver= or DSN= key and no Provider; passed to the ODBC driver manager unchanged.
//   Embedded: Provider=SQLite;Data Source="folder" names the folder that holds one SQLite file per central
//       database (see embeddedConnectionString).
// ADO values may be quoted with " or ', a doubled quote standing for one; keys are case-insensitive and a key
// given twice takes its last value.

#include "account/Dialect.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <utility>
#include <vector>

namespace korvala::central {

// The name of the ODBC driver that reaches SQL Server: FreeTDS's registered name on POSIX, the SQL Server
// driver that every Windows carries on Windows.
QString sqlServerOdbcDriver();

// TDS protocol version asked of FreeTDS: 7.2 is understood by SQL Server 2005 and every later release.
inline constexpr const char* kTdsVersion = "7.2";

// How an ODBC driver reads a braced value: FreeTDS ends it at the first "};", Microsoft's drivers double "}".
enum class OdbcQuoting { FreeTds, Microsoft };

struct SqlServerLogin {
    QString host;     // host name, address, or host\instance
    int port = 0;     // 0: the driver's default
    QString database; // may be empty
    QString user;
    QString password;
    bool integratedSecurity = false;
};

// Where and how to connect. Holds the password: never show, log or store it.
struct ConnectionTarget {
    Engine engine = Engine::SqlServer;
    QString odbcConnectionString; // SqlServer: the string QODBC opens
    std::filesystem::path folder; // Sqlite: the folder of the embedded database files
    QStringList secrets;          // values that must never reach a message (the password)
};

// Key-value pairs of an ADO connection string, in order, keys and values trimmed and unquoted.
// Throws korvala::Failure on a malformed string (a pair without '=', an unterminated quote, text after a quote).
std::vector<std::pair<QString, QString>> parseAdoPairs(const QString& text);

// `value` written as an ODBC connection string value, braced when it needs to be.
// Throws korvala::Failure when the driver cannot be given the value at all.
QString odbcValue(const QString& value, OdbcQuoting quoting);

// The ODBC connection string for SQL Server: driver, server, port, database, user, password.
QString sqlServerOdbcString(const SqlServerLogin& login, const QString& driver, OdbcQuoting quoting);

// The connection string from the web server turned into a target. Throws korvala::Failure (whose message
// never quotes the string) when it is empty, malformed or of an unknown kind.
ConnectionTarget parseConnectionString(const QString& connectionString);

// --- The embedded central database -------------------------------------------------------------------

// The five central databases, each one SQLite file in the embedded form.
const QStringList& centralDatabaseNames();

// The SQLite file of one central database inside the folder.
std::filesystem::path embeddedDatabaseFile(const std::filesystem::path& folder, const QString& database);

// The connection string that names the embedded central database in `folder`.
QString embeddedConnectionString(const std::filesystem::path& folder);

} // namespace korvala::central
