/*
 * Turns the institution server's argument list into a CommandLine. Each option except help takes
 * the next argument as its value, and any bad input ends parsing by throwing a Failure with a
 * message for the user. usageText gives the matching help text.
 */
#include "CommandLine.h"

#include "shell/Failure.h"

namespace korvala::institution {

namespace {

int parsePort(const std::string& text) {
    // Only 1 to 5 decimal digits get through, so std::stoi never sees a sign, a blank or an
    // overflowing number. For example "99999" passes this check and is then refused by the range
    // check below, and "00080" gives 80.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        throw Failure("--port: ожидается число от 0 до 65535, получено \"" + text + "\"");
    const int port = std::stoi(text);
    if (port > 65535)
        throw Failure("--port: ожидается число от 0 до 65535, получено \"" + text + "\"");
    return port;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine options;
    bool haveData = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // Names are checked before values, so a misspelt option is reported as unknown even when
        // it is the last argument.
        if (name != "--port" && name != "--data" && name != "--version" && name != "--connection-string")
            throw Failure("Неизвестный параметр \"" + name + "\"");
        // An option given as the last argument has nothing after it to use as its value.
        if (i + 1 == arguments.size())
            throw Failure(name + ": не задано значение");
        // The value is taken whatever it looks like. In "--port --data", "--data" becomes the port
        // text, and parsePort rejects it.
        const std::string& value = arguments[++i];
        if (name == "--port") {
            options.port = parsePort(value);
        } else if (name == "--data") {
            if (value.empty())
                throw Failure("--data: пустой путь");
            options.dataFolder = value;
            haveData = true;
        } else if (name == "--version") {
            options.version = value;
        } else {
            options.connectionString = value;
        }
    }
    // --data is required unless help was asked for. Help may come anywhere in the list, and the
    // other options are still parsed and checked.
    if (!haveData && !options.help)
        throw Failure("Не задан параметр --data (папка встроенной базы данных)");
    return options;
}

std::string usageText() {
    return "Использование: korvala-institution --data ПАПКА [--port N] [--version ТЕКСТ] "
           "[--connection-string ТЕКСТ]\n"
           "  --data ПАПКА                папка встроенной центральной базы и файлов обновления (обязательно)\n"
           "  --port N                    порт на 127.0.0.1, 0 - любой свободный (по умолчанию 8461)\n"
           "  --version ТЕКСТ             опубликованная версия программы (по умолчанию версия этой сборки)\n"
           "  --connection-string ТЕКСТ   строка подключения к центральной базе вместо демонстрационной\n";
}

} // namespace korvala::institution
