// The command line of korvala-institution.
#include "CommandLine.h"

#include "shell/Failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace korvala::institution;

// Each case gives the full argument list and every field it should yield. An absent --port must
// come out as 8461, and the data folder stays empty when only a help flag is given.
TEST(CommandLineTest, ReadsTheOptions) {
    struct Case {
        std::vector<std::string> arguments;
        int port;
        std::string data;
        std::optional<std::string> version;
        std::optional<std::string> connectionString;
        bool help;
    };
    // Port 0 and 65535 are taken as they stand at both ends of the range. Values with blanks,
    // semicolons and equals signs must come back unsplit. An empty --version value must stay an
    // empty string rather than become nullopt.
    const Case cases[] = {
        {{"--data", "demo"}, 8461, "demo", std::nullopt, std::nullopt, false},
        {{"--port", "0", "--data", "/tmp/demo data", "--version", "1.1.6.0", "--connection-string", "a=b; c"},
         0,
         "/tmp/demo data",
         "1.1.6.0",
         "a=b; c",
         false},
        {{"--data", "d", "--version", ""}, 8461, "d", "", std::nullopt, false},
        {{"--port", "65535", "--data", "d"}, 65535, "d", std::nullopt, std::nullopt, false},
        {{"--help"}, 8461, "", std::nullopt, std::nullopt, true},
        {{"-h"}, 8461, "", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        // The trace shows only the first argument, so the two cases that open with --data carry
        // the same label; the expected values then tell them apart.
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
        const CommandLine options = parseCommandLine(c.arguments);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.dataFolder, c.data);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.connectionString, c.connectionString);
        EXPECT_EQ(options.help, c.help);
    }
}

TEST(CommandLineTest, RejectsWhatItCannotUse) {
    // Rejected inputs: no arguments, no --data, --data with no value or an empty one, --port with
    // no value, a port just above 65535, a negative port, a port with trailing letters, an unknown
    // option and a bare word.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "8461"},
        {"--data"},
        {"--data", ""},
        {"--data", "d", "--port"},
        {"--data", "d", "--port", "65536"},
        {"--data", "d", "--port", "-1"},
        {"--data", "d", "--port", "80a"},
        {"--data", "d", "--bind", "0.0.0.0"},
        {"demo"},
    };
    for (const auto& arguments : cases) {
        // The whole argument list is printed, because the first case has no first element to show.
        SCOPED_TRACE(::testing::PrintToString(arguments));
        // Every rejection must be a korvala::Failure; any other exception type fails the
        // expectation.
        EXPECT_THROW(parseCommandLine(arguments), korvala::Failure);
    }
}

} // namespace
