// The pieces of statement text that differ between SQL Server and SQLite.
#include "account/Dialect.h"

#include "shell/Failure.h"

#include <gtest/gtest.h>

namespace korvala::central {
namespace {

// Under SQL Server every table gets database, dbo schema and table name, with brackets around both
// names. That holds even for the database passed to the constructor. The row cap goes before the
// column list, so top(1) carries it and limit(1) renders empty.
TEST(Dialect, SqlServerNamesEveryTableInThreeParts) {
    const Dialect d(Engine::SqlServer, QStringLiteral("ZarvikToolKit"));
    EXPECT_EQ(d.table("ZarvikToolKit", "StudentLogin"), QStringLiteral("[ZarvikToolKit].dbo.[StudentLogin]"));
    EXPECT_EQ(d.table("dbCatalog", "FileInfo"), QStringLiteral("[dbCatalog].dbo.[FileInfo]"));
    EXPECT_EQ(d.noLock(), QStringLiteral(" WITH (NOLOCK)"));
    EXPECT_EQ(d.now(), QStringLiteral("GETDATE()"));
    // The day count is placed as given inside DATEADD on the server's current time.
    EXPECT_EQ(d.nowPlusDays(184), QStringLiteral("DATEADD(day, 184, GETDATE())"));
    // Both columns are converted to text and joined with a hyphen, using T-SQL + concatenation.
    EXPECT_EQ(d.seasonText("s.YearIn", "s.MonthIn"),
              QStringLiteral("CONVERT(varchar(4), s.YearIn) + '-' + CONVERT(varchar(2), s.MonthIn)"));
    // The parameter is cast to nvarchar(max) wherever a text value is bound.
    EXPECT_EQ(d.textParameter(), QStringLiteral("CAST(? AS nvarchar(max))"));
    EXPECT_EQ(d.top(1), QStringLiteral("TOP (1) "));
    EXPECT_EQ(d.limit(1), QString());
}

// The database given to the constructor is left out of table names, so its tables stay bare. Any
// other database is written as a plain prefix with a dot. SQLite has no lock hint and no TOP, and
// the row cap goes at the end as LIMIT.
TEST(Dialect, SqliteNamesAttachedDatabasesAndLeavesTheHomeOneOut) {
    const Dialect d(Engine::Sqlite, QStringLiteral("dbExtraction"));
    EXPECT_EQ(d.table("dbExtraction", "Lesson"), QStringLiteral("Lesson"));
    EXPECT_EQ(d.table("dbCatalog", "FileInfo"), QStringLiteral("dbCatalog.FileInfo"));
    EXPECT_EQ(d.noLock(), QString());
    EXPECT_EQ(d.now(), QStringLiteral("datetime('now','localtime')"));
    // The sign is written into the modifier: 184 gives '+184 days' and -3 gives '-3 days'.
    EXPECT_EQ(d.nowPlusDays(184), QStringLiteral("datetime('now','localtime','+184 days')"));
    EXPECT_EQ(d.nowPlusDays(-3), QStringLiteral("datetime('now','localtime','-3 days')"));
    EXPECT_EQ(d.seasonText("YearIn", "MonthIn"),
              QStringLiteral("CAST(YearIn AS TEXT) || '-' || CAST(MonthIn AS TEXT)"));
    // The parameter stays a bare placeholder with no cast.
    EXPECT_EQ(d.textParameter(), QStringLiteral("?"));
    EXPECT_EQ(d.top(1), QString());
    EXPECT_EQ(d.limit(1), QStringLiteral(" LIMIT 1"));
}

// Accepted names are Latin letters, digits and underscores, and may start with an underscore.
TEST(Dialect, OnlyPlainIdentifiersBecomeNames) {
    for (const char* good : {"ZarvikToolKit", "db_2", "_x"})
        EXPECT_TRUE(isIdentifier(QString::fromUtf8(good))) << good;
    // A name of 129 characters is refused.
    const QString tooLong(129, u'a');
    // Each rejected case is refused by isIdentifier. These are an empty name, a closing bracket, a
    // space, a leading digit, a semicolon, brackets, non-Latin letters, a dot and the overlong
    // name.
    for (const QString& bad : {QString(), QStringLiteral("Zarvik]ToolKit"), QStringLiteral("a b"),
                               QStringLiteral("1db"), QStringLiteral("db;DROP"), QStringLiteral("[db]"),
                               QStringLiteral("база"), QStringLiteral("db.dbo"), tooLong}) {
        EXPECT_FALSE(isIdentifier(bad)) << bad.toStdString();
        // The same bad name must make table() throw Failure under both engines, whether it is the
        // database or the table. Names are refused rather than quoted.
        for (Engine engine : {Engine::SqlServer, Engine::Sqlite}) {
            const Dialect d(engine, QStringLiteral("ZarvikToolKit"));
            EXPECT_THROW(d.table(bad, QStringLiteral("StudentLogin")), Failure) << bad.toStdString();
            EXPECT_THROW(d.table(QStringLiteral("ZarvikToolKit"), bad), Failure) << bad.toStdString();
        }
    }
}

} // namespace
} // namespace korvala::central
