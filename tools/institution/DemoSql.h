#pragma once
// Schema and seed scripts of the demo databases, compiled in from sql/<database>.sql.

namespace korvala::institution {

// The script of one central database; nullptr for an unknown name.
const char* demoDatabaseScript(const char* database);

} // namespace korvala::institution
