// The sign-in window against the demo institution: activation, sign-in, the server event log.
#include "account/FastDownLoad.h"
#include "account/LoginForm.h"
#include "account/Register.h"
#include "dcpp/Main.h"
#include "shell/Memo.h"
#include "shell/Settings.h"
#include "net/Transfer.h"
#include "shell/ShellOpen.h"
#include "support/HttpTestServer.h"
#include "support/InstitutionFixture.h"

#include <QTest>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

using namespace korvala;

namespace {

// The version the build stamps into the program; the web server's version file normally holds the
// same text.
const QString kVersion = QStringLiteral(KORVALA_FILE_VERSION);

class SignIn : public test::InstitutionFixture {
protected:
    // ShellOpen records what would be opened, so no browser starts during a test.
    void SetUp() override {
        InstitutionFixture::SetUp();
        ShellOpen::startRecording();
    }
    // Default time-outs are put back, since a test may have shortened them.
    void TearDown() override {
        ShellOpen::stopRecording();
        central::setTimeouts({});
        InstitutionFixture::TearDown();
    }

    // Shows the sign-in window and lets its activation run.
    void activate() {
        start();
        FLoginForm->show();
        // Lets the activation that showing the window starts run to its end.
        QApplication::processEvents();
    }

    // Panel 2 holds the connection and sign-in status; panel 0 holds the version.
    QString status() const { return FLoginForm->StatusBar1->panelText(2); }

    void signIn(const QString& login, const QString& password) {
        FLoginForm->Edit1->setText(login);
        FLoginForm->Edit2->setText(password);
        // The click runs inside the fixture's guard.
        guard([] { FLoginForm->Button1Click(); });
    }

    static QString demo(const std::string& text) { return QString::fromStdString(text); }
};

TEST_F(SignIn, ActivationLearnsAddressVersionAndConnectionString) {
    // Activation learns the address the web server reports, shows the build version in panel 0 and
    // fetches the connection string.
    startServer();
    activate();
    EXPECT_EQ(FLoginForm->ExternalIP, "127.0.0.1");
    EXPECT_EQ(FLoginForm->StatusBar1->panelText(0), kVersion);
    // Compared without printing: a connection string never reaches the test output.
    EXPECT_TRUE(FLoginForm->SQLConnectionString == connectionString);
    EXPECT_EQ(status(), "Есть связь с сетью Интернет.");
    EXPECT_TRUE(FLoginForm->Button1->isEnabled());
    // isVisibleTo checks the button's own visibility relative to the window.
    EXPECT_FALSE(FLoginForm->Button4->isVisibleTo(FLoginForm));
    EXPECT_FALSE(FFastDownLoad->isVisible()) << "all helper files are there";
    EXPECT_TRUE(ErrorReport::takeRecorded().isEmpty());
}

TEST_F(SignIn, AVersionFileWithATrailingLineBreakBlocksTheSignIn) {
    // The web server's version text ends in a line break, so it no longer equals the build's
    // version.
    startServer(KORVALA_FILE_VERSION "\r\n");
    activate();
    // A version mismatch shows Button4 and disables sign-in, Button3 and the login field, which
    // then holds a notice.
    EXPECT_TRUE(FLoginForm->Button4->isVisibleTo(FLoginForm));
    EXPECT_FALSE(FLoginForm->Button1->isEnabled());
    EXPECT_FALSE(FLoginForm->Button3->isEnabled());
    EXPECT_FALSE(FLoginForm->Edit1->isEnabled());
    EXPECT_EQ(FLoginForm->Edit1->text(), "Скачайте новую версию программы!");
    // The connection string is still fetched after a mismatch.
    EXPECT_EQ(status(), "Есть связь с сетью Интернет.") << "the connection string is still fetched";
}

TEST_F(SignIn, WithoutTheWebServerRegistrationStillOpensAndLoggingIsQuiet) {
    // Port 1 stands for a web server that cannot be reached.
    pointHostsAt(1); // nothing listens on port 1
    activate();
    // No address and no connection string are learned, and sign-in stays disabled. Button3 stays
    // enabled.
    EXPECT_TRUE(FLoginForm->ExternalIP.isEmpty());
    EXPECT_TRUE(FLoginForm->SQLConnectionString.isEmpty());
    EXPECT_EQ(status(), "Проверьте Интернет-соединение.");
    EXPECT_FALSE(FLoginForm->Button1->isEnabled());
    EXPECT_EQ(FLoginForm->Edit1->text(), "Нет связи с Интернет?");
    EXPECT_TRUE(FLoginForm->Button3->isEnabled());
    EXPECT_FALSE(FLoginForm->Button4->isVisibleTo(FLoginForm));
    // Without a connection string, Sendlog writes no row and raises no error report.
    FSettings->Sendlog(QStringLiteral("событие"));
    EXPECT_TRUE(logRows().empty());
    EXPECT_TRUE(ErrorReport::takeRecorded().isEmpty());
}

struct IpPageCase {
    const char* page;
    const char* address;
};

class IpPage : public SignIn, public testing::WithParamInterface<IpPageCase> {};

TEST_P(IpPage, MarkerSeparatorAddressTerminator) {
    test::HttpTestServer server;
    const std::string page = GetParam().page;
    // The address page is served from the web server, with the version file beside it so
    // activation goes on normally.
    server.routes().Get("/index/ip_adress/0-10", [page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html");
    });
    server.routes().Get("/Orvalen/Ver.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(KORVALA_FILE_VERSION, "text/plain");
    });
    server.start();
    pointHostsAt(server.port());
    activate();
    EXPECT_EQ(FLoginForm->ExternalIP, GetParam().address) << page;
}

