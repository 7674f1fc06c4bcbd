/*
 * Runs the sign-in window. The first show the program itself makes queues FormActivate, which
 * looks up the external address, checks the version and fetches the connection string, in that
 * order. Each step catches its own failures, so the next one still runs. Helper files are fetched
 * only after the connection string has arrived. Button1Click hands that string to findAccount and
 * copies the account into the main window.
 */
#include "LoginForm.h"

#include "account/CentralDatabase.h"
#include "account/FastDownLoad.h"
#include "account/Register.h"
#include "dcpp/Main.h"
#include "net/Hosts.h"
#include "net/Transfer.h"
#include "platform/platform.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"
#include "shell/Memo.h"
#include "shell/ProgramFolder.h"
#include "shell/Settings.h"
#include "shell/ShellOpen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

using korvala::guarded;

namespace {

enum Panel { VersionPanel = 0, StatusPanel = 2 };

// The archiver's helper files: local name beside the program, path on the web server. The server
// keeps executables under ".ex"; the download window saves them as ".exe".
struct HelperFile {
    const char* localName;
    const char* serverPath;
};
constexpr HelperFile kHelperFiles[] = {
    {"Plugins/7z.exe", "Orvalen\\Plugins\\7z.ex"},
    {"Plugins/7zG.exe", "Orvalen\\Plugins\\7zG.ex"},
    {"Plugins/7-zip.dll", "Orvalen\\Plugins\\7-zip.dll"},
    {"Plugins/7z.dll", "Orvalen\\Plugins\\7z.dll"},
};

QString webHost() {
    // The web server as the host settings give it (host, or host:port).
    return QString::fromStdString(korvala::net::hosts().webServer);
}

QByteArray fetch(const char* path) {
    return QByteArray::fromStdString(korvala::net::fetchBody(korvala::net::webServerUrl(path)));
}

} // namespace

TFLoginForm::TFLoginForm(QWidget* parent) : QWidget(parent) {
    FLoginForm = this;
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    StatusBar1->setPanels({110, 10, 0});
    try {
        // hosts() throws when the hosts file exists but cannot be read; the label then keeps its
        // designed text.
        Label11->setText(Label11->text() + QString::fromStdString(korvala::net::hosts().supportContact));
    } catch (const std::exception&) {
        // An unreadable Hosts.ini is reported when the first request needs it.
    }
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TFLoginForm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TFLoginForm::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(this, &TFLoginForm::Button3Click));
    connect(Button5, &QPushButton::clicked, this, guarded(this, &TFLoginForm::Button5Click));
}

QString TFLoginForm::GetFileVersion(const QString& fileName) {
    return QString::fromStdString(korvala::platform::fileVersion(fileName.toStdString()));
}

void TFLoginForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        korvala::centreOnScreen(this);
    QWidget::showEvent(event);
    // The activation steps run once per start, after the window has painted.
    if (!m_activated) {
        m_activated = true;
        // With a zero delay the call waits until control returns to the event loop, which first
        // finishes this show event.
        QTimer::singleShot(0, this, guarded(this, &TFLoginForm::FormActivate));
    }
}

// --- Activation -------------------------------------------------------------------------------------

void TFLoginForm::FormActivate() {
    learnExternalAddress();
    checkVersion();
    fetchConnectionString();
}

void TFLoginForm::learnExternalAddress() {
    StatusBar1->setPanelText(StatusPanel, QStringLiteral("Определеяем внешний IP..."));
    QCoreApplication::processEvents();
    try {
        QByteArray page = fetch("/index/ip_adress/0-10");
        // The marker, one separator character, the address, then "||".
        const qsizetype p = page.indexOf("CurIPAddress") + 1; // 1-based, 0 when absent
        page.remove(0, p + 12);
        const qsizetype q = page.indexOf("||") + 1;
        // A q of 1 means "||" opens the remainder and a q of 0 means it is absent; both leave
        // ExternalIP empty.
        ExternalIP = q > 1 ? QString::fromLatin1(page.left(q - 1)) : QString();
    } catch (const std::exception&) {
        // ExternalIP keeps its previous value, and the version check still runs next.
        StatusBar1->setPanelText(StatusPanel, QStringLiteral("Не удалось определить IP адрес"));
        QCoreApplication::processEvents();
    }
}

