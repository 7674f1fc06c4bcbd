// korvala-institution: the demo institution's web server on 127.0.0.1. Runs until it is interrupted.
#include "CommandLine.h"
#include "DemoData.h"
#include "InstitutionServer.h"
#include "account/ConnectionString.h"
#include "shell/Failure.h"

#include <QCoreApplication>

#include <exception>
#include <filesystem>
#include <iostream>

namespace {

using namespace korvala::institution;

// The one place where the central database joins the server: its connection string. Without one given,
// the demo central database is created in the data folder (when missing) and served.
std::string centralConnectionString(const CommandLine& options) {
    if (options.connectionString)
        return *options.connectionString;
    const std::filesystem::path folder = options.dataFolder / "central";
    createDemoDatabases(folder);
    const DemoAccount demo = demoAccount();
    std::cout << "Демонстрационный студент: логин " << demo.login << ", пароль " << demo.password
              << ". Код выписки для регистрации: " << registrationCode() << std::endl;
    return korvala::central::embeddedConnectionString(folder).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL loads its SQLite driver as a plugin
    try {
        const CommandLine options = parseCommandLine({argv + 1, argv + argc});
        if (options.help) {
            std::cout << usageText();
            return 0;
        }
        std::filesystem::create_directories(options.dataFolder);

        ServerConfig config;
        config.port = options.port;
        config.dataFolder = options.dataFolder;
        if (options.version)
            config.version = *options.version;
        config.connectionString = centralConnectionString(options);
        config.accessLog = [](const std::string& line) { std::cout << line << std::endl; };

        InstitutionServer server(std::move(config));
        const int port = server.start();
        std::cout << "Сервер учебного заведения: http://127.0.0.1:" << port << "/ (папка данных "
                  << options.dataFolder.string() << "). Остановка: Ctrl+C." << std::endl;
        server.serve();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "korvala-institution: " << e.what() << "\n" << usageText();
        return 1;
    }
}
