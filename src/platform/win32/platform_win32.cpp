// Windows implementation of the platform layer.
#include "../platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <direct.h>
#include <system_error>

namespace korvala::platform {

namespace {

UINT codePageNumber(const char* name) {
    const std::string_view n(name);
    if (n == "UTF-8")
        return CP_UTF8;
    if (n == "CP1251")
        return 1251;
    if (n == "CP866")
        return 866;
    throw std::system_error(ERROR_INVALID_PARAMETER, std::system_category(), std::string("unknown code page ") + name);
}

std::wstring widen(std::string_view text, UINT codePage) {
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string narrow(std::wstring_view wide, UINT codePage) {
    if (wide.empty())
        return {};
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    const int size =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, fallback, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, fallback, nullptr);
    return text;
}

} // namespace

fs::path programFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return currentDirectory();
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

fs::path currentDirectory() {
    return fs::current_path();
}

void setCurrentDirectory(const fs::path& folder) {
    fs::current_path(folder);
}

char folderSeparator() {
    return '\\';
}

std::string defaultDownloadFolder() {
    return "C:\\ZipTemp\\";
}

std::vector<std::string> defaultStoreFolders() {
    return {"C:\\Content\\", "C:\\Store\\", "C:\\Internal\\"};
}

std::string fileVersion(const fs::path& file) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, buffer.data()))
        return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &length) ||
        length < sizeof(Translation))
        return {};
    wchar_t name[64];
    swprintf(name, 64, L"\\StringFileInfo\\%04X%04X\\FileVersion", translations[0].language, translations[0].codePage);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(buffer.data(), name, reinterpret_cast<void**>(&text), &length) || !text)
        return {};
    return narrow(std::wstring_view(text, wcsnlen(text, length)), CP_UTF8);
}

std::string environmentBlock() {
    // The narrow block: the system renders it in the OEM code page for the console's sake.
    LPCH strings = GetEnvironmentStringsA();
    if (!strings)
        return std::string(1, '\0');
    const char* end = strings;
    while (*end)
        end += std::char_traits<char>::length(end) + 1;
    std::string block(strings, static_cast<std::size_t>(end - strings) + 1);
    FreeEnvironmentStringsA(strings);
    return block;
}

std::string convertText(std::string_view text, const char* fromCodePage, const char* toCodePage) {
    return narrow(widen(text, codePageNumber(fromCodePage)), codePageNumber(toCodePage));
}

} // namespace korvala::platform
