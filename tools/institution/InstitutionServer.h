#pragma once
// The demo institution's web server: what Korvala expects from the program's web server, on 127.0.0.1.
//
//   /index/ip_adress/0-10       a page with "CurIPAddress", ':', the client's address as seen here, "||"
//   /Orvalen/Ver.txt            the published version text, nothing else
//   /Pellaro/Address.txt        the central database's connection string, nothing else
//   /Orvalen/Manual/Index.htm   the user's manual (Russian, UTF-8 HTML)
//   /Orvalen/Plugins/7z.ex, 7zG.ex, 7-zip.dll, 7z.dll   the archiver's helper files (stand-ins)
//   /Orvalen/Orvalen.zip, /Orvalen/Updater.ex           the update, from files of these names in the
//                                                       data folder, when they are there
//
// Paths are matched exactly against this table and never mapped onto the file system; everything else is
// 404, methods other than GET and HEAD are 405. The connection string is served, never logged.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace korvala::institution {

inline constexpr int kDefaultPort = 8461;

// The version text compiled into the program (KORVALA_FILE_VERSION).
std::string programVersion();

struct ServerConfig {
    int port = kDefaultPort;          // 0: any free port
    std::filesystem::path dataFolder; // holds the update files, when there are any
    std::string version = programVersion();
    std::string connectionString;
    // One line per answered request ("GET /Orvalen/Ver.txt 200"), called from the server's threads one
    // call at a time. Carries the method, path and status only, never a body.
    std::function<void(const std::string&)> accessLog;
};

class InstitutionServer {
public:
    explicit InstitutionServer(ServerConfig config);
    ~InstitutionServer();

    InstitutionServer(const InstitutionServer&) = delete;
    InstitutionServer& operator=(const InstitutionServer&) = delete;

    // Binds 127.0.0.1 on the configured port and returns the port bound. Throws korvala::Failure.
    int start();
    // Answers requests until stop(); blocks the calling thread.
    void serve();
    // From any thread: ends serve(), also one that has not begun yet.
    void stop();

    bool isServing() const;
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace korvala::institution
