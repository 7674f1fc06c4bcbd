/*
 * Every open request passes one function-local recording seam first. While tests record, the
 * address is kept and reported as opened; otherwise the desktop's URL handler gets it, parsed in
 * strict mode.
 */
#include "ShellOpen.h"

#include "RecordingSeam.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvala {

namespace {
RecordingSeam& seam() {
    static RecordingSeam s;
    return s;
}
} // namespace

bool ShellOpen::open(const QString& address) {
    if (seam().record(address))
        return true;
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void ShellOpen::startRecording() {
    seam().start();
}
void ShellOpen::stopRecording() {
    seam().stop();
}
QStringList ShellOpen::takeRecorded() {
    return seam().take();
}

} // namespace korvala
