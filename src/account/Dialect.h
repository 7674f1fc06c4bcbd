#pragma once
// What differs between the two engines the central database runs on: SQL Server (T-SQL over ODBC) and the
// embedded SQLite files. Every statement is written once against this object.

#include <QString>

namespace korvala::central {

enum class Engine { SqlServer, Sqlite };

// Whether `name` is a plain identifier ([A-Za-z_][A-Za-z0-9_]*, at most 128 characters), the only kind of
// database, table or column name that is ever written into a statement's text.
bool isIdentifier(const QString& name);

// `name` itself when it is a plain identifier; throws korvala::Failure otherwise.
QString checkedIdentifier(const QString& name);

class Dialect {
public:
    // `homeDatabase` is the database the statement runs in: SQLite opens its file as the main database and
    // attaches the others, so its own tables are named without a database there.
    Dialect(Engine engine, QString homeDatabase);

    Engine engine() const { return m_engine; }
    const QString& homeDatabase() const { return m_home; }

    // A table of a named database: [db].dbo.[t] on SQL Server; db.t on SQLite (t alone in the home database).
    // Both names must be plain identifiers (throws korvala::Failure otherwise).
    QString table(const QString& database, const QString& table) const;

    // The read-uncommitted table hint, written after a table (and its alias): " WITH (NOLOCK)"; SQLite has none.
    QString noLock() const;

    // The server's current date and time, taken by the server when the statement runs.
    QString now() const;

    // The server's current date and time plus whole days.
    QString nowPlusDays(int days) const;

    // Season text "year-month" (2013-2) built from two integer column expressions.
    QString seasonText(const QString& yearColumn, const QString& monthColumn) const;

    // A bound text value to compare with '='. ODBC sends a text of more than 127 characters as ntext, which
    // SQL Server refuses to compare, so the value is cast to nvarchar(max) there.
    QString textParameter() const;

    // Row limit: "TOP (n) " right after SELECT on SQL Server, " LIMIT n" at the end on SQLite.
    QString top(int rows) const;
    QString limit(int rows) const;

private:
    Engine m_engine;
    QString m_home;
};

} // namespace korvala::central
