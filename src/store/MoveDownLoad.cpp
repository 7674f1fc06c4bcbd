/*
 * Builds the move window, publishes it as FMoveDownLoad, and shows the main window again after
 * each close.
 */
#include "MoveDownLoad.h"

#include "shell/Forms.h"
#include "dcpp/Main.h"

#include <QCloseEvent>

TFMoveDownLoad::TFMoveDownLoad(QWidget* parent) : QWidget(parent) {
    FMoveDownLoad = this;
    setupUi(this);
}

void TFMoveDownLoad::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    FMain->show();
}
