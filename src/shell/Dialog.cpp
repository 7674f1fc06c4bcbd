/*
 * Shared modal message window. ShowDialog guards against a second message with m_busy, applies
 * caption, icon and up to three buttons, then prepares its size, layout and skin and either runs
 * exec() or, while scripting is on, records what would be shown and takes a preset answer. Button
 * clicks, and Enter in Message, end it through closeWith, which stores the button number in
 * PressedButton. The scripting state is one static Script shared by every instance.
 */
#include "Dialog.h"

#include "ErrorReport.h"
#include "Forms.h"
#include "ProgramFolder.h"
#include "SkinPainter.h"
#include "TextRules.h"

#include <QKeyEvent>

namespace {
// Title bar and border of the small tool window on the platform the layout was drawn for: a client
// area of 173 pixels makes an outer height of 200.
constexpr int kDesignFrameHeight = 27;
constexpr int kDesignClientHeight = 173;
// All geometry in layOut is in design pixels relative to this width and the design client height.
constexpr int kClientWidth = 632;
} // namespace

TFDialog::TFDialog(QWidget* parent) : QDialog(parent) {
    FDialog = this;
    setupUi(this);
    // A tool window with only a title bar, and no close or system buttons, so the message is ended
    // through the buttons.
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // The message reads as part of the window: standard button-face colour, no focus but its own.
    QPalette palette = Message->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Message->setPalette(palette);
    for (QWidget* w : {static_cast<QWidget*>(Icon), static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2),
                       static_cast<QWidget*>(Image3), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(Button3)})
        w->setFocusPolicy(Qt::NoFocus);
    // The filter lets Enter typed in Message act as button 1.
    Message->installEventFilter(this);

    Button1->setFace(Image1);
    Button2->setFace(Image2);
    Button3->setFace(Image3);
    // done(n) inside closeWith makes exec() return the button number as well.
    connect(Button1, &LabelButton::clicked, this, [this] { closeWith(1); });
    connect(Button2, &LabelButton::clicked, this, [this] { closeWith(2); });
    connect(Button3, &LabelButton::clicked, this, [this] { closeWith(3); });

    setFixedSize(kClientWidth, kDesignClientHeight);
}