void TFLoginForm::checkVersion() {
    QCoreApplication::processEvents();
    try {
        // Empty when the executable carries no version text, which then differs from any non-empty
        // server body.
        const QString own = GetFileVersion(QCoreApplication::applicationFilePath());
        StatusBar1->setPanelText(VersionPanel, own);
        const QByteArray remote = fetch("/Orvalen/Ver.txt");
        // Exact comparison: a trailing line break on the server is a difference too.
        if (own.toUtf8() != remote) {
            // An outdated program may neither sign in nor register. The login field shows the
            // instruction instead, and Button4 is revealed for Enter to reach (see keyPressEvent).
            Button4->setVisible(true);
            Button1->setEnabled(false);
            Button3->setEnabled(false);
            Edit1->setText(QStringLiteral("Скачайте новую версию программы!"));
            Edit1->setEnabled(false);
        }
    } catch (const std::exception&) {
        StatusBar1->setPanelText(
            StatusPanel,
            QStringLiteral("Не удалось получить информацию о программе! Проверьте соединение с Интернет."));
        // Only sign-in is disabled here; registration stays available.
        Button1->setEnabled(false);
        Edit1->setText(QStringLiteral("Нет связи с Интернет?"));
        Edit1->setEnabled(false);
    }
}

void TFLoginForm::fetchConnectionString() {
    try {
        const QByteArray body = fetch("/Pellaro/Address.txt");
        // The body is read as Windows-1251 and converted to UTF-8 before it is stored.
        SQLConnectionString = QString::fromStdString(korvala::platform::cp1251ToUtf8(body.toStdString()));
        StatusBar1->setPanelText(StatusPanel, QStringLiteral("Есть связь с сетью Интернет."));
        // Reached only when the fetch succeeded, so the download window is never opened without a
        // reachable web server.
        fetchMissingHelperFiles();
    } catch (const std::exception&) {
        StatusBar1->setPanelText(StatusPanel, QStringLiteral("Проверьте Интернет-соединение."));
    }
}

void TFLoginForm::fetchMissingHelperFiles() {
    FFastDownLoad->DownloadProtocol = QStringLiteral("HTTP");
    FFastDownLoad->DownloadHost = webHost();
    // NeedFiles and SaveAs are parallel lists: line i of one is the server path whose body is
    // saved under line i of the other.
    FFastDownLoad->NeedFiles->clearLines();
    FFastDownLoad->SaveAs->clearLines();
    for (const HelperFile& file : kHelperFiles) {
        std::error_code ec;
        // Given an error code, exists() returns false when the check itself fails, so a file that
        // cannot be checked is fetched again.
        if (!std::filesystem::exists(korvala::programFolder() / file.localName, ec)) {
            FFastDownLoad->NeedFiles->addLine(QString::fromLatin1(file.serverPath));
            FFastDownLoad->SaveAs->addLine(QString::fromLatin1(file.localName));
        }
    }
    // The modal window opens only when at least one file is missing, so a complete install sees no
    // dialog.
    if (FFastDownLoad->NeedFiles->lineCount() > 0)
        FFastDownLoad->exec();
}

// --- Buttons ----------------------------------------------------------------------------------------

void TFLoginForm::Button1Click() {
    StatusBar1->setPanelText(StatusPanel, QStringLiteral("Авторизация..."));
    QCoreApplication::processEvents();

    // Database failures are not caught here: the general error report shows them and the window
    // stays as it is.
    const auto account =
        korvala::central::findAccount(SQLConnectionString, FSettings->DatabaseName, Edit1->text(), Edit2->text());
    // An empty result is reported as a wrong login or password and logged with the login only.
    if (!account) {
        StatusBar1->setPanelText(StatusPanel, QStringLiteral("Не верный логин или пароль."));
        FSettings->Sendlog(QStringLiteral("Неудачная авторизация под - ") + Edit1->text());
        return;
    }

    FSettings->UserID->setText(account->LoginID);
    FMain->Group->setText(account->StudentGroup);
    // The hub account name is the login prefixed with "[STD]", so "s101" becomes "[STD]s101".
    FMain->Edit1->setText(QStringLiteral("[STD]") + account->Login);
    FMain->Edit2->setText(account->PasswordDC);
    FMain->Edit5->setText(account->CommentDC);
    // An account without a hub comment falls back to the group text set just above.
    if (FMain->Edit5->text().isEmpty())
        FMain->Edit5->setText(FMain->Group->text());
    FMain->Edit3->setText(account->TimeExpiredDC);

    FSettings->Sendlog(QStringLiteral("Успешная авторизация под - ") + Edit1->text());
    hide();
    FMain->show();
}

void TFLoginForm::Button2Click() {
    QApplication::quit();
}

void TFLoginForm::Button3Click() {
    FRegister->RegisterMode = 1;
    FRegister->exec();
}

void TFLoginForm::Button5Click() {
    korvala::ShellOpen::open(QString::fromStdString(korvala::net::webServerUrl("/Orvalen/Manual/Index.htm")));
}

// --- Ending and keys --------------------------------------------------------------------------------

void TFLoginForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Quitting is explicit because main turns off quit-on-last-window-closed; otherwise closing
    // this window would leave the process running.
    QApplication::quit();
}

void TFLoginForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        Button2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter signs in when sign-in is enabled. An outdated program has Button1 disabled and
        // Button4 visible, so Enter presses Button4 instead. With neither, the key is swallowed.
        if (Button1->isEnabled())
            Button1->click();
        else if (Button4->isVisible())
            Button4->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
