#pragma once

#include <QString>
#include <QStringList>

// Saves `lines` as the text file `path`, each line ended by CR LF, written whole or not at all.
// A failure shows the box captioned "Write error" with the error's message; the caller goes on.
void WriteTextLines(const QString &path, const QStringList &lines);
