// HTTP transfers against a real server on 127.0.0.1: bodies, error answers, servers that hang, stall,
// cut off or flood, and streamed downloads that never leave a partial file behind.
#include "net/Transfer.h"

#include "support/HttpTestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace korvala::net;
using korvala::test::HttpTestServer;
using Kind = TransferFailure::Kind;
using namespace std::chrono_literals;

// 50 MiB, far above any body cap, so a client that read it all would show in the server's
// counters. 64 KiB is the size of each write.
constexpr std::size_t kFlood = 50u * 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

// Every byte value, zero bytes and CR LF included, in an order that shows shifts and truncation.
std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Lists only the direct entries by file name, which shows whether a temporary or partial file was
// left behind.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The failure that `action` throws; a test failure when it throws none.
TransferFailure failureOf(const std::function<void()>& action) {
    try {
        // Exceptions of any other type pass through to the test.
        action();
    } catch (const TransferFailure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no TransferFailure was thrown";
    // A placeholder of kind Other, so that the caller's check against the expected kind fails as
    // well.
    return TransferFailure(Kind::Other, "none");
}

// A port on 127.0.0.1 where nothing listens: a server's port after it stopped.
int deadPort() {
    // A port that the system handed out and that is free again once the probe server stops.
    HttpTestServer probe;
    probe.start();
    const int port = probe.port();
    probe.stop();
    return port;
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short limits, so that every broken server ends its case within a few seconds.
        TransferLimits limits;
        limits.connectTimeout = 2s;
        limits.stallTime = 1s;
        // Together with stallTime, a transfer slower than 1 byte per second for 1 s counts as
        // stalled. The trickle's 10 bytes per second never trips this, so only the 3 s ceiling
        // ends it.
        limits.stallBytesPerSecond = 1;
        limits.bodyCeiling = 3s;
        limits.downloadCeiling = 3s;
        // The limits are shared by all transfers, so they are set before the server starts and put
        // back to the defaults in TearDown.
        setTransferLimitsForTests(limits);
        ASSERT_TRUE(folder.isValid());
        installRoutes();
        server.start();
    }

    void TearDown() override {
        server.stop();
        setTransferLimitsForTests(TransferLimits{});
    }

    void installRoutes() {
        auto& routes = server.routes();
        routes.Get("/Orvalen/Ver.txt",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content("1.1.5.16", "text/plain"); });
        routes.Get("/empty",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        routes.Get("/binary", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(binary, "application/octet-stream");
        });
        routes.Get("/binary-chunked", [this](const httplib::Request&, httplib::Response& res) {
            // There is no Content-Length. offset is the count already sent, so the 3 MiB + 17 body
            // goes out as 48 chunks of 64 KiB and then one of 17 bytes, and done() follows once
            // offset reaches the size.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= binary.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::size_t n = std::min(kChunk, binary.size() - offset);
                                                 return sink.write(binary.data() + offset, n);
                                             });
        });
        routes.Get("/bytes/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // /bytes/N serves exactly N bytes, which lets the cap tests sit on either side of a
            // limit.
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>no such page</html>", "text/html");
        });
        routes.Get("/failing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>server error</html>", "text/html");
        });
        routes.Get("/moved",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/Orvalen/Ver.txt", 302); });
        routes.Get("/moved-to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/Orvalen/Ver.txt", 301);
        });
        routes.Get("/no-content", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        // Reads the request and never answers.
        routes.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
            // Blocks this handler thread, so no reply is sent until the server releases it.
            server.waitForRelease();
            res.set_content("late", "text/plain");
        });
        // Announces 1000 bytes, sends 100 and then nothing more.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // The reply announces 1000 bytes. After 100 the handler waits, so the client sees the
            // connection go quiet rather than close.
            res.set_content_provider(1000, "text/plain", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write(std::string(100, 's').data(), 100);
                server.waitForRelease();
                return false;
            });
        });
        // A byte every 100 ms for ever: never stalled, so only the overall ceiling ends it.
        routes.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                if (!sink.write("t", 1))
                    return false;
                // One byte, then a wait of up to 100 ms. A true result from waitForRelease ends
                // the stream; otherwise the next byte follows.
                return !server.waitForRelease(100ms);
            });
        });
        // Announces 1000 bytes, sends 100 and closes the connection.
        routes.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write(std::string(100, 'c').data(), 100);
                // Returning false after 100 of the 1000 announced bytes ends the reply short,
                // which the client must report as truncated.
                return false;
            });
        });
        // 50 MB where a few bytes are expected, announced and chunked; the server counts what it got out.
        routes.Get("/flood", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFlood, "application/octet-stream",
                                     [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                         // Asked for length remaining bytes, the provider writes
                                         // at most 64 KiB at a time. Only writes that succeed are
                                         // counted, so floodSent shows how far the server got
                                         // before the client closed.
                                         const std::size_t n = std::min(length, kChunk);
                                         if (!sink.write(flood.data(), n))
                                             return false;
                                         // Atomic, because a handler thread adds to the count
                                         // while the test thread reads it.
                                         floodSent += n;
                                         return true;
                                     });
        });
        routes.Get("/flood-chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= kFlood) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // With no announced length, the client can refuse
                                                 // this one only by counting the bytes it receives.
                                                 if (!sink.write(flood.data(), kChunk))
                                                     return false;
                                                 floodChunkedSent += kChunk;
                                                 return true;
                                             });
        });
    }

    fs::path dir() const { return fs::path(folder.path().toStdString()); }

    QTemporaryDir folder;
    HttpTestServer server;
    // 3 MiB and 17 bytes, above the default cap of 1 MiB seen in BodyCapIsInclusive, so fetchBody
    // is given the size as an explicit cap.
    const std::string binary = patternBytes(3 * 1024 * 1024 + 17);
    const std::string flood = std::string(kChunk, 'f');
    std::atomic<std::size_t> floodSent{0};
    std::atomic<std::size_t> floodChunkedSent{0};
};

