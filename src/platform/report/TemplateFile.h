#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

// The template file: JSON text with a format name and version, readable and diffable. Reading
// checks the whole file before returning, so a caller that keeps its old template on an
// exception never sees half of a new one.
namespace report {

// The largest length the file holds (positions, band heights, frame widths), in millimetres.
inline constexpr double kMaxTemplateLength = 10000;
// An object's geometry moved as a whole so that it lies within 0..kMaxTemplateLength on both
// axes, its size cut where it is larger; the file then holds it, and the band that grows to its
// bottom. A line keeps its direction.
QRectF movedWithinTemplateLimits(const QRectF &geometry);
// The same, its position kept where it is within the limits and its size cut instead.
QRectF cutToTemplateLimits(const QRectF &geometry);

// The file's template. A file that cannot be opened, is not a template of ours, is of a newer
// version or is damaged raises err::FileOpenError "Cannot read report <file name>: <reason>".
Template loadTemplate(const QString &path);
// As loadTemplate, from the bytes of a file called `name`.
Template parseTemplate(const QByteArray &bytes, const QString &name);

QByteArray serializeTemplate(const Template &report);
// Writes the whole file or, raising err::FileCreateError, leaves the former one as it was. A
// template that loadTemplate would refuse is refused here, with the reader's reason, and never
// written.
void saveTemplate(const Template &report, const QString &path);

} // namespace report
