// Start-up, the shared settings, the settings file and the skins, driven through the windows.
#include "account/FastDownLoad.h"
#include "account/LoginForm.h"
#include "account/Register.h"
#include "dcpp/Main.h"
#include "diagnostics/Diag.h"
#include "shell/ChoosePath.h"
#include "shell/KeyedTextFile.h"
#include "shell/Settings.h"
#include "store/LocalBase.h"
#include "store/MoveDownLoad.h"
#include "store/ScanningStore.h"
#include "support/WindowsFixture.h"

#include <QComboBox>
#include <QTest>

// Declared so the environment test can walk the process's variable list directly and find its last
// entry.
extern char** environ;

using namespace korvala;
using test::readFile;
using test::writeFile;

namespace {

// The platform's folder separator as a one-character string. In the expectations below, a missing
// or empty folder setting comes out as just this separator, and a loaded download folder has it
// appended.
const QString kSep(QChar::fromLatin1(platform::folderSeparator()));

// Adds nothing to WindowsFixture. Each test gets its own program folder and calls start() itself,
// after preparing files.
class StartUp : public test::WindowsFixture {};

// Checks the eleven windows that start() creates: each one exists and has its caption, and none of
// them is shown yet.
TEST_F(StartUp, ElevenWindowsInTheirOrderWithTheirCaptions) {
    start();
    const std::pair<QWidget*, const char*> forms[] = {{FLoginForm, "Вход в систему \"Korvala\""},
                                                      {FMain, "Главное меню Korvala"},
                                                      {FChoosePath, "Выбор пути"},
                                                      {FDiag, "Диагностика системы"},
                                                      {FDialog, "Сообщение"},
                                                      {FRegister, "Регистрация студента"},
                                                      {FSettings, "Настройки"},
                                                      {FLocalBase, "Локальная база"},
                                                      {FFastDownLoad, "Загрузка файлов"},
                                                      {FScanningStore, "Сканирование хранилища"},
                                                      {FMoveDownLoad, "Перенос загруженного контента в хранилище"}};
    for (const auto& [form, caption] : forms) {
        ASSERT_NE(form, nullptr) << caption;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(caption));
        EXPECT_FALSE(form->isVisible()) << caption << ": only the sign-in window is shown, by the start-up";
    }
    // These are the values present right after start with only the shipped skin: database name,
    // user "0", no code, skin "Default" and CheckBox1 on. No dialog or error report appears.
    EXPECT_EQ(FSettings->DatabaseName, "ZarvikToolKit");
    EXPECT_EQ(FSettings->UserID->text(), "0");
    EXPECT_TRUE(FSettings->PRZCode.isEmpty());
    EXPECT_EQ(FSettings->ComboBox2->currentText(), "Default");
    EXPECT_TRUE(FMain->CheckBox1->isChecked());
    EXPECT_TRUE(TFDialog::takeShown().empty());
    EXPECT_TRUE(ErrorReport::takeRecorded().isEmpty());
}

TEST_F(StartUp, EnvironmentIsListedInTheSystemsOrderWithTheLastVariableLast) {
    // The Cyrillic value checks that the variables reach Vardata converted from UTF-8.
    setenv("KORVALA_START_VAR", "Привет мир", 1);
    start();
    const QStringList lines = FSettings->Vardata->lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("KORVALA_START_VAR=Привет мир")));
    // Walks environ to its final non-null entry. The list cannot be empty here, because setenv has
    // just added a variable.
    char** last = environ;
    while (last[1])
        ++last;
    EXPECT_EQ(lines.last(), QString::fromUtf8(*last));
}

