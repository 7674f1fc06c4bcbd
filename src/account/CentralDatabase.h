#pragma once
// The statements of the central database: student accounts, the event log and the statement-code lookup.
//
// Every operation takes the connection string just before its statement, opens one connection, runs the
// statement with every value bound as a parameter, and closes and forgets the connection, so that no
// connection stays open between statements. Statements on the program's own tables name them in three parts
// (database, dbo, table) from `databaseName` instead of switching databases first.
// Database errors are thrown as korvala::Failure with the driver's text; no message ever quotes the
// connection string.

#include "account/ConnectionString.h"
#include "account/Dialect.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace korvala::central {

// How long opening a connection may take before it fails (SQL Server's login included).
inline constexpr int kLoginTimeoutSeconds = 15;
// How long one statement may run; on SQLite, how long it waits for a locked file.
inline constexpr int kQueryTimeoutSeconds = 30;
// Days a renewed hub password stays valid.
inline constexpr int kHubPasswordDays = 184;
// How a date and time read from the database is written as text (Russian Windows' short date and long time).
inline constexpr const char* kDateTimeFormat = "dd.MM.yyyy H:mm:ss";

struct Timeouts {
    int loginSeconds = kLoginTimeoutSeconds;
    int querySeconds = kQueryTimeoutSeconds;
};
Timeouts timeouts();
// Test seam: shorter time-outs for the tests of an unresponsive server.
void setTimeouts(const Timeouts& timeouts);

// --- Statements ------------------------------------------------------------------------------------

enum class StatementKind {
    AccountLookup,            // sign-in: the first row of a login and password
    StatementCodeLookup,      // registration: whether a statement code exists in dbCurriculum
    LoginCount,               // registration: rows that already carry a login
    AccountInsert,            // registration: the new account
    LogEventInsert,           // one row of the server event log
    AccountInformationUpdate, // the registration window's information update
    HubAccountRenewal,        // main window: new hub password and its expiry
    HubAccountExpiry,         // main window: the expiry read back
};

struct Statement {
    StatementKind kind;
    QString name;         // for test output
    QString homeDatabase; // the database it runs in
    QString text;         // with positional '?' parameters
};

// One statement rendered for an engine; `databaseName` is the program's own database (ZarvikToolKit).
Statement renderStatement(StatementKind kind, Engine engine, const QString& databaseName);
// Every statement of this layer, rendered for an engine.
std::vector<Statement> renderStatements(Engine engine, const QString& databaseName);

// --- Values ----------------------------------------------------------------------------------------

// A column value as text: null gives empty text, numbers are decimal, a date and time follows kDateTimeFormat
// (also when SQLite hands it over as "yyyy-MM-dd HH:mm:ss" text).
QString valueText(const QVariant& value);
QString dateTimeText(const QVariant& value);

// --- Operations ------------------------------------------------------------------------------------

// The account columns that a sign-in hands on, each read as text.
struct Account {
    QString LoginID;
    QString StudentGroup;
    QString Login;
    QString PasswordDC;
    QString CommentDC;
    QString TimeExpiredDC;
};

// The columns a registration writes; an empty (or null) text is stored as empty text.
struct NewAccount {
    QString Contract;
    QString Login;
    QString Password;
    QString FIO;
    QString StudentGroup;
};

struct LogEvent {
    qint64 UserID = 0;
    QString LogText;
    QString UserForm;
    QString Program;
    QString IP;
};

struct HubAccount {
    QString LoginDC;
    QString PasswordDC;
    QString CommentDC;
};

// The first account (lowest LoginID) whose Login and Password equal the texts exactly as given; none: nullopt.
std::optional<Account> findAccount(const QString& connectionString, const QString& databaseName, const QString& login,
                                   const QString& password);

// Whether dbCurriculum's VersionBySeason holds the statement code.
bool statementCodeExists(const QString& connectionString, const QString& code);

// The number of accounts whose Login equals the text.
qint64 loginCount(const QString& connectionString, const QString& databaseName, const QString& login);

// A new account; DateCreateRecord and DateLastUpdate take the server's current time, LoginID the server's key.
void insertAccount(const QString& connectionString, const QString& databaseName, const NewAccount& account);

// One row of StudentLog; LogDate takes the server's current time. The text is stored as given.
void insertLogEvent(const QString& connectionString, const QString& databaseName, const LogEvent& event);

// Contract, Login, Password, FIO and StudentGroup of the account `loginId`, and an empty Email.
void updateAccountInformation(const QString& connectionString, const QString& databaseName, qint64 loginId,
                              const NewAccount& account);

// New hub nick, password and description of the account `loginId`, valid kHubPasswordDays from the server's now.
void renewHubAccount(const QString& connectionString, const QString& databaseName, qint64 loginId,
                     const HubAccount& hub);

// TimeExpiredDC of the account `loginId` as text; empty when there is no such account or no date.
QString hubAccountExpiry(const QString& connectionString, const QString& databaseName, qint64 loginId);

} // namespace korvala::central
