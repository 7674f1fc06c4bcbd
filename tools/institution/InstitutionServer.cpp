#include "InstitutionServer.h"

#include "ManualPage.h"
#include "shell/Failure.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace korvala::institution {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAddress = "127.0.0.1";
constexpr std::size_t kFileChunk = 64 * 1024;

// The archiver's helper files that the real server publishes (7-Zip's console and window programs and
// its two libraries, executables under ".ex"). The demo serves small stand-ins of its own under the same
// names: the program only checks that they are there.
struct HelperFile {
    const char* path;
    const char* content;
};
constexpr HelperFile kHelperFiles[] = {
    {"/Orvalen/Plugins/7z.ex", "Korvala demo institution: stand-in for 7z.exe, the 7-Zip console program.\r\n"},
    {"/Orvalen/Plugins/7zG.ex", "Korvala demo institution: stand-in for 7zG.exe, the 7-Zip window program.\r\n"},
    {"/Orvalen/Plugins/7-zip.dll", "Korvala demo institution: stand-in for 7-zip.dll, the 7-Zip shell library.\r\n"},
    {"/Orvalen/Plugins/7z.dll", "Korvala demo institution: stand-in for 7z.dll, the 7-Zip archive library.\r\n"},
};

// The update, served from the data folder: request path and the file's name there.
struct UpdateFile {
    const char* path;
    const char* fileName;
};
constexpr UpdateFile kUpdateFiles[] = {
    {"/Orvalen/Orvalen.zip", "Orvalen.zip"},
    {"/Orvalen/Updater.ex", "Updater.ex"},
};

std::string escapedHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The client reads what follows the marker and one separator, up to "||".
std::string ipPage(const std::string& address) {
    const std::string shown = escapedHtml(address);
    return "<!DOCTYPE html>\n"
           "<html lang=\"ru\">\n"
           "<head><meta charset=\"utf-8\"><title>Ваш IP-адрес</title></head>\n"
           "<body>\n"
           "<p>Ваш IP-адрес: " +
           shown +
           "</p>\n"
           "<!-- CurIPAddress:" +
           shown +
           "|| -->\n"
           "</body>\n"
           "</html>\n";
}

// A log line shows what was asked without letting a crafted path write control characters to a terminal.
std::string printable(const std::string& text) {
    std::string out = text;
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return out;
}

void serveFile(const fs::path& file, httplib::Response& res) {
    std::error_code ec;
    const bool regular = fs::is_regular_file(file, ec);
    const auto size = regular ? fs::file_size(file, ec) : 0;
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!regular || ec || !*in) {
        res.status = 404;
        return;
    }
    // Streamed in chunks: an update archive is never held in memory whole.
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::vector<char> buffer(std::min(length, kFileChunk));
                                 in->clear();
                                 in->seekg(static_cast<std::streamoff>(offset));
                                 in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                 const std::streamsize got = in->gcount();
                                 return got > 0 && sink.write(buffer.data(), static_cast<std::size_t>(got));
                             });
}

} // namespace

std::string programVersion() {
    return KORVALA_FILE_VERSION;
}

struct InstitutionServer::Impl {
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit Impl(ServerConfig c) : config(std::move(c)) {
        routes["/index/ip_adress/0-10"] = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(ipPage(req.remote_addr), "text/html; charset=utf-8");
        };
        routes["/Orvalen/Ver.txt"] = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(config.version, "text/plain; charset=utf-8");
        };
        routes["/Pellaro/Address.txt"] = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(config.connectionString, "text/plain; charset=utf-8");
        };
        routes["/Orvalen/Manual/Index.htm"] = [](const httplib::Request&, httplib::Response& res) {
            const std::string_view page = manualPage();
            res.set_content(page.data(), page.size(), "text/html; charset=utf-8");
        };
        for (const HelperFile& helper : kHelperFiles) {
            routes[helper.path] = [content = helper.content](const httplib::Request&, httplib::Response& res) {
                res.set_content(content, "application/octet-stream");
            };
        }
        for (const UpdateFile& update : kUpdateFiles) {
            routes[update.path] = [this, name = update.fileName](const httplib::Request&, httplib::Response& res) {
                serveFile(config.dataFolder / name, res);
            };
        }

        // httplib's default sets SO_REUSEPORT, with which a second server on the same port starts quietly and
        // the kernel shares the requests between the two. A port in use must be an error instead.
        server.set_socket_options([](socket_t sock) {
            int yes = 1;
#ifdef _WIN32
            setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
        });
        server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            if (req.method == "GET" || req.method == "HEAD")
                return httplib::Server::HandlerResponse::Unhandled;
            res.status = 405;
            res.set_header("Allow", "GET, HEAD");
            return httplib::Server::HandlerResponse::Handled;
        });
        // One handler for every path; it looks the path up in the table above, exactly as it arrived.
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const auto route = routes.find(req.path);
            if (route == routes.end()) {
                res.status = 404;
                return;
            }
            route->second(req, res);
        });
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            if (!config.accessLog)
                return;
            std::lock_guard lock(logMutex);
            config.accessLog(req.method + " " + printable(req.path) + " " + std::to_string(res.status));
        });
    }

    ServerConfig config;
    std::unordered_map<std::string, Handler> routes;
    httplib::Server server;
    std::mutex logMutex;
    int port = 0;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> serveEntered{false};
    std::atomic<bool> serveDone{false};
};

InstitutionServer::InstitutionServer(ServerConfig config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

InstitutionServer::~InstitutionServer() {
    stop();
}

int InstitutionServer::start() {
    if (m_impl->port != 0)
        throw Failure("Сервер уже запущен на порту " + std::to_string(m_impl->port));
    const int wanted = m_impl->config.port;
    if (wanted < 0 || wanted > 65535)
        throw Failure("Недопустимый порт " + std::to_string(wanted));
    if (wanted == 0) {
        m_impl->port = m_impl->server.bind_to_any_port(kAddress);
    } else if (m_impl->server.bind_to_port(kAddress, wanted)) {
        m_impl->port = wanted;
    }
    if (m_impl->port <= 0) {
        m_impl->port = 0;
        throw Failure("Не удалось занять порт " + std::to_string(wanted) + " на " + kAddress);
    }
    return m_impl->port;
}

void InstitutionServer::serve() {
    if (m_impl->port == 0)
        throw Failure("Сервер не запущен: сначала start()");
    // Paired with stop(): of "entered" and "stop requested" at least one side sees the other's flag.
    m_impl->serveEntered = true;
    if (!m_impl->stopRequested)
        m_impl->server.listen_after_bind();
    m_impl->serveDone = true;
}

void InstitutionServer::stop() {
    m_impl->stopRequested = true;
    if (!m_impl->serveEntered)
        return; // serve() has not begun; it will see the request and not begin
    // httplib's stop() acts only once the accept loop runs, so wait for it (or for serve() to give up).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_impl->serveDone && !m_impl->server.is_running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->server.stop();
}

bool InstitutionServer::isServing() const {
    return m_impl->server.is_running();
}

int InstitutionServer::port() const {
    return m_impl->port;
}

} // namespace korvala::institution
