#pragma once
// Failures are exceptions carrying the message the user is shown; what() is UTF-8.

#include <QString>

#include <stdexcept>
#include <string>

namespace korvala {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit Failure(const char* message) : std::runtime_error(message) {}

    QString text() const { return QString::fromUtf8(what()); }
};

// The text of any exception as the user is to read it.
inline QString failureText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace korvala
