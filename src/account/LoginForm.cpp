#include "LoginForm.h"

#include "shell/ErrorReport.h"
#include "shell/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

using korvala::guarded;

TFLoginForm::TFLoginForm(QWidget* parent) : QWidget(parent) {
    FLoginForm = this;
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    StatusBar1->setPanels({110, 10, 0});
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TFLoginForm::Button2Click));
}

void TFLoginForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        korvala::centreOnScreen(this);
    QWidget::showEvent(event);
    // The activation steps run once per start, after the window has painted.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, guarded(this, &TFLoginForm::FormActivate));
    }
}

void TFLoginForm::FormActivate() {}

void TFLoginForm::Button2Click() { QApplication::quit(); }

void TFLoginForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    QApplication::quit();
}

void TFLoginForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        Button2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Button1->isEnabled())
            Button1->click();
        else if (Button4->isVisible())
            Button4->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
