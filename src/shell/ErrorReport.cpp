#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace korvala {

namespace {
struct Recorder {
    bool on = false;
    QStringList texts;
};
Recorder& recorder() {
    static Recorder r;
    return r;
}
} // namespace

void ErrorReport::show(const QString& text) {
    if (recorder().on) {
        recorder().texts << text;
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void ErrorReport::startRecording() {
    recorder().on = true;
    recorder().texts.clear();
}

void ErrorReport::stopRecording() { recorder().on = false; }

QStringList ErrorReport::takeRecorded() { return std::exchange(recorder().texts, {}); }

} // namespace korvala
