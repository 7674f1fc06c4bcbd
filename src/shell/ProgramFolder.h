#pragma once
// The program folder: where Settings.ini, the Skins folder and the batch files live.
// Tests point it at a temporary folder; the program itself always uses the folder of its file.

#include <filesystem>

namespace korvala {

std::filesystem::path programFolder();

// Changes the current directory to the program folder, as the routines that touch files by
// relative name do first. Throws std::filesystem::filesystem_error.
void enterProgramFolder();

// Test seam: an empty path restores the folder of the program file.
void setProgramFolderForTests(const std::filesystem::path& folder);

} // namespace korvala
