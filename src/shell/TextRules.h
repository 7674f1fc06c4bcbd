#pragma once
// Small text routines shared by the windows.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Every occurrence of `search` replaced by `replacement`, scanning left to right and never looking
// at inserted text again; an empty search text leaves the text unchanged.
QString Replace(const QString& text, const QString& search, const QString& replacement);

// The strings of an environment block (each ended by a zero byte, the block by an empty string), in
// block order and unconverted; strings beginning with '=' are kept. A block missing its final
// terminator ends where the bytes end.
std::vector<std::string> environmentStrings(std::string_view block);

// Skin name of a colour file name: without its first five characters ("Skin_") and its last four
// (the extension with its dot).
QString SkinNameFromFile(const QString& fileName);

// Outer height of the message dialog for a message of `lines` lines: 200 below eight lines,
// then 15 per line plus 95, never more than 480.
int dialogOuterHeight(int lines);

} // namespace korvala
