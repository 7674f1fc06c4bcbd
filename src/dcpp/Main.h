#pragma once
// The main window: the student's hub after sign-in. It holds the download folder (ComboBox1), the
// store folder (ComboBox2), the upload permission (CheckBox1), the statement code (hidden Group)
// and the hub account fields that the sign-in fills. Closing it ends the program.

#include "ui_Main.h"

#include <QMainWindow>

class TFMain : public QMainWindow, public Ui::TFMain {
    Q_OBJECT
public:
    explicit TFMain(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
