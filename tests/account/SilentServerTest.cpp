// A central server that accepts the connection and never answers must not hang the program, and no failure
// may ever show the connection string, which carries the password.
#include "CentralFixture.h"

#include "account/CentralDatabase.h"
#include "shell/Failure.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace korvala::central {
namespace {

// Listens on 127.0.0.1, accepts every connection and never sends a byte.
class SilentServer {
public:
    // The zeroed address has port 0, so bind lets the system pick a free port, and getsockname
    // reads it back. If any step fails, the test is marked failed, the port stays 0 and no accept
    // thread starts.
    SilentServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        m_port = ntohs(address.sin_port);
        // The thread starts only once the listener is bound and listening. It captures this, so
        // the destructor must join it before the members go away.
        m_thread = std::thread([this] { acceptLoop(); });
    }

    // The stop flag is set first and the thread joined. After that, m_clients is no longer touched
    // by the accept thread and can be walked here.
    ~SilentServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // Accepted sockets stay open until now. The program under test therefore sees a connection
        // that stays up and never answers, not one that closes.
        for (int client : m_clients)
            ::close(client);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    int port() const { return m_port; }
    int accepted() const { return m_accepted; }

private:
    // poll waits at most 50 ms per round, so a stop request is seen within about that time. A bare
    // accept would block and keep the join waiting.
    void acceptLoop() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) > 0) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) {
                    m_clients.push_back(client);
                    ++m_accepted;
                }
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    // Set by the test thread and read by the accept thread, hence atomic.
    std::atomic<bool> m_stop{false};
    // Counted by the accept thread and read through accepted() by the test thread.
    std::atomic<int> m_accepted{0};
    std::vector<int> m_clients; // touched by the accept thread only until it is joined
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    // The socket is bound to a system-chosen port and closed without ever listening. A connection
    // to the returned port then finds nothing there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Shorter time-outs for one test, the usual ones again afterwards.
class ShortTimeouts {
public:
    // The current values are saved, then both are set to 2 seconds. The destructor restores them
    // even when a fatal assertion leaves the test early.
    ShortTimeouts() : m_saved(timeouts()) { setTimeouts({2, 2}); }
    ~ShortTimeouts() { setTimeouts(m_saved); }

private:
    Timeouts m_saved;
};

// Everything Qt and its drivers print while it lives.
class QtMessages {
public:
    // The handler must be a plain function, so it and its store are static. The handler that was
    // installed before is put back on destruction.
    QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::handle); }
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    static QStringList take() {
        std::lock_guard lock(s_mutex);
        // exchange empties the store, so a later take() returns only messages logged after this
        // call.
        return std::exchange(s_messages, {});
    }

private:
    // The message type and context are ignored; only the text is kept, under the mutex, since any
    // thread may log.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(s_mutex);
        s_messages << message;
    }
    QtMessageHandler m_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_messages;
};

// The marker is placed wherever a connection string carries a secret. Every failure text and Qt
// message is then searched for it.
const QString kMarker = QStringLiteral("Pw9Marker");

TEST(SilentServer, OpeningFailsWithinTheLoginTimeout) {
    // The test only has meaning if a login time-out is set at all.
    ASSERT_GT(kLoginTimeoutSeconds, 0);
    // Declared before ShortTimeouts, so the time-outs are restored before the server stops
    // accepting.
    SilentServer server;
    ShortTimeouts shortTimeouts;
    const QString connectionString =
        QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=student;"
                       "Initial Catalog=ZarvikToolKit;Data Source=127.0.0.1,%2")
            .arg(kMarker)
            .arg(server.port());
    // findAccount has to throw Failure. Returning normally means a server that never answers let
    // the sign-in through.
    try {
        findAccount(connectionString, QStringLiteral("ZarvikToolKit"), QStringLiteral("demo"), QStringLiteral("x"));
        FAIL() << "a server that never answers let the sign-in through";
    } catch (const Failure& failure) {
        // The failure must say something, but never the marker placed as the password.
        EXPECT_FALSE(failure.text().isEmpty());
        EXPECT_FALSE(failure.text().contains(kMarker)) << failure.what();
    }
    // FreeTDS did reach the server: the failure is the silent server's, not a missing driver's.
    EXPECT_GE(server.accepted(), 1);
}

TEST(SilentServer, ConnectionStringNeverAppearsInAFailure) {
    SilentServer server;
    ShortTimeouts shortTimeouts;
    QTemporaryDir dir;
    const QString missingFolder = dir.path() + QStringLiteral("/") + kMarker;
    // The cases cover a silent server and a closed port with a quoted password containing a
    // semicolon. They add an unknown driver, FreeTDS with a braced password and a DSN named after
    // the marker. The rest are an unterminated quote, a marker inside the provider, the marker as
    // port and password, a bare marker and an embedded database whose folder path holds the
    // marker.
    const QString cases[] = {
        QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;User ID=u;Password=%2")
            .arg(server.port())
            .arg(kMarker),
        QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;User ID=u;Password=\"%2;x\"")
            .arg(closedPort())
            .arg(kMarker),
        QStringLiteral("Driver=NoSuchKorvalaDriver;Server=127.0.0.1;UID=u;PWD=%1").arg(kMarker),
        QStringLiteral("Driver={FreeTDS};Server=127.0.0.1;Port=%1;UID=%2;PWD={%2;}").arg(closedPort()).arg(kMarker),
        QStringLiteral("DSN=%1NoSuchDsn;UID=u;PWD=%1").arg(kMarker),
        QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1;Password=\"%1").arg(kMarker),
        QStringLiteral("Provider=Jet%1;Data Source=127.0.0.1;Password=%1").arg(kMarker),
        QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;Password=%1").arg(kMarker),
        QStringLiteral("%1").arg(kMarker),
        embeddedConnectionString(std::filesystem::path(missingFolder.toStdU16String())),
    };
    // Installed after the cases are built, so it records only what the operations make Qt and its
    // drivers print.
    QtMessages messages;
    for (const QString& connectionString : cases) {
        SCOPED_TRACE(connectionString.toStdString());
        // Each connection string is tried with all three operations: account lookup,
        // statement-code check and log insert. Every one must end in a Failure.
        for (int operation = 0; operation < 3; ++operation) {
            try {
                switch (operation) {
                case 0:
                    findAccount(connectionString, QStringLiteral("ZarvikToolKit"), QStringLiteral("demo"), kMarker);
                    break;
                case 1:
                    statementCodeExists(connectionString, QStringLiteral("ЭД-12-09"));
                    break;
                case 2:
                    insertLogEvent(connectionString, QStringLiteral("ZarvikToolKit"),
                                   {0, QStringLiteral("x"), {}, {}, {}});
                    break;
                }
                // Reached only when the operation returned instead of throwing.
                ADD_FAILURE() << "operation " << operation << " did not fail";
            } catch (const Failure& failure) {
                EXPECT_FALSE(failure.text().isEmpty());
                EXPECT_FALSE(failure.text().contains(kMarker)) << failure.what();
                // Checks for an echo of the whole string too, for cases where the marker sits
                // inside it.
                EXPECT_FALSE(failure.text().contains(connectionString)) << failure.what();
            }
        }
    }
    // Driver and Qt log output must keep the secret as well, not only the Failure texts.
    for (const QString& message : QtMessages::take())
        EXPECT_FALSE(message.contains(kMarker)) << message.toStdString();
}

} // namespace
} // namespace korvala::central
