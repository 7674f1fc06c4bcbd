#pragma once
// A real HTTP server (cpp-httplib) inside the test process, on 127.0.0.1 and a free port.
//
//   korvala::test::HttpTestServer server;
//   server.routes().Get("/Orvalen/Ver.txt", [](const httplib::Request&, httplib::Response& res) {...});
//   server.start();
//   fetchBody(server.url("/Orvalen/Ver.txt"));
//
// Handlers that must hang (a server that never answers, a stalled body) wait in waitForRelease(); the
// destructor releases them before it stops the server, so a test never waits on its own server.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace korvala::test {

class HttpTestServer {
public:
    HttpTestServer() {
        m_server.set_read_timeout(5, 0);
        m_server.set_write_timeout(5, 0);
        m_server.set_keep_alive_max_count(1);
    }

    ~HttpTestServer() { stop(); }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Register handlers here before start().
    httplib::Server& routes() { return m_server; }

    // Binds 127.0.0.1 on a free port and answers on a background thread; returns when it accepts.
    void start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("test server: cannot bind 127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running()) {
            if (std::chrono::steady_clock::now() > limit)
                throw std::runtime_error("test server: accept loop did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Releases hanging handlers, stops accepting and waits for the running requests to end.
    void stop() {
        release();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int port() const { return m_port; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return origin() + path; }

    // Called from a handler: blocks until release() or stop(), at most `limit`. True when released.
    bool waitForRelease(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(m_mutex);
        return m_released.wait_for(lock, limit, [this] { return m_isReleased; });
    }

    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_isReleased = true;
        }
        m_released.notify_all();
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};

} // namespace korvala::test
