// The message dialog: layout, buttons, the pressed button, keys, skin colours and faces.
#include "shell/Settings.h"
#include "shell/SkinColour.h"
#include "support/WindowsFixture.h"

#include <QComboBox>
#include <QImageReader>
#include <QTest>

using namespace korvala;

namespace {

// SetUp runs the WindowsFixture setup and then start(), so every test here finds FDialog ready.
class MessageDialog : public test::WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        start();
    }

    // Replaces the whole message with count numbered lines, so lines from an earlier step do not
    // add to the height.
    static void setLines(int count) {
        FDialog->Message->clearLines();
        for (int i = 0; i < count; ++i)
            FDialog->Message->addLine(QStringLiteral("Строка %1").arg(i + 1));
    }

    // Reads a face image straight from the Default skin under the fixture's folder, for comparison
    // with what the dialog shows.
    QImage skinImage(const char* file) {
        return QImageReader(QString::fromStdString((folder / "Skins" / "Default" / file).string())).read();
    }
};

TEST_F(MessageDialog, HeightCountsLinesNotWrappedRows) {
    // Each pair is a line count and its expected outer height: up to 7 lines stay at 200, then
    // each line adds 15, so 8 gives 215 and 20 gives 215 + 12 × 15 = 395; 26 would give 485 and is
    // capped at 480.
    const std::pair<int, int> cases[] = {{1, 200}, {7, 200}, {8, 215}, {20, 395}, {26, 480}, {30, 480}};
    for (auto [lines, outer] : cases) {
        setLines(lines);
        FDialog->ShowDialog("Сообщение", "IconDialogInfo2.jpg", "OK", "", "");
        // takeShown drains the record of shown dialogs, so each pass of the loop must find exactly
        // one entry.
        const auto shown = TFDialog::takeShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].outerHeight, outer) << lines << " lines";
        // The client height is the outer height less 27, so an outer height of 200 gives 173.
        EXPECT_EQ(FDialog->height(), outer - 27) << lines << " lines: client area below the title bar";
        // The button moves down by exactly as much as the height grows: at client height 173 its
        // bottom is 156, and at 188 it is 171.
        EXPECT_EQ(FDialog->Button1->geometry().bottom(), FDialog->height() - 173 + 132 + 24)
            << "buttons keep to the bottom";
    }
    // One very long line wraps into many rows but is one line.
    FDialog->Message->clearLines();
    // 3000 characters wrap into many rows, yet the height counts one line and stays at 200.
    FDialog->Message->addLine(QString(3000, u'ж'));
    FDialog->ShowDialog("Сообщение", "IconDialogInfo2.jpg", "OK", "", "");
    EXPECT_EQ(TFDialog::takeShown().at(0).outerHeight, 200);
}

TEST_F(MessageDialog, ButtonsShowForNonEmptyCaptions) {
    setLines(1);
    FDialog->ShowDialog("Ошибка", "IconDialogError.jpg", "ОК", "", "");
    EXPECT_TRUE(FDialog->Button1->isVisibleTo(FDialog));
    EXPECT_TRUE(FDialog->Image1->isVisibleTo(FDialog));
    EXPECT_FALSE(FDialog->Button2->isVisibleTo(FDialog));
    EXPECT_FALSE(FDialog->Image2->isVisibleTo(FDialog));
    EXPECT_FALSE(FDialog->Button3->isVisibleTo(FDialog));
    EXPECT_FALSE(FDialog->Image3->isVisibleTo(FDialog));
    EXPECT_EQ(FDialog->windowTitle(), "Ошибка");
    EXPECT_EQ(FDialog->Button1->text(), "ОК");

    // The empty second caption hides button 2 and its face, while button 3 keeps its own position.
    FDialog->ShowDialog("Сообщение", "IconDialogQuestion.jpg", "Да", "", "Нет");
    EXPECT_TRUE(FDialog->Button3->isVisibleTo(FDialog));
    EXPECT_FALSE(FDialog->Button2->isVisibleTo(FDialog));
    EXPECT_EQ(FDialog->Button1->x(), 8);
    EXPECT_EQ(FDialog->Button3->x(), 424) << "a gap where button 2 stands hidden";
    const auto shown = TFDialog::takeShown();
    // Only the non-empty captions are recorded, in their order.
    EXPECT_EQ(shown.back().buttons, (QStringList{"Да", "Нет"}));
    EXPECT_EQ(shown.back().iconFile, "IconDialogQuestion.jpg");
}

TEST_F(MessageDialog, PressedButtonIsNotResetWhenTheDialogOpens) {
    EXPECT_EQ(FDialog->PressedButton, 0);
    // Scripted answers are used in order: 3 for the first dialog, then 0, which stands for a close
    // without any button.
    TFDialog::addAnswers({3, 0});
    EXPECT_EQ(showMessage({"Продолжить?"}, "Сообщение", "IconDialogQuestion.jpg", "Да", "", "Нет"), 3);
    EXPECT_EQ(showMessage({"Продолжить?"}, "Сообщение", "IconDialogQuestion.jpg", "Да", "", "Нет"), 3)
        << "closed without a button: the previous answer stays";
}

TEST_F(MessageDialog, IconComesFromTheCurrentSkin) {
    FDialog->ShowDialog("Ошибка", "IconDialogError.jpg", "OK", "", "");
    // The non-null check keeps the cache key comparison below meaningful.
    ASSERT_FALSE(FDialog->Icon->pixmap().isNull());
    const QPixmap error = FDialog->Icon->pixmap();
    FDialog->ShowDialog("Ошибка", "NoSuchIcon.jpg", "OK", "", "");
    EXPECT_EQ(FDialog->Icon->pixmap().cacheKey(), error.cacheKey()) << "a missing icon keeps the earlier one";
}

