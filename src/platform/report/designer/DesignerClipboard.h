#pragma once

#include "platform/report/Template.h"

#include <vector>

class QMimeData;

// Objects on the clipboard, as the text of a template whose one band holds them, so a copy
// pastes into another designer window, or after the template was closed, unchanged.
namespace report {

inline const QString kObjectsMimeType = QStringLiteral("application/x-kestrova-report-objects");

QMimeData *objectsMimeData(const std::vector<ReportObject> &objects);
// The objects `mime` carries; none when it carries none or their text is damaged.
std::vector<ReportObject> objectsFromMime(const QMimeData &mime);

} // namespace report
