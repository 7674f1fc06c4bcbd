#pragma once
// The program's eleven windows: one instance each, created once at start in a fixed order and kept
// until the end. Every window reaches the others through these references.

#include <array>

class QWidget;
class TFLoginForm;
class TFMain;
class TFChoosePath;
class TFDiag;
class TFDialog;
class TFRegister;
class TFSettings;
class TFLocalBase;
class TFFastDownLoad;
class TFScanningStore;
class TFMoveDownLoad;

extern TFLoginForm* FLoginForm;
extern TFMain* FMain;
extern TFChoosePath* FChoosePath;
extern TFDiag* FDiag;
extern TFDialog* FDialog;
extern TFRegister* FRegister;
extern TFSettings* FSettings;
extern TFLocalBase* FLocalBase;
extern TFFastDownLoad* FFastDownLoad;
extern TFScanningStore* FScanningStore;
extern TFMoveDownLoad* FMoveDownLoad;

namespace korvala {

// Creates the eleven windows in their order; each constructor sets its own reference before its
// creation handler runs. Called once, after the application object exists.
void createForms();

// The eleven windows in their order of creation (null before createForms).
std::array<QWidget*, 11> formsInOrder();

// Places a window in the middle of the screen it is on, as the centred windows open.
void centreOnScreen(QWidget* window);

// Destroys them in reverse order (the end of the program, and between tests).
void destroyForms();

} // namespace korvala