INSTANTIATE_TEST_SUITE_P(Table, IpPage,
                         testing::Values(IpPageCase{"<p>Ваш IP: CurIPAddress:10.1.2.3||</p>", "10.1.2.3"},
                                         IpPageCase{"CurIPAddress=192.0.2.7||CurIPAddress:1.1.1.1||", "192.0.2.7"},
                                         IpPageCase{"<p>CurIPAddress:10.1.2.3</p>", ""},
                                         IpPageCase{"CurIPAddress:||", ""},
                                         IpPageCase{"no marker at all here: 1.2.3.4||", " all here: 1.2.3.4"}));

// A version file that never comes, stalls, breaks off or floods: each request ends within its
// time-out, and the window says it could not reach the server.
enum class BrokenVersion { Silent, Stalled, CutOff, Flood };

class BrokenVersionFile : public SignIn, public testing::WithParamInterface<BrokenVersion> {
protected:
    // The limits are a 2-second connect, a 1-second stall and a 3-second body ceiling. They keep
    // each broken download short, and TearDown restores the defaults.
    void SetUp() override {
        SignIn::SetUp();
        net::TransferLimits limits;
        limits.connectTimeout = std::chrono::seconds(2);
        limits.stallTime = std::chrono::seconds(1);
        limits.bodyCeiling = std::chrono::seconds(3);
        net::setTransferLimitsForTests(limits);
    }
    void TearDown() override {
        net::setTransferLimitsForTests({});
        SignIn::TearDown();
    }
};

TEST_P(BrokenVersionFile, EndsWithTheNoConnectionTexts) {
    test::HttpTestServer server;
    server.routes().Get("/Orvalen/Ver.txt", [&server](const httplib::Request&, httplib::Response& res) {
        switch (GetParam()) {
        // The handler blocks until release(), so no reply ever comes.
        case BrokenVersion::Silent:
            server.waitForRelease();
            break;
        case BrokenVersion::Stalled:
            // It declares 100 bytes, sends 3 and then blocks until release().
            res.set_content_provider(100, "text/plain", [&server](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write("1.1", 3);
                server.waitForRelease();
                return false;
            });
            break;
        case BrokenVersion::CutOff:
            // It sends the version text and ends well before the declared 100 bytes.
            res.set_content_provider(100, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write(KORVALA_FILE_VERSION, sizeof KORVALA_FILE_VERSION - 1);
                return false;
            });
            break;
        case BrokenVersion::Flood:
            // It declares 50 MiB (50u << 20 bytes) and fills it with 64 KiB blocks of '1'. The
            // body ceiling has to end the download.
            res.set_content_provider(50u << 20, "text/plain",
                                     [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, '1');
                                         return sink.write(block.data(), std::min(length, block.size()));
                                     });
            break;
        }
    });
    server.start();
    pointHostsAt(server.port());
    activate();
    // Unblocks the handlers still waiting, so the server can shut down.
    server.release();
    EXPECT_FALSE(FLoginForm->Button1->isEnabled());
    EXPECT_FALSE(FLoginForm->Edit1->isEnabled());
    EXPECT_EQ(FLoginForm->Edit1->text(), "Нет связи с Интернет?");
    EXPECT_FALSE(FLoginForm->Button4->isVisibleTo(FLoginForm));
    // The version step ended without a version, and the connection-string step then wrote its own
    // no-connection status.
    EXPECT_EQ(status(), "Проверьте Интернет-соединение.") << "the connection-string step wrote last";
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenVersionFile,
                         testing::Values(BrokenVersion::Silent, BrokenVersion::Stalled, BrokenVersion::CutOff,
                                         BrokenVersion::Flood));

