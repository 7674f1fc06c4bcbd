-- The catalogue: training products, their use in lessons, their checks and the sizes of their archives.
-- Statements end with ';' at the end of a line; lines starting with '--' are comments.

CREATE TABLE TrainingProduct (
    TPID     INTEGER PRIMARY KEY,
    TPCode   TEXT NOT NULL,
    TPKindID INTEGER NOT NULL,
    Name     TEXT NOT NULL
);

CREATE TABLE UseProduct (
    UseProductID INTEGER PRIMARY KEY,
    TPID         INTEGER NOT NULL REFERENCES TrainingProduct (TPID)
);

CREATE TABLE TPCheck (
    TPCheckID INTEGER PRIMARY KEY,
    TPID      INTEGER NOT NULL REFERENCES TrainingProduct (TPID),
    CheckDate DATETIME NOT NULL DEFAULT (datetime('now','localtime'))
);

-- FileTypeID and FileSize appear in no other table, so a statement may name them without their table.
-- FileTypeID 1 is the product archive; the archive of product TPID is named TPID + ".zip".
CREATE TABLE FileInfo (
    FileInfoID INTEGER PRIMARY KEY,
    TPID       INTEGER NOT NULL REFERENCES TrainingProduct (TPID),
    FileTypeID INTEGER NOT NULL,
    FileSize   INTEGER NOT NULL
);

INSERT INTO TrainingProduct (TPID, TPCode, TPKindID, Name) VALUES
    (100101, 'СЛ-ЭКТ-01', 1, 'Микроэкономика. Слайд-лекция 1'),
    (100102, 'РУ-ЭКТ-01', 1, 'Микроэкономика. Рабочий учебник 1'),
    (100103, 'СЛ-ЭКТ-02С', 1, 'Микроэкономика. Слайд-лекция 2 (СР)'),
    (100104, 'ЛК-ЭКТ-03', 1, 'Макроэкономика. Лекция 1'),
    (100105, 'ТС-ЭКТ-03', 1, 'Макроэкономика. Тест 2'),
    (100106, 'СЛ-МНЖ-01', 1, 'Основы менеджмента. Слайд-лекция 1'),
    (100107, 'РУ-МНЖ-01С', 1, 'Основы менеджмента. Рабочий учебник 1 (СР)'),
    (100108, 'СЛ-ТГП-01', 1, 'Теория государства. Слайд-лекция 1');

INSERT INTO UseProduct (UseProductID, TPID) VALUES
    (1, 100101),
    (2, 100102),
    (3, 100103),
    (4, 100104),
    (5, 100105),
    (6, 100106),
    (7, 100107),
    (8, 100108);

-- Product 100101 was checked twice.
INSERT INTO TPCheck (TPCheckID, TPID) VALUES
    (1, 100101),
    (2, 100101),
    (3, 100106);

-- Sizes in bytes; FileTypeID 2 rows are other files of a product, not its archive.
INSERT INTO FileInfo (FileInfoID, TPID, FileTypeID, FileSize) VALUES
    (1, 100101, 1, 15728640),
    (2, 100102, 1, 8388608),
    (3, 100103, 1, 5242880),
    (4, 100104, 1, 31457280),
    (5, 100105, 1, 1048576),
    (6, 100106, 1, 12582912),
    (7, 100107, 1, 6291456),
    (8, 100108, 1, 20971520),
    (9, 100101, 2, 4096),
    (10, 100106, 2, 2048);
