/*
 * The program folder is the test override while one is set, otherwise the platform's answer;
 * entering it changes the process's current directory.
 */
#include "ProgramFolder.h"

#include "platform/platform.h"

namespace korvala {

namespace {
std::filesystem::path& overrideFolder() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

std::filesystem::path programFolder() {
    return overrideFolder().empty() ? platform::programFolder() : overrideFolder();
}

void enterProgramFolder() {
    platform::setCurrentDirectory(programFolder());
}

void setProgramFolderForTests(const std::filesystem::path& folder) {
    overrideFolder() = folder;
}

} // namespace korvala
