/*
 * Applies the current skin, which is the text of the settings window's skin box, to widgets.
 * Pictures are read from the skin folder, colours come from three LoadSkin readings per key
 * converted by skinColour, and palette setters put them on the widgets. A SkinColourSteps object
 * lives for one show and stops at the first key that fails.
 */
#include "SkinPainter.h"

#include "Forms.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "SkinColour.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace korvala {

QString currentSkinName() {
    // FSettings is set in the settings window's constructor; before that there is no skin name.
    return FSettings ? FSettings->ComboBox2->currentText() : QString();
}

QImage skinImage(const QString& file) {
    try {
        const auto path = skinPicture(programFolder(), currentSkinName(), file);
        return QImageReader(QString::fromStdString(path.string())).read();
    } catch (const std::exception&) {
        return {}; // a picture that cannot be had is no picture, without a message
    }
}

bool loadSkinPicture(QLabel* picture, const QString& file) {
    const QImage image = skinImage(file);
    if (image.isNull())
        return false;
    picture->setPixmap(QPixmap::fromImage(image));
    return true;
}

bool SkinColourSteps::apply(const QString& key, const std::function<void(const QColor&)>& use) {
    if (m_ended)
        return false;
    // Needs FSettings. The key is read three times because skinColour takes red, green and blue
    // each from a different reading.
    const QString first = FSettings->LoadSkin(key, m_skin);
    const QString second = FSettings->LoadSkin(key, m_skin);
    const QString third = FSettings->LoadSkin(key, m_skin);
    const auto colour = skinColour(first, second, third);
    if (!colour) {
        m_ended = true;
        return false;
    }
    use(QColor(colour->red, colour->green, colour->blue));
    return true;
}

void setWindowBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A child widget paints its Window colour only when autoFillBackground is on.
    widget->setAutoFillBackground(true);
}

void setFieldBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace korvala
