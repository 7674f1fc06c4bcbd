#pragma once
// Passwords for new accounts and hub accounts: ten characters, each drawn by first choosing one of
// three classes with equal chance (digits, upper-case and lower-case Latin letters), then a character
// of that class with equal chance. Each digit thus has the chance 1/30 and each letter 1/78.
// The randomness comes from the system's cryptographic source: these are passwords.

#include <QRandomGenerator>
#include <QString>

namespace korvala {

inline constexpr int kPasswordLength = 10;

QString generatePassword(QRandomGenerator& random);
QString generatePassword();

} // namespace korvala
