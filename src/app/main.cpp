// Korvala: keeps a student's store of study products complete and current.

#include "account/LoginForm.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvala"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvala"));
    // The program ends only in its own ways: the sign-in window, the main window, the update.
    QApplication::setQuitOnLastWindowClosed(false);

    korvala::createForms();
    FLoginForm->show();
    const int code = QApplication::exec();
    korvala::destroyForms();
    return code;
}
