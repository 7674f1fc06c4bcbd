// The registration window and the password generator.
#include "account/LoginForm.h"
#include "account/PasswordGenerator.h"
#include "account/Register.h"
#include "shell/Settings.h"
#include "support/InstitutionFixture.h"

#include <QRegularExpression>

using namespace korvala;

namespace {

class Registration : public test::InstitutionFixture {
protected:
    // The web server is started before start(). The connection string is then set by hand so the
    // window works against the fixture's database.
    void SetUp() override {
        InstitutionFixture::SetUp();
        startServer();
        start();
        FLoginForm->SQLConnectionString = connectionString;
        FRegister->RegisterMode = 1;
        FRegister->show();
    }

    // Edit1 to Edit5 take the full name, contract, statement code, login and password, in that
    // order.
    void fill(const QString& fio, const QString& contract, const QString& code, const QString& login,
              const QString& password) {
        FRegister->Edit1->setText(fio);
        FRegister->Edit2->setText(contract);
        FRegister->Edit3->setText(code);
        FRegister->Edit4->setText(login);
        FRegister->Edit5->setText(password);
    }

    QString status() const { return FRegister->StatusBar1->panelText(0); }
    int accounts(const QString& login) {
        // The login is bound as a parameter, so quotes in it cannot change the count query.
        return rows("ZarvikToolKit", "SELECT COUNT(*) FROM StudentLogin WHERE Login = ?", {login})[0][0].toInt();
    }
    // The statement code that exists in the demo institution, so registration can succeed.
    static QString code() { return QString::fromStdString(institution::registrationCode()); }
};

TEST_F(Registration, SuccessStoresTheAccountAsTypedWithServerTimes) {
    fill("Петров Пётр Петрович", "", code(), "petrov", "abc");
    // A successful registration shows exactly one dialog and hides the window.
    FRegister->Button1Click();
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Готово");
    EXPECT_EQ(shown[0].lines,
              QStringList{"Регистрация прошла успешно! Теперь вы можете заходить под указанным логином и паролем.."});
    EXPECT_FALSE(FRegister->isVisible());

    // A literal login is safe to inline here, since petrov has no quotes.
    const auto row = rows("ZarvikToolKit",
                          "SELECT LoginID, FIO, Contract, StudentGroup, Password, DateCreateRecord, DateLastUpdate, "
                          "PasswordDC FROM StudentLogin WHERE Login = 'petrov'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_GT(row[0][0].toInt(), 0);
    EXPECT_EQ(row[0][1].toString(), "Петров Пётр Петрович");
    // The contract is stored as empty text.
    EXPECT_EQ(row[0][2].toString(), "") << "an empty contract is stored as empty text";
    EXPECT_EQ(row[0][3].toString(), code());
    EXPECT_EQ(row[0][4].toString(), "abc") << "short passwords are accepted as typed";
    EXPECT_FALSE(row[0][5].toString().isEmpty());
    // The creation and last-update times are the same value, set by the server at insert.
    EXPECT_EQ(row[0][5], row[0][6]);
    EXPECT_TRUE(row[0][7].isNull()) << "the hub account is left to the server";

    // Exactly one log row is written: the event text, and in column 2 the name of the form that
    // wrote it.
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1].toString(), "Успешная регистрация студента с логином - petrov");
    EXPECT_EQ(log[0][2].toString(), "FRegister");

    // The account signs in at once.
    FLoginForm->Edit1->setText("petrov");
    FLoginForm->Edit2->setText("abc");
    FLoginForm->Button1Click();
    // Signing in with the new account sets UserID to the LoginID just stored.
    EXPECT_EQ(FSettings->UserID->text(), row[0][0].toString());
}

TEST_F(Registration, UnknownStatementCodeIsLoggedAndNothingInserted) {
    // A code the curriculum does not know.
    fill("Иванов", "1", "НЕТ-ТАКОГО", "ivanov", "secret1");
    FRegister->Button1Click();
    // The refusal goes to the status bar, not a dialog. The window stays open and one log row
    // names both the code and the login.
    EXPECT_EQ(status(), "Не удалось найти код выписки! Проверьте правильность ввода выписки.");
    EXPECT_EQ(accounts("ivanov"), 0);
    EXPECT_TRUE(FRegister->isVisible());
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1].toString(),
              "Не удалось найти выписку с кодом НЕТ-ТАКОГО для регистрации студента с логином ivanov");
}

TEST_F(Registration, ALoginTakenInOneOrSeveralRowsIsRefused) {
    // The login is already held by one row, then by two rows. Both must be refused, and the
    // existing rows stay as they are.
    for (int copies : {1, 2}) {
        const QString login = QStringLiteral("taken%1").arg(copies);
        for (int i = 0; i < copies; ++i)
            rows("ZarvikToolKit", "INSERT INTO StudentLogin (Login, Password) VALUES (?, 'x')", {login});
        fill("Сидоров", "", code(), login, "secret1");
        FRegister->Button1Click();
        EXPECT_EQ(status(), "Такой логин уже занят!") << copies;
        EXPECT_EQ(accounts(login), copies);
    }
    // A taken login writes no log row in either round.
    EXPECT_TRUE(logRows().empty()) << "no log line for a taken login";
    EXPECT_TRUE(FRegister->isVisible());
}

