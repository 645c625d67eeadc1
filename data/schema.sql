-- The catalogue: five tables. Column names compare without regard to case,
-- as the program's code writes several of them in more than one form.
PRAGMA journal_mode = WAL;

CREATE TABLE Programs (
  ProgramCode INTEGER PRIMARY KEY AUTOINCREMENT,
  Name        TEXT NOT NULL DEFAULT '',
  Category    TEXT,
  FileName1   TEXT NOT NULL DEFAULT '',
  FileName2   TEXT,
  FileName3   TEXT,
  FileName4   TEXT,
  MachineType INTEGER DEFAULT 1,
  Basic       INTEGER NOT NULL DEFAULT 0,
  Description TEXT,
  Video       INTEGER NOT NULL DEFAULT 262,
  Memory      INTEGER NOT NULL DEFAULT 48,
  Artifact    INTEGER NOT NULL DEFAULT 0,
  Stretch     INTEGER NOT NULL DEFAULT 0,
  Type        INTEGER,
  TabNumber   INTEGER,
  CRC         TEXT,
  Rating      INTEGER DEFAULT 0
);
-- The program list reads a category's rows in name order from the first index
-- alone; "Total:" counts a category's rows in the second. ORVALLE_NOCASE is
-- the program's own collation (case folded for every letter): tools without
-- it can read the catalogue, but not change Programs while these indexes are
-- there. The program makes them again when they are missing.
CREATE INDEX ProgramsList ON Programs (Category COLLATE ORVALLE_NOCASE, Name COLLATE ORVALLE_NOCASE, ProgramCode, FileName1);
CREATE INDEX ProgramsByCategory ON Programs (Category COLLATE ORVALLE_NOCASE);
CREATE INDEX ProgramsByTabNumber ON Programs (TabNumber);
CREATE INDEX ProgramsByCRC ON Programs (TabNumber, CRC);

CREATE TABLE Tabs (
  TabCode   INTEGER PRIMARY KEY,
  TabName   TEXT,
  TabSource TEXT
);

CREATE TABLE Cartridges (
  CartCode INTEGER PRIMARY KEY AUTOINCREMENT,
  CartName TEXT NOT NULL,
  CartPath TEXT
);

CREATE TABLE Config (
  WindowsVersion TEXT NOT NULL,
  AtariDir       TEXT NOT NULL
);

CREATE TABLE DiskFiles (
  Filename TEXT,
  CRC      TEXT,
  IsNew    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX DiskFilesByCRC ON DiskFiles (CRC);
