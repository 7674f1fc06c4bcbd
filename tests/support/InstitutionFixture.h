#pragma once
// The windows against a real demo institution: its web server in-process on 127.0.0.1 and its central
// database as SQLite files in the test's folder. Hosts.ini of the test's program folder points at it.

#include "InstitutionServer.h"
#include "DemoData.h"
#include "account/CentralDatabase.h"
#include "account/ConnectionString.h"
#include "net/Hosts.h"
#include "support/WindowsFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <thread>

namespace korvala::test {

class InstitutionFixture : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        institution::createDemoDatabases(databaseFolder());
        connectionString = central::embeddedConnectionString(databaseFolder());
        // The archiver's helper files lie beside the program unless a test removes them.
        for (const char* name : {"7z.exe", "7zG.exe", "7-zip.dll", "7z.dll"})
            writeFile(folder / "Plugins" / name, "helper");
    }

    void TearDown() override {
        stopServer();
        WindowsFixture::TearDown();
        net::reloadHosts();
    }

    // Starts the institution's web server with `version` published and points Hosts.ini at it.
    void startServer(std::string version = KORVALA_FILE_VERSION) {
        institution::ServerConfig config;
        config.port = 0;
        config.dataFolder = folder / "institution";
        config.version = std::move(version);
        config.connectionString = connectionString.toStdString();
        m_server = std::make_unique<institution::InstitutionServer>(config);
        pointHostsAt(m_server->start());
        m_thread = std::thread([this] { m_server->serve(); });
    }

    void stopServer() {
        if (m_server)
            m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
        m_server.reset();
    }

    void pointHostsAt(int port) {
        writeFile(folder / "Hosts.ini", "WebServer=127.0.0.1:" + std::to_string(port) + "\n");
        net::reloadHosts();
    }

    std::filesystem::path databaseFolder() const { return folder / "central"; }

    // Runs a statement on one of the embedded database files and returns every row.
    std::vector<QVariantList> rows(const QString& database, const QString& sql, const QVariantList& values = {}) {
        std::vector<QVariantList> result;
        const QString name = QStringLiteral("fixture-inspect");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(
                QString::fromStdString(central::embeddedDatabaseFile(databaseFolder(), database).string()));
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& value : values)
                query.addBindValue(value);
            EXPECT_TRUE(query.exec()) << sql.toStdString();
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row << query.value(i);
                result.push_back(row);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    // The rows of the server event log, oldest first: UserID, LogText, UserForm, Program, IP, LogDate.
    std::vector<QVariantList> logRows() {
        return rows("ZarvikToolKit",
                    "SELECT UserID, LogText, UserForm, Program, IP, LogDate FROM StudentLog ORDER BY LogID");
    }

    QString connectionString;

private:
    std::unique_ptr<institution::InstitutionServer> m_server;
    std::thread m_thread;
};

} // namespace korvala::test
