#pragma once
// The store scan window: the products a statement needs for a season, judged against the store.
// Closing it brings the main window back.

#include "ui_ScanningStore.h"

#include <QWidget>

class TFScanningStore : public QWidget, public Ui::TFScanningStore {
    Q_OBJECT
public:
    explicit TFScanningStore(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
