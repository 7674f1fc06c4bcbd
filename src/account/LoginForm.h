#pragma once
// The sign-in window: the first window of the program and the application's main window. Closing it
// ends the program. It owns the connection string of the central database and the computer's
// external address, which the whole program reads.

#include "ui_LoginForm.h"

#include <QString>
#include <QWidget>

class TFLoginForm : public QWidget, public Ui::TFLoginForm {
    Q_OBJECT
public:
    explicit TFLoginForm(QWidget* parent = nullptr);

    QString SQLConnectionString;
    QString ExternalIP;

    void FormActivate();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_activated = false;
};
