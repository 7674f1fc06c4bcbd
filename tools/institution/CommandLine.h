#pragma once
// Command line of korvala-institution:
//   korvala-institution --data DIR [--port N] [--version TEXT] [--connection-string TEXT]

#include "InstitutionServer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvala::institution {

struct CommandLine {
    int port = kDefaultPort;                     // 0: any free port
    std::filesystem::path dataFolder;            // the embedded central database and the update files
    std::optional<std::string> version;          // the published version; the program's own when absent
    std::optional<std::string> connectionString; // instead of the demo database's
    bool help = false;
};

// The arguments after the program name. Throws korvala::Failure naming the faulty argument.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

} // namespace korvala::institution
