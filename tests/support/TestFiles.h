#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

// The whole file; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes (replacing) the file; a file that cannot be written fails the running test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The text of a PDF file as pdftotext lays it out; empty when it cannot be read.
inline QString pdfText(const QString &pdf)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return reader.waitForFinished(30000) ? QString::fromUtf8(reader.readAllStandardOutput())
                                         : QString();
}

// Copies the shipped report template `name` (the template extension added) into the folder
// "Reports/" of the program folder `appDir`, as the build installs it.
inline void installShippedReport(const QString &appDir, const QString &name)
{
    QDir().mkpath(appDir + QStringLiteral("Reports"));
    const QString target = appDir + QStringLiteral("Reports/") + name + report::kTemplateExtension;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports/") + name
                                + report::kTemplateExtension,
                            target));
}

} // namespace testing_support
