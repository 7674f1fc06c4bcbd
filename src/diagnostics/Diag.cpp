/*
 * Points the shared FDiag at this window, then builds its widgets.
 */
#include "Diag.h"

#include "shell/Forms.h"

TFDiag::TFDiag(QWidget* parent) : QWidget(parent) {
    FDiag = this;
    setupUi(this);
}