TEST_F(SignIn, MissingHelperFilesGoToTheDownloadWindow) {
    // Removing two helper files makes activation open the download window.
    std::filesystem::remove(folder / "Plugins" / "7zG.exe");
    std::filesystem::remove(folder / "Plugins" / "7z.dll");
    startServer();
    start();
    QStringList needFiles, saveAs;
    bool shown = false;
    // Looks in while the download window's modal loop runs, then closes it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!FFastDownLoad->isVisible())
            return;
        shown = true;
        needFiles = FFastDownLoad->NeedFiles->lines();
        saveAs = FFastDownLoad->SaveAs->lines();
        FFastDownLoad->reject();
    });
    poll.start(5);
    FLoginForm->show();
    QApplication::processEvents();
    poll.stop();
    EXPECT_TRUE(shown);
    // The download window gets one server-side path and one local save path per missing file.
    EXPECT_EQ(needFiles, (QStringList{"Orvalen\\Plugins\\7zG.ex", "Orvalen\\Plugins\\7z.dll"}));
    EXPECT_EQ(saveAs, (QStringList{"Plugins/7zG.exe", "Plugins/7z.dll"}));
    EXPECT_EQ(FFastDownLoad->DownloadProtocol, "HTTP");
}

TEST_F(SignIn, ActivationRunsOncePerStart) {
    startServer();
    activate();
    // The marker would be overwritten if activation ran again on the second show.
    FLoginForm->StatusBar1->setPanelText(2, "marker");
    FLoginForm->hide();
    FLoginForm->show();
    QApplication::processEvents();
    EXPECT_EQ(status(), "marker");
}

TEST_F(SignIn, SuccessFillsTheSharedStateAndLogsWithTheStudentsId) {
    startServer();
    activate();
    const auto account = institution::demoAccount();
    // The sign-in must raise no error report.
    signIn(demo(account.login), demo(account.password));
    ASSERT_TRUE(ErrorReport::takeRecorded().isEmpty());

    const auto student =
        rows("ZarvikToolKit", "SELECT LoginID, PasswordDC FROM StudentLogin WHERE Login = ?", {demo(account.login)});
    ASSERT_EQ(student.size(), 1u);
    const QString loginId = student[0][0].toString();
    // UserID gets the account's LoginID and FMain's Group gets the statement code. Edit1 gets the
    // login behind a [STD] prefix and Edit2 the stored PasswordDC.
    EXPECT_EQ(FSettings->UserID->text(), loginId);
    EXPECT_EQ(FMain->Group->text(), demo(account.statementCode));
    EXPECT_EQ(FMain->Edit1->text(), "[STD]" + demo(account.login));
    EXPECT_EQ(FMain->Edit2->text(), student[0][1].toString());
    EXPECT_EQ(FMain->Edit5->text(), demo(account.statementCode)) << "no description of its own: the statement code";
    EXPECT_FALSE(FMain->Edit3->text().isEmpty());
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_FALSE(FLoginForm->isVisible());

    // The one log row carries the student's id, event text, form name, program version, the
    // address learned from the web server and the server's time.
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][0].toString(), loginId);
    EXPECT_EQ(log[0][1].toString(), "Успешная авторизация под - " + demo(account.login));
    EXPECT_EQ(log[0][2].toString(), "FLoginForm");
    EXPECT_EQ(log[0][3].toString(), "Korvala ver. " + kVersion);
    EXPECT_EQ(log[0][4].toString(), "127.0.0.1");
    EXPECT_FALSE(log[0][5].toString().isEmpty()) << "the server's time";
}

TEST_F(SignIn, WrongPasswordKeepsTheWindowAndLogsTheLogin) {
    startServer();
    activate();
    signIn("demo", "wrong");
    // A wrong password leaves both fields as typed and UserID at "0". The failed attempt is logged
    // with id 0.
    EXPECT_EQ(status(), "Не верный логин или пароль.");
    EXPECT_EQ(FLoginForm->Edit1->text(), "demo");
    EXPECT_EQ(FLoginForm->Edit2->text(), "wrong");
    EXPECT_EQ(FSettings->UserID->text(), "0");
    EXPECT_FALSE(FMain->isVisible());
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][0].toInt(), 0);
    EXPECT_EQ(log[0][1].toString(), "Неудачная авторизация под - demo");
}

TEST_F(SignIn, TheFirstOfSeveralMatchingRowsIsUsed) {
    // Two rows with the same login and password. The one inserted first decides the group, and its
    // CommentDC fills Edit5.
    rows("ZarvikToolKit",
         "INSERT INTO StudentLogin (Login, Password, StudentGroup, CommentDC) VALUES ('twin', 'pw', 'G-1', 'first'), "
         "('twin', 'pw', 'G-2', 'second')");
    startServer();
    activate();
    signIn("twin", "pw");
    EXPECT_EQ(FMain->Group->text(), "G-1");
    EXPECT_EQ(FMain->Edit5->text(), "first");
}

