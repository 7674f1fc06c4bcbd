// Connection strings from the web server: ADO for SQL Server, ODBC passed through, the embedded SQLite folder,
// and garbage, which must fail cleanly.
#include "account/ConnectionString.h"

#include "shell/Failure.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>

namespace korvala::central {
namespace {

// One parameter row: the suffix used in the test name, the ADO or ODBC text given to the parser,
// and the exact ODBC string it must produce.
struct SqlServerCase {
    const char* name;
    const char* connectionString;
    const char* odbc; // what FreeTDS receives
};

const SqlServerCase kSqlServerCases[] = {
    {"ado_without_port",
     "Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=student;Initial Catalog=ZarvikToolKit;"
     "Data Source=10.0.0.5",
     "Driver=FreeTDS;Server=10.0.0.5;TDS_Version=7.2;Database=ZarvikToolKit;UID=student;PWD=secret;"},
    {"ado_with_port", "Provider=SQLOLEDB;Data Source=10.0.0.5,1533;Initial Catalog=ZarvikToolKit;User ID=u;Password=p",
     "Driver=FreeTDS;Server=10.0.0.5;Port=1533;TDS_Version=7.2;Database=ZarvikToolKit;UID=u;PWD=p;"},
    {"tcp_prefix_and_blanks",
     "  provider = SQLNCLI11 ; data source = tcp:127.0.0.1 , 1433 ; user id = u ; pwd = p ;\r\n",
     "Driver=FreeTDS;Server=127.0.0.1;Port=1433;TDS_Version=7.2;UID=u;PWD=p;"},
    {"double_quoted_value_with_separator_and_quote",
     "Provider=SQLOLEDB;Data Source=h;User ID=u;Password=\"pa;ss\"\"word\"",
     "Driver=FreeTDS;Server=h;TDS_Version=7.2;UID=u;PWD={pa;ss\"word};"},
    {"single_quoted_values", "Provider=SQLOLEDB;Data Source='h';User ID='o''neil';Password=' spaced '",
     "Driver=FreeTDS;Server=h;TDS_Version=7.2;UID=o'neil;PWD={ spaced };"},
    {"named_instance", "Provider=MSOLEDBSQL;Data Source=server\\SQLEXPRESS;User ID=u;Password=p",
     "Driver=FreeTDS;Server=server\\SQLEXPRESS;TDS_Version=7.2;UID=u;PWD=p;"},
    {"local_server", "Provider=SQLOLEDB;Data Source=(local);User ID=u;Password=p",
     "Driver=FreeTDS;Server=127.0.0.1;TDS_Version=7.2;UID=u;PWD=p;"},
    {"last_value_of_a_repeated_key", "Provider=SQLOLEDB;Data Source=h;Password=first;Password=second;User ID=u",
     "Driver=FreeTDS;Server=h;TDS_Version=7.2;UID=u;PWD=second;"},
    {"no_provider", "Server=h,1444;Database=dbCatalog;User ID=u;Password=p",
     "Driver=FreeTDS;Server=h;Port=1444;TDS_Version=7.2;Database=dbCatalog;UID=u;PWD=p;"},
    {"integrated_security", "Provider=SQLOLEDB;Data Source=h;Integrated Security=SSPI",
     "Driver=FreeTDS;Server=h;TDS_Version=7.2;Trusted_Connection=Yes;"},
    {"password_with_brace", "Provider=SQLOLEDB;Data Source=h;User ID=u;Password=a}b",
     "Driver=FreeTDS;Server=h;TDS_Version=7.2;UID=u;PWD={a}b};"},
};

// Value-parameterised fixture, so BecomeFreeTdsOdbcStrings runs once for every row of
// kSqlServerCases.
class SqlServerStrings : public ::testing::TestWithParam<SqlServerCase> {};

TEST_P(SqlServerStrings, BecomeFreeTdsOdbcStrings) {
#ifdef _WIN32
    // Skipped on Windows because every expected string names the FreeTDS driver.
    GTEST_SKIP() << "the expected strings name FreeTDS";
#endif
    const ConnectionTarget target = parseConnectionString(QString::fromUtf8(GetParam().connectionString));
    EXPECT_EQ(target.engine, Engine::SqlServer);
    EXPECT_EQ(target.odbcConnectionString.toStdString(), GetParam().odbc);
}

// The lambda turns each row's name into the test-name suffix, so a failure reads as
// Ado/SqlServerStrings.BecomeFreeTdsOdbcStrings/ado_with_port. Row names must stay letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ado, SqlServerStrings, ::testing::ValuesIn(kSqlServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// secrets holds the password as it is after unquoting, p;w without the double quotes.
TEST(ConnectionString, PasswordIsKeptAsSecret) {
    const ConnectionTarget target =
        parseConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=h;User ID=u;Password=\"p;w\""));
    EXPECT_EQ(target.secrets, QStringList{QStringLiteral("p;w")});
}

