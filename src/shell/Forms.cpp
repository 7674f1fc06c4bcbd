/*
 * Holds the single instance of each program window in global references. createForms allocates
 * them in a fixed order, and each constructor stores itself in its reference. destroyForms deletes
 * them in reverse order and nulls each reference. centreOnScreen positions a window on its screen.
 */
#include "Forms.h"

#include "ChoosePath.h"
#include "Dialog.h"
#include "Settings.h"
#include "account/FastDownLoad.h"
#include "account/LoginForm.h"
#include "account/Register.h"
#include "dcpp/Main.h"
#include "diagnostics/Diag.h"
#include "store/LocalBase.h"
#include "store/MoveDownLoad.h"
#include "store/ScanningStore.h"

#include <QGuiApplication>
#include <QScreen>

TFLoginForm* FLoginForm = nullptr;
TFMain* FMain = nullptr;
TFChoosePath* FChoosePath = nullptr;
TFDiag* FDiag = nullptr;
TFDialog* FDialog = nullptr;
TFRegister* FRegister = nullptr;
TFSettings* FSettings = nullptr;
TFLocalBase* FLocalBase = nullptr;
TFFastDownLoad* FFastDownLoad = nullptr;
TFScanningStore* FScanningStore = nullptr;
TFMoveDownLoad* FMoveDownLoad = nullptr;

namespace korvala {

void createForms() {
    // The order matters: the settings window's creation handler fills the main window's folders and
    // reports through the message dialog, both created before it. Each constructor sets its own
    // reference first.
    new TFLoginForm;
    // Each result is reached through the global its constructor set, so the return value is not
    // kept.
    new TFMain;
    new TFChoosePath;
    new TFDiag;
    new TFDialog;
    new TFRegister;
    new TFSettings;
    new TFLocalBase;
    new TFFastDownLoad;
    new TFScanningStore;
    new TFMoveDownLoad;
}

// Entries are null before createForms and after destroyForms.
std::array<QWidget*, 11> formsInOrder() {
    return {FLoginForm, FMain,      FChoosePath,   FDiag,          FDialog,      FRegister,
            FSettings,  FLocalBase, FFastDownLoad, FScanningStore, FMoveDownLoad};
}

void centreOnScreen(QWidget* window) {
    // A window not yet placed on a screen uses the primary screen. With no screen at all, the
    // window is left where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame, title bar included, is centred. A 632×200 frame on a 1920×1040 area ends with its
    // top-left at (644, 420).
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {
template <typename T> void destroy(T*& form) {
    delete form;
    // The reference is nulled so that formsInOrder and a later createForms never see a deleted
    // window.
    form = nullptr;
}
} // namespace

// Destroyed in reverse creation order, so windows created later go first.
void destroyForms() {
    destroy(FMoveDownLoad);
    destroy(FScanningStore);
    destroy(FFastDownLoad);
    destroy(FLocalBase);
    destroy(FSettings);
    destroy(FRegister);
    destroy(FDialog);
    destroy(FDiag);
    destroy(FChoosePath);
    destroy(FMain);
    destroy(FLoginForm);
}

} // namespace korvala
