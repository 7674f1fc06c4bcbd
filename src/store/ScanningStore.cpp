/*
 * Builds the store scan window, publishes it as FScanningStore, and shows the main window again
 * after each close.
 */
#include "ScanningStore.h"

#include "shell/Forms.h"
#include "dcpp/Main.h"

#include <QCloseEvent>

TFScanningStore::TFScanningStore(QWidget* parent) : QWidget(parent) {
    FScanningStore = this;
    setupUi(this);
}

void TFScanningStore::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    FMain->show();
}
