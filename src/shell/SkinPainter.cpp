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
    return FSettings ? FSettings->ComboBox2->currentText() : QString();
}

bool loadSkinPicture(QLabel* picture, const QString& file) {
    try {
        const auto path = skinPicture(programFolder(), currentSkinName(), file);
        QImageReader reader(QString::fromStdString(path.string()));
        const QImage image = reader.read();
        if (image.isNull())
            return false;
        picture->setPixmap(QPixmap::fromImage(image));
        return true;
    } catch (const std::exception&) {
        return false; // a picture that cannot be had leaves the old one, without a message
    }
}

bool SkinColourSteps::apply(const QString& key, const std::function<void(const QColor&)>& use) {
    if (m_ended)
        return false;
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
