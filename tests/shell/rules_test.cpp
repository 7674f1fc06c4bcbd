// The rules of the settings and skin files, the colour rule and the small text routines.
#include "platform/platform.h"
#include "shell/KeyedTextFile.h"
#include "shell/SettingsFile.h"
#include "shell/SkinColour.h"
#include "shell/TextRules.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace korvala;
using test::readFile;
using test::TempFolder;
using test::writeFile;

namespace {

// Encodes Qt text as CP1251 bytes by way of UTF-8, to build file contents as they appear on disk.
std::string cp1251(const QString& text) {
    return platform::utf8ToCp1251(text.toStdString());
}

// A row label, the raw file bytes, the key searched for and the value expected.
struct KeyedCase {
    const char* what;
    std::string file; // bytes on disk
    const char* key;
    QString value;
};

// Builds count CRLF-ended lines named prefix1, prefix2 and so on, so a key can be placed on an
// exact line number.
std::string linesOf(int count, const std::string& prefix) {
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += prefix + std::to_string(i) + "\r\n";
    return s;
}

class KeyedFile : public testing::TestWithParam<KeyedCase> {};

TEST_P(KeyedFile, ValueFollowsTheLineRule) {
    const auto& c = GetParam();
    TempFolder folder;
    writeFile(folder / "Settings.ini", c.file);
    // The key goes in as UTF-8 text and must still match CP1251 bytes on disk, as the Cyrillic
    // rows show.
    EXPECT_EQ(readKeyedValue(folder / "Settings.ini", QString::fromUtf8(c.key)), c.value) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyedFile,
    testing::Values(KeyedCase{"plain line", "SkinDefault=Default\r\nZipTempFolder=D:\\Dl\r\n", "ZipTempFolder",
                              "D:\\Dl"},
                    KeyedCase{"blanks around the equals sign: the cut is by length", "SkinDefault = Blue\r\n",
                              "SkinDefault", "= Blue"},
                    KeyedCase{"key inside an earlier line wins, cut by the key's length",
                              "ZipTempFolder=C:\\StoreFolder\\\r\nStoreFolder=C:\\Content\\\r\n", "StoreFolder",
                              "r=C:\\StoreFolder\\"},
                    KeyedCase{"case-sensitive", "skindefault=Blue\r\n", "SkinDefault", ""},
                    KeyedCase{"missing key in a short file gives the empty text", "A=1\r\nB=2\r\n", "StoreFolder", ""},
                    KeyedCase{"empty file", "", "SkinDefault", ""},
                    KeyedCase{"key on line 255 is found", linesOf(254, "x") + "StoreFolder=S\r\n", "StoreFolder", "S"},
                    KeyedCase{"key on line 256 is not found: the 255th line is the value",
                              linesOf(255, "line") + "StoreFolder=S\r\n", "StoreFolder", "line255"},
                    KeyedCase{"LF and lone CR end lines too", "A=1\rStoreFolder=LF\nB=2", "StoreFolder", "LF"},
                    KeyedCase{"code page 1251 text", cp1251(QStringLiteral("StoreFolder=C:\\Хранилище\\\r\n")),
                              "StoreFolder", QStringLiteral("C:\\Хранилище\\")},
                    KeyedCase{"Cyrillic key of a colour file", cp1251(QStringLiteral("Цвет фона формы=clrFF8000\r\n")),
                              "Цвет фона формы", "clrFF8000"}));

TEST(KeyedFileHostile, BinaryBytesAndHugeLinesAreReadWithoutHarm) {
    TempFolder folder;
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    writeFile(folder / "bin.ini", binary);
    EXPECT_NO_THROW(readKeyedValue(folder / "bin.ini", QStringLiteral("SkinDefault")));

    // A 10 MiB first line must not stop the key on the next line from being found.
    writeFile(folder / "long.ini", std::string(10 * 1024 * 1024, 'A') + "\r\nSkinDefault=Blue\r\n");
    EXPECT_EQ(readKeyedValue(folder / "long.ini", QStringLiteral("SkinDefault")), "Blue");

    writeFile(folder / "many.ini", linesOf(100000, "x"));
    // With 100000 lines and no key, the search stops after 255 lines and returns the 255th, x255.
    EXPECT_EQ(readKeyedValue(folder / "many.ini", QStringLiteral("SkinDefault")), "x255");
}

TEST(KeyedFileErrors, TellWhetherTheFileEverOpened) {
    TempFolder folder;
    try {
        readKeyedValue(folder / "missing.ini", QStringLiteral("A"));
        FAIL() << "no failure";
    } catch (const KeyedFileError& e) {
        // A missing file and a folder bearing the file's name both fail before opening, and the
        // error still carries a message.
        EXPECT_FALSE(e.opened());
        EXPECT_FALSE(e.text().isEmpty());
    }
    std::filesystem::create_directory(folder / "folder.ini");
    try {
        readKeyedValue(folder / "folder.ini", QStringLiteral("A"));
        FAIL() << "no failure";
    } catch (const KeyedFileError& e) {
        EXPECT_FALSE(e.opened());
    }
}

TEST(SettingsFileWriting, FourLinesInCp1251WithCrLf) {
    // Fields go in the order skin, zip temp folder, store folder and upload flag; the output is
    // four CRLF lines in CP1251, with the flag written as 0 or 1.
    const QByteArray bytes = composeSettingsFile(
        {QStringLiteral("Default"), QStringLiteral("D:\\Dl"), QStringLiteral("D:\\Хранилище\\"), false});
    EXPECT_EQ(bytes.toStdString(), "SkinDefault=Default\r\nZipTempFolder=D:\\Dl\r\nStoreFolder=D:\\" +
                                       cp1251(QStringLiteral("Хранилище")) + "\\\r\nAllowUploadDC=0\r\n");
    EXPECT_TRUE(composeSettingsFile({"", "", "", true}).endsWith("AllowUploadDC=1\r\n"));
}

TEST(SettingsFileWriting, WrittenFileReadsBack) {
    TempFolder folder;
    // The earlier contents are replaced, and the keys read back unchanged.
    writeFile(folder / "Settings.ini", "garbage that is replaced");
    writeSettingsFile(folder / "Settings.ini",
                      {QStringLiteral("Blue"), QStringLiteral("/dl"), QStringLiteral("/store/"), true});
    EXPECT_EQ(readKeyedValue(folder / "Settings.ini", QStringLiteral("SkinDefault")), "Blue");
    EXPECT_EQ(readKeyedValue(folder / "Settings.ini", QStringLiteral("StoreFolder")), "/store/");
    // A missing parent folder makes writeSettingsFile throw system_error.
    EXPECT_THROW(writeSettingsFile(folder / "missing" / "Settings.ini", {}), std::system_error);
}

TEST(CheckPathRule, AppendsTheSeparatorOnce) {
    // The separator comes from folderSeparator, so these expectations hold on either platform.
    const QString sep(QChar::fromLatin1(platform::folderSeparator()));
    EXPECT_EQ(CheckPath(QStringLiteral("D:") + sep + "Dl"), QStringLiteral("D:") + sep + "Dl" + sep);
    EXPECT_EQ(CheckPath(QStringLiteral("D:") + sep + "Store" + sep), QStringLiteral("D:") + sep + "Store" + sep);
    // An empty path becomes the separator alone.
    EXPECT_EQ(CheckPath(QString()), sep);
}

struct ColourCase {
    const char* what;
    QString first, second, third;
    // nullopt marks text that must not convert at all.
    std::optional<RgbColour> colour;
};

class ColourRule : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourRule, CharactersFourToNineAreRedGreenBlue) {
    const auto& c = GetParam();
    EXPECT_EQ(skinColour(c.first, c.second, c.third), c.colour) << c.what;
}

