// Writes the starter archive "data.pk_" into a program folder: every table of a data folder,
// empty, at its current structure, and a shared "Kestrova.Ini" with the default options; the
// folders of new sites are unpacked from it and start empty. When the program folder has no
// "Data/" yet, it is unpacked there too and filled with the sample school, so the program finds
// a data folder, and a school at work, when it runs from the build folder. An existing "Data/"
// is never touched.
//
//     make_starter_archive <program folder>

#include "engine/SampleSchool.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "platform/db/Database.h"
#include "platform/errors/Exceptions.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make_starter_archive: %s\n", qPrintable(message));
    return 1;
}

void writeDefaultSettings(const QString &work, const QString &dataDir)
{
    // The configuration object keeps its per-user folder under the home folder; point it into
    // the work folder so that building touches nobody's settings.
    qputenv("HOME", work.toUtf8());
    qputenv("XDG_CONFIG_HOME", (work + QStringLiteral("/config")).toUtf8());
    AppConfig = std::make_unique<TConfig>();
    AppDir = work + QStringLiteral("/app/");
    QDir().mkpath(AppDir);
    AppConfig->DataDir = dataDir;
    AppConfig->ReadOptions();
    QFile settings(dataDir + ConfigFileName);
    if (!settings.open(QIODevice::WriteOnly))
        throw err::FileCreateError(settings.errorString());
    settings.close();
    AppConfig->WriteOptions();
    AppConfig.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: make_starter_archive <program folder>"));
    const QString programDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir work;
    if (!work.isValid())
        return fail(work.errorString());
    const QString dataDir = work.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(dataDir);
    try {
        {
            db::Database database;
            database.setDirectory(dataDir);
            database.connect();
            engine::CreateDataTables(database);
        }
        writeDefaultSettings(work.path(), dataDir);
    } catch (const err::KesError &e) {
        return fail(e.message());
    }

    const QString archivePath = programDir + QStringLiteral("/data.pk_");
    const QString building = archivePath + QStringLiteral(".new");
    QFile::remove(building);
    archive::AddOptions options;
    const archive::Result added = archive::ZipArchive(building).add(
        {{dataDir + db::kDatabaseFileName, db::kDatabaseFileName},
         {dataDir + ConfigFileName, ConfigFileName}},
        options);
    if (!added.ok())
        return fail(added.message);
    QFile::remove(archivePath);
    if (!QFile::rename(building, archivePath))
        return fail(QStringLiteral("cannot write ") + archivePath);

    const QString programData = programDir + QStringLiteral("/Data");
    if (!QFileInfo::exists(programData)) {
        QDir().mkpath(programData);
        const archive::Result extracted = archive::ZipArchive(archivePath).extract(programData);
        if (!extracted.ok())
            return fail(extracted.message);
        try {
            db::Database database;
            database.setDirectory(programData + QLatin1Char('/'));
            database.connect();
            engine::MakeSampleSchool(database, engine::SampleSchoolDescription());
        } catch (const err::KesError &e) {
            QDir(programData).removeRecursively();
            return fail(e.message());
        }
    }
    return 0;
}
