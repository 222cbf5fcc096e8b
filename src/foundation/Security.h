#pragma once

#include <QString>

#include <memory>

// The security store: whether login security is on for the data folder and who is logged in.
// The switch and the code live in the one-record file "kesvo.obj" of the data folder, shared by
// every copy of the program that uses the folder.
class TSecure
{
public:
    bool Enabled = false;
    QString UserName; // the logged-in login name; never stored
    QString Code; // at most six characters, carried from the file and back unchanged
};

// Created by TConfig::Load, freed by the configuration's destructor without being saved.
extern std::unique_ptr<TSecure> Secure;

// The file's one record, 13 bytes with no header. Lengths above a field's size (a damaged file)
// are read as the field's size.
struct SecurityRecord
{
    quint8 VersionLength;
    char Version[4];
    quint8 Enabled; // 0 = off, anything else = on
    quint8 CodeLength;
    char Code[6];
};
static_assert(sizeof(SecurityRecord) == 13);

inline const QString SecurityFileName = QStringLiteral("kesvo.obj");

// Creates the security file of `folder` (the data folder when empty) with version "1.00",
// security off and a code of five characters.
void CreateSecurityFile(const QString &folder = {});
// Makes sure the data folder holds the security file: moves the program folder's old copy there
// when the data folder has none, else creates one.
void EnsureSecurityFile();
// Reads the data folder's file into Secure. A file that cannot be read whole (missing, too short,
// held by a copy that is writing it) turns security on and keeps the previous code, so that a
// login is asked for.
void LoadSecurity(TSecure &Secure);
// Writes Enabled and the first six characters of Code over the stored record; the stored version
// and any bytes after the record stay as they are.
void SaveSecurity(const TSecure &Secure);
