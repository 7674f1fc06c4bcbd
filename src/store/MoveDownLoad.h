#pragma once
// The move window: carries the archives DC++ downloaded from the download folder into the store.
// Closing it brings the main window back.

#include "ui_MoveDownLoad.h"

#include <QWidget>

class TFMoveDownLoad : public QWidget, public Ui::TFMoveDownLoad {
    Q_OBJECT
public:
    explicit TFMoveDownLoad(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
