#pragma once
// Skins: a colour file "Skins/Skin_<name>.ini" and a picture folder "Skins/<name>/" beside the program.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvala {

struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The colour of a skin key read three times: characters 4-5 of the first reading give red, 6-7 of
// the second green, 8-9 of the third blue (web order); characters 1-3 and past 9 are not read. The
// digits form the text "$00" + blue + green + red, so missing characters contribute nothing and an
// empty value is black. nullopt when a character present is not a hexadecimal digit.
std::optional<RgbColour> skinColour(const QString& first, const QString& second, const QString& third);

// A skin name is one folder name: no separators, not "." or "..", no drive colon. Names from
// Settings.ini are outside input; anything else would let them reach files outside Skins.
bool isPlainSkinName(const QString& name);

// "Skins/Skin_<name>.ini" and "Skins/<name>/<picture>" below `programFolder`, each component looked
// up without regard to case. Throw korvala::Failure for a name that is not plain.
std::filesystem::path skinColourFile(const std::filesystem::path& programFolder, const QString& name);
std::filesystem::path skinPicture(const std::filesystem::path& programFolder, const QString& name,
                                  const QString& picture);

} // namespace korvala
