#pragma once
// A program folder of its own for each test, with the shipped skin, the windows created in it, and
// every message the user would see recorded instead of waiting for a click.

#include "platform/platform.h"
#include "shell/Dialog.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"
#include "shell/ProgramFolder.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvala::test {

class WindowsFixture : public testing::Test {
protected:
    void SetUp() override {
        m_startFolder = std::filesystem::current_path();
        copySkin(folder.path());
        setProgramFolderForTests(folder.path());
        platform::setCurrentDirectory(folder.path());
        TFDialog::startScripting();
        ErrorReport::startRecording();
    }

    void TearDown() override {
        destroyForms();
        TFDialog::stopScripting();
        ErrorReport::stopRecording();
        std::filesystem::current_path(m_startFolder);
        setProgramFolderForTests({});
    }

    // The shipped Default skin, copied from the source tree.
    static void copySkin(const std::filesystem::path& programFolder) {
        const std::filesystem::path source = std::filesystem::path(KORVALA_SOURCE_DIR) / "skins";
        std::filesystem::create_directories(programFolder / "Skins");
        std::filesystem::copy(source / "Default", programFolder / "Skins" / "Default",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(source / "Skin_Default.ini", programFolder / "Skins" / "Skin_Default.ini");
    }

    void start() { createForms(); }

    // Runs the application's event loop until the program asks to end, after `action` runs from
    // inside it; returns the exit code, or -1 if the program did not end within `limitMs`.
    static int runUntilQuit(const std::function<void()>& action, int limitMs = 5000) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(-1); });
        watchdog.start(limitMs);
        QTimer::singleShot(0, &watchdog, action);
        return QApplication::exec();
    }

    TempFolder folder;

private:
    std::filesystem::path m_startFolder;
};

} // namespace korvala::test
