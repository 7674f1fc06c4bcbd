/*
 * Runs each central-database statement on a connection of its own. run() parses the connection
 * string, renders the statement for the target engine and opens a StatementConnection, which is
 * SQLite with the other embedded files attached or SQL Server through QODBC. It then binds the
 * values in order, executes, and hands the query to a reader lambda. The public operations only
 * pick a StatementKind, wrap strings with text() and read columns through valueText or
 * dateTimeText. The file-wide Timeouts value is read as each statement is set up, and driver
 * errors leave as Failure with the connection string and passwords masked.
 */
#include "account/CentralDatabase.h"

#include "shell/Failure.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <atomic>
#include <system_error>
#include <utility>

#ifdef KORVALA_HAVE_ODBC
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#endif

namespace korvala::central {

namespace {

// Read when a StatementConnection opens and when run() sets the ODBC query time-out, so a change
// made through setTimeouts reaches only statements started afterwards.
Timeouts g_timeouts;
// Pre-incremented for each connection, so the first name is korvala-central-1; being atomic,
// connections built on different threads get distinct Qt connection names.
std::atomic<unsigned> g_connectionCounter{0};

// The statement-code lookup always runs in this database, whatever the caller names as its own.
const QString kCurriculum = QStringLiteral("dbCurriculum");

// Goes through UTF-16 so folder names outside Latin-1 reach Qt intact.
QString pathText(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// The error_code overload turns a missing or unreadable path into false instead of an exception; a
// directory also counts as absent.
bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A text to bind: never null, since a null text would be stored as NULL instead of the empty text typed.
QVariant text(const QString& value) {
    // fromLatin1("") gives an empty but non-null QString; any non-null value is passed on
    // unchanged.
    return value.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(value);
}

// The driver's message without anything of the connection string in it.
QString scrubbed(QString message, const QString& connectionString, const ConnectionTarget& target) {
    // The whole string, its trimmed form and the derived ODBC string are masked before single
    // passwords, so they are replaced in one piece rather than left with only the password starred
    // out.
    const QString mask = QStringLiteral("***");
    for (const QString& secret : {connectionString, connectionString.trimmed(), target.odbcConnectionString})
        if (!secret.isEmpty())
            message.replace(secret, mask);
    for (const QString& secret : target.secrets)
        if (secret.size() >= 3) // masking a one- or two-letter password would garble every word of the message
            message.replace(secret, mask);
    return message;
}

#ifdef KORVALA_HAVE_ODBC
// QODBC has no query time-out of its own; the statement handle takes one after prepare().
void applyOdbcQueryTimeout(const QSqlQuery& query, int seconds) {
    const QSqlResult* result = query.result();
    if (!result)
        return;
    // Only a QVariant holding void* is read as a statement handle; any other type leaves the query
    // without a time-out.
    const QVariant handle = result->handle();
    if (handle.metaType() != QMetaType::fromType<void*>())
        return;
    // The QVariant stores the pointer itself, so constData points at a void* that is dereferenced
    // once.
    SQLHSTMT statement = *static_cast<void* const*>(handle.constData());
    // SQL_IS_UINTEGER attributes take their value in the pointer argument itself, hence the cast
    // of the seconds to SQLPOINTER.
    if (statement)
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                       SQL_IS_UINTEGER);
}
#endif

// Removes a connection from Qt's list of connections when it goes, after every handle on it has gone.
struct ConnectionName {
    QString name;
    // Qt keeps a connection that a QSqlDatabase still refers to, which is why StatementConnection
    // destroys its database member before this one.
    ~ConnectionName() { QSqlDatabase::removeDatabase(name); }
};

// One connection for one statement: opened in the constructor, closed and forgotten at the end.
class StatementConnection {
public:
    // All members exist before the body runs, so if addDatabase yields an invalid driver or
    // opening fails, the throw still destroys m_database and then m_name, and the name leaves Qt's
    // list.
    StatementConnection(const QString& connectionString, ConnectionTarget target, const QString& homeDatabase)
        : m_connectionString(connectionString),
          m_target(std::move(target)), m_name{QStringLiteral("korvala-central-%1").arg(++g_connectionCounter)} {
        // Every engine other than Sqlite goes through QODBC.
        const bool sqlite = m_target.engine == Engine::Sqlite;
        const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC");
        m_database = QSqlDatabase::addDatabase(driver, m_name.name);
        if (!m_database.isValid())
            throw Failure(QStringLiteral("Драйвер базы данных %1 недоступен.").arg(driver));
        if (sqlite)
            openSqlite(homeDatabase);
        else
            openOdbc();
    }

