#include "Main.h"

#include "net/Hosts.h"
#include "platform/platform.h"
#include "shell/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>

TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
    FMain = this;
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    // The default folders of this platform: the download folder and the store folders on offer.
    const QString download = QString::fromStdString(korvala::platform::defaultDownloadFolder());
    ComboBox1->addItem(download);
    ComboBox1->setEditText(download);
    for (const std::string& folder : korvala::platform::defaultStoreFolders())
        ComboBox2->addItem(QString::fromStdString(folder));
    ComboBox2->setCurrentIndex(0);
    // The hub's address and the support contact come from the host settings.
    try {
        const auto& hosts = korvala::net::hosts();
        Edit4->setText(QString::fromStdString(hosts.hub));
        Label11->setText(Label11->text() + QString::fromStdString(hosts.supportContact));
    } catch (const std::exception&) {
        // An unreadable Hosts.ini is reported when a request needs it.
    }
    // "Выход" has no action bound to it: choosing it does nothing.
}

void TFMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    QApplication::quit();
}

void TFMain::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        korvala::centreOnScreen(this);
    QMainWindow::showEvent(event);
}