TEST_F(MessageDialog, SkinColoursAndFaces) {
    setLines(2);
    FDialog->ShowDialog("Готово", "IconDialogInfo2.jpg", "ОК", "", "");
    EXPECT_EQ(FDialog->palette().color(QPalette::Window), QColor(0xF7, 0xF9, 0xFC));
    EXPECT_EQ(FDialog->Message->palette().color(QPalette::Base), QColor(0xF7, 0xF9, 0xFC));
    EXPECT_EQ(FDialog->Message->palette().color(QPalette::Text), QColor(0x1A, 0x1A, 0x1A));
    EXPECT_EQ(FDialog->Image1->pixmap().toImage(), skinImage("BtnOk2.jpg"));
    // Buttons 1 and 3 show the same released face image.
    EXPECT_EQ(FDialog->Image3->pixmap().toImage(), skinImage("BtnOk2.jpg"));
}

TEST_F(MessageDialog, EmptySkinNameLoadsNoColoursOrFaces) {
    // Clearing ComboBox2's edit text gives an empty skin name, so the window colour must stay as
    // it was and no face may load.
    FSettings->ComboBox2->setEditText("");
    const QColor before = FDialog->palette().color(QPalette::Window);
    FDialog->ShowDialog("Готово", "IconDialogInfo2.jpg", "ОК", "", "");
    EXPECT_EQ(FDialog->palette().color(QPalette::Window), before);
    EXPECT_TRUE(FDialog->Image1->pixmap().isNull());
}

TEST_F(MessageDialog, MissingSkinStillShowsTheCallersMessageOnce) {
    // A skin name with no folder behind it must still let the caller's message show exactly once,
    // with nothing recorded by ErrorReport.
    FSettings->ComboBox2->setEditText("Nope");
    TFDialog::addAnswers({1});
    EXPECT_EQ(showMessage({"Настройки не сохранены!"}, "Ошибка", "IconDialogError.jpg", "ОК"), 1);
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].lines, QStringList{"Настройки не сохранены!"});
    EXPECT_TRUE(ErrorReport::takeRecorded().isEmpty());
}

// --- On the screen: the modal loop, keys and mouse ---------------------------------------------

class DialogOnScreen : public MessageDialog {
protected:
    void SetUp() override {
        MessageDialog::SetUp();
        // Scripting is switched off so showMessage runs the real modal loop, which the tests drive
        // with key and mouse events.
        TFDialog::stopScripting();
    }

    // Shows a yes/no question and does `act` while it waits for the user.
    static int ask(std::function<void()> act) {
        // If act fails to close the dialog, the watchdog rejects it after five seconds so the test
        // ends instead of hanging.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { FDialog->reject(); });
        watchdog.start(5000);
        // The zero-delay timer runs act only after showMessage has entered its event loop; with
        // watchdog as the context object, it cannot fire once this call has returned.
        QTimer::singleShot(0, &watchdog, std::move(act));
        return showMessage({"Удалить?"}, "Сообщение", "IconDialogQuestion.jpg", "Да", "", "Нет");
    }
};

TEST_F(DialogOnScreen, EnterInTheMessageAnswersButtonOne) {
    // PressedButton is preset to 3, so a result of 1 can only come from the Enter key.
    FDialog->PressedButton = 3;
    EXPECT_EQ(ask([] { QTest::keyClick(FDialog->Message, Qt::Key_Return); }), 1);
}

TEST_F(DialogOnScreen, ClickOnTheThirdButtonAnswersThree) {
    EXPECT_EQ(ask([] { QTest::mouseClick(FDialog->Button3, Qt::LeftButton); }), 3);
}

TEST_F(DialogOnScreen, EscDoesNotCloseTheDialog) {
    // Esc on the message and on the dialog must both leave it open; 50 ms later its visibility is
    // checked and button 3 closes it, so the answer is 3.
    EXPECT_EQ(ask([] {
                  QTest::keyClick(FDialog->Message, Qt::Key_Escape);
                  QTest::keyClick(FDialog, Qt::Key_Escape);
                  QTimer::singleShot(50, FDialog, [] {
                      EXPECT_TRUE(FDialog->isVisible());
                      QTest::mouseClick(FDialog->Button3, Qt::LeftButton);
                  });
              }),
              3);
}

TEST_F(DialogOnScreen, ClosedByTheSystemLeavesThePressedButton) {
    // With PressedButton preset to 0, a close from outside the dialog returns 0 and hides the
    // window.
    FDialog->PressedButton = 0;
    EXPECT_EQ(ask([] { FDialog->close(); }), 0);
    EXPECT_FALSE(FDialog->isVisible());
}

TEST_F(DialogOnScreen, PressingShowsThePressedFaceReleasingTheReleasedFace) {
    QImage duringPress;
    EXPECT_EQ(ask([&duringPress] {
                  // The face is captured between press and release, before the release brings back
                  // the released face.
                  QTest::mousePress(FDialog->Button1, Qt::LeftButton);
                  duringPress = FDialog->Image1->pixmap().toImage();
                  QTest::mouseRelease(FDialog->Button1, Qt::LeftButton);
              }),
              1);
    EXPECT_EQ(duringPress, skinImage("BtnOk1.jpg"));
    EXPECT_EQ(FDialog->Image1->pixmap().toImage(), skinImage("BtnOk2.jpg"));
}

} // namespace