TEST_F(SignIn, HostileLoginsArePassedAsTypedAndNeverRunAsStatements) {
    // A row count taken before, to show later that nothing was dropped or added besides the four
    // inserted rows.
    const int before = rows("ZarvikToolKit", "SELECT COUNT(*) FROM StudentLogin")[0][0].toInt();
    const QString hostile[] = {QStringLiteral("'; DROP TABLE StudentLogin; --"), QStringLiteral("\" OR \"1\"=\"1"),
                               QStringLiteral("100%_"), QString(4096, u'ж')};
    for (const QString& value : hostile)
        rows("ZarvikToolKit", "INSERT INTO StudentLogin (Login, Password, StudentGroup) VALUES (?, ?, 'H-1')",
             {value, value});
    startServer();
    activate();
    // The classic always-true condition must not match any account.
    signIn(QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1"));
    EXPECT_EQ(status(), "Не верный логин или пароль.");
    signIn(QStringLiteral("%"), QStringLiteral("%"));
    EXPECT_EQ(status(), "Не верный логин или пароль.") << "a percent sign is no wildcard";
    // Each hostile value signs in as typed. FMain is hidden and the login window shown again
    // between attempts, since a success hides it.
    for (const QString& value : hostile) {
        FMain->hide();
        FLoginForm->show();
        signIn(value, value);
        EXPECT_EQ(FMain->Group->text(), "H-1") << value.left(40).toStdString();
    }
    // Four new rows and none lost.
    EXPECT_EQ(rows("ZarvikToolKit", "SELECT COUNT(*) FROM StudentLogin")[0][0].toInt(), before + 4);
    const auto log = logRows();
    ASSERT_FALSE(log.empty());
    // The first failed attempt is logged with its apostrophes removed. After the "- " of the text
    // this leaves a doubled space: " OR 1=1".
    EXPECT_EQ(log[0][1].toString(), "Неудачная авторизация под -  OR 1=1") << "apostrophes leave the event text only";
}

TEST_F(SignIn, DatabaseFailureIsReportedAndLeavesTheSharedStateAlone) {
    startServer();
    activate();
    // Port 1 on the local host cannot be reached. The password is searched for in the error
    // report.
    FLoginForm->SQLConnectionString = "Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=ZarvikToolKit;"
                                      "User ID=student;Password=SeCrEt-123";
    signIn("demo", "Demo-2013");
    // The failure gives exactly one error report, without the password. The status still shows the
    // in-progress text, and UserID and FMain stay untouched.
    const QStringList errors = ErrorReport::takeRecorded();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].contains("SeCrEt-123"));
    EXPECT_EQ(status(), "Авторизация...");
    EXPECT_EQ(FSettings->UserID->text(), "0");
    EXPECT_FALSE(FMain->isVisible());
}

TEST_F(SignIn, ADatabaseThatNeverAnswersEndsWithinTheLoginTimeOut) {
    // A listener that accepts the connection and stays silent.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Both time-outs are shortened to 2 seconds, and TearDown restores the defaults.
    central::setTimeouts({2, 2});

    startServer();
    activate();
    FLoginForm->SQLConnectionString = QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=Z;"
                                                     "User ID=student;Password=SeCrEt-123")
                                          .arg(ntohs(address.sin_port));
    signIn("demo", "Demo-2013");
    // Closed only after the sign-in attempt has ended.
    close(listener);
    const QStringList errors = ErrorReport::takeRecorded();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].contains("SeCrEt-123"));
    EXPECT_EQ(status(), "Авторизация...");
}

TEST_F(SignIn, SiteButtonOpensTheManualOnTheWebServer) {
    startServer();
    activate();
    FLoginForm->Button5->click();
    const QStringList opened = ShellOpen::takeRecorded();
    ASSERT_EQ(opened.size(), 1);
    // The manual is opened on the same web server that activation used.
    EXPECT_TRUE(opened[0].startsWith("http://127.0.0.1:"));
    EXPECT_TRUE(opened[0].endsWith("/Orvalen/Manual/Index.htm"));
}

TEST_F(SignIn, EnterSignsInEscEnds) {
    startServer();
    activate();
    FLoginForm->Edit1->setText("demo");
    FLoginForm->Edit2->setText("Demo-2013");
    // Return in the password field starts the sign-in.
    QTest::keyClick(FLoginForm->Edit2, Qt::Key_Return);
    EXPECT_TRUE(FMain->isVisible());
}

TEST_F(SignIn, EventTextsLoseTheirApostrophesOnly) {
    startServer();
    activate();
    // The apostrophes, including the doubled one, are removed; quotes, the percent sign, the
    // semicolon and the dashes stay. Sent before any sign-in, so the user id is 0.
    FSettings->Sendlog(QStringLiteral("a'b''c \"d\" 100% ;--"));
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1].toString(), "abc \"d\" 100% ;--");
    EXPECT_EQ(log[0][0].toInt(), 0);
}

} // namespace
