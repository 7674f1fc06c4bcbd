// POSIX implementation of the platform layer.
#include "../platform.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

extern char** environ;

namespace korvala::platform {

fs::path programFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return currentDirectory();
    return exe.parent_path();
}

fs::path currentDirectory() {
    return fs::current_path();
}

void setCurrentDirectory(const fs::path& folder) {
    fs::current_path(folder);
}

char folderSeparator() {
    return '/';
}

namespace {
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    std::string folder = (home && *home) ? home : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}
} // namespace

std::string defaultDownloadFolder() {
    return homeFolder() + "ZipTemp/";
}

std::vector<std::string> defaultStoreFolders() {
    const std::string home = homeFolder();
    return {home + "Content/", home + "Store/", home + "Internal/"};
}

std::string fileVersion(const fs::path& file) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::equivalent(file, self, ec))
        return KORVALA_FILE_VERSION;
    return {};
}

std::string environmentBlock() {
    std::string block;
    for (char** entry = environ; entry && *entry; ++entry) {
        block += convertText(*entry, "UTF-8", "CP866");
        block += '\0';
    }
    block += '\0';
    return block;
}

std::string convertText(std::string_view text, const char* fromCodePage, const char* toCodePage) {
    iconv_t cd = iconv_open(toCodePage, fromCodePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::system_error(errno, std::generic_category(),
                                std::string("no conversion from ") + fromCodePage + " to " + toCodePage);
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);

    std::string out;
    out.reserve(text.size() * 2 + 4);
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An undefined or unrepresentable character, or a sequence cut off at the end: one '?' for it.
        // A multi-byte source character is skipped whole where its length is known (UTF-8).
        std::size_t skip = 1;
        if (std::string_view(fromCodePage) == "UTF-8") {
            const auto lead = static_cast<unsigned char>(*in);
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (errno == EILSEQ && skip > 1) {
                // Malformed sequence: consume only as far as its continuation bytes go.
                std::size_t valid = 1;
                while (valid < skip && valid < inLeft && (static_cast<unsigned char>(in[valid]) & 0xC0) == 0x80)
                    ++valid;
                skip = valid;
            }
            skip = std::min(skip, inLeft);
        }
        const std::string question = std::string_view(toCodePage) == "UTF-8" ? "\xEF\xBF\xBD" : "?";
        out += question;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace korvala::platform
