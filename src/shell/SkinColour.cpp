/*
 * Turns three readings of a skin key into an RGB colour, and builds the paths of a skin's colour
 * file and pictures, refusing names that could step outside the Skins folder. The path builders
 * check the name first and then resolve each component without regard to case.
 */
#include "SkinColour.h"

#include "Failure.h"
#include "platform/platform.h"

namespace korvala {

std::optional<RgbColour> skinColour(const QString& first, const QString& second, const QString& third) {
    // Blue digits come first and red last, so red lands in the low byte. Example: each reading
    // "$00FF8040" gives digits "4080FF", value 0x4080FF, red FF, green 80, blue 40.
    const QString digits = third.mid(7, 2) + second.mid(5, 2) + first.mid(3, 2);
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        // Only ASCII digits count; QChar::isDigit alone would also accept the digits of other
        // scripts.
        const int digit = c.isDigit() && c.unicode() < 128             ? c.unicode() - '0'
                          : (c.unicode() >= 'a' && c.unicode() <= 'f') ? c.unicode() - 'a' + 10
                          : (c.unicode() >= 'A' && c.unicode() <= 'F') ? c.unicode() - 'A' + 10
                                                                       : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return RgbColour{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                     static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

// Backslash and colon are refused on every system; an empty name passes.
bool isPlainSkinName(const QString& name) {
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') && !name.contains(QChar(0)) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

namespace {

std::filesystem::path component(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

void requirePlain(const QString& name) {
    if (!isPlainSkinName(name))
        throw Failure(QStringLiteral("Недопустимое имя скина: ") + name);
}

} // namespace

std::filesystem::path skinColourFile(const std::filesystem::path& programFolder, const QString& name) {
    requirePlain(name);
    // Each level is resolved on its own, so a file stored as Skins/Skin_Blue.ini is still found
    // under differently cased names on a case-sensitive file system.
    const auto skins = platform::resolveNoCase(programFolder / "Skins");
    return platform::resolveNoCase(skins / component(QStringLiteral("Skin_") + name + QStringLiteral(".ini")));
}

std::filesystem::path skinPicture(const std::filesystem::path& programFolder, const QString& name,
                                  const QString& picture) {
    requirePlain(name);
    const auto skins = platform::resolveNoCase(programFolder / "Skins");
    const auto folder = platform::resolveNoCase(skins / component(name));
    return platform::resolveNoCase(folder / component(picture));
}

} // namespace korvala
