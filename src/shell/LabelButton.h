#pragma once
// A label-button: a transparent label with a centred caption lying exactly over a stretched picture
// of the same size. Pressing the mouse on it shows the skin's pressed face, releasing it the
// released face; a click (press and release on the label) does the button's action.

#include <QLabel>

class LabelButton : public QLabel {
    Q_OBJECT
public:
    explicit LabelButton(QWidget* parent = nullptr);

    // The picture under the label, whose face changes with the mouse.
    void setFace(QLabel* picture) { m_face = picture; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadFace(const char* file);

    QLabel* m_face = nullptr;
    bool m_pressed = false;
};
