/*
 * Builds each password character with two uniform draws from the generator passed in: a class
 * index, then a position within that class. The overload without arguments uses
 * QRandomGenerator::system().
 */
#include "PasswordGenerator.h"

#include <array>
#include <string_view>

namespace korvala {

QString generatePassword(QRandomGenerator& random) {
    static constexpr std::array<std::string_view, 3> kClasses = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                                                 "abcdefghijklmnopqrstuvwxyz"};
    QString password;
    password.reserve(kPasswordLength);
    for (int i = 0; i < kPasswordLength; ++i) {
        // bounded(n) returns 0 to n-1, so bounded(3) picks 0, 1 or 2.
        const std::string_view characters = kClasses[random.bounded(static_cast<quint32>(kClasses.size()))];
        password += QChar::fromLatin1(characters[random.bounded(static_cast<quint32>(characters.size()))]);
    }
    return password;
}

QString generatePassword() {
    return generatePassword(*QRandomGenerator::system());
}

} // namespace korvala