    // Only closes; the handle goes with the member, and m_name removes the connection after it.
    ~StatementConnection() { m_database.close(); }

    StatementConnection(const StatementConnection&) = delete;
    StatementConnection& operator=(const StatementConnection&) = delete;

    QSqlDatabase& database() { return m_database; }
    Engine engine() const { return m_target.engine; }

    // Each driver error in this file leaves through here, so its text is masked before it reaches
    // a Failure.
    [[noreturn]] void fail(const QSqlError& error) const {
        throw Failure(scrubbed(error.text(), m_connectionString, m_target));
    }

private:
    // The login and connection time-outs both take loginSeconds.
    void openOdbc() {
        m_database.setDatabaseName(m_target.odbcConnectionString);
        m_database.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(g_timeouts.loginSeconds));
        if (!m_database.open())
            fail(m_database.lastError());
    }

    void openSqlite(const QString& homeDatabase) {
        // SQLite would create a missing file; an absent database is an error, not a new empty one.
        const std::filesystem::path home = embeddedDatabaseFile(m_target.folder, homeDatabase);
        if (!fileExists(home))
            throw Failure(QStringLiteral("Встроенная база данных %1 не найдена.").arg(homeDatabase));
        m_database.setDatabaseName(pathText(home));
        // The busy time-out is in milliseconds: the default 30 seconds becomes 30000.
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_timeouts.querySeconds * 1000));
        if (!m_database.open())
            fail(m_database.lastError());
        // Each other embedded file that exists is attached under its own name, so a statement can
        // reach its tables through that schema name; a missing file is skipped, not an error.
        for (const QString& other : centralDatabaseNames()) {
            const std::filesystem::path file = embeddedDatabaseFile(m_target.folder, other);
            if (other == homeDatabase || !fileExists(file))
                continue;
            QSqlQuery attach(m_database);
            // The file path can be bound as a parameter, but the schema name cannot, so it goes
            // through checkedIdentifier before being spliced into the text.
            if (!attach.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(checkedIdentifier(other))))
                fail(attach.lastError());
            attach.addBindValue(pathText(file));
            if (!attach.exec())
                fail(attach.lastError());
        }
    }

    // Kept only so fail() can mask it in driver messages.
    QString m_connectionString;
    ConnectionTarget m_target;
    ConnectionName m_name; // declared before the database, so it is removed after it
    QSqlDatabase m_database;
};

// Runs one statement with the values bound in order; `read` sees the query before its first row.
template <typename Read>
void run(const QString& connectionString, const QString& databaseName, StatementKind kind, const QVariantList& values,
         Read&& read) {
    ConnectionTarget target = parseConnectionString(connectionString);
    // Rendered (and the database name checked) before anything is opened.
    const Statement statement = renderStatement(kind, target.engine, databaseName);
    // The connection opens in the statement's home database, which differs from databaseName for
    // the statement-code lookup.
    StatementConnection connection(connectionString, std::move(target), statement.homeDatabase);
    QSqlQuery query(connection.database());
    // Readers walk the rows once with next(), so the driver need not keep earlier rows.
    query.setForwardOnly(true);
    if (!query.prepare(statement.text))
        connection.fail(query.lastError());
#ifdef KORVALA_HAVE_ODBC
    // Only SQL Server gets a statement time-out here; on SQLite the wait is bounded by the busy
    // time-out set when the file was opened.
    if (connection.engine() == Engine::SqlServer)
        applyOdbcQueryTimeout(query, g_timeouts.querySeconds);
#endif
    // Binding is positional, so the order of values must follow the order of the placeholders in
    // the rendered text.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        connection.fail(query.lastError());
    read(query);
    // next() returns false both at the end and on a fetch error, so a reader that stops early is
    // checked here and a failed fetch becomes a Failure.
    if (query.lastError().isValid())
        connection.fail(query.lastError());
    // Releases the result set before the connection closes when it goes out of scope.
    query.finish();
}

void runWithoutResult(const QString& connectionString, const QString& databaseName, StatementKind kind,
                      const QVariantList& values) {
    // The empty reader still lets run() check for errors after exec().
    run(connectionString, databaseName, kind, values, [](QSqlQuery&) {});
}

