#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvala {

namespace {
struct Recorder {
    bool on = false;
    QStringList addresses;
};
Recorder& recorder() {
    static Recorder r;
    return r;
}
} // namespace

bool ShellOpen::open(const QString& address) {
    if (recorder().on) {
        recorder().addresses << address;
        return true;
    }
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void ShellOpen::startRecording() { recorder() = Recorder{true, {}}; }
void ShellOpen::stopRecording() { recorder() = Recorder{}; }
QStringList ShellOpen::takeRecorded() { return std::exchange(recorder().addresses, {}); }

} // namespace korvala
