#pragma once

#include "platform/report/Report.h"

#include <QString>
#include <QStringList>

#include <vector>

// The export formats as the windows offer them: caption, file-dialog filter and extensions.
namespace report {

struct ExportFormatInfo
{
    ExportFormat format;
    QString caption; // "PDF file"
    QStringList extensions; // without the dot; the first is the one proposed
};

// Every format, in the order the windows list them.
const std::vector<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);
// "PDF file (*.pdf)".
QString exportFilter(ExportFormat format);
// `path` with the format's first extension added unless it already ends in one of the format's.
QString withExportExtension(const QString &path, ExportFormat format);

} // namespace report
