#pragma once
// The registration window: creates a student account in the central database.

#include "ui_Register.h"

#include <QDialog>

class TFRegister : public QDialog, public Ui::TFRegister {
    Q_OBJECT
public:
    explicit TFRegister(QWidget* parent = nullptr);
    // 1: registration opened from the sign-in window.
    quint8 RegisterMode = 0;
};