TEST_F(TransferTest, FetchesBodiesByteForByte) {
    EXPECT_EQ(fetchBody(server.url("/Orvalen/Ver.txt")), "1.1.5.16");
    EXPECT_EQ(fetchBody(server.url("/empty")), "");
    EXPECT_EQ(fetchBody(server.url("/no-content")), "");
    // The explicit cap of binary.size() lifts the default limit, both for the sized reply and the
    // chunked one.
    EXPECT_EQ(fetchBody(server.url("/binary"), binary.size()), binary);
    EXPECT_EQ(fetchBody(server.url("/binary-chunked"), binary.size()), binary);
}

TEST_F(TransferTest, BodyCapIsInclusive) {
    // A body exactly at the cap is accepted and one byte more is TooLarge; the default
    // kMaxBodySize is 1048576.
    EXPECT_EQ(fetchBody(server.url("/bytes/1000"), 1000).size(), 1000u);
    EXPECT_EQ(failureOf([&] { fetchBody(server.url("/bytes/1001"), 1000); }).kind(), Kind::TooLarge);
    EXPECT_EQ(fetchBody(server.url("/bytes/1048576")).size(), kMaxBodySize);
    EXPECT_EQ(failureOf([&] { fetchBody(server.url("/bytes/1048577")); }).kind(), Kind::TooLarge);
}

