/*
 * Label that acts as a button over a separate picture. Press and release swap that picture between
 * the skin's two button faces, and clicked is emitted only for a left-button release inside the
 * label after a press on it.
 */
#include "LabelButton.h"

#include "SkinPainter.h"

#include <QMouseEvent>

LabelButton::LabelButton(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    loadFace("BtnOk1.jpg");
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    loadFace("BtnOk2.jpg");
    // Releasing outside the label, or with another button, restores the face without a click.
    const bool click = m_pressed && rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton;
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void LabelButton::loadFace(const char* file) {
    // Without a face set by setFace, the mouse changes nothing visible.
    if (m_face)
        korvala::loadSkinPicture(m_face, QString::fromLatin1(file));
}
