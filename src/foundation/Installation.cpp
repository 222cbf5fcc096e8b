/*
 * Supplies installation-wide settings from a profile file in the program folder, writing the
 * defaults first when that file is missing. Two tables map each setting to its member pointer, key
 * and default, so read and writeDefaults cover the same keys with one loop per table. Installation
 * caches the result and reads the file again whenever AppDir differs from the folder it last read
 * from.
 */
#include "foundation/Installation.h"

#include "foundation/Config.h"
#include "platform/ini/ProfileFile.h"

#include <QFileInfo>

#include <optional>

namespace {

const QString kSection = QStringLiteral("Installation");
const QString kKeysSection = QStringLiteral("Scrambler");

// A key's field, its name in the file and its default, for strings and the two 16-bit keys alike.
struct TextSetting
{
    QString InstallationSettings::*field;
    const char *key;
    const char *defaultValue;
};
struct KeySetting
{
    quint16 InstallationSettings::*field;
    const char *key;
    quint16 defaultValue;
};

const TextSetting kTexts[] = {
    {&InstallationSettings::TablesPassword, "TablesPassword", "plinkot"},
    {&InstallationSettings::InitialAdminPassword, "InitialAdminPassword", "admin"},
    {&InstallationSettings::ProductWebPage, "ProductWebPage",
     "https://www.velmora.example/kestrova/"},
    {&InstallationSettings::MakerHomePage, "MakerHomePage", "https://www.velmora.example/"},
    {&InstallationSettings::SupportMailbox, "SupportMailbox", "support@velmora.example"},
    {&InstallationSettings::DefaultHostAddress, "DefaultHostAddress", "mail"},
};
const KeySetting kKeys[] = {
    {&InstallationSettings::MailPasswordKey, "MailPasswordKey", 0x4B7D},
    {&InstallationSettings::SecurityFileKey, "SecurityFileKey", 0x2E93},
};

InstallationSettings read(ini::ProfileFile &file)
{
    const ini::ProfileDocument document = file.load();
    InstallationSettings settings;
    for (const TextSetting &s : kTexts)
        settings.*s.field
            = document.readString(kSection, QLatin1String(s.key), QLatin1String(s.defaultValue));
    for (const KeySetting &s : kKeys)
        settings.*s.field = static_cast<quint16>(
            document.readInteger(kKeysSection, QLatin1String(s.key), s.defaultValue));
    return settings;
}

// A program folder that cannot be written (a system-wide installation) keeps the defaults in
// memory; the program works the same.
void writeDefaults(ini::ProfileFile &file)
{
    try {
        for (const TextSetting &s : kTexts)
            file.writeString(kSection, QLatin1String(s.key), QLatin1String(s.defaultValue));
        for (const KeySetting &s : kKeys)
            file.writeInteger(kKeysSection, QLatin1String(s.key), s.defaultValue);
    } catch (const ini::WriteError &) {
    }
}

} // namespace

const InstallationSettings &Installation()
{
    static QString loadedFrom;
    static std::optional<InstallationSettings> settings;
    if (!settings || loadedFrom != AppDir) {
        ini::ProfileFile file(AppDir + InstallationFileName);
        // Defaults are written only when the file is missing. A file that lacks some keys is read
        // with the defaults for those keys but is not completed.
        if (!QFileInfo::exists(file.path()))
            writeDefaults(file);
        // The file is read even right after writing it, so the defaults come back through the same
        // path; a failed write still yields the table defaults.
        settings = read(file);
        loadedFrom = AppDir;
    }
    return *settings;
}
