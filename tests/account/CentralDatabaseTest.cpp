// The central database's statements run against real SQLite files made by the demo institution.
#include "CentralFixture.h"

#include "account/CentralDatabase.h"
#include "shell/Failure.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <cstdlib>

namespace korvala::central {
namespace {

using testing::CentralDatabaseFixture;

// Seconds between a date-time text of the database ("yyyy-MM-dd HH:mm:ss") and the database's own clock now.
qint64 secondsFromNow(testing::DirectDatabase& db, const QVariant& stored, int plusDays = 0) {
    // The stored text must parse in exactly this format; a failed parse is reported with the raw
    // value.
    const QDateTime when = QDateTime::fromString(stored.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(when.isValid()) << stored.toString().toStdString();
    // Now comes from SQLite's local clock in the same text format, so both sides are parsed alike.
    const QDateTime now =
        QDateTime::fromString(db.scalar(QStringLiteral("SELECT datetime('now','localtime')")).toString(),
                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // plusDays moves now ahead for expiry times, and the difference is absolute. Example: an
    // expiry 30 days ahead with plusDays 30 gives a few seconds, well under the tests' limit of
    // 300.
    return std::abs(now.addDays(plusDays).secsTo(when));
}

// Scans QtSql's registered connection names. The tests call it after the database functions to
// check that none of the prefixed connections was left behind.
bool noConnectionLeft() {
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith(QStringLiteral("korvala-central-")))
            return false;
    return true;
}

// The shared fixture plus a helper that writes StudentLogin rows directly, so cases such as
// duplicate logins can be prepared without the functions under test.
class CentralDatabase : public CentralDatabaseFixture {
protected:
    // CommentDC stays null when no comment is given; PasswordDC is always "hub-" plus the login.
    qint64 addAccount(const QString& login, const QString& password, const QVariant& group,
                      const QVariant& comment = QVariant()) {
        auto db = accounts();
        db.exec(QStringLiteral("INSERT INTO StudentLogin (Login, Password, StudentGroup, PasswordDC, CommentDC) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {login, password, group, QStringLiteral("hub-") + login, comment});
        // The largest key is taken to be the row just inserted.
        return db.scalar(QStringLiteral("SELECT max(LoginID) FROM StudentLogin")).toLongLong();
    }
};

TEST_F(CentralDatabase, DemoStudentSignsIn) {
    // The seed's demo student must sign in as LoginID "1", returned as text, with the seed's
    // statement code as group.
    const auto demo = institution::demoAccount();
    const auto account = findAccount(m_connectionString, m_database, QString::fromStdString(demo.login),
                                     QString::fromStdString(demo.password));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->LoginID, QStringLiteral("1"));
    EXPECT_EQ(account->StudentGroup.toStdString(), demo.statementCode);
    EXPECT_EQ(account->Login, QStringLiteral("demo"));
    EXPECT_EQ(account->PasswordDC, QStringLiteral("q7Rm2xKp9T"));
    EXPECT_EQ(account->CommentDC, QString()); // null in the seed: the sign-in falls back to the statement code
    // The expiry comes back in display form, dd.MM.yyyy with a one- or two-digit hour, not as the
    // stored text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d$)"))
                    .match(account->TimeExpiredDC)
                    .hasMatch())
        << account->TimeExpiredDC.toStdString();
    // Even a successful lookup must have removed its connection.
    EXPECT_TRUE(noConnectionLeft());
}

TEST_F(CentralDatabase, SignInComparesLoginAndPasswordExactly) {
    // Each pair differs from the demo credentials only by case, padding, emptiness, a LIKE
    // wildcard or a quote trick; none of them may sign in.
    for (const auto& [login, password] :
         std::initializer_list<std::pair<const char*, const char*>>{{"demo", "wrong"},
                                                                    {"Demo", "Demo-2013"},
                                                                    {"demo", "demo-2013"},
                                                                    {"demo ", "Demo-2013"},
                                                                    {"demo", "Demo-2013 "},
                                                                    {"", ""},
                                                                    {"%", "%"},
                                                                    {"demo' --", "x"},
                                                                    {"demo", "x' OR '1'='1"}}) {
        EXPECT_FALSE(findAccount(m_connectionString, m_database, QString::fromUtf8(login), QString::fromUtf8(password)))
            << login << " / " << password;
    }
    EXPECT_TRUE(noConnectionLeft());
}

TEST_F(CentralDatabase, FirstOfSeveralMatchingRowsIsUsed) {
    // Two rows share the login and password, and the lookup must return the first one inserted,
    // ГР-1. The third row has another password and never qualifies.
    const qint64 first = addAccount(QStringLiteral("twin"), QStringLiteral("pw"), QStringLiteral("ГР-1"));
    addAccount(QStringLiteral("twin"), QStringLiteral("pw"), QStringLiteral("ГР-2"), QStringLiteral("second"));
    addAccount(QStringLiteral("twin"), QStringLiteral("other"), QStringLiteral("ГР-3"));
    const auto account = findAccount(m_connectionString, m_database, QStringLiteral("twin"), QStringLiteral("pw"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->LoginID, QString::number(first));
    EXPECT_EQ(account->StudentGroup, QStringLiteral("ГР-1"));
}

TEST_F(CentralDatabase, NullColumnsReadAsEmptyText) {
    // The group is empty text and PasswordDC is nulled below; CommentDC and TimeExpiredDC were
    // never set, so both null and empty must read as empty text.
    const qint64 id = addAccount(QStringLiteral("bare"), QStringLiteral("pw"), QStringLiteral(""));
    accounts().exec(QStringLiteral("UPDATE StudentLogin SET PasswordDC = NULL WHERE LoginID = ?"), {id});
    const auto account = findAccount(m_connectionString, m_database, QStringLiteral("bare"), QStringLiteral("pw"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->LoginID, QString::number(id));
    EXPECT_TRUE(account->StudentGroup.isEmpty());
    EXPECT_TRUE(account->PasswordDC.isEmpty());
    EXPECT_TRUE(account->CommentDC.isEmpty());
    EXPECT_TRUE(account->TimeExpiredDC.isEmpty());
}

TEST_F(CentralDatabase, StatementCodeLookup) {
    // Both seeded codes are found. The unknown ones try a trailing space, lower case, a
    // neighbouring code, a wildcard and a quote trick.
    EXPECT_TRUE(
        statementCodeExists(m_connectionString, QString::fromStdString(institution::demoAccount().statementCode)));
    EXPECT_TRUE(statementCodeExists(m_connectionString, QString::fromStdString(institution::registrationCode())));
    for (const char* unknown : {"", "ЭД-12-09 ", "эд-12-09", "ОЭ-10-09", "%", "' OR 1=1 --"})
        EXPECT_FALSE(statementCodeExists(m_connectionString, QString::fromUtf8(unknown))) << unknown;
}

TEST_F(CentralDatabase, LoginCountSeesOneOrSeveralRows) {
    // Rows are counted, so a second demo row makes 2; DEMO finds none, because the comparison
    // keeps case.
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("newcomer")), 0);
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("demo")), 1);
    addAccount(QStringLiteral("demo"), QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("demo")), 2);
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("DEMO")), 0);
}

