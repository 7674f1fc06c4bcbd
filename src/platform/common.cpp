// Parts of the platform layer that standard C++ expresses the same way everywhere.
#include "platform.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

namespace korvala::platform {

namespace {

// Decodes one UTF-8 sequence at `pos`, advancing it; a malformed or cut-off byte decodes as itself.
char32_t nextCodePoint(std::string_view s, std::size_t& pos) {
    // F0–F7 leads take three continuation bytes, E0–EF two, C0–DF one; ASCII, stray continuation
    // bytes and F8–FF decode as themselves.
    const auto lead = static_cast<unsigned char>(s[pos]);
    const int extra = (lead >= 0xF0 && lead < 0xF8)   ? 3
                      : (lead >= 0xE0 && lead < 0xF0) ? 2
                      : (lead >= 0xC0 && lead < 0xE0) ? 1
                                                      : 0;
    // The last byte needed is at pos + extra, so a sequence cut off at the end of the text is not
    // read past it.
    if (extra == 0 || pos + extra >= s.size()) {
        ++pos;
        return lead;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07; "é" (C3 A9) gives (0x03 << 6) |
    // 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        // On a bad continuation only the lead byte is consumed, so the next byte is decoded on its
        // own.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

// Folds the letters whose case Windows ignores in file names: Latin and Cyrillic.
char32_t foldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // А..Я (0x410–0x42F) fold to а..я (0x430–0x44F); Ѐ..Џ (0x400–0x40F) fold to ѐ..џ, e.g. Ё 0x401
    // to ё 0x451.
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    return c;
}

std::u32string folded(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
        out.push_back(foldCase(nextCodePoint(s, pos)));
    return out;
}

} // namespace

bool sameNameNoCase(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

bool wildcardMatchNoCase(std::string_view nameText, std::string_view patternText) {
    const std::u32string name = folded(nameText);
    const std::u32string pattern = folded(patternText);
    // Iterative match with one back-tracking point for the last '*': linear in practice, never recursive.
    std::size_t n = 0, p = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "a.txt" matches "a.txt*".
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> findFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (wildcardMatchNoCase(name, pattern))
            names.push_back(std::move(name));
    }
    return names;
}

fs::path resolveNoCase(const fs::path& path) {
    std::error_code ec;
    // An existing path or one without a file name ("dir/") comes back unchanged; when several
    // entries differ only in case, the first one listed wins.
    if (fs::exists(path, ec) || !path.has_filename())
        return path;
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    fs::directory_iterator it(parent, ec);
    if (ec)
        return path;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        if (sameNameNoCase(it->path().filename().string(), wanted))
            return path.has_parent_path() ? parent / it->path().filename() : it->path().filename();
    }
    return path;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // equivalent() fails when either path does not exist; the name comparison then still treats
    // "a/./B.txt" and "a/b.txt" as the same.
    if (fs::equivalent(a, b, ec))
        return true;
    return sameNameNoCase(fs::absolute(a, ec).lexically_normal().string(),
                          fs::absolute(b, ec).lexically_normal().string());
}

void writeFileAtomically(const fs::path& target, std::string_view content) {
    // Each thread has its own generator, so the suffix ".tmp" plus up to six digits differs
    // between concurrent writers of the same target.
    static thread_local std::mt19937_64 names{std::random_device{}()};
    const fs::path temporary =
        target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(names() % 1000000));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::system_error(errno ? errno : EACCES, std::generic_category(),
                                    "cannot create " + temporary.string());
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            const int err = errno ? errno : EIO;
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::system_error(err, std::generic_category(), "cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    // The stream is already closed at the end of the block above; the rename replaces an existing
    // target.
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::system_error(ec, "cannot replace " + target.string());
    }
}

std::string cp1251ToUtf8(std::string_view text) {
    return convertText(text, "CP1251", "UTF-8");
}
std::string utf8ToCp1251(std::string_view text) {
    return convertText(text, "UTF-8", "CP1251");
}

std::string oemToAnsi(std::string_view text) {
    std::string out = convertText(text, "CP866", "CP1251");
    // Same length as the input: every CP866 byte has one CP1251 byte or becomes '?'.
    out.resize(text.size(), '?');
    return out;
}

} // namespace korvala::platform
