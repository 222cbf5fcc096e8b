#pragma once

// Numeric codes carried by err::EngineError. The repair codes and OldVersion/InUse are the values
// callers react to; the others only need to be distinct and stable.
namespace db {

enum EngineCode : int {
    EndOfBlob = 8711,
    RecordChanged = 8708, // the row was changed or deleted by another user since it was read
    HeaderCorrupt = 8961,
    FileCorrupt = 8962,
    MemoCorrupt = 8963,
    IndexCorrupt = 8965,
    ReadError = 9217,
    WriteError = 9218,
    KeyViolation = 9729,
    InvalidBlobOffset = 9998,
    InvalidIndexDescription = 10023,
    InvalidBlobLength = 10029,
    Locked = 10258, // the database stayed busy past the busy timeout
    CannotOpen = 11009, // the data folder or database file cannot be opened
    TableMissing = 11010,
    InUse = 11013, // exclusive access refused: another copy holds the data folder
    InvalidField = 11020, // unknown field or index name
    WrongPassword = 11100, // encrypted values that the tables' password does not open
    InvalidFilter = 11949,
    SqlError = 11950,
    OldVersion = 12035,
};

} // namespace db
