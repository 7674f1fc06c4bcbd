-- Extractions: the modules and lessons that a curriculum version gives in a season and semester, and the
-- training products of the lessons.
-- Statements end with ';' at the end of a line; lines starting with '--' are comments.

CREATE TABLE Extraction (
    ExtractionID INTEGER PRIMARY KEY,
    VersionID    INTEGER NOT NULL,
    SeasonID     INTEGER NOT NULL,
    SemesterID   INTEGER NOT NULL
);

CREATE TABLE DistribModule (
    DistribModuleID INTEGER PRIMARY KEY,
    ExtractionID    INTEGER NOT NULL REFERENCES Extraction (ExtractionID),
    ModuleID        INTEGER NOT NULL
);

CREATE TABLE Lesson (
    LessonID        INTEGER PRIMARY KEY,
    DistribModuleID INTEGER NOT NULL REFERENCES DistribModule (DistribModuleID),
    LessonSubkindID INTEGER NOT NULL,
    LessonNumber    INTEGER NOT NULL
);

CREATE TABLE TPLesson (
    TPLessonID   INTEGER PRIMARY KEY,
    LessonID     INTEGER NOT NULL REFERENCES Lesson (LessonID),
    UseProductID INTEGER NOT NULL
);

-- Version 1 (ЭД-12-09, started 2012-9): semester 2 in 2013-2, semester 3 in 2013-9.
-- Extraction 4 is semester 3 in 2013-2, which no student of that start season studies.
INSERT INTO Extraction (ExtractionID, VersionID, SeasonID, SemesterID) VALUES
    (1, 1, 3, 2),
    (2, 1, 4, 3),
    (3, 2, 3, 1),
    (4, 1, 3, 3);

INSERT INTO DistribModule (DistribModuleID, ExtractionID, ModuleID) VALUES
    (1, 1, 1),
    (2, 1, 2),
    (3, 2, 3),
    (4, 3, 4),
    (5, 4, 1);

-- Lesson sub-kinds: 1, 33, 62 lectures, slide lectures, workbooks; 103, 99, 68 their independent-work
-- variants; 7 a test, which has no product archive to fetch.
INSERT INTO Lesson (LessonID, DistribModuleID, LessonSubkindID, LessonNumber) VALUES
    (1, 1, 33, 1),
    (2, 1, 62, 1),
    (3, 1, 99, 2),
    (4, 2, 1, 1),
    (5, 2, 7, 2),
    (6, 3, 33, 1),
    (7, 3, 68, 1),
    (8, 4, 33, 1),
    (9, 4, 62, 2),
    (10, 5, 33, 1);

-- Lesson 9 has no product yet.
INSERT INTO TPLesson (TPLessonID, LessonID, UseProductID) VALUES
    (1, 1, 1),
    (2, 2, 2),
    (3, 3, 3),
    (4, 4, 4),
    (5, 5, 5),
    (6, 6, 6),
    (7, 7, 7),
    (8, 8, 8),
    (9, 10, 1);
