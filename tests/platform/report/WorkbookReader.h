#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace reporttest {

// The workbook as a reader from outside sees it: "sheets", "title", the first sheet's "rows" of
// values and the "widths" of its columns A, B, ... as far as it has any.
inline QJsonObject readWorkbook(const QString &file)
{
    QProcess python;
    // The reader is a Debian package, installed for the system's own interpreter.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, openpyxl\n"
                                 "from openpyxl.utils import get_column_letter\n"
                                 "book = openpyxl.load_workbook(sys.argv[1])\n"
                                 "sheet = book.active\n"
                                 "widths = [sheet.column_dimensions[get_column_letter(c)].width"
                                 " for c in range(1, sheet.max_column + 1)]\n"
                                 "print(json.dumps({'sheets': book.sheetnames,"
                                 " 'title': book.properties.title,"
                                 " 'rows': [list(r) for r in sheet.iter_rows(values_only=True)],"
                                 " 'widths': widths}))"),
                  file});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace reporttest