void TFDialog::ShowDialog(const QString& Caption, const QString& IconFile, const QString& Btn1, const QString& Btn2,
                          const QString& Btn3) {
    // A nested call, for example from a handler running while the dialog is open, cannot reuse the
    // open window, so its text goes to the error box.
    if (m_busy) {
        // Only one message can be on the screen; a second one is not lost but shown in the error box.
        korvala::ErrorReport::show(Caption + QStringLiteral(": ") + Message->lines().join(u' '));
        return;
    }
    m_busy = true;
    // The destructor clears m_busy on every way out, including the scripted return and exceptions
    // from exec().
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_busy};

    setWindowTitle(Caption);

    // The icon of the current skin; any failure keeps the picture the icon had.
    try {
        // The skin image is looked up only after entering the program folder. A failure in either
        // step leaves the old picture in place.
        korvala::enterProgramFolder();
        const QImage icon = korvala::skinImage(IconFile);
        if (!icon.isNull())
            Icon->setPixmap(
                QPixmap::fromImage(icon).scaled(Icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (const std::exception&) {
    }

    Button1->setText(Btn1);
    // Button 1 is always shown. Buttons 2 and 3 show only when given a caption, and an empty
    // caption leaves the old text on a hidden button.
    Image1->setVisible(true);
    Button1->setVisible(true);
    Image2->setVisible(!Btn2.isEmpty());
    Button2->setVisible(!Btn2.isEmpty());
    if (!Btn2.isEmpty())
        Button2->setText(Btn2);
    Image3->setVisible(!Btn3.isEmpty());
    Button3->setVisible(!Btn3.isEmpty());
    if (!Btn3.isEmpty())
        Button3->setText(Btn3);

    if (script().on) {
        prepareShowing();
        auto& answers = script().answers;
        // An answer of 0, or anything outside 1 to 3, leaves PressedButton unchanged, as closing
        // the window another way would.
        const int answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (answer >= 1 && answer <= 3)
            PressedButton = static_cast<quint8>(answer);
        QStringList buttons{Btn1};
        if (!Btn2.isEmpty())
            buttons << Btn2;
        if (!Btn3.isEmpty())
            buttons << Btn3;
        script().shown.push_back({Caption, IconFile, Message->lines(), buttons, m_outerHeight, PressedButton});
        return;
    }

    prepareShowing();
    // m_prepared tells showEvent that the layout is already done, so exec() does not prepare
    // twice.
    m_prepared = true;
    exec();
    m_prepared = false;
}

void TFDialog::showEvent(QShowEvent* event) {
    // A show that did not come through ShowDialog still gets its size, layout and skin here.
    if (!m_prepared)
        prepareShowing();
    korvala::centreOnScreen(this);
    QDialog::showEvent(event);
    Message->setFocus();
}

void TFDialog::prepareShowing() {
    m_outerHeight = korvala::dialogOuterHeight(Message->lineCount());
    // Before the window has a frame this difference is 0, so the design frame is used. An outer
    // height of 200 then gives a client height of 200 - 27 = 173.
    const int frame = frameGeometry().height() - geometry().height();
    setFixedSize(kClientWidth, m_outerHeight - (frame > 0 ? frame : kDesignFrameHeight));
    layOut();

    const QString skin = korvala::currentSkinName();
    // With no current skin, the palette and button faces stay as they are.
    if (skin.isEmpty())
        return;
    korvala::SkinColourSteps steps(skin);
    steps.apply(QStringLiteral("Цвет фона диалога"), [this](const QColor& c) {
        korvala::setWindowBackground(this, c);
        korvala::setFieldBackground(Message, c);
    });
    steps.apply(QStringLiteral("Цвет текста диалога"), [this](const QColor& c) { korvala::setTextColour(Message, c); });
    for (QLabel* face : {Image1, Image2, Image3})
        korvala::loadSkinPicture(face, QStringLiteral("BtnOk2.jpg"));
}

void TFDialog::layOut() {
    // Message is anchored to all four sides, the buttons to the left and bottom.
    const int grow = height() - kDesignClientHeight;
    Message->setGeometry(120, 8, 505, 105 + grow);
    const int top = 132 + grow;
    for (auto [image, button, left] :
         {std::tuple{Image1, Button1, 8}, std::tuple{Image2, Button2, 216}, std::tuple{Image3, Button3, 424}}) {
        image->setGeometry(left, top, 200, 25);
        button->setGeometry(left, top, 200, 25);
        // The caption label lies on top of its picture of the same rectangle, so it receives the
        // mouse.
        button->raise();
    }
}

void TFDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOut();
}

void TFDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the dialog has no Esc handling
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Message && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            closeWith(1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFDialog::closeWith(quint8 button) {
    PressedButton = button;
    done(button);
}

TFDialog::Script& TFDialog::script() {
    // A function-local static, so scripting can start before any dialog exists.
    static Script s;
    return s;
}

void TFDialog::startScripting(std::deque<int> answers) {
    // Starting again discards earlier records as well as answers.
    script() = Script{true, std::move(answers), {}};
}

void TFDialog::stopScripting() {
    script() = Script{};
}

void TFDialog::addAnswers(std::initializer_list<int> answers) {
    script().answers.insert(script().answers.end(), answers);
}

std::vector<TFDialog::Shown> TFDialog::takeShown() {
    return std::exchange(script().shown, {});
}

namespace korvala {

int showMessage(const QStringList& lines, const QString& caption, const QString& iconFile, const QString& btn1,
                const QString& btn2, const QString& btn3) {
    // FDialog must already exist, so this works only after createForms. The lines replace whatever
    // Message held.
    FDialog->Message->clearLines();
    for (const QString& line : lines)
        FDialog->Message->addLine(line);
    FDialog->ShowDialog(caption, iconFile, btn1, btn2, btn3);
    return FDialog->PressedButton;
}

} // namespace korvala