// A NULL column yields a null QString, which callers treat as empty text.
QString columnText(const QSqlQuery& query, int column) {
    return query.isNull(column) ? QString() : valueText(query.value(column));
}

QString columnDateTime(const QSqlQuery& query, int column) {
    return query.isNull(column) ? QString() : dateTimeText(query.value(column));
}

} // namespace

Timeouts timeouts() {
    return g_timeouts;
}

void setTimeouts(const Timeouts& timeouts) {
    g_timeouts = timeouts;
}

// The own name is checked first, so an invalid name throws even for the statement-code lookup,
// which does not use it.
Statement renderStatement(StatementKind kind, Engine engine, const QString& databaseName) {
    const QString own = checkedIdentifier(databaseName);
    const QString home = kind == StatementKind::StatementCodeLookup ? kCurriculum : own;
    const Dialect d(engine, home);
    const QString accounts = d.table(own, QStringLiteral("StudentLogin"));
    const QString text = d.textParameter();

    // Fields in order: kind, name, homeDatabase, text; name and text are filled per kind below.
    Statement s{kind, {}, home, {}};
    switch (kind) {
    case StatementKind::AccountLookup:
        s.name = QStringLiteral("account lookup");
        // The same text parameter stands for both Login and Password, so two values are bound,
        // login first.
        s.text = QStringLiteral("SELECT %1LoginID, StudentGroup, Login, PasswordDC, CommentDC, TimeExpiredDC FROM %2 "
                                "WHERE Login = %3 AND Password = %3 ORDER BY LoginID%4")
                     .arg(d.top(1), accounts, text, d.limit(1));
        break;
    case StatementKind::StatementCodeLookup:
        s.name = QStringLiteral("statement code lookup");
        s.text = QStringLiteral("SELECT %1Code FROM %2 WHERE Code = %3%4")
                     .arg(d.top(1), d.table(kCurriculum, QStringLiteral("VersionBySeason")), text, d.limit(1));
        break;
    case StatementKind::LoginCount:
        s.name = QStringLiteral("login count");
        s.text = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Login = %2").arg(accounts, text);
        break;
    case StatementKind::AccountInsert:
        s.name = QStringLiteral("account insert");
        // Both timestamps take the dialect's current time, so only five values are bound.
        s.text = QStringLiteral("INSERT INTO %1 (Contract, Login, Password, FIO, StudentGroup, DateCreateRecord, "
                                "DateLastUpdate) VALUES (?, ?, ?, ?, ?, %2, %2)")
                     .arg(accounts, d.now());
        break;
    case StatementKind::LogEventInsert:
        s.name = QStringLiteral("event log insert");
        s.text = QStringLiteral("INSERT INTO %1 (UserID, LogDate, LogText, UserForm, Program, IP) "
                                "VALUES (?, %2, ?, ?, ?, ?)")
                     .arg(d.table(own, QStringLiteral("StudentLog")), d.now());
        break;
    case StatementKind::AccountInformationUpdate:
        s.name = QStringLiteral("account information update");
        s.text = QStringLiteral("UPDATE %1 SET Contract = ?, Login = ?, Password = ?, FIO = ?, StudentGroup = ?, "
                                "Email = ? WHERE LoginID = ?")
                     .arg(accounts);
        break;
    case StatementKind::HubAccountRenewal:
        s.name = QStringLiteral("hub account renewal");
        // The expiry is computed on the server, kHubPasswordDays (184) days from its current time,
        // leaving three strings and the LoginID to bind.
        s.text = QStringLiteral("UPDATE %1 SET LoginDC = ?, PasswordDC = ?, CommentDC = ?, TimeExpiredDC = %2 "
                                "WHERE LoginID = ?")
                     .arg(accounts, d.nowPlusDays(kHubPasswordDays));
        break;
    case StatementKind::HubAccountExpiry:
        s.name = QStringLiteral("hub account expiry");
        s.text = QStringLiteral("SELECT TimeExpiredDC FROM %1 WHERE LoginID = ?").arg(accounts);
        break;
    }
    return s;
}

std::vector<Statement> renderStatements(Engine engine, const QString& databaseName) {
    std::vector<Statement> all;
    // The list is fixed, so a new StatementKind is rendered here only once it is added to it.
    for (StatementKind kind :
         {StatementKind::AccountLookup, StatementKind::StatementCodeLookup, StatementKind::LoginCount,
          StatementKind::AccountInsert, StatementKind::LogEventInsert, StatementKind::AccountInformationUpdate,
          StatementKind::HubAccountRenewal, StatementKind::HubAccountExpiry})
        all.push_back(renderStatement(kind, engine, databaseName));
    return all;
}

