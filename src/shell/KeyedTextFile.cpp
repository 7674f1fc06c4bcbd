/*
 * Reads one value from a keyed text file. It reads up to kKeyedFileMaxLines lines with readLine,
 * converts each from CP1251 to UTF-8 and returns the rest of the first line that contains the key.
 * A missing, unopenable or unreadable file raises KeyedFileError, whose opened flag tells an open
 * failure from a read failure.
 */
#include "KeyedTextFile.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace korvala {

namespace {

// One line as a text file gives it: ended by CR LF, LF or a lone CR; empty past the end.
std::string readLine(std::istream& in) {
    std::string line;
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        // Characters are taken straight from the buffer, so CR, LF and CR LF can all end a line.
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Past the end, each call returns an empty line, which is how a short file yields
            // empty lines up to the limit.
            in.setstate(std::ios::eofbit);
            return line;
        }
        if (c == '\n')
            return line;
        if (c == '\r') {
            if (buf->sgetc() == '\n')
                buf->sbumpc();
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::string systemMessage(int error) {
    return error ? std::string(std::strerror(error)) : std::string("Input/output error");
}

} // namespace

QString readKeyedValue(const std::filesystem::path& file, const QString& key) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw KeyedFileError(file.filename().string() + ": " + systemMessage(EISDIR), false);
    // errno is cleared first so a stale value is not reported. If opening sets none, ENOENT is
    // used.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
        throw KeyedFileError(file.filename().string() + ": " + systemMessage(errno ? errno : ENOENT), false);

    QString line;
    for (int i = 0; i < kKeyedFileMaxLines; ++i) {
        line = QString::fromStdString(platform::cp1251ToUtf8(readLine(in)));
        if (in.bad())
            throw KeyedFileError(file.filename().string() + ": " + systemMessage(EIO), true);
        if (line.contains(key))
            return line.mid(key.size() + 1);
    }
    // With no match, the value is the last line read, empty when the file is shorter than the
    // limit.
    return line;
}

} // namespace korvala