TEST_F(Registration, SpecialCharactersAreStoredAsTyped) {
    // The cases are an apostrophe, an injection attempt, a percent sign with quotes, a space and a
    // 4096-character value. Each is typed into all four text fields.
    const QString values[] = {QStringLiteral("O'Brien"), QStringLiteral("'; DROP TABLE StudentLogin; --"),
                              QStringLiteral("50% \"скидка\""), QStringLiteral("логин с пробелом"),
                              QString(4096, u'я')};
    for (const QString& value : values) {
        fill(value, value, code(), value, value);
        FRegister->Button1Click();
        // Each value must come back unchanged in every column, found by the login bound as a
        // parameter.
        const auto row =
            rows("ZarvikToolKit", "SELECT FIO, Contract, Password FROM StudentLogin WHERE Login = ?", {value});
        ASSERT_EQ(row.size(), 1u) << value.left(30).toStdString();
        EXPECT_EQ(row[0][0].toString(), value);
        EXPECT_EQ(row[0][1].toString(), value);
        EXPECT_EQ(row[0][2].toString(), value);
    }
    const auto log = logRows();
    // The first log row belongs to O'Brien. Its event text has lost the apostrophe, while the
    // stored values kept it.
    EXPECT_EQ(log[0][1].toString(), "Успешная регистрация студента с логином - OBrien");
}

TEST_F(Registration, ADatabaseFailureIsLoggedAndShown) {
    // A SQLite data source inside a folder that does not exist, so the database cannot be opened.
    FLoginForm->SQLConnectionString =
        "Provider=SQLite;Data Source=\"" + QString::fromStdString((folder / "no-such-folder").string()) + "\"";
    fill("Иванов", "", code(), "ivanov", "secret1");
    FRegister->Button1Click();
    // The failure shows one error dialog of two lines, and the window stays open.
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(shown[0].lines, (QStringList{"Произошла ошибка при регистрации.",
                                           "Проверьте, что все поля правильно заполнены, нет спецсимволов."}));
    EXPECT_TRUE(FRegister->isVisible());
}

TEST_F(Registration, ButtonNeedsTheFourStarredFields) {
    struct Case {
        const char *fio, *code, *login, *password;
        bool enabled;
    } cases[] = {{"a", "b", "c", "d", true}, {"", "b", "c", "d", false}, {"a", "", "c", "d", false},
                 {"a", "b", "", "d", false}, {"a", "b", "c", "", false}, {" ", " ", " ", " ", true}};
    for (const Case& c : cases) {
        fill(c.fio, "", c.code, c.login, c.password);
        EXPECT_EQ(FRegister->Button1->isEnabled(), c.enabled)
            << c.fio << "|" << c.code << "|" << c.login << "|" << c.password;
    }
}

// Hiding and showing the window keeps the typed entries. The password field is replaced by a fresh
// 10-character one each time it is shown.
TEST_F(Registration, ReopeningShowsThePreviousEntriesWithANewPassword) {
    fill("Иванов", "77", "X", "ivanov", "typed");
    FRegister->hide();
    FRegister->show();
    EXPECT_EQ(FRegister->Edit1->text(), "Иванов");
    EXPECT_EQ(FRegister->Edit4->text(), "ivanov");
    EXPECT_NE(FRegister->Edit5->text(), "typed");
    EXPECT_EQ(FRegister->Edit5->text().size(), 10);
}

TEST(PasswordGenerator, TenCharactersFromDigitsAndLatinLettersWithTheClassDistribution) {
    // Exactly ten characters, each a digit or a Latin letter.
    const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{10}$"));
    int digits = 0, upper = 0, lower = 0;
    QSet<QString> distinct;
    // All 6000 passwords must differ from one another.
    for (int i = 0; i < 6000; ++i) {
        const QString password = generatePassword();
        ASSERT_TRUE(shape.match(password).hasMatch()) << password.toStdString();
        distinct.insert(password);
        for (QChar c : password)
            (c.isDigit() ? digits : c.isUpper() ? upper : lower)++;
    }
    EXPECT_EQ(distinct.size(), 6000);
    // Each class is chosen with chance 1/3: 60000 characters, a standard deviation of about 115.
    for (int count : {digits, upper, lower})
        EXPECT_NEAR(count, 20000, 1200);
}

TEST(PasswordGenerator, EveryCharacterOfAClassCanAppear) {
    QSet<QChar> seen;
    // 3000 passwords give 30000 characters.
    for (int i = 0; i < 3000; ++i)
        for (QChar c : generatePassword())
            seen.insert(c);
    // 62 means all 10 digits and all 26 upper-case and 26 lower-case letters appeared.
    EXPECT_EQ(seen.size(), 62);
}

} // namespace