// With no Skins folder the start records one error, lists no skins, and does not read
// Settings.ini. So the Blue skin and /elsewhere in it are ignored, and the platform's default
// folders are used instead.
TEST_F(StartUp, WithoutSkinsFolderOneErrorBoxAndTheDefaultFolders) {
    std::filesystem::remove_all(folder / "Skins");
    writeFile(folder / "Settings.ini", "SkinDefault=Blue\r\nZipTempFolder=/elsewhere\r\n");
    start();
    EXPECT_EQ(ErrorReport::takeRecorded().size(), 1);
    EXPECT_EQ(FSettings->ComboBox2->count(), 0);
    EXPECT_EQ(FSettings->ComboBox2->currentText(), "Default") << "Settings.ini is not loaded";
    EXPECT_EQ(FMain->ComboBox1->currentText().toStdString(), platform::defaultDownloadFolder());
    EXPECT_EQ(FMain->ComboBox2->currentText().toStdString(), platform::defaultStoreFolders().front());
    EXPECT_TRUE(TFDialog::takeShown().empty());
    // The sign-in window still comes up as usual.
    FLoginForm->show();
    EXPECT_TRUE(FLoginForm->isVisible());
}

// Only files named Skin_<name>.ini are listed. Skin_Blue.ini gives "Blue", Skin_.ini gives an
// empty name, notes.txt is skipped, and "Default" comes from the shipped skin. The names are
// sorted because the folder listing order is not fixed.
TEST_F(StartUp, SkinListHoldsEveryColourFileName) {
    writeFile(folder / "Skins" / "Skin_Blue.ini", "");
    writeFile(folder / "Skins" / "Skin_.ini", "");
    writeFile(folder / "Skins" / "notes.txt", "");
    start();
    QStringList names;
    for (int i = 0; i < FSettings->ComboBox2->count(); ++i)
        names << FSettings->ComboBox2->itemText(i);
    names.sort();
    EXPECT_EQ(names, (QStringList{"", "Blue", "Default"}));
    EXPECT_EQ(FSettings->ComboBox2->currentText(), "Default") << "listing the skins keeps the chosen one";
}

// One row of the table: the bytes of the settings file and the skin, download folder and store
// folder expected after start. The first field labels the failure.
struct SettingsCase {
    const char* what;
    std::string file;
    QString skin, download, store;
};

class SettingsAtStart : public test::WindowsFixture, public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsAtStart, LoadedIntoTheWindows) {
    const auto& c = GetParam();
    writeFile(folder / "settings.INI", c.file); // names are found without regard to case
    start();
    EXPECT_EQ(FSettings->ComboBox2->currentText(), c.skin) << c.what;
    EXPECT_EQ(FMain->ComboBox1->currentText(), c.download) << c.what;
    EXPECT_EQ(FMain->ComboBox2->currentText(), c.store) << c.what;
    EXPECT_TRUE(TFDialog::takeShown().empty()) << c.what;
}

// The value is the rest of the first line that contains the key, from the key's length plus one.
// So "SkinDefault = Blue" gives "= Blue". For the store key, the text "StoreFolder" inside the
// download line is found first, and cutting at 11+1 gives "r=/StoreFolder/". Files with no key
// lines, whether binary bytes or empty, leave the defaults. A key after a 10 MB line is still
// found.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsAtStart,
    testing::Values(
        SettingsCase{"saved settings",
                     "SkinDefault=Default\r\nZipTempFolder=/d/Dl\r\nStoreFolder=/d/Store/\r\nAllowUploadDC=0\r\n",
                     "Default", "/d/Dl" + kSep, "/d/Store/"},
        SettingsCase{"empty file", "", "", kSep, kSep},
        SettingsCase{"blanks around the equals sign", "SkinDefault = Blue\r\n", "= Blue", kSep, kSep},
        SettingsCase{"the store key inside the download line",
                     "ZipTempFolder=/StoreFolder/\r\nStoreFolder=/Content/\r\n", "", "/StoreFolder/",
                     "r=/StoreFolder/"},
        SettingsCase{"binary bytes", std::string("\x00\xFF\x98\x01\r\n\x1A\x7F", 8), "", kSep, kSep},
        SettingsCase{"one line of 10 MB, then the keys",
                     std::string(10 * 1024 * 1024, 'x') + "\r\nSkinDefault=Default\r\n", "Default", kSep, kSep}));

