/*
 * Exercises the platform layer through GoogleTest: code page conversion among UTF-8, CP1251 and
 * CP866, case-blind wildcard and name matching, file lookup, file identity and atomic replacement,
 * the environment block, program folders and file version reading. The byte constants at the top
 * spell one word in three encodings, so several tests can compare whole strings instead of single
 * bytes. File tests each build their own TempFolder, so they share no disk state. The environment
 * test leaves a process variable set, and the failed-write test lowers the process file size limit
 * and then restores it.
 */
#include "platform/platform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

namespace platform = korvala::platform;
using korvala::test::readFile;
using korvala::test::TempFolder;
using korvala::test::writeFile;

namespace {

// "Привет" in the two code pages of a Russian system.
const std::string kPrivetUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
const std::string kPrivet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kPrivet866 = "\x8F\xE0\xA8\xA2\xA5\xE2";

TEST(CodePages, CyrillicCrossesBetweenCp1251AndUtf8) {
    EXPECT_EQ(platform::cp1251ToUtf8(kPrivet1251), kPrivetUtf8);
    EXPECT_EQ(platform::utf8ToCp1251(kPrivetUtf8), kPrivet1251);
    // Plain ASCII text, backslashes included, must come back byte for byte.
    EXPECT_EQ(platform::utf8ToCp1251("C:\\Store\\"), "C:\\Store\\");
}

TEST(CodePages, OemToAnsiKeepsTheLengthAndConvertsCyrillic) {
    EXPECT_EQ(platform::oemToAnsi(kPrivet866), kPrivet1251);
    // Byte 0 is left out, so the string holds 255 bytes; the check below needs only the output
    // length to equal the input length, not any particular bytes.
    const std::string everyByte = [] {
        std::string s;
        for (int c = 1; c < 256; ++c)
            s.push_back(static_cast<char>(c));
        return s;
    }();
    EXPECT_EQ(platform::oemToAnsi(everyByte).size(), everyByte.size());
}

TEST(CodePages, UnconvertibleInputBecomesAPlaceholderInsteadOfFailing) {
    // A character CP1251 lacks, malformed UTF-8 and a cut-off sequence.
    EXPECT_EQ(platform::utf8ToCp1251("a\xE2\x82\xAC"
                                     "b"),
              "a\x88"
              "b"); // the euro sign exists in CP1251
    // A bad sequence costs one '?' however long it is, so this three-byte character shrinks to a
    // single byte.
    EXPECT_EQ(platform::utf8ToCp1251("a\xE4\xB8\xAD"
                                     "b"),
              "a?b"); // a CJK character does not
    // A stray 0xFF that cannot start any UTF-8 sequence also becomes one '?'.
    EXPECT_EQ(platform::utf8ToCp1251("a\xFF"
                                     "b"),
              "a?b");
    // A lead byte cut off at the end of the input gives a trailing '?' rather than an error or a
    // dropped character.
    EXPECT_EQ(platform::utf8ToCp1251("ab\xD0"), "ab?");
    // CP1251 leaves 0x98 undefined.
    EXPECT_EQ(platform::cp1251ToUtf8("a\x98"
                                     "b"),
              "a\xEF\xBF\xBD"
              "b");
}

struct WildcardCase {
    const char* name;
    const char* pattern;
    bool matches;
};

class Wildcards : public testing::TestWithParam<WildcardCase> {};

// The streamed name and pattern label the failing row, since every row of the table runs under one
// test name.
TEST_P(Wildcards, MatchWithoutRegardToCase) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::wildcardMatchNoCase(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// Rows cover an empty match for *, an extra trailing extension that must fail, text before the
// literal start, Cyrillic letters that differ only in case, and ? needing exactly one character.
INSTANTIATE_TEST_SUITE_P(
    Table, Wildcards,
    testing::Values(WildcardCase{"Skin_Default.Ini", "Skin_*.Ini", true},
                    WildcardCase{"skin_blue.INI", "Skin_*.Ini", true}, WildcardCase{"Skin_.ini", "Skin_*.Ini", true},
                    WildcardCase{"Skin_Blue.ini.bak", "Skin_*.Ini", false},
                    WildcardCase{"MySkin_Blue.ini", "Skin_*.Ini", false}, WildcardCase{"A.ZIP", "*.ZIP", true},
                    WildcardCase{"a.zip", "*.ZIP", true}, WildcardCase{"a.zipx", "*.ZIP", false},
                    WildcardCase{"\xD0\x9F\xD0\xA0\xD0\x98.zip", "\xD0\xBF\xD1\x80\xD0\xB8.*", true}, // ПРИ ~ при
                    WildcardCase{"abc", "a?c", true}, WildcardCase{"ac", "a?c", false}, WildcardCase{"", "*", true}));

TEST(Names, CyrillicAndLatinCompareWithoutCase) {
    EXPECT_TRUE(platform::sameNameNoCase("Settings.Ini", "settings.ini"));
    EXPECT_TRUE(platform::sameNameNoCase("\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6")); // ЁЖ ~ ёж
    EXPECT_FALSE(platform::sameNameNoCase("Settings.ini", "Settings.in"));
}

TEST(Files, FindAndResolveIgnoreCase) {
    TempFolder folder;
    writeFile(folder / "Skin_Default.Ini", "x");
    writeFile(folder / "skin_blue.INI", "x");
    writeFile(folder / "readme.txt", "x");
    // Only the two matching names come back, spelled as they are on disk; they are sorted so the
    // comparison does not depend on the order findFiles returns them in.
    auto names = platform::findFiles(folder.path(), "Skin_*.Ini");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Skin_Default.Ini", "skin_blue.INI"}));

    EXPECT_EQ(platform::resolveNoCase(folder / "SKIN_DEFAULT.ini"), folder / "Skin_Default.Ini");
    // A name with no match on disk is returned as given rather than failing.
    EXPECT_EQ(platform::resolveNoCase(folder / "missing.ini"), folder / "missing.ini");
    // Unlike resolveNoCase, findFiles throws when the folder itself is missing.
    EXPECT_THROW(platform::findFiles(folder / "nope", "*"), std::filesystem::filesystem_error);
}

TEST(Files, SameFileByDiskIdentityOrByNameWithoutCase) {
    TempFolder folder;
    writeFile(folder / "a.zip", "x");
    // The same file reached through a '.' path component must be recognised as one file.
    EXPECT_TRUE(platform::sameFile(folder / "a.zip", folder / "." / "a.zip"));
    // Neither file exists, so only a case-blind comparison of the names can make these equal.
    EXPECT_TRUE(platform::sameFile(folder / "missing.zip", folder / "MISSING.ZIP"));
    EXPECT_FALSE(platform::sameFile(folder / "a.zip", folder / "b.zip"));
}

TEST(Files, AtomicWriteReplacesTheFileWhole) {
    TempFolder folder;
    writeFile(folder / "Settings.ini", "old");
    platform::writeFileAtomically(folder / "Settings.ini", "new content");
    EXPECT_EQ(readFile(folder / "Settings.ini"), "new content");
    // Counting the folder entries shows that no temporary file was left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";
}

TEST(Files, AFailedAtomicWriteLeavesTheEarlierFileAndNoDebris) {
    TempFolder folder;
    writeFile(folder / "Settings.ini", "old");
    // A file size limit makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 1024 bytes is far below the 64 KiB written next, so the write fails part way through.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(platform::writeFileAtomically(folder / "Settings.ini", std::string(64 * 1024, 'x')),
                 std::system_error);
    // The limit is restored before the checks so that no later code in the process stays capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(readFile(folder / "Settings.ini"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A missing parent folder must fail with system_error as well.
    EXPECT_THROW(platform::writeFileAtomically(folder / "no-such-folder" / "Settings.ini", "x"), std::system_error);
}

TEST(Environment, BlockHoldsTheVariablesInOemAndEndsWithAnEmptyString) {
    setenv("KORVALA_TEST_VAR", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 1); // Привет
    const std::string block = platform::environmentBlock();
    ASSERT_GE(block.size(), 2u);
    // The block ends in two zero bytes: the terminator of the last string and the empty string
    // that closes the block.
    EXPECT_EQ(block.substr(block.size() - 2), std::string("\0\0", 2));
    // The UTF-8 value set above must appear as CP866 bytes, followed by its zero so the match
    // covers the whole value.
    EXPECT_NE(block.find(std::string("KORVALA_TEST_VAR=") + kPrivet866 + '\0'), std::string::npos);
}

TEST(Folders, ProgramFolderHoldsTheRunningProgram) {
    // The test binary is named platform_tests, so the folder it runs from must contain that file.
    EXPECT_TRUE(std::filesystem::exists(platform::programFolder() / "platform_tests"));
    EXPECT_EQ(platform::defaultDownloadFolder().back(), platform::folderSeparator());
    EXPECT_EQ(platform::defaultStoreFolders().size(), 3u);
}

} // namespace

namespace {

TEST(Version, OwnProgramFileCarriesTheCompiledVersionOthersNone) {
    // The binary's own version must equal the KORVALA_FILE_VERSION macro it was built with; a
    // two-byte stub and a missing file both give the empty text instead of throwing.
    EXPECT_EQ(platform::fileVersion(platform::programFolder() / "platform_tests"), KORVALA_FILE_VERSION);
    TempFolder folder;
    writeFile(folder / "other.exe", "MZ");
    EXPECT_EQ(platform::fileVersion(folder / "other.exe"), "");
    EXPECT_EQ(platform::fileVersion(folder / "missing.exe"), "");
}

} // namespace
