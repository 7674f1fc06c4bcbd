#pragma once
// The operating-system services the program relies on, behind one interface.
// Plain C++, no Qt: POSIX implementation in posix/, Windows implementation in win32/.
// Texts crossing this interface are UTF-8 unless a function names another code page.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::platform {

namespace fs = std::filesystem;

// The folder that holds the running program's file.
fs::path programFolder();

// Current directory of the process. setCurrentDirectory throws std::filesystem::filesystem_error.
fs::path currentDirectory();
void setCurrentDirectory(const fs::path& folder);

// The separator that folder texts end with ('\' on Windows, '/' elsewhere).
char folderSeparator();

// Default folders of the main window: download folder and the store folders offered in its list.
std::string defaultDownloadFolder();
std::vector<std::string> defaultStoreFolders();

// The process environment block in the OEM code page: NAME=VALUE strings, each ended by a zero
// byte, the block ended by an empty string. On POSIX the environment's UTF-8 is rendered in CP866,
// the OEM code page of a Russian system; characters it lacks become '?'.
std::string environmentBlock();

// The FileVersion text of a program file's version information; empty when it has none. On POSIX a
// program file carries no version resource: the running program's own file answers with the version
// compiled into it, any other file with the empty text.
std::string fileVersion(const fs::path& file);

// --- Code pages -------------------------------------------------------------------------------

// Converts between code pages named as iconv names them ("CP1251", "CP866", "UTF-8").
// Never fails: a byte sequence the source code page does not define, or a character the target lacks,
// becomes '?' (U+FFFD when the target is UTF-8) and conversion goes on.
std::string convertText(std::string_view text, const char* fromCodePage, const char* toCodePage);

std::string cp1251ToUtf8(std::string_view text);
std::string utf8ToCp1251(std::string_view text);

// OEM (CP866) to ANSI (CP1251); the result has exactly as many bytes as the input.
std::string oemToAnsi(std::string_view text);

// --- Names compared without regard to case -----------------------------------------------------

// Equality of file names the way the platform compares them: ASCII and Cyrillic letters without case.
bool sameNameNoCase(std::string_view a, std::string_view b);

// Whether a name matches a wildcard pattern ('*' any run, '?' one character), without regard to case.
bool wildcardMatchNoCase(std::string_view name, std::string_view pattern);

// Entries of a folder whose names match the pattern, in the order the system lists them.
// Throws std::filesystem::filesystem_error when the folder cannot be read.
std::vector<std::string> findFiles(const fs::path& folder, std::string_view pattern);

// The path of an existing entry whose name equals the last component of `path` without regard to
// case, looked up in its parent folder; `path` itself when no such entry exists.
fs::path resolveNoCase(const fs::path& path);

// Whether two paths name the same file: the same file on disk, or full names equal without case.
bool sameFile(const fs::path& a, const fs::path& b);

// --- Files written whole ------------------------------------------------------------------------

// Writes `content` to a temporary file beside `target` and renames it into place, so that a failure
// never leaves a half-written target. Throws std::system_error with the system's message.
void writeFileAtomically(const fs::path& target, std::string_view content);

} // namespace korvala::platform