// Characters four to nine are read as red, green and blue hex pairs, so clrFF8000 gives FF, 80, 00
// and the first three characters can be anything. Digits missing at the end count as zero, so
// clrFF80 gives the same colour and the empty text gives black. A non-hex character inside that
// range, such as a blank or a Cyrillic letter, yields nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourRule,
    testing::Values(ColourCase{"orange, whatever the first three characters", "clrFF8000", "#00FF8000", "zzzFF8000",
                               RgbColour{0xFF, 0x80, 0x00}},
                    ColourCase{"characters after the ninth are ignored", "clr102030xyz", "clr102030xyz", "clr102030xyz",
                               RgbColour{0x10, 0x20, 0x30}},
                    ColourCase{"empty value is black", "", "", "", RgbColour{0, 0, 0}},
                    ColourCase{"short value: only the digits there count", "clrFF80", "clrFF80", "clrFF80",
                               RgbColour{0xFF, 0x80, 0x00}},
                    ColourCase{"lower-case digits", "clrff8000", "clrff8000", "clrff8000", RgbColour{0xFF, 0x80, 0}},
                    ColourCase{"the error word does not convert", "Ошибка", "Ошибка", "Ошибка", std::nullopt},
                    ColourCase{"a blank in the digits does not convert", "clrFF 000", "clrFF 000", "clrFF 000",
                               std::nullopt}));

