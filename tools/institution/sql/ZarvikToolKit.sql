-- The program's own database: student accounts and the server event log.
-- Statements end with ';' at the end of a line; lines starting with '--' are comments.

CREATE TABLE StudentLogin (
    LoginID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Login            TEXT NOT NULL,
    Password         TEXT NOT NULL,
    FIO              TEXT NOT NULL DEFAULT '',
    Contract         TEXT NOT NULL DEFAULT '',
    StudentGroup     TEXT NOT NULL DEFAULT '',
    Email            TEXT,
    LoginDC          TEXT,
    PasswordDC       TEXT,
    CommentDC        TEXT,
    TimeExpiredDC    DATETIME,
    DateCreateRecord DATETIME NOT NULL DEFAULT (datetime('now','localtime')),
    DateLastUpdate   DATETIME NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IX_StudentLogin_Login ON StudentLogin (Login);

CREATE TABLE StudentLog (
    LogID    INTEGER PRIMARY KEY AUTOINCREMENT,
    UserID   INTEGER NOT NULL DEFAULT 0,
    LogDate  DATETIME NOT NULL DEFAULT (datetime('now','localtime')),
    LogText  TEXT,
    UserForm TEXT,
    Program  TEXT,
    IP       TEXT
);

-- The demo student: no hub description of its own, so the program shows the statement code there.
INSERT INTO StudentLogin (Login, Password, FIO, Contract, StudentGroup, LoginDC, PasswordDC, CommentDC, TimeExpiredDC)
VALUES ('demo', 'Demo-2013', 'Демонстрационный Студент Иванович', '07700070707001', 'ЭД-12-09',
        '[STD]demo', 'q7Rm2xKp9T', NULL, datetime('now','localtime','+184 days'));
