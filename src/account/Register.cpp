#include "Register.h"

#include "shell/Forms.h"

TFRegister::TFRegister(QWidget* parent) : QDialog(parent) {
    FRegister = this;
    setupUi(this);
}
