#pragma once
// The download window: fetches a list of files from one server into local files.

#include "ui_FastDownLoad.h"

#include <QDialog>

class TFFastDownLoad : public QDialog, public Ui::TFFastDownLoad {
    Q_OBJECT
public:
    explicit TFFastDownLoad(QWidget* parent = nullptr);
    // The download request, set by the opener before the modal display and kept between runs.
    QString DownloadProtocol;
    QString DownloadHost;
    QString DownloadPort;
    QString DownloadFolder;
    bool DownloadError = false;
};
