/*
 * Tests the installation settings file. When the file is missing, reading the settings writes one
 * holding the defaults; when it exists, its values replace those defaults. Its mail password key
 * is then used by the configuration to scramble the stored mail password.
 */
#include "foundation/Installation.h"
#include "foundation/Config.h"
#include "foundation/EncryptIt.h"

#include "SettingsFixture.h"

namespace {

using InstallationFile = SettingsFixture;

TEST_F(InstallationFile, IsWrittenWithItsDefaultsWhenMissing)
{
    const InstallationSettings &settings = Installation();
    EXPECT_EQ(settings.TablesPassword, QStringLiteral("plinkot"));
    EXPECT_EQ(settings.DefaultHostAddress, QStringLiteral("mail"));
    const QByteArray stored = readFile(appDir() + InstallationFileName);
    EXPECT_TRUE(stored.contains("TablesPassword=plinkot\n"));
    EXPECT_TRUE(stored.contains("InitialAdminPassword=admin\n"));
    EXPECT_TRUE(stored.contains("SupportMailbox=support@velmora.example\n"));
    EXPECT_TRUE(stored.contains("MailPasswordKey=" + QByteArray::number(settings.MailPasswordKey)));
    EXPECT_TRUE(stored.contains("SecurityFileKey=" + QByteArray::number(settings.SecurityFileKey)));
}

TEST_F(InstallationFile, ItsValuesReplaceTheDefaultsAndTheMailKeyDecidesWhatReadsBack)
{
    // Only some keys are written, so the others, such as the home page, must still come from the
    // defaults.
    writeFile(appDir() + InstallationFileName,
              "[Installation]\nTablesPassword=other\nDefaultHostAddress=smtp.lan\n"
              "[Scrambler]\nMailPasswordKey=4660\n");
    EXPECT_EQ(Installation().TablesPassword, QStringLiteral("other"));
    EXPECT_EQ(Installation().MailPasswordKey, 4660);
    EXPECT_EQ(Installation().MakerHomePage, QStringLiteral("https://www.velmora.example/"));

    // An empty configuration file makes the mail host fall back to the installation's default host
    // address.
    writeFile(dataDir() + ConfigFileName, {});
    AppConfig->ReadOptions();
    EXPECT_EQ(AppConfig->Mail->HostAddress, QStringLiteral("smtp.lan"));
    // Writing the options stores this password scrambled under MailPasswordKey and hex-encoded
    // behind a {hex} prefix.
    AppConfig->Mail->EMailPassword = QStringLiteral("pw");
    AppConfig->WriteOptions();
    // "pw" scrambled under 4660 (0x1234).
    EXPECT_TRUE(readFile(dataDir() + ConfigFileName)
                    .contains("EMailPassword={hex}" + Encrypt("pw", 0x1234).toHex()));
}

} // namespace
