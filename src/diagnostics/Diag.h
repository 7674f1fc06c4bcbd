#pragma once
// The diagnostics window: checks the Internet, the central server and the transport server by ICMP echo.

#include "ui_Diag.h"

#include <QWidget>

class TFDiag : public QWidget, public Ui::TFDiag {
    Q_OBJECT
public:
    explicit TFDiag(QWidget* parent = nullptr);
};
