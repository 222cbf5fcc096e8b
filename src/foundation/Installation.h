#pragma once

#include <QString>

// Settings of the installation: values that belong to one installed copy of the program rather
// than to a user or a data folder. They live in "Installation.Ini" in the program folder
// (AppDir); a missing file is written with the defaults on first use, so an administrator finds
// every setting there to change.
struct InstallationSettings
{
    QString TablesPassword; // password of the encrypted tables of a data folder
    QString InitialAdminPassword; // given to the "Administrator" login when the table has none
    QString ProductWebPage;
    QString MakerHomePage;
    QString SupportMailbox; // receives e-mailed data backups
    QString DefaultHostAddress; // SMTP host until the shared settings name one
    quint16 MailPasswordKey = 0; // scrambler key of the mail password in the shared settings
    quint16 SecurityFileKey = 0; // scrambler key of the code of a new security file
};

inline const QString InstallationFileName = QStringLiteral("Installation.Ini");

// The settings of the installation in AppDir, read once per program folder.
const InstallationSettings &Installation();
