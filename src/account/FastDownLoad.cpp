/*
 * Points the shared FFastDownLoad at this window, then builds its widgets.
 */
#include "FastDownLoad.h"

#include "shell/Forms.h"

TFFastDownLoad::TFFastDownLoad(QWidget* parent) : QDialog(parent) {
    FFastDownLoad = this;
    setupUi(this);
}
