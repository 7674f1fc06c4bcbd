-- Dictionaries: seasons, modules and disciplines, lesson sub-kinds, product kinds, mark sources.
-- Statements end with ';' at the end of a line; lines starting with '--' are comments.

CREATE TABLE edu_Season (
    SeasonID INTEGER PRIMARY KEY,
    YearIn   INTEGER NOT NULL,
    MonthIn  INTEGER NOT NULL
);

CREATE TABLE edu_ModDiscip (
    ModDiscipID INTEGER PRIMARY KEY,
    Code        TEXT NOT NULL,
    Name        TEXT NOT NULL
);

CREATE TABLE edu_ModDiscipVersion (
    ModDiscipVersionID INTEGER PRIMARY KEY,
    ModDiscipID        INTEGER NOT NULL REFERENCES edu_ModDiscip (ModDiscipID)
);

CREATE TABLE edu_ModuleName (
    ModuleNameID INTEGER PRIMARY KEY,
    Name         TEXT NOT NULL
);

CREATE TABLE edu_Module (
    ModuleID           INTEGER PRIMARY KEY,
    ModDiscipVersionID INTEGER NOT NULL REFERENCES edu_ModDiscipVersion (ModDiscipVersionID),
    ModuleNameID       INTEGER NOT NULL REFERENCES edu_ModuleName (ModuleNameID)
);

CREATE TABLE edu_LessonSubkind (
    LessonSubkindID INTEGER PRIMARY KEY,
    Name            TEXT NOT NULL
);

CREATE TABLE ctg_TPKind (
    TPKindID INTEGER PRIMARY KEY,
    Name     TEXT NOT NULL
);

-- MarkSourceID appears in no other table, so a statement may name it without its table.
CREATE TABLE edu_LessonMarkSourceMap (
    LessonMarkSourceMapID INTEGER PRIMARY KEY,
    LessonSubkindID       INTEGER NOT NULL,
    MarkSourceID          INTEGER NOT NULL
);

INSERT INTO edu_Season (SeasonID, YearIn, MonthIn) VALUES
    (1, 2012, 2),
    (2, 2012, 9),
    (3, 2013, 2),
    (4, 2013, 9);

INSERT INTO edu_ModDiscip (ModDiscipID, Code, Name) VALUES
    (1, 'ЭКТ', 'Экономическая теория'),
    (2, 'МНЖ', 'Менеджмент'),
    (3, 'ТГП', 'Теория государства и права');

INSERT INTO edu_ModDiscipVersion (ModDiscipVersionID, ModDiscipID) VALUES
    (1, 1),
    (2, 2),
    (3, 3);

INSERT INTO edu_ModuleName (ModuleNameID, Name) VALUES
    (1, 'Микроэкономика'),
    (2, 'Макроэкономика'),
    (3, 'Основы менеджмента'),
    (4, 'Теория государства');

INSERT INTO edu_Module (ModuleID, ModDiscipVersionID, ModuleNameID) VALUES
    (1, 1, 1),
    (2, 1, 2),
    (3, 2, 3),
    (4, 3, 4);

INSERT INTO edu_LessonSubkind (LessonSubkindID, Name) VALUES
    (1, 'Лекция'),
    (7, 'Тестирование'),
    (33, 'Слайд-лекция'),
    (62, 'Рабочий учебник'),
    (68, 'Рабочий учебник (СР)'),
    (99, 'Слайд-лекция (СР)'),
    (103, 'Лекция (СР)');

INSERT INTO ctg_TPKind (TPKindID, Name) VALUES
    (1, 'Электронный продукт'),
    (2, 'Печатный продукт');

INSERT INTO edu_LessonMarkSourceMap (LessonMarkSourceMapID, LessonSubkindID, MarkSourceID) VALUES
    (1, 33, 4),
    (2, 62, 4),
    (3, 1, 2);
