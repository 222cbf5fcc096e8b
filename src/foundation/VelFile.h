#pragma once

#include <QString>
#include <QStringList>

// File and folder routines. A folder returned here ends with "/". Failures are reported in the
// routines' own message boxes (fixed English texts) or by the result, never by an exception.

// Appends `line` and CR LF to the text file (created when missing). 0xFFFF on success; on an
// input-output error the box "Could not access " + file name, caption "Access Error", and 0.
quint16 AppendLineToFile(const QString &fileName, const QString &line);

// Moves `source` to `dest`, replacing dest, copying across file systems; true on success.
bool MoveFileReplace(const QString &source, const QString &dest);

// Replaces the lines of `list` with the lines of the text file. When the file cannot be read a
// box with the error's message, caption "Exception", is shown and `list` stays as it was.
void LoadStringsGuarded(QStringList &list, const QString &fileName);

// The folder that stands in for the Windows folder: the user's application-data folder.
QString GetWindowsDir();

// The user's temporary folder.
QString GetTempDir();

// With `unique` 0: a new empty file in the temporary folder named "_QV" + a unique part +
// `extension`, created so that the name stays reserved (empty when it cannot be created).
// Callers that want another extension pass it here rather than renaming the result, so that the
// file they write is the one reserved. With another `unique`: the name formed from that number
// in hexadecimal, not created and not checked.
QString MakeTempFileName(quint16 unique, const QString &extension = QStringLiteral(".tmp"));

// The names (without extension) of the files and folders in `folder` matching the wildcard
// `mask`, sorted by name regardless of case and joined by CR LF; empty when none matches.
QString ListFileNames(const QString &folder, const QString &mask);

// The file name part of `path` cut before the first occurrence of its extension (the text from
// its last "."); a name without extension whole; empty for a path ending in "/".
QString ExtractFileBaseName(const QString &path);

// Deletes the files in `folder` matching the wildcard `mask`, ignoring any that cannot be
// deleted; folders are never removed. Nothing happens when `folder` is empty.
void DeleteMatchingFiles(const QString &folder, const QString &mask);

// `path` trimmed, with a trailing "/" added when missing; an empty or blank path gives "/".
QString NormalizeDir(const QString &path);
