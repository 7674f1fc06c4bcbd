#include "Settings.h"

#include "Dialog.h"
#include "ErrorReport.h"
#include "Forms.h"
#include "KeyedTextFile.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "SkinColour.h"
#include "SkinPainter.h"
#include "TextRules.h"
#include "account/CentralDatabase.h"
#include "account/LoginForm.h"
#include "dcpp/Main.h"
#include "platform/platform.h"

#include <QApplication>
#include <QShowEvent>

using namespace korvala;

namespace {
const QString kError = QStringLiteral("Ошибка");
const QString kErrorIcon = QStringLiteral("IconDialogError.jpg");
} // namespace

TFSettings::TFSettings(QWidget* parent) : QWidget(parent) {
    FSettings = this;
    setupUi(this);
    ComboBox2->setEditText(QStringLiteral("Default"));
    Label6->setFace(Image1);
    connect(Label6, &LabelButton::clicked, this, guarded(this, &TFSettings::Label6Click));
    guard([this] { FormCreate(); });
}

// --- Settings.ini ---------------------------------------------------------------------------------

bool TFSettings::SaveSettings() {
    try {
        enterProgramFolder();
        StoredSettings settings{ComboBox2->currentText(), FMain->ComboBox1->currentText(),
                                FMain->ComboBox2->currentText(), FMain->CheckBox1->isChecked()};
        writeSettingsFile(platform::resolveNoCase(programFolder() / "Settings.ini"), settings);
        return true;
    } catch (const std::exception& e) {
        showMessage(
            {QStringLiteral("Не удалось записать файл настроек Settings.Ini. Проверьте имеются ли права на запись."),
             QStringLiteral("Расширенная ошибка:"), failureText(e)},
            kError, kErrorIcon, QStringLiteral("ОК"));
        return false;
    }
}

QString TFSettings::LoadSettings(const QString& key) {
    try {
        return readKeyedValue(platform::resolveNoCase("Settings.ini"), key);
    } catch (const std::exception& e) {
        showMessage({QStringLiteral("При чтении файла настроек Settings.ini произошла ошибка:"), failureText(e)},
                    kError, kErrorIcon, QStringLiteral("OK"));
        // A file that opened and then failed reads as the error word; one that never opened as nothing.
        const auto* keyed = dynamic_cast<const KeyedFileError*>(&e);
        return keyed && !keyed->opened() ? QString() : kError;
    }
}

void TFSettings::AllLoadSettings() {
    try {
        std::error_code ec;
        if (!std::filesystem::exists(platform::resolveNoCase("Settings.Ini"), ec))
            return;
        ComboBox2->setEditText(LoadSettings(QStringLiteral("SkinDefault")));
        FMain->ComboBox1->setEditText(CheckPath(LoadSettings(QStringLiteral("ZipTempFolder"))));
        FMain->ComboBox2->setEditText(CheckPath(LoadSettings(QStringLiteral("StoreFolder"))));
    } catch (const std::exception& e) {
        showMessage({QStringLiteral("При загрузке файла настроек произошла ошибка:"), failureText(e)}, kError,
                    kErrorIcon, QStringLiteral("OK"));
    }
}

QString TFSettings::CheckPath(const QString& path) {
    return korvala::CheckPath(path);
}

// --- Skins ----------------------------------------------------------------------------------------

QString TFSettings::LoadSkin(const QString& key, const QString& skinName) {
    try {
        enterProgramFolder();
        return readKeyedValue(skinColourFile(programFolder(), skinName), key);
    } catch (const std::exception& e) {
        // While the message dialog itself is on its way to the screen it cannot report this; it then
        // keeps its standard colours.
        if (!FDialog->isBusy())
            showMessage({QStringLiteral("При чтении файла Skin_") + skinName + QStringLiteral(".ini произошла ошибка:"),
                         failureText(e)},
                        kError, kErrorIcon, QStringLiteral("OK"));
        return kError;
    }
}

QString TFSettings::SkinNameFromFile(const QString& fileName) {
    return korvala::SkinNameFromFile(fileName);
}

// --- Server event log -----------------------------------------------------------------------------

namespace {

// The program's window the event happened in: the modal one when there is one, then the active
// one, then the latest shown of the visible ones. Window focus is not always known (no window
// manager, offscreen), and an event is not to be lost for that.
QString eventWindowName() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window) {
        for (QWidget* form : korvala::formsInOrder()) {
            if (form && form->isVisible())
                window = form;
        }
    }
    // Form objects are named after their class (TFMain); the window is named after its instance (FMain).
    return window ? window->objectName().mid(1) : QString();
}

} // namespace

