// The demo institution's web server, run in-process on 127.0.0.1 and asked through Korvala's own client.
#include "InstitutionServer.h"

#include "net/Transfer.h"
#include "shell/Failure.h"

#include <httplib.h>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace korvala::institution;
using korvala::net::downloadToFile;
using korvala::net::fetchBody;
using korvala::net::fetchContentLength;
using korvala::net::TransferFailure;

// Separators, blanks, an equals sign in the password and Cyrillic: all must come back untouched.
const std::string kConnectionString = "Driver=SQLite;Database=/srv/демо/ZarvikToolKit.sqlite;Uid=korvala;Pwd=s3cr=t; x";

// Reads in binary mode, so CR LF pairs and zero bytes come back exactly as stored.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed, and so flushed, at the end of this statement, so the file is
// complete before the server or the next line reads it.
void writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Turns a request into the HTTP status it met. It gives 200 when nothing is thrown and otherwise
// the status carried by the TransferFailure; other exception types pass through.
long statusOf(const std::function<void()>& request) {
    try {
        request();
    } catch (const TransferFailure& failure) {
        return failure.httpStatus();
    }
    return 200;
}

// An InstitutionServer answering on a background thread for the life of the object.
class RunningServer {
public:
    // start() binds first and returns the port, which is the one the system chose when the config
    // asks for 0. serve() then runs on the thread, and the loop polls isServing() each millisecond
    // for up to 10 s, so that no test sends a request before the server answers.
    explicit RunningServer(ServerConfig config) : m_server(std::move(config)) {
        m_port = m_server.start();
        // The thread uses m_server through this, so the server must stay alive until the thread is
        // joined; stop() makes sure of that.
        m_thread = std::thread([this] { m_server.serve(); });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.isServing()) {
            if (std::chrono::steady_clock::now() > limit)
                throw std::runtime_error("institution server did not start serving");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Joins before the members are destroyed; a std::thread destroyed while still joinable ends
    // the program.
    ~RunningServer() { stop(); }

    // A second call does nothing, because the joined thread is no longer joinable. A test can
    // therefore stop the server early and the destructor still runs cleanly.
    void stop() {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    // The bound port, not the configured 0, so that clients can reach the server.
    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    InstitutionServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Each test gets new data and download folders and its own server on a port picked by the system.
class InstitutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(downloads.isValid());
        // A database file sits in the served data folder so that the tests can check it is never
        // handed out under any path.
        writeFile(dataDir() / "ZarvikToolKit.sqlite", "the demo database, not for the web");
        ServerConfig config;
        // Port 0 lets the system choose a free port, so that this server does not clash with the
        // second servers some tests start.
        config.port = 0;
        config.dataFolder = dataDir();
        config.connectionString = kConnectionString;
        // The access log is called from the server's threads while the test thread may read it, so
        // each append takes the lock.
        config.accessLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        server = std::make_unique<RunningServer>(std::move(config));
    }

    std::string url(const std::string& path) const { return server->url(path); }
    fs::path dataDir() const { return fs::path(data.path().toStdString()); }
    fs::path downloadDir() const { return fs::path(downloads.path().toStdString()); }

    // A client that sends the path exactly as written, without normalising "..".
    httplib::Client rawClient() const {
        // Goes to the server's port directly, around Korvala's own transfer layer, so that headers
        // and raw statuses can be seen.
        httplib::Client client("127.0.0.1", server->port());
        client.set_url_encode(false);
        // Five-second limits turn a server that hangs into a failed request rather than a test
        // that never ends.
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        return client;
    }

    // Each temporary folder is removed with its contents when the fixture is destroyed.
    QTemporaryDir data;
    QTemporaryDir downloads;
    // The log outlives the server, whose threads write to it until the server has stopped.
    std::mutex logMutex;
    std::vector<std::string> log;
    // It is declared last, so it is destroyed first. The server has stopped and its threads have
    // joined before log and logMutex go away.
    std::unique_ptr<RunningServer> server;
};

TEST_F(InstitutionTest, IpPageCarriesTheClientsAddressAfterMarkerAndSeparator) {
    const std::string page = fetchBody(url("/index/ip_adress/0-10"));
    const std::size_t marker = page.find("CurIPAddress");
    ASSERT_NE(marker, std::string::npos) << page;
    const std::string rest = page.substr(marker + 12);
    EXPECT_EQ(rest.substr(0, 1), ":");
    const std::size_t end = rest.find("||");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(rest.substr(1, end - 1), "127.0.0.1");
}

TEST_F(InstitutionTest, VersionFileHoldsTheVersionTextExactly) {
    // With no version configured, the server answers with KORVALA_FILE_VERSION, the same text that
    // programVersion() returns.
    EXPECT_EQ(fetchBody(url("/Orvalen/Ver.txt")), KORVALA_FILE_VERSION);
    EXPECT_EQ(programVersion(), KORVALA_FILE_VERSION);

    // A trailing CR LF and an empty version must both be served byte for byte; the empty one must
    // not fall back to the default.
    for (const std::string version : {"1.1.6.0", "1.1.5.16\r\n", ""}) {
        SCOPED_TRACE(version);
        ServerConfig config;
        config.port = 0;
        config.dataFolder = dataDir();
        config.version = version;
        // A second server on its own free port, sharing the data folder; its destructor stops it
        // at the end of each pass.
        RunningServer other(std::move(config));
        EXPECT_EQ(fetchBody(other.url("/Orvalen/Ver.txt")), version);
    }
}

TEST_F(InstitutionTest, ConnectionStringIsServedExactlyAndNeverLogged) {
    // Compared without printing: a connection string never reaches the test output.
    EXPECT_TRUE(fetchBody(url("/Pellaro/Address.txt")) == kConnectionString);
    // Content-Length counts bytes, and the Cyrillic in the string takes two bytes per letter in
    // UTF-8, so size() is the right measure rather than a count of letters.
    EXPECT_EQ(fetchContentLength(url("/Pellaro/Address.txt")), kConnectionString.size());

    server->stop(); // every request's log line is written by now
    std::lock_guard lock(logMutex);
    // Log lines read "METHOD path status"; the HEAD request sent by fetchContentLength must be
    // logged as well.
    EXPECT_NE(std::find(log.begin(), log.end(), "GET /Pellaro/Address.txt 200"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "HEAD /Pellaro/Address.txt 200"), log.end());
    // "Pwd" is the password key inside kConnectionString, so any line holding it would have leaked
    // the string into the log.
    for (const std::string& line : log)
        EXPECT_EQ(line.find("Pwd"), std::string::npos) << line;
}

TEST_F(InstitutionTest, ManualIsARussianHtmlPage) {
    const std::string page = fetchBody(url("/Orvalen/Manual/Index.htm"));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"ru\">"), std::string::npos);
    // QString::fromUtf8 replaces bad sequences, so the round trip differs from the input exactly
    // when the page is not valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(page).toUtf8().toStdString(), page) << "the page is not valid UTF-8";
    // What a student looks for: the windows, their buttons and where the files live.
    for (const char* text :
         {"Вход в систему", "Регистрация в системе", "Сохранить настройки", "Адрес хаба:", "Сканировать хранилище",
          "Запуск сканирования", "Экспорт нужных файлов в DC++", "ADLSearch.xml", "Начать перенос",
          "диск S:", "Settings.ini", "Skins", "Обновить программу"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
    // The header is checked through the raw client, because fetchBody gives back only the body.
    auto client = rawClient();
    const auto reply = client.Get("/Orvalen/Manual/Index.htm");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// Server names ending in ".ex" are saved locally under ".exe" names, so the local name comes from
// the caller and not from the URL.
TEST_F(InstitutionTest, HelperFilesDownloadUnderTheirLocalNames) {
    struct Case {
        const char* serverPath;
        const char* localName;
    };
    const Case cases[] = {
        {"/Orvalen/Plugins/7z.ex", "7z.exe"},
        {"/Orvalen/Plugins/7zG.ex", "7zG.exe"},
        {"/Orvalen/Plugins/7-zip.dll", "7-zip.dll"},
        {"/Orvalen/Plugins/7z.dll", "7z.dll"},
    };
    std::vector<std::string> contents;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverPath);
        const fs::path target = downloadDir() / c.localName;
        downloadToFile(url(c.serverPath), target);
        const std::string content = readFile(target);
        EXPECT_FALSE(content.empty());
        // The HEAD length must match what the download actually wrote.
        EXPECT_EQ(fetchContentLength(url(c.serverPath)), content.size());
        // No two paths may serve the same bytes, so that a route pointing at the wrong file is
        // caught.
        EXPECT_EQ(std::find(contents.begin(), contents.end(), content), contents.end()) << "files alike";
        contents.push_back(content);
    }
}

