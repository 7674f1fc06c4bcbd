#pragma once
// The registration window: creates a student account in the central database after checking that
// the statement code exists and the login is free. It also makes the passwords of the program.

#include "ui_Register.h"

#include <QDialog>

class TFRegister : public QDialog, public Ui::TFRegister {
    Q_OBJECT
public:
    explicit TFRegister(QWidget* parent = nullptr);

    // 1: registration from the sign-in window; 3: registration opened by another window
    // (only its error text differs). Set by the opener before the window is shown.
    quint8 RegisterMode = 0;

    static QString GeneratorPassword();
    void CheckFields();

    void FormActivate();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
};