// Text that already uses ODBC keys (Driver in either case, or DSN) comes back byte for byte. This
// keeps the braces, the key case and a missing final ';'. PWD is still pulled out into secrets.
TEST(ConnectionString, OdbcStringsPassThroughUnchanged) {
    for (const char* text : {"Driver={FreeTDS};Server=127.0.0.1;Port=1433;UID=u;PWD={a;b}c};",
                             "DSN=central;UID=u;PWD=p", "driver=FreeTDS;server=h;database=ZarvikToolKit"}) {
        const ConnectionTarget target = parseConnectionString(QString::fromUtf8(text));
        EXPECT_EQ(target.engine, Engine::SqlServer) << text;
        EXPECT_EQ(target.odbcConnectionString.toStdString(), text);
    }
    EXPECT_EQ(parseConnectionString(QStringLiteral("DSN=central;UID=u;PWD=hidden1")).secrets,
              QStringList{QStringLiteral("hidden1")});
}

// embeddedConnectionString and parseConnectionString must invert each other for folders containing
// blanks, ';', both quote kinds, '=' and Cyrillic letters. The final check shows that the sqlite
// provider is matched regardless of case and that blanks around the path are trimmed.
TEST(ConnectionString, EmbeddedFolderRoundTrips) {
    for (const char* folder : {"/tmp/central", "/tmp/a b;c\"d'e=f", "/tmp/центральная база"}) {
        const std::filesystem::path path(QString::fromUtf8(folder).toStdU16String());
        const QString text = embeddedConnectionString(path);
        const ConnectionTarget target = parseConnectionString(text);
        EXPECT_EQ(target.engine, Engine::Sqlite) << folder;
        EXPECT_EQ(target.folder, path) << text.toStdString();
    }
    EXPECT_EQ(parseConnectionString(QStringLiteral("provider=sqlite; data source = /srv/db ")).folder,
              std::filesystem::path("/srv/db"));
}

// Each input must throw Failure instead of returning a target. The inputs cover: empty or blank
// text, no pairs, no server, an unknown provider, a non-numeric port, port 0 or 70000, an empty
// host, an unterminated quote, text after a closing quote, an empty key, SQLite without a folder,
// and HTML. The last case is a password holding "};", which FreeTDS quoting cannot carry.
TEST(ConnectionString, GarbageFailsCleanly) {
    const char* garbage[] = {
        "",
        "   \r\n",
        "hello world",
        "Provider=SQLOLEDB",                                         // no server
        "Provider=SQLOLEDB;Initial Catalog=ZarvikToolKit;User ID=u", // no server
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=base.mdb",     // not the central database
        "Provider=SQLOLEDB;Data Source=h,notaport",
        "Provider=SQLOLEDB;Data Source=h,0",
        "Provider=SQLOLEDB;Data Source=h,70000",
        "Provider=SQLOLEDB;Data Source=,1433",
        "Provider=SQLOLEDB;Data Source=h;Password=\"unterminated",
        "Provider=SQLOLEDB;Data Source=h;Password=\"x\" trailing",
        "=value;Data Source=h",
        "Provider=SQLite",
        "Provider=SQLite;Data Source=\"\"",
        "<html><body>404 Not Found</body></html>",
        "Server=h;Password=\"a};b\"", // FreeTDS cannot be given "};"
    };
    for (const char* text : garbage) {
        EXPECT_THROW(parseConnectionString(QString::fromUtf8(text)), Failure) << text;
    }
}

