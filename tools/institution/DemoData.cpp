/*
 * Builds the demo central databases. For each central database name, createDemoDatabases skips a
 * file that already exists and otherwise runs that database's compiled-in script into a
 * ".building" file beside the target, renaming it into place only after the script commits.
 * runScript opens that file through its own named Qt SQLite connection and runs the statements
 * that scriptStatements splits out inside one transaction. The demo account and the registration
 * code are fixed texts.
 */
#include "DemoData.h"

#include "DemoSql.h"

#include "account/ConnectionString.h"
#include "shell/Failure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <system_error>

namespace korvala::institution {

namespace fs = std::filesystem;

namespace {

// Qt keeps connections in a process-wide registry by name, so each runScript call takes a fresh
// number and gets a name of its own.
std::atomic<unsigned> g_connectionCounter{0};

QString pathText(const fs::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Statements of a script: each ends with ';' at the end of a line; lines starting with "--" are comments.
QStringList scriptStatements(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
            continue;
        // The untrimmed line is kept, so a statement can span several lines. For example, "CREATE
        // TABLE t (", "a INT", ");" becomes one statement ending at ");".
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text left after the last ';' would otherwise be silently dropped.
    if (!current.trimmed().isEmpty())
        throw Failure(QStringLiteral("Сценарий демонстрационной базы данных не завершён знаком \";\"."));
    return statements;
}

void runScript(const fs::path& file, const QString& database, const QString& script) {
    const QString name = QStringLiteral("korvala-demo-%1").arg(++g_connectionCounter);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pathText(file));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            db.transaction();
            QSqlQuery query(db);
            for (const QString& statement : scriptStatements(script)) {
                if (!query.exec(statement)) {
                    error = query.lastError().text();
                    break;
                }
            }
            // Releases the query's active statement before commit or rollback.
            query.finish();
            if (error.isEmpty() && !db.commit())
                error = db.lastError().text();
            if (!error.isEmpty())
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Failure(QStringLiteral("Не удалось создать демонстрационную базу данных %1: %2").arg(database, error));
}

} // namespace

DemoAccount demoAccount() {
    return {"demo", "Demo-2013", "ЭД-12-09"};
}

std::string registrationCode() {
    return "ЮД-13-02";
}

void createDemoDatabases(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw Failure(QStringLiteral("Не удалось создать папку демонстрационной базы данных: %1")
                          .arg(QString::fromStdString(error.message())));
    for (const QString& database : central::centralDatabaseNames()) {
        const fs::path target = central::embeddedDatabaseFile(folder, database);
        if (fs::exists(target, error))
            continue;
        const char* script = demoDatabaseScript(database.toUtf8().constData());
        if (!script)
            throw Failure(QStringLiteral("Нет сценария демонстрационной базы данных %1.").arg(database));
        fs::path building = target;
        building += ".building";
        // Clears a leftover from an earlier interrupted run; the error from this call is not
        // checked.
        fs::remove(building, error);
        try {
            runScript(building, database, QString::fromUtf8(script));
        } catch (...) {
            fs::remove(building, error);
            throw;
        }
        // The file only gets its final name here, so a failed script never leaves it at the target
        // path.
        fs::rename(building, target, error);
        if (error)
            throw Failure(QStringLiteral("Не удалось создать демонстрационную базу данных %1: %2")
                              .arg(database, QString::fromStdString(error.message())));
    }
}

} // namespace korvala::institution
