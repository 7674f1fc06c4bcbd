#pragma once
// The local base window: the content servers of the local base file.

#include "ui_LocalBase.h"

#include <QWidget>

class TFLocalBase : public QWidget, public Ui::TFLocalBase {
    Q_OBJECT
public:
    explicit TFLocalBase(QWidget* parent = nullptr);
};
