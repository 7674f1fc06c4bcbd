#pragma once
// The demo institution's central database: one SQLite file per central database in a folder, with the
// schema of every table the program reads or writes and a seed (a demo student who can sign in, a second
// statement code free for registration, a curriculum over two seasons, products with catalogue sizes).
// The program reaches it through central::embeddedConnectionString(folder).

#include <filesystem>
#include <string>

namespace korvala::institution {

// The demo student's sign-in; texts are UTF-8.
struct DemoAccount {
    std::string login;
    std::string password;
    std::string statementCode;
};

DemoAccount demoAccount();

// A statement code of the demo curriculum that no seeded student uses, for a registration.
std::string registrationCode();

// Creates the folder and every database file of it that is missing, with its schema and seed; files that
// exist are left as they are. A file is built beside its place and renamed into it, so an interrupted run
// never leaves a half-seeded database. Needs a QCoreApplication (Qt loads the SQLite driver as a plugin).
// Throws korvala::Failure.
void createDemoDatabases(const std::filesystem::path& folder);

} // namespace korvala::institution