// Invalid and null both give a null QString; a QDateTime follows kDateTimeFormat, with day and
// month padded to two digits and the hour not padded; a QDate gives only dd.MM.yyyy; anything else
// uses QVariant's own conversion.
QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QLatin1String(kDateTimeFormat));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

QString dateTimeText(const QVariant& value) {
    // Only string values are tried, against four ISO-like formats with or without 'T' and
    // milliseconds; the first that parses is rewritten in kDateTimeFormat, and a string matching
    // none or a non-string falls back to valueText.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        for (const char* format :
             {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss.zzz"}) {
            const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
            if (parsed.isValid())
                return parsed.toString(QLatin1String(kDateTimeFormat));
        }
    }
    return valueText(value);
}

std::optional<Account> findAccount(const QString& connectionString, const QString& databaseName, const QString& login,
                                   const QString& password) {
    std::optional<Account> account;
    // Both values pass through text(), so an empty login compares with empty text, not NULL.
    run(connectionString, databaseName, StatementKind::AccountLookup, {text(login), text(password)}, [&](QSqlQuery& q) {
        // With no row, account stays nullopt; only the first row is read.
        if (!q.next())
            return;
        // Column positions follow the SELECT list of AccountLookup.
        account = Account{columnText(q, 0), columnText(q, 1), columnText(q, 2),
                          columnText(q, 3), columnText(q, 4), columnDateTime(q, 5)};
    });
    return account;
}

bool statementCodeExists(const QString& connectionString, const QString& code) {
    bool found = false;
    // The lookup runs in dbCurriculum; the program's own database plays no part in it.
    run(connectionString, kCurriculum, StatementKind::StatementCodeLookup, {text(code)},
        [&](QSqlQuery& q) { found = q.next(); });
    return found;
}

qint64 loginCount(const QString& connectionString, const QString& databaseName, const QString& login) {
    qint64 count = 0;
    run(connectionString, databaseName, StatementKind::LoginCount, {text(login)}, [&](QSqlQuery& q) {
        // If no row is returned, count stays 0.
        if (q.next())
            count = q.value(0).toLongLong();
    });
    return count;
}

void insertAccount(const QString& connectionString, const QString& databaseName, const NewAccount& account) {
    runWithoutResult(connectionString, databaseName, StatementKind::AccountInsert,
                     {text(account.Contract), text(account.Login), text(account.Password), text(account.FIO),
                      text(account.StudentGroup)});
}

void insertLogEvent(const QString& connectionString, const QString& databaseName, const LogEvent& event) {
    runWithoutResult(
        connectionString, databaseName, StatementKind::LogEventInsert,
        {QVariant(event.UserID), text(event.LogText), text(event.UserForm), text(event.Program), text(event.IP)});
}

void updateAccountInformation(const QString& connectionString, const QString& databaseName, qint64 loginId,
                              const NewAccount& account) {
    // The empty text() stores Email as empty text, not NULL; loginId comes last for the WHERE
    // clause.
    runWithoutResult(connectionString, databaseName, StatementKind::AccountInformationUpdate,
                     {text(account.Contract), text(account.Login), text(account.Password), text(account.FIO),
                      text(account.StudentGroup), text(QString()), QVariant(loginId)});
}

void renewHubAccount(const QString& connectionString, const QString& databaseName, qint64 loginId,
                     const HubAccount& hub) {
    // The three strings fill the SET list in order; loginId comes last for the WHERE clause.
    runWithoutResult(connectionString, databaseName, StatementKind::HubAccountRenewal,
                     {text(hub.LoginDC), text(hub.PasswordDC), text(hub.CommentDC), QVariant(loginId)});
}

QString hubAccountExpiry(const QString& connectionString, const QString& databaseName, qint64 loginId) {
    QString expiry;
    // No row and a NULL column both leave expiry empty.
    run(connectionString, databaseName, StatementKind::HubAccountExpiry, {QVariant(loginId)}, [&](QSqlQuery& q) {
        if (q.next())
            expiry = columnDateTime(q, 0);
    });
    return expiry;
}

} // namespace korvala::central