TEST_F(CentralDatabase, NewAccountTakesServerTimesAndKey) {
    // Fields in order: contract (null text), login, password, full name, group.
    const NewAccount account{QString(), QStringLiteral("ivanov"), QStringLiteral("Qw3rty"),
                             QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ЮД-13-02")};
    insertAccount(m_connectionString, m_database, account);

    auto db = accounts();
    QSqlQuery row = db.exec(QStringLiteral("SELECT LoginID, Contract, Login, Password, FIO, StudentGroup, LoginDC, "
                                           "PasswordDC, CommentDC, TimeExpiredDC, Email, DateCreateRecord, "
                                           "DateLastUpdate FROM StudentLogin WHERE Login = 'ivanov'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toLongLong(), 2); // the key the engine assigned after the demo student's
    EXPECT_FALSE(row.isNull(1));             // an empty contract is stored as empty text
    EXPECT_EQ(row.value(1).toString(), QString());
    EXPECT_EQ(row.value(2).toString(), account.Login);
    EXPECT_EQ(row.value(3).toString(), account.Password);
    EXPECT_EQ(row.value(4).toString(), account.FIO);
    EXPECT_EQ(row.value(5).toString(), account.StudentGroup);
    // Columns 6 to 10, LoginDC to Email, are left null for a new account.
    for (int hubColumn = 6; hubColumn <= 10; ++hubColumn)
        EXPECT_TRUE(row.isNull(hubColumn)) << hubColumn;
    // The created and updated times must be the identical value, within five minutes of the
    // database's now.
    EXPECT_EQ(row.value(11), row.value(12));
    EXPECT_LE(secondsFromNow(db, row.value(11)), 300);
    // Only one row has this login.
    EXPECT_FALSE(row.next());

    // The new account signs in straight away with key "2".
    const auto signedIn = findAccount(m_connectionString, m_database, account.Login, account.Password);
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->LoginID, QStringLiteral("2"));
    EXPECT_EQ(loginCount(m_connectionString, m_database, account.Login), 1);
    EXPECT_TRUE(noConnectionLeft());
}

TEST_F(CentralDatabase, EventRowCarriesAllSixColumns) {
    // The initialiser order is UserID, LogText, UserForm, Program, IP, as the checks below read
    // them; the insert fills LogDate from the clock.
    insertLogEvent(m_connectionString, m_database,
                   {42, QStringLiteral("Успешная авторизация под - demo"), QStringLiteral("FLoginForm"),
                    QStringLiteral("Korvala ver. 1.1.5.16"), QStringLiteral("203.0.113.7")});
    insertLogEvent(m_connectionString, m_database,
                   {0, QStringLiteral("Неудачная авторизация под - x"), QStringLiteral("FLoginForm"),
                    QStringLiteral("Korvala ver. 1.1.5.16"), QString()});

    auto db = accounts();
    QSqlQuery rows = db.exec(
        QStringLiteral("SELECT UserID, LogDate, LogText, UserForm, Program, IP FROM StudentLog ORDER BY LogID"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toLongLong(), 42);
    EXPECT_LE(secondsFromNow(db, rows.value(1)), 300);
    EXPECT_EQ(rows.value(2).toString(), QStringLiteral("Успешная авторизация под - demo"));
    EXPECT_EQ(rows.value(3).toString(), QStringLiteral("FLoginForm"));
    EXPECT_EQ(rows.value(4).toString(), QStringLiteral("Korvala ver. 1.1.5.16"));
    EXPECT_EQ(rows.value(5).toString(), QStringLiteral("203.0.113.7"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toLongLong(), 0);
    EXPECT_FALSE(rows.isNull(5)); // an address not learned is empty text
    EXPECT_EQ(rows.value(5).toString(), QString());
    EXPECT_FALSE(rows.next());
}

// Texts a student might type, meant or not as an attack: stored and compared exactly as typed.
QStringList hostileTexts() {
    // Repeats a phrase with quotes, percent and underscore until it passes 4096 characters, so
    // long values are covered as well as special ones.
    QString large;
    while (large.size() < 4096)
        large += QStringLiteral("Длинный текст с ' и \" и % и _; ");
    return {QStringLiteral("O'Brien"),
            QStringLiteral("\"quoted\""),
            QStringLiteral("'; DROP TABLE StudentLogin; --"),
            QStringLiteral("x' OR '1'='1"),
            QStringLiteral("100%"),
            QStringLiteral("%"),
            QStringLiteral("_"),
            QStringLiteral("back\\slash"),
            QStringLiteral("[bracket]"),
            QStringLiteral("?"),
            QStringLiteral("  padded  "),
            QStringLiteral("Кириллица"),
            QStringLiteral("tab\tand\nnewline"),
            large};
}

TEST_F(CentralDatabase, HostileInputIsInert) {
    const QStringList texts = hostileTexts();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        // The prefixes keep login and password apart from each other and from the other three
        // fields, which take the bare text.
        const QString login = QStringLiteral("L") + text;
        const QString password = QStringLiteral("P") + text;
        // None before and one after: a login with % or _ matches only itself.
        EXPECT_EQ(loginCount(m_connectionString, m_database, login), 0);
        // The text goes into the contract, full name and group.
        insertAccount(m_connectionString, m_database, {text, login, password, text, text});
        EXPECT_EQ(loginCount(m_connectionString, m_database, login), 1);
        const auto account = findAccount(m_connectionString, m_database, login, password);
        ASSERT_TRUE(account);
        EXPECT_EQ(account->Login, login);
        EXPECT_EQ(account->StudentGroup, text);
        // A trailing space on the password must not sign in.
        EXPECT_FALSE(findAccount(m_connectionString, m_database, login, password + u' '));
        // Even when stored as a group, the text is still no statement code, because those come
        // from the curriculum.
        EXPECT_FALSE(statementCodeExists(m_connectionString, text));
        insertLogEvent(m_connectionString, m_database, {7, text, text, text, text});
    }

    auto db = accounts();
    // The demo seed row plus one row per text.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM StudentLogin")).toInt(), 1 + texts.size());
    for (const QString& text : texts) {
        // Each text must be found exactly once as stored, matched through the check's own bound
        // parameters.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM StudentLogin WHERE Contract = ? AND FIO = ? AND "
                                           "Password = ?"),
                            {text, text, QStringLiteral("P") + text})
                      .toInt(),
                  1)
            << text.left(40).toStdString();
        // The event row must hold the text in all four of its text columns.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM StudentLog WHERE LogText = ? AND UserForm = ? AND "
                                           "Program = ? AND IP = ?"),
                            {text, text, text, text})
                      .toInt(),
                  1)
            << text.left(40).toStdString();
    }
    // "%" and "_" are no patterns: the demo student is still the only "demo".
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("demo")), 1);
}