// Fuzz check: parsing may return or throw Failure, but any other exception or a crash fails the
// test. The fixed seed keeps every run identical.
TEST(ConnectionString, RandomBytesNeverCrash) {
    std::mt19937 random(20130209);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string alphabet = "=;\"'{} ,\\Provider=SQLOLEDB;Data Source=Driver=DSN=";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths cycle through 0 to 63. Odd rounds draw from separators, quotes and key fragments
        // so that the input gets past the first checks. Even rounds use raw bytes, whose invalid
        // UTF-8 sequences fromUtf8 turns into replacement characters.
        const int length = round % 64;
        for (int i = 0; i < length; ++i)
            text += (round % 2) ? alphabet[pick(random)] : static_cast<char>(byte(random));
        try {
            parseConnectionString(QString::fromUtf8(text));
        } catch (const Failure&) {
        }
    }
    // A 100000-character run of 'x' with no separators must also be rejected with Failure.
    EXPECT_THROW(parseConnectionString(QString(100000, u'x')), Failure);
}

// In FreeTds mode braces are added only for a ';' or a leading '{', and an inner '{' is not
// doubled. Microsoft mode doubles '}', so a}b; becomes {a}}b;}. FreeTds mode throws on "};".
TEST(OdbcValue, BracesOnlyWhatNeedsThem) {
    EXPECT_EQ(odbcValue(QStringLiteral("plain"), OdbcQuoting::FreeTds), QStringLiteral("plain"));
    EXPECT_EQ(odbcValue(QStringLiteral("a;b"), OdbcQuoting::FreeTds), QStringLiteral("{a;b}"));
    EXPECT_EQ(odbcValue(QStringLiteral("{a"), OdbcQuoting::FreeTds), QStringLiteral("{{a}"));
    EXPECT_EQ(odbcValue(QStringLiteral("a}b;"), OdbcQuoting::Microsoft), QStringLiteral("{a}}b;}"));
    EXPECT_THROW(odbcValue(QStringLiteral("a};b"), OdbcQuoting::FreeTds), Failure);
}

// With Microsoft quoting, the port is joined to Server after a comma (h,1533) instead of going
// into a Port key. TDS_Version is absent, and p}w is braced with its '}' doubled.
TEST(OdbcValue, MicrosoftDriverTakesThePortInTheServer) {
    SqlServerLogin login;
    login.host = QStringLiteral("h");
    login.port = 1533;
    login.database = QStringLiteral("ZarvikToolKit");
    login.user = QStringLiteral("u");
    login.password = QStringLiteral("p}w");
    EXPECT_EQ(sqlServerOdbcString(login, QStringLiteral("{SQL Server}"), OdbcQuoting::Microsoft),
              QStringLiteral("Driver={SQL Server};Server=h,1533;Database=ZarvikToolKit;UID=u;PWD={p}}w};"));
}

// The five central names come in this order, and each maps to folder/name.sqlite. A name
// containing ../ throws Failure.
TEST(EmbeddedDatabase, OneFilePerCentralDatabase) {
    EXPECT_EQ(centralDatabaseNames(),
              (QStringList{"ZarvikToolKit", "dbCurriculum", "dbExtraction", "dbDictionary", "dbCatalog"}));
    EXPECT_EQ(embeddedDatabaseFile("/srv/db", QStringLiteral("dbCatalog")),
              std::filesystem::path("/srv/db/dbCatalog.sqlite"));
    EXPECT_THROW(embeddedDatabaseFile("/srv/db", QStringLiteral("../etc/passwd")), Failure);
}

} // namespace
} // namespace korvala::central
