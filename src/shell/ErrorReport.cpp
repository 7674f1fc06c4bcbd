/*
 * Shows error texts: while the recording seam is on, it keeps each text, and otherwise a critical
 * box appears over the active window, titled with the application name.
 */
#include "ErrorReport.h"

#include "RecordingSeam.h"

#include <QApplication>
#include <QMessageBox>

namespace korvala {

namespace {
RecordingSeam& seam() {
    static RecordingSeam s;
    return s;
}
} // namespace

void ErrorReport::show(const QString& text) {
    if (seam().record(text))
        return;
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void ErrorReport::startRecording() {
    seam().start();
}
void ErrorReport::stopRecording() {
    seam().stop();
}
QStringList ErrorReport::takeRecorded() {
    return seam().take();
}

} // namespace korvala