TEST(SkinNames, OnlyPlainFolderNamesReachTheSkinFiles) {
    // Parent and current folder names, either slash and a drive-style colon are refused; an empty
    // name and a Cyrillic name pass.
    for (const char* bad : {"../x", "..", ".", "a/b", "a\\b", "C:x"})
        EXPECT_FALSE(isPlainSkinName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"Default", "Blue", "", "Синий"})
        EXPECT_TRUE(isPlainSkinName(QString::fromUtf8(good))) << good;
    TempFolder folder;
    // A traversing name throws Failure instead of producing a path outside the folder.
    EXPECT_THROW(skinColourFile(folder.path(), QStringLiteral("../../etc/passwd")), Failure);
    writeFile(folder / "skins" / "skin_blue.INI", "x");
    // The name Blue finds the lower-case folder and file name that are on disk.
    EXPECT_EQ(skinColourFile(folder.path(), QStringLiteral("Blue")), folder / "skins" / "skin_blue.INI");
}

TEST(ReplaceRoutine, ScansLeftToRightAndNeverRescansInsertedText) {
    // Matches are taken left to right without overlap, and inserted text is not searched again:
    // aaa with aa becomes ba, and abab doubles once to abababab. An empty pattern leaves the text
    // alone, and matching is case-sensitive.
    EXPECT_EQ(Replace(QStringLiteral("a'b''c"), QStringLiteral("'"), QString()), "abc");
    EXPECT_EQ(Replace(QStringLiteral("abab"), QStringLiteral("ab"), QStringLiteral("abab")), "abababab");
    EXPECT_EQ(Replace(QStringLiteral("abc"), QString(), QStringLiteral("x")), "abc");
    EXPECT_EQ(Replace(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")), "ba");
    EXPECT_EQ(Replace(QStringLiteral("ABab"), QStringLiteral("ab"), QStringLiteral("x")), "ABx");
}

TEST(SkinNameFromFileRule, CutsPrefixAndExtension) {
    // The Skin_ prefix and the extension are cut; a name too short to hold the prefix gives empty
    // text.
    EXPECT_EQ(SkinNameFromFile(QStringLiteral("Skin_Default.Ini")), "Default");
    EXPECT_EQ(SkinNameFromFile(QStringLiteral("Skin_.ini")), "");
    EXPECT_EQ(SkinNameFromFile(QStringLiteral("Skin")), "");
}

TEST(DialogHeightRule, GrowsFromEightLinesAndStopsAt480) {
    // Heights follow the same steps as in the dialog: 200 up to 7 lines, then 15 more per line, so
    // 25 lines give 215 + 17 × 15 = 470, while 26 would give 485 and stop at 480.
    const std::pair<int, int> cases[] = {{0, 200}, {7, 200}, {8, 215}, {25, 470}, {26, 480}, {30, 480}, {1000, 480}};
    for (auto [lines, height] : cases)
        EXPECT_EQ(dialogOuterHeight(lines), height) << lines << " lines";
}

TEST(EnvironmentBlock, EveryStringIncludingTheLastAndDriveEntries) {
    // sizeof includes the literal's own zero, so the block ends in two zeros as a real one does;
    // entries that start with = are kept, and the bytes come back unconverted.
    static const char raw[] = "=C:=C:\\Work\0PATH=C:\\Windows\0APPDATA=C:\\\x8F\xE0\xA8\0"; // plus the final zero
    const std::string block(raw, sizeof raw);
    EXPECT_EQ(environmentStrings(block),
              (std::vector<std::string>{"=C:=C:\\Work", "PATH=C:\\Windows", "APPDATA=C:\\\x8F\xE0\xA8"}));
    // A block without the final zero still yields its last string.
    EXPECT_EQ(environmentStrings(std::string("A=1\0B=2", 7)), (std::vector<std::string>{"A=1", "B=2"}));
    // A lone zero is an empty block and gives no strings.
    EXPECT_TRUE(environmentStrings(std::string("\0", 1)).empty());
}

} // namespace