TEST_F(TransferTest, AnswersOutsideSuccessAreFailuresWithTheStatusLine) {
    struct Case {
        const char* path;
        long status;
        const char* message;
    };
    const Case cases[] = {
        {"/missing", 404, "HTTP/1.1 404 Not Found"},
        {"/failing", 500, "HTTP/1.1 500 Internal Server Error"},
        {"/moved", 302, "HTTP/1.1 302 Found"},
        {"/moved-to-ftp", 301, "HTTP/1.1 301 Moved Permanently"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TransferFailure body = failureOf([&] { fetchBody(server.url(c.path)); });
        EXPECT_EQ(body.kind(), Kind::HttpStatus);
        EXPECT_EQ(body.httpStatus(), c.status);
        // The failure's text is the status line itself.
        EXPECT_STREQ(body.what(), c.message);

        const TransferFailure head = failureOf([&] { fetchContentLength(server.url(c.path)); });
        EXPECT_EQ(head.kind(), Kind::HttpStatus);
        EXPECT_EQ(head.httpStatus(), c.status);

        const fs::path target = dir() / "page.htm";
        const TransferFailure download = failureOf([&] { downloadToFile(server.url(c.path), target); });
        EXPECT_EQ(download.kind(), Kind::HttpStatus);
        // The error page must not be written to disk.
        EXPECT_TRUE(namesIn(dir()).empty()) << "the error page must not be saved";
    }
}

TEST_F(TransferTest, BrokenServersEndWithinTheirLimits) {
    struct Case {
        const char* path;
        Kind kind;
    };
    const Case cases[] = {
        {"/never", Kind::TimedOut}, {"/stall", Kind::TimedOut}, {"/trickle", Kind::TimedOut},
        {"/cut", Kind::Truncated},  {"/flood", Kind::TooLarge}, {"/flood-chunked", Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TransferFailure failure = failureOf([&] { fetchBody(server.url(c.path)); });
        EXPECT_EQ(failure.kind(), c.kind) << failure.what();
        // Each failure message names the path, so the log shows which address failed.
        EXPECT_NE(std::string(failure.what()).find(c.path), std::string::npos) << failure.what();
    }
    // The flood was refused early: the server never got its 50 MB out.
    server.stop();
    EXPECT_LT(floodSent.load(), kFlood);
    EXPECT_LT(floodChunkedSent.load(), kFlood);
}

TEST_F(TransferTest, UnreachableServerIsAConnectFailure) {
    const std::string url = "http://127.0.0.1:" + std::to_string(deadPort()) + "/Orvalen/Ver.txt";
    EXPECT_EQ(failureOf([&] { fetchBody(url); }).kind(), Kind::Connect);
    EXPECT_EQ(failureOf([&] { fetchContentLength(url); }).kind(), Kind::Connect);
    EXPECT_EQ(failureOf([&] { downloadToFile(url, dir() / "Ver.txt"); }).kind(), Kind::Connect);
    EXPECT_TRUE(namesIn(dir()).empty());
}

TEST_F(TransferTest, OnlyHttpAddressesAreAccepted) {
    const std::string others[] = {
        "https://127.0.0.1:" + std::to_string(server.port()) + "/Orvalen/Ver.txt",
        "ftp://127.0.0.1/Orvalen/Ver.txt",
        "file:///etc/passwd",
        "gopher://127.0.0.1/",
        "127.0.0.1:" + std::to_string(server.port()) + "/Orvalen/Ver.txt",
        "",
    };
    for (const std::string& url : others) {
        SCOPED_TRACE(url);
        EXPECT_EQ(failureOf([&] { fetchBody(url); }).kind(), Kind::BadAddress);
        EXPECT_EQ(failureOf([&] { fetchContentLength(url); }).kind(), Kind::BadAddress);
        EXPECT_EQ(failureOf([&] { downloadToFile(url, dir() / "passwd"); }).kind(), Kind::BadAddress);
        EXPECT_TRUE(namesIn(dir()).empty());
    }
}

TEST_F(TransferTest, ProxyVariablesOfTheEnvironmentAreIgnored) {
    // Were any of them used, the request would go to a port where nothing listens and fail.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(deadPort());
    const char* names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    std::vector<std::optional<std::string>> saved;
    // Each variable's old value is saved, or nullopt if unset, so the loop below can restore the
    // environment for later tests.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        setenv(name, proxy.c_str(), 1);
    }
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");

    // Declared outside the macro so that the result can be checked after EXPECT_NO_THROW.
    std::string body;
    EXPECT_NO_THROW(body = fetchBody(server.url("/Orvalen/Ver.txt")));
    EXPECT_EQ(body, "1.1.5.16");

    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST_F(TransferTest, HeadGivesTheAnnouncedLength) {
    // HEAD reports the announced Content-Length: the full binary size, or 0 for the empty page.
    EXPECT_EQ(fetchContentLength(server.url("/binary")), binary.size());
    EXPECT_EQ(fetchContentLength(server.url("/empty")), 0u);
}

TEST_F(TransferTest, DownloadStreamsTheWholeBodyIntoTheTarget) {
    struct Case {
        const char* path;
        bool lengthKnown;
    };
    // The chunked reply announces no length, so every progress call must report a total of 0.
    const Case cases[] = {{"/binary", true}, {"/binary-chunked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path target = dir() / "Orvalen.zip";
        // An older file at the target must be replaced completely by the new body.
        writeFile(target, "the previous archive");
        std::uint64_t lastReceived = 0;
        std::set<std::uint64_t> totals;
        // The received count never goes down, and returning true lets the download go on.
        downloadToFile(server.url(c.path), target, [&](std::uint64_t received, std::uint64_t total) {
            EXPECT_GE(received, lastReceived);
            lastReceived = received;
            totals.insert(total);
            return true;
        });
        EXPECT_EQ(readFile(target), binary);
        // Only the target remains afterwards, with no temporary file next to it.
        EXPECT_EQ(namesIn(dir()), std::set<std::string>{"Orvalen.zip"});
        EXPECT_EQ(lastReceived, binary.size());
        if (c.lengthKnown)
            EXPECT_TRUE(totals.count(binary.size()));
        else
            EXPECT_EQ(totals, std::set<std::uint64_t>{0});
    }
}

TEST_F(TransferTest, FailedDownloadLeavesNoPartialFileAndTheTargetAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        fs::path target;
        DownloadProgress progress;
        Kind kind;
    };
    const fs::path target = dir() / "Updater.exe";
    // A progress callback that returns false cancels the download on its first call.
    const auto cancelAtOnce = [](std::uint64_t, std::uint64_t) { return false; };
    // Every case except the last aims at the same existing file. The last aims into a Plugins
    // folder that does not exist, so creating the file fails as LocalFile.
    const Case cases[] = {
        {"not on the server", "/missing", target, {}, Kind::HttpStatus},
        {"cut off", "/cut", target, {}, Kind::Truncated},
        {"stalled", "/stall", target, {}, Kind::TimedOut},
        {"trickling past the ceiling", "/trickle", target, {}, Kind::TimedOut},
        {"cancelled", "/binary", target, cancelAtOnce, Kind::Cancelled},
        {"target folder missing", "/binary", dir() / "Plugins" / "7z.dll", {}, Kind::LocalFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is written again before each case, so that each case checks on its own that
        // the target was left alone.
        writeFile(target, "the previous updater");
        const TransferFailure failure = failureOf([&] { downloadToFile(server.url(c.path), c.target, c.progress); });
        EXPECT_EQ(failure.kind(), c.kind) << failure.what();
        // Afterwards the folder holds only the old file, with its old content, whichever way the
        // download failed.
        EXPECT_EQ(namesIn(dir()), std::set<std::string>{"Updater.exe"});
        EXPECT_EQ(readFile(target), "the previous updater");
    }
}

TEST_F(TransferTest, ExceptionFromTheProgressCallbackComesOutUnchanged) {
    const fs::path target = dir() / "7z.dll";
    try {
        // The callback's exception must leave downloadToFile as it was thrown.
        downloadToFile(server.url("/binary"), target,
                       [](std::uint64_t, std::uint64_t) -> bool { throw std::runtime_error("the window was closed"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the window was closed");
        // The exception keeps its original type and is not wrapped in a TransferFailure.
        EXPECT_EQ(dynamic_cast<const TransferFailure*>(&e), nullptr);
    }
    // The target never existed before, and after the exception no file is left in the folder.
    EXPECT_TRUE(namesIn(dir()).empty());
}

} // namespace
