#pragma once
// The keyed text files of the program (Settings.ini, the skins' colour files): code page 1251,
// one "key=value" per line, no sections, read by one rule:
//  - at most 255 lines are read;
//  - the first line that contains the key anywhere (exact, case-sensitive) gives the value, which is
//    that line without its first (key length + 1) characters: the cut is by length, not at '=';
//  - when no line read contains the key, the value is the last line read, which is empty for a
//    file of fewer than 255 lines (reading past the end yields empty lines).

#include "Failure.h"

#include <QString>

#include <filesystem>

namespace korvala {

constexpr int kKeyedFileMaxLines = 255;

class KeyedFileError : public Failure {
public:
    KeyedFileError(const std::string& message, bool opened) : Failure(message), m_opened(opened) {}
    // False when the file could not be opened at all; true when reading failed after it opened.
    bool opened() const { return m_opened; }

private:
    bool m_opened;
};

// Throws KeyedFileError. The file name is used as given, without case-insensitive lookup.
QString readKeyedValue(const std::filesystem::path& file, const QString& key);

} // namespace korvala
