#pragma once
// The institution's hosts and the support contact: built-in defaults (all on this computer, where the
// demo institution runs), overridden by the optional file Hosts.ini beside the program.
//
// Hosts.ini: UTF-8, one "Key=Value" per line, blanks around key and value ignored, keys compared without
// regard to ASCII case, the last valid line of a key wins. Lines starting with '#' or ';' are comments.
// A line that is malformed (no '=', an unknown key, a value that is not what its key takes) is ignored,
// and the key keeps its default.
//
//   WebServer       = host[:port]  the program's web server (version, connection string, manual, files)
//   CentralServer   = host         the central database server (the diagnostics pings it)
//   Hub             = host[:port]  the DC hub; port 455 when none is given
//   TransportServer = host
//   BranchServer1   = host         the FTP server of branch "522"
//   BranchServer2   = host         the FTP server of every other branch
//   InternetProbe   = host         the host pinged to check the Internet connection
//   DcppSite        = host[:port]  DC++'s project site
//   SupportContact  = text         the support number shown in the windows

#include <filesystem>
#include <string>
#include <string_view>

namespace korvala::net {

inline constexpr const char* kHostsFileName = "Hosts.ini";
inline constexpr int kHubPort = 455;

struct Hosts {
    std::string webServer = "127.0.0.1:8461";
    std::string centralServer = "127.0.0.1";
    std::string hub = "127.0.0.1:455"; // always host:port
    std::string transportServer = "127.0.0.1";
    std::string branchServer1 = "127.0.0.1";
    std::string branchServer2 = "127.0.0.1";
    std::string internetProbe = "127.0.0.1";
    std::string dcppSite = "127.0.0.1";
    std::string supportContact = "318452907";

    bool operator==(const Hosts&) const = default;
};

// The defaults with the valid lines of a Hosts.ini text applied.
Hosts parseHosts(std::string_view text);

// The defaults when the file does not exist. Throws Failure when it exists but cannot be read.
Hosts readHostsFile(const std::filesystem::path& file);

// The set in force: Hosts.ini of the program folder, read on first use. Throws Failure (see readHostsFile).
const Hosts& hosts();
// Reads Hosts.ini again, for instance after a test has moved the program folder.
void reloadHosts();

// "http://" + host[:port] + the path. A server path may use backslashes ("Orvalen\Plugins\7z.dll"); they
// become slashes, a leading slash is added when missing, and bytes that a URL cannot carry as they are
// (controls, blanks, non-ASCII) are percent-encoded.
std::string httpUrl(std::string_view hostAndPort, std::string_view path);

// Addresses on the program's web server and on DC++'s project site.
std::string webServerUrl(std::string_view path);
std::string dcppSiteUrl(std::string_view path);

} // namespace korvala::net
