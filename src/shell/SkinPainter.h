#pragma once
// Applying the current skin to a window: colours read from the skin's colour file and pictures
// from its folder. The current skin is the text of the settings window's skin box.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace korvala {

// The current skin name; empty before the settings window exists.
QString currentSkinName();

// A picture of the current skin's folder; a null image when it cannot be had.
QImage skinImage(const QString& file);

// Loads a picture of the current skin into a picture label; a picture that cannot be loaded leaves
// the label as it was. Returns whether it loaded.
bool loadSkinPicture(QLabel* picture, const QString& file);

// The colour steps of one show: each key is read three times through the settings window's
// LoadSkin and converted; the first key that does not convert ends the steps for this show
// (later calls do nothing), leaving the colours applied so far.
class SkinColourSteps {
public:
    explicit SkinColourSteps(QString skin) : m_skin(std::move(skin)) {}

    // Applies the key's colour; false once the steps have ended.
    bool apply(const QString& key, const std::function<void(const QColor&)>& use);

private:
    QString m_skin;
    bool m_ended = false;
};

// Small setters for the colour steps: the background of a window or label, the background of an
// input or list field, and the text colour of either.
void setWindowBackground(QWidget* widget, const QColor& colour);
void setFieldBackground(QWidget* widget, const QColor& colour);
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace korvala
