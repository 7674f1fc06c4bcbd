/*
 * Builds the local base window from its form and publishes it as FLocalBase.
 */
#include "LocalBase.h"

#include "shell/Forms.h"

TFLocalBase::TFLocalBase(QWidget* parent) : QWidget(parent) {
    FLocalBase = this;
    setupUi(this);
}