// A folder named Settings.ini exists but cannot be read as a file. Each of the three keys read at
// start shows its own two-line error dialog, and every value falls back to empty or the separator.
TEST_F(StartUp, UnreadableSettingsFileGivesOneReadingErrorPerKeyAndEmptyValues) {
    std::filesystem::create_directory(folder / "Settings.ini"); // exists, cannot be read as a file
    start();
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& dialog : shown) {
        EXPECT_EQ(dialog.caption, "Ошибка");
        EXPECT_EQ(dialog.iconFile, "IconDialogError.jpg");
        EXPECT_EQ(dialog.buttons, QStringList{"OK"});
        ASSERT_EQ(dialog.lines.size(), 2);
        EXPECT_EQ(dialog.lines[0], "При чтении файла настроек Settings.ini произошла ошибка:");
    }
    EXPECT_EQ(FSettings->ComboBox2->currentText(), "");
    EXPECT_EQ(FMain->ComboBox1->currentText(), kSep);
    EXPECT_EQ(FMain->ComboBox2->currentText(), kSep);
}

TEST_F(StartUp, SavedSettingsComeBackAtTheNextStart) {
    start();
    FMain->ComboBox1->setEditText("/d/Dl");
    FMain->ComboBox2->setEditText("/d/Хранилище/");
    FMain->CheckBox1->setChecked(false);
    // Label6Click saves the settings. It writes the four keys in a fixed order with CRLF line ends
    // and confirms with one dialog.
    FSettings->Label6Click();
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Готово");
    EXPECT_EQ(shown[0].lines, QStringList{"Настройки успешно сохранены."});
    EXPECT_EQ(shown[0].buttons, QStringList{"ОК"});
    EXPECT_TRUE(FSettings->PRZCode.isEmpty());
    // The Cyrillic folder name is written in CP1251, not UTF-8.
    EXPECT_EQ(readFile(folder / "Settings.ini"), "SkinDefault=Default\r\nZipTempFolder=/d/Dl\r\nStoreFolder=/d/" +
                                                     platform::utf8ToCp1251("Хранилище") + "/\r\nAllowUploadDC=0\r\n");

    // Destroying and recreating the windows in the same program folder acts as the next program
    // start.
    destroyForms();
    start();
    EXPECT_EQ(FMain->ComboBox1->currentText(), "/d/Dl" + kSep);
    EXPECT_EQ(FMain->ComboBox2->currentText(), "/d/Хранилище/");
    EXPECT_TRUE(FMain->CheckBox1->isChecked()) << "the upload permission is written, never read";
}

TEST_F(StartUp, FailedSaveShowsTheWritingErrorThenNotSaved) {
    start();
    writeFile(folder / "Settings.ini", "SkinDefault=Default\r\n");
    // Pointing the program folder at a subfolder that does not exist makes the write fail. The
    // Settings.ini already in the test folder must stay unchanged.
    setProgramFolderForTests(folder / "gone"); // the program folder cannot be entered
    FSettings->Label6Click();
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 2u);
    // The write error has three lines: the message, a heading, and the system's own error text,
    // which varies and so is only checked to be non-empty.
    ASSERT_EQ(shown[0].lines.size(), 3);
    EXPECT_EQ(shown[0].lines[0],
              "Не удалось записать файл настроек Settings.Ini. Проверьте имеются ли права на запись.");
    EXPECT_EQ(shown[0].lines[1], "Расширенная ошибка:");
    EXPECT_FALSE(shown[0].lines[2].isEmpty());
    EXPECT_EQ(shown[0].buttons, QStringList{"ОК"});
    EXPECT_EQ(shown[1].lines, QStringList{"Настройки не сохранены!"});
    EXPECT_EQ(shown[1].caption, "Ошибка");
    EXPECT_EQ(readFile(folder / "Settings.ini"), "SkinDefault=Default\r\n");
}

// --- Skins --------------------------------------------------------------------------------------

class Skins : public test::WindowsFixture {};

// Reads the colour a widget's palette holds for the given role.
QColor colourOf(QWidget* w, QPalette::ColorRole role) {
    return w->palette().color(role);
}

