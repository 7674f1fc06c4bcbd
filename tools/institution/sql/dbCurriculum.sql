-- Curricula, their versions, the statement codes of the versions by start season, and which semester of a
-- version a student who started in one season studies in another.
-- Statements end with ';' at the end of a line; lines starting with '--' are comments.

CREATE TABLE Curriculum (
    CurriculumID INTEGER PRIMARY KEY,
    Name         TEXT NOT NULL
);

CREATE TABLE Version (
    VersionID    INTEGER PRIMARY KEY,
    CurriculumID INTEGER NOT NULL REFERENCES Curriculum (CurriculumID),
    Name         TEXT NOT NULL
);

CREATE TABLE VersionBySeason (
    VersionBySeasonID INTEGER PRIMARY KEY,
    VersionID         INTEGER NOT NULL REFERENCES Version (VersionID),
    Code              TEXT NOT NULL,
    StartSeasonID     INTEGER NOT NULL
);
CREATE INDEX IX_VersionBySeason_Code ON VersionBySeason (Code);

CREATE TABLE SeasonSemesterMap (
    SeasonSemesterMapID INTEGER PRIMARY KEY,
    SetSeasonID         INTEGER NOT NULL,
    CurSeasonID         INTEGER NOT NULL,
    SemesterID          INTEGER NOT NULL
);

INSERT INTO Curriculum (CurriculumID, Name) VALUES
    (1, 'Экономика и управление (демо)'),
    (2, 'Юриспруденция (демо)');

INSERT INTO Version (VersionID, CurriculumID, Name) VALUES
    (1, 1, 'Экономика и управление, версия 2012'),
    (2, 2, 'Юриспруденция, версия 2013');

-- Seasons (dbDictionary.edu_Season): 1 = 2012-2, 2 = 2012-9, 3 = 2013-2, 4 = 2013-9.
INSERT INTO VersionBySeason (VersionBySeasonID, VersionID, Code, StartSeasonID) VALUES
    (1, 1, 'ЭД-12-09', 2),
    (2, 2, 'ЮД-13-02', 3);

INSERT INTO SeasonSemesterMap (SeasonSemesterMapID, SetSeasonID, CurSeasonID, SemesterID) VALUES
    (1, 2, 3, 2),
    (2, 2, 4, 3),
    (3, 3, 3, 1),
    (4, 3, 4, 2),
    (5, 1, 3, 3);
