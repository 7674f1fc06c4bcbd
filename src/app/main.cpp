// Korvala: keeps a student's store of study products complete and current.

#include "account/LoginForm.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvala"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvala"));
    // The program ends only in its own ways: the sign-in window, the main window, the update.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out for an 8-point sans serif; where the classic one is missing a metric-alike stands in.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    korvala::createForms();
    FLoginForm->show();
    const int code = QApplication::exec();
    korvala::destroyForms();
    return code;
}
