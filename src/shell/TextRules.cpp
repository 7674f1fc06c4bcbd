/*
 * Standalone helpers for text, environment blocks and dialog sizes; none of them touches files or
 * widgets.
 */
#include "TextRules.h"

#include <algorithm>

namespace korvala {

QString Replace(const QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    // The search resumes past each match, so "aaa" with "aa" replaced by "b" gives "ba".
    for (qsizetype at = text.indexOf(search, from); at >= 0; at = text.indexOf(search, from)) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + search.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

std::vector<std::string> environmentStrings(std::string_view block) {
    std::vector<std::string> strings;
    std::size_t start = 0;
    while (start < block.size()) {
        // find gives npos when no zero remains; min turns that into the block's end, so the last
        // string is still kept.
        const std::size_t end = std::min(block.find('\0', start), block.size());
        if (end == start)
            break; // the empty string that ends the block
        strings.emplace_back(block.substr(start, end - start));
        start = end + 1;
    }
    return strings;
}

QString SkinNameFromFile(const QString& fileName) {
    // Example: "Skin_Blue.ini" gives "Blue"; a name of nine characters or fewer gives empty text.
    QString name = fileName.mid(5);
    name.chop(4);
    return name;
}

int dialogOuterHeight(int lines) {
    // Example: 8 lines give 15*8+95 = 215; from 26 lines on, 485 or more is capped to 480.
    if (lines < 8)
        return 200;
    return std::min(15 * lines + 95, 480);
}

} // namespace korvala
