#pragma once
// The message dialog: every message the program shows goes through this one modal window. It shows
// an icon, the lines of Message and up to three skinned buttons, and leaves the number of the
// button that closed it in PressedButton (1, 2 or 3; 0 until a button first closes it, and not
// reset when it opens).

#include "ui_Dialog.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <vector>

class TFDialog : public QDialog, public Ui::TFDialog {
    Q_OBJECT
public:
    explicit TFDialog(QWidget* parent = nullptr);

    // Sets caption, icon and buttons, shows the dialog modally and returns when it has closed.
    void ShowDialog(const QString& Caption, const QString& IconFile, const QString& Btn1, const QString& Btn2,
                    const QString& Btn3);

    quint8 PressedButton = 0;

    // Whether the dialog is being prepared or is on the screen; a second message cannot be shown then.
    bool isBusy() const { return m_busy; }

    // The outer height the last showing gave the window.
    int outerHeight() const { return m_outerHeight; }

    // --- Test seam --------------------------------------------------------------------------------
    // While scripted, ShowDialog lays the dialog out exactly as for the screen (caption, icon,
    // buttons, height, skin) and records it, but instead of waiting for the user takes the next
    // preset answer: 1-3 presses that button, 0 closes the dialog another way. An exhausted
    // queue answers 0.
    struct Shown {
        QString caption;
        QString iconFile;
        QStringList lines;
        QStringList buttons; // captions of the visible buttons, in order
        int outerHeight = 0;
        quint8 pressed = 0;
    };
    // Scripting belongs to the class, so that it covers the messages of the start-up itself.
    static void startScripting(std::deque<int> answers = {});
    static void stopScripting();
    static void addAnswers(std::initializer_list<int> answers);
    static std::vector<Shown> takeShown();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepareShowing();
    void closeWith(quint8 button);
    void layOut();

    struct Script {
        bool on = false;
        std::deque<int> answers;
        std::vector<Shown> shown;
    };
    static Script& script();

    bool m_busy = false;
    bool m_prepared = false;
    int m_outerHeight = 200;
};

namespace korvala {

// The calling convention in one call: clears Message, adds the lines, shows the dialog and returns
// PressedButton.
int showMessage(const QStringList& lines, const QString& caption, const QString& iconFile, const QString& btn1,
                const QString& btn2 = {}, const QString& btn3 = {});

} // namespace korvala
