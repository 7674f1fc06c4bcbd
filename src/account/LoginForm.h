#pragma once
// The sign-in window: the first window of the program and the application's main window. Closing it
// ends the program. At its first activation it learns the external address, checks the program's
// version, fetches the connection string of the central database and makes sure the archiver's
// helper files lie beside the program. It owns the connection string and the external address,
// which the whole program reads.

#include "ui_LoginForm.h"

#include <QString>
#include <QWidget>

class TFLoginForm : public QWidget, public Ui::TFLoginForm {
    Q_OBJECT
public:
    explicit TFLoginForm(QWidget* parent = nullptr);

    QString SQLConnectionString;
    QString ExternalIP;

    // The FileVersion text of a program file; empty when it carries none.
    static QString GetFileVersion(const QString& fileName);

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void learnExternalAddress();
    void checkVersion();
    void fetchConnectionString();
    void fetchMissingHelperFiles();

    bool m_activated = false;
};