// Showing the settings window applies the selected skin. The expected colours are the ones in the
// shipped Skin_Default.ini, and the window also gets its picture and opens on the first page.
TEST_F(Skins, SettingsWindowTakesTheSkinColoursAndFace) {
    start();
    FSettings->show();
    EXPECT_EQ(colourOf(FSettings, QPalette::Window), QColor(0xEE, 0xF2, 0xF7));
    EXPECT_EQ(colourOf(FSettings->Label2, QPalette::WindowText), QColor(0x1F, 0x2A, 0x44));
    EXPECT_EQ(colourOf(FSettings->ComboBox2, QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(colourOf(FSettings->Label6, QPalette::WindowText), QColor(0x0B, 0x3D, 0x91));
    EXPECT_FALSE(FSettings->Image1->pixmap().isNull());
    EXPECT_EQ(FSettings->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(TFDialog::takeShown().empty());
}

// Skin_Nope.ini does not exist. Showing the window gives three identical read errors and leaves
// the window colour as it was.
TEST_F(Skins, MissingColourFileGivesThreeErrorDialogsAndKeepsTheColours) {
    start();
    const QColor before = colourOf(FSettings, QPalette::Window);
    FSettings->ComboBox2->setEditText("Nope");
    FSettings->show();
    const auto shown = TFDialog::takeShown();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& dialog : shown) {
        EXPECT_EQ(dialog.caption, "Ошибка");
        EXPECT_EQ(dialog.lines.value(0), "При чтении файла Skin_Nope.ini произошла ошибка:");
        EXPECT_EQ(dialog.buttons, QStringList{"OK"});
    }
    EXPECT_EQ(colourOf(FSettings, QPalette::Window), before);
}

// Skin files are read in CP1251, and colours are "clr" plus six hex digits. The background
// converts, the text colour "XX0000" does not, so the field colour after it is never applied and
// no dialog is shown.
TEST_F(Skins, AColourThatDoesNotConvertEndsTheStepsSilently) {
    writeFile(folder / "Skins" / "Skin_Half.ini",
              platform::utf8ToCp1251("Цвет фона формы=clrFF8000\r\nЦвет текста на форме=clrXX0000\r\n"
                                     "Цвет фона поля для ввода=clr00FF00\r\n"));
    writeFile(folder / "Settings.ini", "SkinDefault=Half\r\n");
    start();
    const QColor fieldBefore = colourOf(FSettings->ComboBox2, QPalette::Base);
    FSettings->show();
    EXPECT_EQ(colourOf(FSettings, QPalette::Window), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(colourOf(FSettings->ComboBox2, QPalette::Base), fieldBefore) << "steps after the bad key do not run";
    EXPECT_TRUE(TFDialog::takeShown().empty());
}

// The skin has no form background key, so that colour reads as black (0, 0, 0), while the text
// colour present is applied.
TEST_F(Skins, MissingKeyReadsAsBlack) {
    writeFile(folder / "Skins" / "Skin_Sparse.ini", platform::utf8ToCp1251("Цвет текста на форме=clr102030\r\n"));
    writeFile(folder / "Settings.ini", "SkinDefault=Sparse\r\n");
    start();
    FSettings->show();
    EXPECT_EQ(colourOf(FSettings, QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(colourOf(FSettings->Label2, QPalette::WindowText), QColor(0x10, 0x20, 0x30));
}

// The name keeps its "../" in the combo box. Skin_Evil.ini sits in the program folder, one level
// above Skins, and its colour must not be applied; the name is reported as missing, with three
// dialogs.
TEST_F(Skins, NameWithPathCharactersReadsNothingOutsideTheSkins) {
    writeFile(folder / "Skin_Evil.ini", platform::utf8ToCp1251("Цвет фона формы=clr123456\r\n"));
    writeFile(folder / "Settings.ini", "SkinDefault=../Skin_Evil\r\n");
    start();
    EXPECT_EQ(FSettings->ComboBox2->currentText(), "../Skin_Evil");
    FSettings->show();
    EXPECT_NE(colourOf(FSettings, QPalette::Window), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(TFDialog::takeShown().size(), 3u) << "reported like a missing skin";
}

// An empty skin name changes no colour, loads no picture and shows no dialog.
TEST_F(Skins, EmptySkinNameAppliesNothing) {
    writeFile(folder / "Settings.ini", "SkinDefault=\r\n");
    start();
    const QColor before = colourOf(FSettings, QPalette::Window);
    FSettings->show();
    EXPECT_EQ(colourOf(FSettings, QPalette::Window), before);
    EXPECT_TRUE(FSettings->Image1->pixmap().isNull());
    EXPECT_TRUE(TFDialog::takeShown().empty());
}

// --- The general error report and the ways the program ends ---------------------------------------

class Flow : public test::WindowsFixture {};

// guard runs the callable and turns a thrown Failure into an error report carrying the failure's
// own text.
TEST_F(Flow, AnUncaughtFailureInAHandlerIsReportedWithItsOwnText) {
    start();
    struct Thrower {
        void fail() { throw Failure(QStringLiteral("Диск не готов")); }
    } thrower;
    guard([&] { thrower.fail(); });
    EXPECT_EQ(ErrorReport::takeRecorded(), QStringList{"Диск не готов"});
}

// An exit code of 0 means the program ended by itself before the watchdog's -1.
TEST_F(Flow, EscInTheSignInWindowEndsTheProgram) {
    start();
    FLoginForm->show();
    EXPECT_EQ(runUntilQuit([] { QTest::keyClick(FLoginForm->Edit1, Qt::Key_Escape); }), 0);
}

TEST_F(Flow, ExitButtonEndsTheProgram) {
    start();
    FLoginForm->show();
    EXPECT_EQ(runUntilQuit([] { FLoginForm->Button2->click(); }), 0);
}

TEST_F(Flow, ClosingTheSignInWindowEndsTheProgram) {
    start();
    FLoginForm->show();
    EXPECT_EQ(runUntilQuit([] { FLoginForm->close(); }), 0);
}

// The sign-in window still exists, hidden, but closing the main window alone ends the program.
TEST_F(Flow, ClosingTheMainWindowEndsTheProgramThoughTheSignInWindowExists) {
    start();
    FMain->show();
    EXPECT_EQ(runUntilQuit([] { FMain->close(); }), 0);
}

// Triggering N2 must not end the event loop. The loop ends only through the timer 100 ms later
// with code 7, and the main window stays visible.
TEST_F(Flow, MenuItemExitDoesNothing) {
    start();
    FMain->show();
    const int code = runUntilQuit([] {
        FMain->N2->trigger();
        QTimer::singleShot(100, FMain, [] { QApplication::exit(7); });
    });
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(FMain->isVisible());
}

TEST_F(Flow, ClosingTheScanOrMoveWindowBringsBackTheMainWindow) {
    start();
    // For each of the two windows, the main window is hidden first, so its reappearance can only
    // come from closing that window.
    for (QWidget* window : {static_cast<QWidget*>(FScanningStore), static_cast<QWidget*>(FMoveDownLoad)}) {
        FMain->hide();
        window->show();
        window->close();
        EXPECT_TRUE(FMain->isVisible()) << window->windowTitle().toStdString();
    }
}

TEST_F(Flow, ClosingTheHiddenSettingsWindowShowsTheMainWindow) {
    start();
    FSettings->show();
    FSettings->close();
    EXPECT_TRUE(FMain->isVisible());
}

// Button1Click leaves the typed path as it is, and Button2Click clears it.
TEST_F(Flow, FolderChooserOkKeepsThePathCancelEmptiesIt) {
    start();
    FChoosePath->Path->setText("/tmp");
    FChoosePath->Button1Click();
    EXPECT_EQ(FChoosePath->Path->text(), "/tmp");
    FChoosePath->Button2Click();
    EXPECT_TRUE(FChoosePath->Path->text().isEmpty());
}

} // namespace
