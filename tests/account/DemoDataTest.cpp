// The demo institution's central database: five SQLite files, made once, with a seed the program can use.
#include "CentralFixture.h"

#include "shell/Failure.h"

#include <gtest/gtest.h>

#include <QSet>

namespace korvala::institution {
namespace {

using testing::CentralDatabaseFixture;
using testing::DirectDatabase;

// SetUp has already created the demo databases in a new temporary folder for each test.
class DemoData : public CentralDatabaseFixture {};

// directory_iterator is not recursive, so this checks that exactly the five .sqlite files sit at
// the top of the folder, with no journal or other file beside them.
TEST_F(DemoData, MakesOneFilePerCentralDatabaseAndNothingElse) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"ZarvikToolKit.sqlite", "dbCurriculum.sqlite", "dbExtraction.sqlite",
                                            "dbDictionary.sqlite", "dbCatalog.sqlite"}));
}

// The temporary DirectDatabase closes at the end of its statement, before creation runs again. The
// inserted row must survive, so the count is 2 (one seeded row plus 'kept'). The deleted dbCatalog
// file must be rebuilt with its 8 TrainingProduct rows.
TEST_F(DemoData, LeavesExistingFilesAsTheyAre) {
    DirectDatabase(m_folder, QStringLiteral("ZarvikToolKit"))
        .exec(QStringLiteral("INSERT INTO StudentLogin (Login, Password) VALUES ('kept', 'x')"));
    std::filesystem::remove(central::embeddedDatabaseFile(m_folder, QStringLiteral("dbCatalog")));

    createDemoDatabases(m_folder);

    EXPECT_EQ(DirectDatabase(m_folder, QStringLiteral("ZarvikToolKit"))
                  .scalar(QStringLiteral("SELECT count(*) FROM StudentLogin"))
                  .toInt(),
              2);
    EXPECT_EQ(DirectDatabase(m_folder, QStringLiteral("dbCatalog"))
                  .scalar(QStringLiteral("SELECT count(*) FROM TrainingProduct"))
                  .toInt(),
              8);
}

// Each listed table must appear exactly once in that file's sqlite_master.
TEST_F(DemoData, EveryTableTheProgramReadsExists) {
    const std::pair<const char*, QStringList> tables[] = {
        {"ZarvikToolKit", {"StudentLogin", "StudentLog"}},
        {"dbCurriculum", {"Curriculum", "Version", "VersionBySeason", "SeasonSemesterMap"}},
        {"dbExtraction", {"Extraction", "DistribModule", "Lesson", "TPLesson"}},
        {"dbDictionary",
         {"edu_Season", "edu_Module", "edu_ModDiscipVersion", "edu_ModDiscip", "edu_ModuleName", "edu_LessonSubkind",
          "ctg_TPKind", "edu_LessonMarkSourceMap"}},
        {"dbCatalog", {"UseProduct", "TrainingProduct", "TPCheck", "FileInfo"}},
    };
    for (const auto& [database, names] : tables) {
        DirectDatabase db(m_folder, QString::fromLatin1(database));
        for (const QString& table : names)
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                {table})
                          .toInt(),
                      1)
                << database << "." << table.toStdString();
    }
}

// The registration code must differ from the demo account's statement code and exist once in
// VersionBySeason. No StudentLogin row may use it as its group.
TEST_F(DemoData, RegistrationCodeIsKnownAndFree) {
    const QString code = QString::fromStdString(registrationCode());
    EXPECT_NE(code.toStdString(), demoAccount().statementCode);
    EXPECT_EQ(DirectDatabase(m_folder, QStringLiteral("dbCurriculum"))
                  .scalar(QStringLiteral("SELECT count(*) FROM VersionBySeason WHERE Code = ?"), {code})
                  .toInt(),
              1);
    EXPECT_EQ(DirectDatabase(m_folder, QStringLiteral("ZarvikToolKit"))
                  .scalar(QStringLiteral("SELECT count(*) FROM StudentLogin WHERE StudentGroup = ?"), {code})
                  .toInt(),
              0);
}

// The demo statement's lessons reach products with archive sizes in two seasons, through the same joins the
// store scan makes.
TEST_F(DemoData, DemoStatementNeedsProductsInTwoSeasons) {
    // Attaching the other three files under their own names lets one query join across them with
    // qualified names. Unqualified tables come from dbExtraction.
    DirectDatabase db(m_folder, QStringLiteral("dbExtraction"));
    for (const char* other : {"dbCurriculum", "dbDictionary", "dbCatalog"})
        db.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(other)),
                {QString::fromStdU16String(central::embeddedDatabaseFile(m_folder, QLatin1String(other)).u16string())});
    // The query follows the statement code through extraction, module and lesson to products that
    // have a FileInfo row. The season key is YearIn-MonthIn without padding, for example 2013-9.
    QSqlQuery rows = db.exec(QStringLiteral(R"(
        SELECT CAST(s.YearIn AS TEXT) || '-' || CAST(s.MonthIn AS TEXT) AS Season, tp.TPID, fi.FileSize
        FROM dbCurriculum.VersionBySeason vbs
        JOIN Extraction e ON e.VersionID = vbs.VersionID
        JOIN dbCurriculum.SeasonSemesterMap ssm
             ON ssm.CurSeasonID = e.SeasonID AND ssm.SemesterID = e.SemesterID AND ssm.SetSeasonID = vbs.StartSeasonID
        JOIN dbDictionary.edu_Season s ON s.SeasonID = e.SeasonID
        JOIN DistribModule dm ON dm.ExtractionID = e.ExtractionID
        JOIN Lesson l ON l.DistribModuleID = dm.DistribModuleID
        JOIN TPLesson tpl ON tpl.LessonID = l.LessonID
        JOIN dbCatalog.UseProduct up ON up.UseProductID = tpl.UseProductID
        JOIN dbCatalog.TrainingProduct tp ON tp.TPID = up.TPID
        JOIN dbCatalog.FileInfo fi ON fi.TPID = tp.TPID AND fi.FileTypeID = 1
        WHERE vbs.Code = ? AND l.LessonSubkindID IN (33, 62, 1))"),
                             {QString::fromStdString(demoAccount().statementCode)});
    QSet<QString> seasons;
    QSet<qint64> products;
    // Every matched product file must report a positive size.
    while (rows.next()) {
        seasons.insert(rows.value(0).toString());
        products.insert(rows.value(1).toLongLong());
        EXPECT_GT(rows.value(2).toLongLong(), 0);
    }
    // The rows must span exactly these two seasons and at least three distinct products.
    EXPECT_EQ(seasons, (QSet<QString>{QStringLiteral("2013-2"), QStringLiteral("2013-9")}));
    EXPECT_GE(products.size(), 3);
}

// Creating under /proc, where no folder can be made, must throw Failure.
TEST(DemoDataFolder, UnwritableFolderFails) {
    EXPECT_THROW(createDemoDatabases("/proc/korvala-no-such-folder"), Failure);
}

} // namespace
} // namespace korvala::institution