TEST_F(InstitutionTest, UpdateFilesComeFromTheDataFolderWhenPresent) {
    // Before the files exist in the data folder, both update paths answer 404.
    EXPECT_EQ(statusOf([&] { fetchBody(url("/Orvalen/Orvalen.zip")); }), 404);
    EXPECT_EQ(statusOf([&] { fetchBody(url("/Orvalen/Updater.ex")); }), 404);

    // 2 MiB and 3 bytes, so the last buffer is a partial one. The pattern runs through every byte
    // value, zero included; for example i = 977 gives (30287 + 1) & 0xff = 80.
    std::string archive(2 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>((i * 31 + i / 977) & 0xff);
    // The files are written after the server has started. Serving them therefore shows that the
    // data folder is checked on each request and not only at start-up.
    writeFile(dataDir() / "Orvalen.zip", archive);
    writeFile(dataDir() / "Updater.ex", "updater");

    downloadToFile(url("/Orvalen/Orvalen.zip"), downloadDir() / "Orvalen.zip");
    downloadToFile(url("/Orvalen/Updater.ex"), downloadDir() / "Updater.exe");
    EXPECT_EQ(readFile(downloadDir() / "Orvalen.zip"), archive);
    EXPECT_EQ(readFile(downloadDir() / "Updater.exe"), "updater");
    EXPECT_EQ(fetchContentLength(url("/Orvalen/Orvalen.zip")), archive.size());
}

TEST_F(InstitutionTest, AnyOtherPathIsNotFound) {
    // Paths are matched exactly: trailing slashes, a lower-case variant, ".exe" in place of ".ex",
    // and the database at the root or under Orvalen all give 404.
    for (const char* path : {"/", "/index.htm", "/index/ip_adress/", "/Orvalen/", "/Orvalen/Plugins/",
                             "/Orvalen/Manual/", "/orvalen/ver.txt", "/Orvalen/Ver.txt/", "/Orvalen/Plugins/7z.exe",
                             "/Pellaro/", "/ZarvikToolKit.sqlite", "/Orvalen/ZarvikToolKit.sqlite"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(statusOf([&] { fetchBody(url(path)); }), 404);
    }
}

TEST_F(InstitutionTest, TraversalGivesNothingFromTheFileSystem) {
    // The raw client leaves "..", "%2e" and "%2F" as written, so the server itself must refuse
    // them.
    auto client = rawClient();
    // Even "/Orvalen/./Ver.txt" and "//Orvalen/Ver.txt", which would name a served file after
    // normalising, must give 404.
    for (const char* path :
         {"/Orvalen/../Pellaro/Address.txt", "/Orvalen/Plugins/../../etc/passwd", "/Orvalen/%2e%2e/Pellaro/Address.txt",
          "/Orvalen/Plugins/..%2F..%2F..%2Fetc%2Fpasswd", "/../../../../etc/passwd", "/Orvalen/./Ver.txt",
          "//Orvalen/Ver.txt", "/Orvalen/Orvalen.zip/../../ZarvikToolKit.sqlite", "/Orvalen/..%5CZarvikToolKit.sqlite",
          "/Orvalen/Updater.ex/../../../ZarvikToolKit.sqlite"}) {
        SCOPED_TRACE(path);
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
        // None of these may appear in any reply: the password from the connection string, a passwd
        // line, or the database text written in SetUp.
        EXPECT_EQ(reply->body.find("Pwd"), std::string::npos);
        EXPECT_EQ(reply->body.find("root:"), std::string::npos);
        EXPECT_EQ(reply->body.find("demo database"), std::string::npos);
    }
}

TEST_F(InstitutionTest, OnlyGetAndHeadAreServed) {
    auto client = rawClient();
    const auto post = client.Post("/Orvalen/Ver.txt", "x", "text/plain");
    const auto put = client.Put("/Pellaro/Address.txt", "x", "text/plain");
    const auto remove = client.Delete("/Orvalen/Ver.txt");
    // All three replies go through one loop via pointers. The assertion first checks that a reply
    // arrived at all before its status is read.
    for (const auto* reply : {&post, &put, &remove}) {
        ASSERT_TRUE(*reply);
        EXPECT_EQ((*reply)->status, 405);
        // Each refused method must get 405, an Allow header naming exactly GET and HEAD, and no
        // body.
        EXPECT_EQ((*reply)->get_header_value("Allow"), "GET, HEAD");
        EXPECT_TRUE((*reply)->body.empty());
    }
    // After the refused methods, HEAD still works and reports the version's length.
    EXPECT_EQ(fetchContentLength(url("/Orvalen/Ver.txt")), std::string(KORVALA_FILE_VERSION).size());
}

TEST_F(InstitutionTest, ListensOn127001Only) {
    // 127.0.0.2 reaches this computer as well; a server bound to every address would answer there.
    const std::string elsewhere = "http://127.0.0.2:" + std::to_string(server->port()) + "/Orvalen/Ver.txt";
    try {
        fetchBody(elsewhere);
        ADD_FAILURE() << "answered on 127.0.0.2";
    } catch (const TransferFailure& failure) {
        EXPECT_EQ(failure.kind(), TransferFailure::Kind::Connect) << failure.what();
    }
}

TEST_F(InstitutionTest, PortInUseIsAFailure) {
    ServerConfig config;
    // The port the running server already holds, so binding a second server to it must fail.
    config.port = server->port();
    config.dataFolder = dataDir();
    InstitutionServer second(std::move(config));
    // start() reports the busy port by throwing a Failure; serve() is never reached.
    EXPECT_THROW(second.start(), korvala::Failure);
}

// There is no fixture here; the server is driven by hand with no data folder.
TEST(InstitutionServerTest, StopBeforeServingEndsServeAtOnce) {
    ServerConfig config;
    config.port = 0;
    InstitutionServer server(std::move(config));
    server.start();
    server.stop();
    server.serve(); // returns instead of waiting for a stop that has already come
    // After a stop, the server no longer reports that it is serving.
    EXPECT_FALSE(server.isServing());
}

} // namespace