void TFSettings::Sendlog(const QString& text) {
    try {
        central::LogEvent event;
        event.UserID = UserID->text().toLongLong();
        event.LogText = Replace(text, QStringLiteral("'"), QString());
        event.UserForm = eventWindowName();
        event.Program =
            QApplication::applicationName() + QStringLiteral(" ver. ") + FLoginForm->StatusBar1->panelText(0);
        event.IP = FLoginForm->ExternalIP;
        central::insertLogEvent(FLoginForm->SQLConnectionString, DatabaseName, event);
    } catch (...) {
        // Logging never disturbs the user: no message, no retry.
    }
}

QString TFSettings::Replace(const QString& text, const QString& search, const QString& replacement) {
    return korvala::Replace(text, search, replacement);
}

// --- Environment ----------------------------------------------------------------------------------

void TFSettings::GetEnvironmentList(Memo* list) {
    // The system gives the strings in the OEM code page; the program's text is ANSI.
    QStringList lines;
    for (const std::string& oem : environmentStrings(platform::environmentBlock())) {
        const QByteArray ansi = DosToWin(QByteArray::fromStdString(oem));
        lines << QString::fromStdString(platform::cp1251ToUtf8(ansi.toStdString()));
    }
    list->setLines(lines);
}

QByteArray TFSettings::DosToWin(const QByteArray& text) {
    return QByteArray::fromStdString(platform::oemToAnsi(std::string_view(text.constData(), text.size())));
}

// --- Handlers -------------------------------------------------------------------------------------

void TFSettings::FormCreate() {
    DatabaseName = QStringLiteral("ZarvikToolKit");
    GetEnvironmentList(Vardata);

    // The skins are listed from the Skins folder below the current directory; without it the
    // saved settings are not loaded either and the defaults stay.
    const auto startFolder = platform::currentDirectory();
    platform::setCurrentDirectory(platform::resolveNoCase("Skins"));
    try {
        const QString current = ComboBox2->currentText(); // adding items must not change the chosen skin
        for (const std::string& name : platform::findFiles(".", "Skin_*.Ini")) {
            ComboBox2->addItem(SkinNameFromFile(QString::fromStdString(name)));
            ComboBox2->setEditText(current);
            QCoreApplication::processEvents();
        }
    } catch (...) {
        platform::setCurrentDirectory(startFolder);
        throw;
    }
    platform::setCurrentDirectory(startFolder);

    AllLoadSettings();
}

void TFSettings::FormShow() {
    enterProgramFolder();
    const QString skin = currentSkinName();
    if (skin.isEmpty())
        return;
    SkinColourSteps steps(skin);
    steps.apply(QStringLiteral("Цвет фона формы"), [this](const QColor& c) { setWindowBackground(this, c); });
    steps.apply(QStringLiteral("Цвет текста на форме"), [this](const QColor& c) {
        for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label4),
                           static_cast<QWidget*>(RadioGroup1)})
            setTextColour(w, c);
    });
    steps.apply(QStringLiteral("Цвет фона поля для ввода"),
                [this](const QColor& c) { setFieldBackground(ComboBox2, c); });
    steps.apply(QStringLiteral("Цвет текста поля для ввода"), [this](const QColor& c) { setTextColour(ComboBox2, c); });
    steps.apply(QStringLiteral("Цвет кнопки ОК"), [this](const QColor& c) { setTextColour(Label6, c); });
    loadSkinPicture(Image1, QStringLiteral("BtnOK2.jpg"));
}

void TFSettings::FormActivate() {
    PageControl1->setCurrentIndex(0);
}

void TFSettings::FormClose() {
    if (FMain->isHidden())
        FMain->show();
}

void TFSettings::Label6Click() {
    if (SaveSettings()) {
        showMessage({QStringLiteral("Настройки успешно сохранены.")}, QStringLiteral("Готово"),
                    QStringLiteral("IconDialogInfo2.jpg"), QStringLiteral("ОК"));
        PRZCode = LoadSettings(QStringLiteral("PRZDefault"));
    } else {
        showMessage({QStringLiteral("Настройки не сохранены!")}, kError, kErrorIcon, QStringLiteral("ОК"));
    }
}

void TFSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        centreOnScreen(this);
        guard([this] { FormShow(); });
        guard([this] { FormActivate(); });
    }
}

void TFSettings::closeEvent(QCloseEvent* event) {
    guard([this] { FormClose(); });
    QWidget::closeEvent(event);
}
