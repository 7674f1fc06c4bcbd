#pragma once
// The shell's "open": a web page in the user's browser. Tests record what would have been opened
// instead of starting anything.

#include <QString>
#include <QStringList>

namespace korvala {

class ShellOpen {
public:
    // Opens the address with the desktop's handler; false when none took it.
    static bool open(const QString& address);

    static void startRecording();
    static void stopRecording();
    static QStringList takeRecorded();
};

} // namespace korvala
