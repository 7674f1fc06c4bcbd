// Host settings: built-in defaults, Hosts.ini beside the program, and the addresses built from them.
#include "net/Hosts.h"

#include "net/Transfer.h"
#include "shell/Failure.h"
#include "shell/ProgramFolder.h"
#include "support/HttpTestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace korvala::net;

// The stream is closed at the end of the statement, so the file is complete before it is read.
void writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

TEST(HostsTest, EveryDefaultPointsAtThisComputer) {
    const Hosts hosts;
    for (const std::string* host :
         {&hosts.webServer, &hosts.centralServer, &hosts.hub, &hosts.transportServer, &hosts.branchServer1,
          &hosts.branchServer2, &hosts.internetProbe, &hosts.dcppSite}) {
        EXPECT_TRUE(*host == "127.0.0.1" || host->starts_with("127.0.0.1:")) << *host;
    }
    EXPECT_EQ(hosts.webServer, "127.0.0.1:8461");
    EXPECT_EQ(hosts.hub, "127.0.0.1:455");
    // The support contact has a built-in default text as well.
    EXPECT_FALSE(hosts.supportContact.empty());
}

TEST(HostsTest, ParsesHostsIni) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(Hosts&)> expected; // applied to the defaults
    };
    // Valid lines change only their own field: CR LF or LF endings, a byte order mark, blanks,
    // keys in any case, host names, bracketed IPv6 and no final line break. The Hub alone gets
    // port 455 when none is given. A rejected line is skipped and keeps the earlier value. Bad
    // ports, schemes, paths, users, control characters and a port on a key that takes a bare host
    // are all rejected.
    const Case cases[] = {
        {"empty file", "", [](Hosts&) {}},
        {"every key, CR LF",
         "WebServer=127.0.0.2:8080\r\nCentralServer=127.0.0.3\r\nHub=127.0.0.3:4111\r\nTransportServer=127.0.0.4\r\n"
         "BranchServer1=127.0.0.5\r\nBranchServer2=127.0.0.6\r\nInternetProbe=127.0.0.7\r\n"
         "DcppSite=127.0.0.8:8000\r\nSupportContact=8-800-555-01-02\r\n",
         [](Hosts& h) {
             h.webServer = "127.0.0.2:8080";
             h.centralServer = "127.0.0.3";
             h.hub = "127.0.0.3:4111";
             h.transportServer = "127.0.0.4";
             h.branchServer1 = "127.0.0.5";
             h.branchServer2 = "127.0.0.6";
             h.internetProbe = "127.0.0.7";
             h.dcppSite = "127.0.0.8:8000";
             h.supportContact = "8-800-555-01-02";
         }},
        {"byte order mark", "\xEF\xBB\xBFWebServer=127.0.0.2\r\n", [](Hosts& h) { h.webServer = "127.0.0.2"; }},
        {"blanks around key and value", "  WebServer \t=  127.0.0.2:8080  \n",
         [](Hosts& h) { h.webServer = "127.0.0.2:8080"; }},
        {"keys without regard to case", "WEBSERVER=127.0.0.2\ntransportserver=127.0.0.4\n",
         [](Hosts& h) {
             h.webServer = "127.0.0.2";
             h.transportServer = "127.0.0.4";
         }},
        {"host names", "WebServer=korvala-demo.local:8461\nCentralServer=db1.korvala-demo.local\n",
         [](Hosts& h) {
             h.webServer = "korvala-demo.local:8461";
             h.centralServer = "db1.korvala-demo.local";
         }},
        {"IPv6 in brackets", "WebServer=[::1]:8461\nDcppSite=[::1]\n",
         [](Hosts& h) {
             h.webServer = "[::1]:8461";
             h.dcppSite = "[::1]";
         }},
        {"hub without a port takes 455", "Hub=127.0.0.3\n", [](Hosts& h) { h.hub = "127.0.0.3:455"; }},
        {"no final line break", "Hub=127.0.0.3:411", [](Hosts& h) { h.hub = "127.0.0.3:411"; }},
        {"the last valid line wins", "WebServer=127.0.0.2\nWebServer=127.0.0.3\n",
         [](Hosts& h) { h.webServer = "127.0.0.3"; }},
        {"a malformed later line keeps the earlier value", "WebServer=127.0.0.2\nWebServer=bad host\n",
         [](Hosts& h) { h.webServer = "127.0.0.2"; }},
        {"support contact in Cyrillic", "SupportContact=Телефон: 8-800-555-01-02\n",
         [](Hosts& h) { h.supportContact = "Телефон: 8-800-555-01-02"; }},
        {"comments", "# WebServer=127.0.0.9\n; Hub=127.0.0.9\n", [](Hosts&) {}},
        {"unknown key", "Proxy=127.0.0.9\n", [](Hosts&) {}},
        {"no equals sign", "WebServer 127.0.0.9\n", [](Hosts&) {}},
        {"empty key", "=127.0.0.9\n", [](Hosts&) {}},
        {"empty value", "WebServer=\nSupportContact=\n", [](Hosts&) {}},
        {"port zero", "WebServer=127.0.0.9:0\n", [](Hosts&) {}},
        {"port too big", "WebServer=127.0.0.9:65536\n", [](Hosts&) {}},
        {"port not a number", "WebServer=127.0.0.9:80x\nHub=127.0.0.9:\n", [](Hosts&) {}},
        {"scheme in a host", "WebServer=http://127.0.0.9\n", [](Hosts&) {}},
        {"path in a host", "WebServer=127.0.0.9/Orvalen\n", [](Hosts&) {}},
        {"user in a host", "WebServer=student@127.0.0.9\n", [](Hosts&) {}},
        {"port where a bare host belongs", "CentralServer=127.0.0.9:1433\nBranchServer1=127.0.0.9:21\n", [](Hosts&) {}},
        {"control character in the contact",
         std::string("SupportContact=12\x01"
                     "34\n"),
         [](Hosts&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected value starts as the defaults and the case's lambda changes them, so an
        // empty lambda means the whole text must leave every field as it was.
        Hosts expected;
        c.expected(expected);
        const Hosts parsed = parseHosts(c.text);
        // Fields are compared one by one, so that a failure names the field that differs.
        EXPECT_EQ(parsed.webServer, expected.webServer);
        EXPECT_EQ(parsed.centralServer, expected.centralServer);
        EXPECT_EQ(parsed.hub, expected.hub);
        EXPECT_EQ(parsed.transportServer, expected.transportServer);
        EXPECT_EQ(parsed.branchServer1, expected.branchServer1);
        EXPECT_EQ(parsed.branchServer2, expected.branchServer2);
        EXPECT_EQ(parsed.internetProbe, expected.internetProbe);
        EXPECT_EQ(parsed.dcppSite, expected.dcppSite);
        EXPECT_EQ(parsed.supportContact, expected.supportContact);
    }
}

TEST(HostsTest, BuildsHttpAddresses) {
    struct Case {
        const char* host;
        const char* path;
        const char* url;
    };
    // httpUrl turns backslashes into slashes, adds a missing leading slash, and percent-encodes
    // the UTF-8 bytes and blanks, so that "Мой файл" becomes the byte escapes with %20. An empty
    // path gives "/", and bracketed IPv6 is kept.
    const Case cases[] = {
        {"127.0.0.1:8461", "/Orvalen/Ver.txt", "http://127.0.0.1:8461/Orvalen/Ver.txt"},
        {"127.0.0.1:8461", "/index/ip_adress/0-10", "http://127.0.0.1:8461/index/ip_adress/0-10"},
        {"127.0.0.1", "Orvalen\\Plugins\\7z.dll", "http://127.0.0.1/Orvalen/Plugins/7z.dll"},
        {"127.0.0.1", "/projects/dcplusplus/", "http://127.0.0.1/projects/dcplusplus/"},
        {"127.0.0.1", "Orvalen\\Мой файл.zip",
         "http://127.0.0.1/Orvalen/%D0%9C%D0%BE%D0%B9%20%D1%84%D0%B0%D0%B9%D0%BB.zip"},
        {"[::1]:8461", "", "http://[::1]:8461/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(httpUrl(c.host, c.path), c.url);
}

class HostsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Points the program folder at the temporary one, so Hosts.ini is looked for there.
        korvala::setProgramFolderForTests(dir());
    }
    // The order matters. The file is removed and the hosts reloaded while the override still
    // points at the now empty folder, so the shared hosts go back to the defaults. Only then is
    // the override cleared.
    void TearDown() override {
        std::error_code ignored;
        // remove_all also takes away the directory that one test creates under the file's name.
        // The error_code overload keeps a missing file from throwing.
        fs::remove_all(dir() / kHostsFileName, ignored);
        reloadHosts(); // the defaults stay in force for the tests that follow
        korvala::setProgramFolderForTests({});
    }
    fs::path dir() const { return fs::path(folder.path().toStdString()); }

    QTemporaryDir folder;
};

TEST_F(HostsFileTest, MissingFileGivesTheDefaults) {
    // A missing file is not a failure: it gives the defaults.
    EXPECT_EQ(readHostsFile(dir() / kHostsFileName), Hosts{});
    reloadHosts();
    EXPECT_EQ(hosts(), Hosts{});
    // webServerUrl and dcppSiteUrl build on the hosts loaded by the last reloadHosts().
    EXPECT_EQ(webServerUrl("/Orvalen/Manual/Index.htm"), "http://127.0.0.1:8461/Orvalen/Manual/Index.htm");
    EXPECT_EQ(dcppSiteUrl("/projects/dcplusplus/"), "http://127.0.0.1/projects/dcplusplus/");
}

TEST_F(HostsFileTest, UnreadableFileIsAFailure) {
    // A directory under the Hosts.ini name exists but cannot be read as a file. Unlike a missing
    // file, this must throw from both the reader and the reload.
    fs::create_directory(dir() / kHostsFileName);
    EXPECT_THROW(readHostsFile(dir() / kHostsFileName), korvala::Failure);
    EXPECT_THROW(reloadHosts(), korvala::Failure);
}

TEST_F(HostsFileTest, WebServerOfHostsIniIsWhereRequestsGo) {
    korvala::test::HttpTestServer server;
    server.routes().Get("/Orvalen/Plugins/7z.dll", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("helper", "application/octet-stream");
    });
    server.start();
    // WebServer now points at the test server's own port, written with a CR LF ending.
    writeFile(dir() / kHostsFileName, "WebServer=127.0.0.1:" + std::to_string(server.port()) + "\r\n");

    // The file is read here, after it was written.
    reloadHosts();
    EXPECT_EQ(hosts().webServer, "127.0.0.1:" + std::to_string(server.port()));
    // The backslashed path must reach the route at "/Orvalen/Plugins/7z.dll" on the port taken
    // from Hosts.ini.
    EXPECT_EQ(fetchBody(webServerUrl("Orvalen\\Plugins\\7z.dll")), "helper");
}

} // namespace
