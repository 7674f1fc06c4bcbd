// The statements written for SQL Server cannot run here: each is checked by a T-SQL grammar
// (node-sql-parser's TransactSQL, run by tests/tsql/check_tsql.js).
#include "account/CentralDatabase.h"
#include "account/Dialect.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace korvala::central {
namespace {

// Passed to renderStatements as the program's database.
const QString kDatabase = QStringLiteral("ZarvikToolKit");
// The name that marks the one statement the checker must reject.
const QString kBroken = QStringLiteral("deliberately broken");

// Every piece the dialect renders, in one statement of the shape the store scan will use.
QString dialectProbe() {
    // dbExtraction is the home database. Under SQL Server it still gets a three-part name, the
    // same as dbDictionary.
    const Dialect d(Engine::SqlServer, QStringLiteral("dbExtraction"));
    // %2 and %6 each appear twice, and arg fills every occurrence. So both tables carry the lock
    // hint, and the season text is compared with a text parameter.
    return QStringLiteral("SELECT %1l.LessonID, %2 AS Season, %3 AS Now, %4 AS Later FROM %5 AS l%6 "
                          "INNER JOIN %7 AS s%6 ON l.LessonID = s.SeasonID WHERE %2 = %8")
        .arg(d.top(5), d.seasonText(QStringLiteral("s.YearIn"), QStringLiteral("s.MonthIn")), d.now(),
             d.nowPlusDays(184), d.table(QStringLiteral("dbExtraction"), QStringLiteral("Lesson")), d.noLock(),
             d.table(QStringLiteral("dbDictionary"), QStringLiteral("edu_Season")), d.textParameter());
}

// name -> (ok, parser message) for each statement, as the checker reports them.
std::map<QString, std::pair<bool, QString>> check(const std::vector<std::pair<QString, QString>>& statements) {
    // The temporary folder is removed when check() returns, after node has finished reading the
    // file.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("statements.json"));
    QJsonArray list;
    for (const auto& [name, text] : statements)
        list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("text"), text}});
    QFile file(input);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(list).toJson());
    file.close();

    QProcess node;
    // /usr/bin/env finds node on PATH. The script path is fixed at build time from the source
    // folder.
    node.start(QStringLiteral("/usr/bin/env"),
               {QStringLiteral("node"), QStringLiteral(KORVALA_SOURCE_DIR "/tests/tsql/check_tsql.js"), input});
    // The wait is at most two minutes (120000 ms).
    const bool finished = node.waitForFinished(120000);
    const QByteArray out = node.readAllStandardOutput();
    const QString err = QString::fromUtf8(node.readAllStandardError());
    EXPECT_TRUE(finished) << "node did not finish: " << err.toStdString();
    // Exit codes 0 and 1 both count as the checker having run. Any other code is reported as it
    // failing to run.
    EXPECT_TRUE(node.exitCode() == 0 || node.exitCode() == 1)
        << "the checker could not run (node and tests/tsql/node_modules come from scripts/setup.sh): "
        << err.toStdString();

    std::map<QString, std::pair<bool, QString>> results;
    // Output that is not a JSON array parses to an empty list. The size assertion in the test then
    // fails.
    for (const QJsonValue& value : QJsonDocument::fromJson(out).array()) {
        const QJsonObject result = value.toObject();
        // Results are keyed by name, so two statements with the same name would collapse into one
        // entry and fail the size check.
        results[result[QStringLiteral("name")].toString()] = {result[QStringLiteral("ok")].toBool(),
                                                              result[QStringLiteral("message")].toString()};
    }
    return results;
}

TEST(TsqlSyntax, EveryStatementParses) {
    std::vector<std::pair<QString, QString>> statements;
    for (const Statement& s : renderStatements(Engine::SqlServer, kDatabase))
        statements.emplace_back(s.name, s.text);
    statements.emplace_back(QStringLiteral("dialect probe"), dialectProbe());
    // The statement stops right after WHERE. It must be rejected, which shows the checker can fail
    // a statement at all.
    statements.emplace_back(kBroken, QStringLiteral("SELECT Login FROM [ZarvikToolKit].dbo.[StudentLogin] WHERE"));

    const auto results = check(statements);
    // Every statement has a distinct name, so a full report has exactly one entry per statement.
    ASSERT_EQ(results.size(), statements.size()) << "the checker did not report every statement";
    for (const auto& [name, text] : statements) {
        const auto& [ok, message] = results.at(name);
        if (name == kBroken) {
            EXPECT_FALSE(ok) << "the checker accepted a broken statement";
        } else {
            EXPECT_TRUE(ok) << name.toStdString() << ": " << text.toStdString() << "\n" << message.toStdString();
        }
    }
}

// The grammar is lenient enough to accept some SQLite forms, so these are kept out of T-SQL texts here; and
// every value is a parameter, so no text literal appears at all.
TEST(TsqlSyntax, NoSqliteFormsOrLiteralsInSqlServerTexts) {
    // The SQL Server rendering is searched without regard to case.
    for (const Statement& s : renderStatements(Engine::SqlServer, kDatabase)) {
        // A single apostrophe anywhere counts as a text literal.
        for (const char* unwanted : {"LIMIT", "datetime(", "||", "localtime", "'"})
            EXPECT_FALSE(s.text.contains(QLatin1String(unwanted), Qt::CaseInsensitive))
                << s.name.toStdString() << ": " << s.text.toStdString();
        // Every statement has at least one placeholder.
        EXPECT_TRUE(s.text.contains(u'?')) << s.text.toStdString();
    }
}

// The program's own tables follow the database name passed in, here OtherBase, under both engines.
TEST(Statements, ProgramTablesLiveInTheNamedDatabase) {
    for (Engine engine : {Engine::SqlServer, Engine::Sqlite}) {
        for (const Statement& s : renderStatements(engine, QStringLiteral("OtherBase"))) {
            // Only the statement-code lookup reads from dbCurriculum.
            const bool curriculum = s.kind == StatementKind::StatementCodeLookup;
            EXPECT_EQ(s.homeDatabase, curriculum ? QStringLiteral("dbCurriculum") : QStringLiteral("OtherBase"));
            // Only the SQL Server rendering is checked for the three-part prefix, since SQLite
            // leaves the home database out.
            if (engine == Engine::SqlServer) {
                EXPECT_TRUE(s.text.contains(curriculum ? QStringLiteral("[dbCurriculum].dbo.[")
                                                       : QStringLiteral("[OtherBase].dbo.[")))
                    << s.text.toStdString();
            }
        }
    }
}

} // namespace
} // namespace korvala::central
