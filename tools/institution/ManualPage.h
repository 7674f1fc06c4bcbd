#pragma once
// The user's manual served at /Orvalen/Manual/Index.htm: manual/Index.htm, compiled into the server.

#include <string_view>

namespace korvala::institution {

std::string_view manualPage();

} // namespace korvala::institution