TEST_F(CentralDatabase, InformationUpdateRewritesOneRowWithEmptyEmail) {
    // A second account that must not be touched.
    const qint64 other = addAccount(QStringLiteral("other"), QStringLiteral("pw"), QStringLiteral("ГР-1"));
    // Gives every row an email, so an empty email on row 1 afterwards shows that the update
    // cleared it.
    accounts().exec(QStringLiteral("UPDATE StudentLogin SET Email = 'old@example.org'"));
    // Account 1 gets a new contract, login, password with a quote, full name and group.
    updateAccountInformation(m_connectionString, m_database, 1,
                             {QStringLiteral("0770"), QStringLiteral("demo2"), QStringLiteral("new'pw"),
                              QStringLiteral("Петров Пётр"), QStringLiteral("ЮД-13-02")});

    auto db = accounts();
    QSqlQuery row = db.exec(QStringLiteral(
        "SELECT Contract, Login, Password, FIO, StudentGroup, Email FROM StudentLogin WHERE LoginID = 1"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("0770"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("demo2"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("new'pw"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("Петров Пётр"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("ЮД-13-02"));
    // The email is cleared to empty text, not NULL.
    EXPECT_FALSE(row.isNull(5));
    EXPECT_EQ(row.value(5).toString(), QString());
    // The other row keeps its email, so only LoginID 1 was rewritten.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Email FROM StudentLogin WHERE LoginID = ?"), {other}).toString(),
              QStringLiteral("old@example.org"));
}

TEST_F(CentralDatabase, HubAccountRenewalSetsExpiryFromServerTime) {
    // The hub login, password and comment are stored as given; the expiry must be kHubPasswordDays
    // ahead of the database's now.
    renewHubAccount(m_connectionString, m_database, 1,
                    {QStringLiteral("[STD]demo"), QStringLiteral("N3wPassw0r"), QStringLiteral("ЭД-12-09")});
    auto db = accounts();
    QSqlQuery row = db.exec(
        QStringLiteral("SELECT LoginDC, PasswordDC, CommentDC, TimeExpiredDC FROM StudentLogin WHERE LoginID = 1"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("[STD]demo"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("N3wPassw0r"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("ЭД-12-09"));
    EXPECT_LE(secondsFromNow(db, row.value(3), kHubPasswordDays), 300);

    // The shown expiry is the stored one reformatted to kDateTimeFormat.
    const QString shown = hubAccountExpiry(m_connectionString, m_database, 1);
    EXPECT_EQ(shown, QDateTime::fromString(row.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         .toString(QLatin1String(kDateTimeFormat)));
    // An unknown id gives empty text rather than a failure.
    EXPECT_EQ(hubAccountExpiry(m_connectionString, m_database, 999), QString());
}

TEST_F(CentralDatabase, MissingDatabaseFileIsAnErrorAndIsNotCreated) {
    // With the accounts file gone, a lookup must throw Failure and must not leave a new empty file
    // behind.
    std::filesystem::remove(embeddedDatabaseFile(m_folder, m_database));
    EXPECT_THROW(findAccount(m_connectionString, m_database, QStringLiteral("demo"), QStringLiteral("x")), Failure);
    EXPECT_FALSE(std::filesystem::exists(embeddedDatabaseFile(m_folder, m_database)));
    // The curriculum lives in its own file and still answers.
    EXPECT_TRUE(
        statementCodeExists(m_connectionString, QString::fromStdString(institution::demoAccount().statementCode)));

    // An unknown database name fails the same way and leaves no file.
    EXPECT_THROW(loginCount(m_connectionString, QStringLiteral("OtherBase"), QStringLiteral("demo")), Failure);
    EXPECT_FALSE(std::filesystem::exists(embeddedDatabaseFile(m_folder, QStringLiteral("OtherBase"))));
    EXPECT_TRUE(noConnectionLeft());
}

TEST_F(CentralDatabase, DatabaseNameMustBeAnIdentifier) {
    // Empty, a semicolon, a bracketed statement and a relative path are each refused with Failure;
    // the proper name still counts the demo row.
    for (const char* name : {"", "Zarvik;ToolKit", "ZarvikToolKit]; DROP TABLE StudentLogin; --", "../ZarvikToolKit"})
        EXPECT_THROW(loginCount(m_connectionString, QString::fromUtf8(name), QStringLiteral("demo")), Failure) << name;
    EXPECT_EQ(loginCount(m_connectionString, m_database, QStringLiteral("demo")), 1);
}

TEST_F(CentralDatabase, StatementErrorCarriesTheDriverText) {
    // Dropping StudentLog makes the insert fail; the Failure text must mention the table, as
    // SQLite's own message does.
    accounts().exec(QStringLiteral("DROP TABLE StudentLog"));
    try {
        insertLogEvent(m_connectionString, m_database, {1, QStringLiteral("x"), {}, {}, {}});
        // Reached only if no exception was thrown.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.text().contains(QStringLiteral("StudentLog"))) << failure.what();
    }
    // The failed statement must still remove its connection.
    EXPECT_TRUE(noConnectionLeft());
}

TEST(ValueText, NullNumbersAndDates) {
    // An untyped null and a QString-typed null both give empty text.
    EXPECT_EQ(valueText(QVariant()), QString());
    EXPECT_EQ(valueText(QVariant(QMetaType::fromType<QString>())), QString());
    // Numbers print in plain digits, with no grouping or exponent.
    EXPECT_EQ(valueText(QVariant(qlonglong(1234567890123))), QStringLiteral("1234567890123"));
    EXPECT_EQ(valueText(QVariant(-7)), QStringLiteral("-7"));
    EXPECT_EQ(valueText(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(valueText(QVariant(QStringLiteral("текст"))), QStringLiteral("текст"));
    const QDateTime when(QDate(2013, 2, 5), QTime(7, 5, 9));
    // Date-times print as dd.MM.yyyy with an unpadded hour, so 07:05:09 becomes 7:05:09.
    EXPECT_EQ(valueText(QVariant(when)), QStringLiteral("05.02.2013 7:05:09"));
    EXPECT_EQ(dateTimeText(QVariant(when)), QStringLiteral("05.02.2013 7:05:09"));
    // ISO text from the database is reformatted the same way; a space or a T may separate date and
    // time, and fractional seconds are dropped.
    EXPECT_EQ(dateTimeText(QVariant(QStringLiteral("2013-02-05 17:05:09"))), QStringLiteral("05.02.2013 17:05:09"));
    EXPECT_EQ(dateTimeText(QVariant(QStringLiteral("2013-02-05T07:05:09.250"))), QStringLiteral("05.02.2013 7:05:09"));
    // Text that isn't a date comes back unchanged.
    EXPECT_EQ(dateTimeText(QVariant(QStringLiteral("не дата"))), QStringLiteral("не дата"));
}

} // namespace
} // namespace korvala::central
