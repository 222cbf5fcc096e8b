#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <QString>

// The template file: JSON text with a format name and version, readable and diffable. Reading
// checks the whole file before returning, so a caller that keeps its old template on an
// exception never sees half of a new one.
namespace report {

// The file's template. A file that cannot be opened, is not a template of ours, is of a newer
// version or is damaged raises err::FileOpenError "Cannot read report <file name>: <reason>".
Template loadTemplate(const QString &path);
// As loadTemplate, from the bytes of a file called `name`.
Template parseTemplate(const QByteArray &bytes, const QString &name);

QByteArray serializeTemplate(const Template &report);
// Writes the whole file or, raising err::FileCreateError, leaves the former one as it was.
void saveTemplate(const Template &report, const QString &path);

} // namespace report
