/*
 * Runs the registration dialog. Editing any of four fields re-evaluates whether Button1 is
 * enabled. Button1Click checks the statement code, then that the login is free, then inserts the
 * account, stopping with a status message at the first failed check. Any exception on that path is
 * logged with its text and answered with a fixed error message.
 */
#include "Register.h"

#include "account/CentralDatabase.h"
#include "account/LoginForm.h"
#include "account/PasswordGenerator.h"
#include "shell/Dialog.h"
#include "shell/Failure.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"
#include "shell/Settings.h"

#include <QShowEvent>

using korvala::guarded;

TFRegister::TFRegister(QWidget* parent) : QDialog(parent) {
    FRegister = this;
    setupUi(this);
    setFixedSize(size());
    StatusBar1->setPanels({0});
    // Edit2 is not watched, so it may be left empty.
    for (QLineEdit* edit : {Edit1, Edit3, Edit4, Edit5})
        connect(edit, &QLineEdit::textChanged, this, guarded(this, &TFRegister::CheckFields));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TFRegister::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TFRegister::Button2Click));
}

QString TFRegister::GeneratorPassword() {
    return korvala::generatePassword();
}

void TFRegister::CheckFields() {
    Button1->setEnabled(!Edit1->text().isEmpty() && !Edit3->text().isEmpty() && !Edit4->text().isEmpty() &&
                        !Edit5->text().isEmpty());
}

void TFRegister::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        korvala::centreOnScreen(this);
    QDialog::showEvent(event);
    // FormActivate runs on every show the program itself makes, which means on every exec, not
    // only the first.
    if (!event->spontaneous())
        korvala::guard([this] { FormActivate(); });
}

void TFRegister::FormActivate() {
    // A password is suggested only when the settings window's UserID text is "0"; otherwise Edit5
    // keeps what it held.
    if (FSettings->UserID->text() == QStringLiteral("0"))
        Edit5->setText(GeneratorPassword());
}

void TFRegister::Button1Click() {
    // Chosen before the try block so the handler can use it; any mode other than 3 gets the
    // general prefix.
    const QString errorPrefix = RegisterMode == 3 ? QStringLiteral("Произошла ошибка при регистрации студента: ")
                                                  : QStringLiteral("Произошла ошибка при регистрации: ");
    try {
        const QString& connection = FLoginForm->SQLConnectionString;
        if (!korvala::central::statementCodeExists(connection, Edit3->text())) {
            StatusBar1->setPanelText(
                0, QStringLiteral("Не удалось найти код выписки! Проверьте правильность ввода выписки."));
            FSettings->Sendlog(QStringLiteral("Не удалось найти выписку с кодом ") + Edit3->text() +
                               QStringLiteral(" для регистрации студента с логином ") + Edit4->text());
            return;
        }
        StatusBar1->setPanelText(0, QStringLiteral("Выписка найдена!"));

        // A count above zero means the login from Edit4 is already used, and nothing is inserted.
        if (korvala::central::loginCount(connection, FSettings->DatabaseName, Edit4->text()) > 0) {
            StatusBar1->setPanelText(0, QStringLiteral("Такой логин уже занят!"));
            return;
        }
        // Fields in the order passed: Edit2, the login (Edit4), the password (Edit5), Edit1, the
        // statement code (Edit3).
        korvala::central::insertAccount(connection, FSettings->DatabaseName,
                                        {Edit2->text(), Edit4->text(), Edit5->text(), Edit1->text(), Edit3->text()});

        FSettings->Sendlog(QStringLiteral("Успешная регистрация студента с логином - ") + Edit4->text());
        korvala::showMessage({QStringLiteral("Регистрация прошла успешно! Теперь вы можете заходить под указанным "
                                             "логином и паролем..")},
                             QStringLiteral("Готово"), QStringLiteral("IconDialogInfo2.jpg"), QStringLiteral("ОК"));
        // The dialog closes only after a successful insert; on every failure it stays open with
        // the fields as typed.
        close();
    } catch (const std::exception& e) {
        // Only the log receives the failure text; the user sees the fixed message.
        FSettings->Sendlog(errorPrefix + korvala::failureText(e));
        korvala::showMessage({QStringLiteral("Произошла ошибка при регистрации."),
                              QStringLiteral("Проверьте, что все поля правильно заполнены, нет спецсимволов.")},
                             QStringLiteral("Ошибка"), QStringLiteral("IconDialogError.jpg"), QStringLiteral("ОК"));
    }
}

void TFRegister::Button2Click() {
    close();
}
