/*
 * Reads the hosts file beside the program into a Hosts value and builds HTTP URLs from it. Each
 * line is matched against the key table, and its value is checked by the key's kind before it is
 * stored in the matching field. hosts() loads the file on first use and keeps the result in a
 * function-local static, and reloadHosts() drops it and reads again. The URL builders read through
 * hosts(), so they throw whatever loading throws.
 */
#include "Hosts.h"

#include "shell/Failure.h"
#include "shell/ProgramFolder.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace korvala::net {

namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Carriage returns are trimmed too, so the lines of a CRLF file, split on '\n', lose their '\r'.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A host name or IPv4 address, or an IPv6 address in brackets.
bool isHost(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    if (host.front() == '[') {
        // A bracketed address needs at least two characters between the brackets, as in "[::]".
        // Inside them, only hex digits, ':' and '.' are accepted.
        if (host.size() < 4 || host.back() != ']')
            return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        return true;
    }
    if (!isAsciiAlnum(host.front()))
        return false;
    for (char c : host)
        if (!(isAsciiAlnum(c) || c == '.' || c == '-'))
            return false;
    return true;
}

bool isPort(std::string_view port) {
    // At most five digits keeps the value within int before the range check: "0" and "65536" fail,
    // while "08080" passes as 8080.
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

struct HostAndPort {
    std::string_view host;
    std::string_view port; // empty when none was given
};

std::optional<HostAndPort> splitHostAndPort(std::string_view text) {
    HostAndPort parts{text, {}};
    const std::size_t bracket = text.rfind(']');
    const std::size_t colon = text.rfind(':');
    // Splits at the last colon unless the text opens with '[' and that colon is not after the
    // closing ']'. "web:8080" gives web and 8080, "[::1]:80" gives [::1] and 80, and "[::1]" is
    // not split. Empty text has no colon, so front() is never reached for it.
    if (colon != std::string_view::npos &&
        (text.front() != '[' || (bracket != std::string_view::npos && colon > bracket))) {
        parts.host = text.substr(0, colon);
        parts.port = text.substr(colon + 1);
        if (!isPort(parts.port))
            return std::nullopt;
    }
    if (!isHost(parts.host))
        return std::nullopt;
    return parts;
}

enum class ValueKind { Host, HostAndPort, Hub, Text };

struct Key {
    const char* name;
    std::string Hosts::*field;
    ValueKind kind;
};

constexpr Key kKeys[] = {
    {"WebServer", &Hosts::webServer, ValueKind::HostAndPort},
    {"CentralServer", &Hosts::centralServer, ValueKind::Host},
    {"Hub", &Hosts::hub, ValueKind::Hub},
    {"TransportServer", &Hosts::transportServer, ValueKind::Host},
    {"BranchServer1", &Hosts::branchServer1, ValueKind::Host},
    {"BranchServer2", &Hosts::branchServer2, ValueKind::Host},
    {"InternetProbe", &Hosts::internetProbe, ValueKind::Host},
    {"DcppSite", &Hosts::dcppSite, ValueKind::HostAndPort},
    {"SupportContact", &Hosts::supportContact, ValueKind::Text},
};

// The value as it is stored, or nullopt when the key does not take it.
std::optional<std::string> acceptedValue(ValueKind kind, std::string_view value) {
    switch (kind) {
    case ValueKind::Host:
        if (!isHost(value))
            return std::nullopt;
        return std::string(value);
    case ValueKind::HostAndPort:
        if (!splitHostAndPort(value))
            return std::nullopt;
        return std::string(value);
    case ValueKind::Hub: {
        const auto parts = splitHostAndPort(value);
        if (!parts)
            return std::nullopt;
        // A hub without a port gets kHubPort appended, so "hub.local" becomes "hub.local:"
        // followed by that number.
        return parts->port.empty() ? std::string(value) + ":" + std::to_string(kHubPort) : std::string(value);
    }
    case ValueKind::Text:
        if (value.empty())
            return std::nullopt;
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

void applyLine(Hosts& hosts, std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';')
        return;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    // Split at the first '=', so a value may itself contain '='.
    const std::string_view name = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    for (const Key& key : kKeys) {
        if (!equalsNoCase(name, key.name))
            continue;
        // The first key that matches case-insensitively ends the search. An unknown name is
        // ignored, and a refused value leaves the field unchanged. A later accepted line for the
        // same key overwrites an earlier one.
        if (auto accepted = acceptedValue(key.kind, value))
            hosts.*key.field = std::move(*accepted);
        return;
    }
}

std::optional<Hosts>& loadedHosts() {
    static std::optional<Hosts> loaded;
    return loaded;
}

void appendPercentEncoded(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // Two upper-case hex digits per byte: 0x20 gives "%20" and 0xD0 gives "%D0".
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0f];
}

} // namespace

Hosts parseHosts(std::string_view text) {
    Hosts hosts;
    // A leading UTF-8 byte-order mark would otherwise become part of the first key name.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        applyLine(hosts, text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return hosts;
}

Hosts readHostsFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A missing file yields a default Hosts; any other status error falls through to the open
    // attempt.
    if (status.type() == std::filesystem::file_type::not_found)
        return Hosts{};
    const auto unreadable = [&](int error) {
        return Failure("Не удалось прочитать " + file.string() + ": " + std::generic_category().message(error));
    };
    if (std::filesystem::is_directory(status))
        throw unreadable(EISDIR);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw unreadable(errno ? errno : EACCES);
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw unreadable(EIO);
    return parseHosts(content.str());
}

const Hosts& hosts() {
    // The cache is set only after readHostsFile returns, so a failed read leaves it empty and the
    // next call tries again.
    if (!loadedHosts())
        loadedHosts() = readHostsFile(programFolder() / kHostsFileName);
    return *loadedHosts();
}

void reloadHosts() {
    loadedHosts().reset();
    // If the new read throws, the cache stays empty and the error reaches the caller.
    hosts();
}

std::string httpUrl(std::string_view hostAndPort, std::string_view path) {
    std::string url = "http://";
    url += hostAndPort;
    if (path.empty() || (path.front() != '/' && path.front() != '\\'))
        url += '/';
    // Backslashes become '/'. Each byte up to space and from DEL upward is percent-encoded on its
    // own, so every byte of a multi-byte UTF-8 character is encoded. Other characters, including
    // '%', '?' and '#', pass unchanged.
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            url += '/';
        else if (byte <= 0x20 || byte >= 0x7f)
            appendPercentEncoded(url, byte);
        else
            url += c;
    }
    return url;
}

std::string webServerUrl(std::string_view path) {
    return httpUrl(hosts().webServer, path);
}

std::string dcppSiteUrl(std::string_view path) {
    return httpUrl(hosts().dcppSite, path);
}

} // namespace korvala::net
