// The main window's help and web commands.
#include "mainwindow/fMain.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "foundation/VelShell.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"

#include <QFileInfo>

namespace {

// Help-topic context numbers handed to showContext: one for the common-questions command, one for
// the fallback when the maker's page cannot be opened.
constexpr int kCommonQuestionsContext = 220;
constexpr int kMakerSoftwareContext = 40;

} // namespace

void TForm1::Index1Click()
{
    ui::help().showIndex();
}

void TForm1::Search1Click()
{
    ui::help().showIndex();
}

void TForm1::CommonQuestions1Click()
{
    ui::help().showContext(kCommonQuestionsContext);
}

void TForm1::Secondary1Click()
{
    const QString file = AppConfig->SecHelpFile;
    // A missing secondary help file ends the command with no message; only a file that exists but
    // fails to launch is reported.
    if (!QFileInfo::exists(file))
        return;
    if (!LaunchFile(file))
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Could not open")) + QLatin1Char(' ')
                                  + file);
}

void TForm1::KestrovaUrl1Click()
{
    OpenUrl(Installation().ProductWebPage, false);
}

void TForm1::VelmoraHome1Click()
{
    OpenUrl(Installation().MakerHomePage, false);
}

void TForm1::EmailFeedback1Click()
{
    const ui::Answer answer = ui::dialogs().question(
        TranslateText(
            QStringLiteral("Have you searched the help and web site before requesting support?")),
        ui::Buttons::YesNo, TranslateText(QStringLiteral("Confirmation")));
    // Any answer but Yes stops here, so the mail client opens only after the user confirms.
    if (answer != ui::Answer::Yes)
        return;
    // The support address and a fixed subject are joined into one mailto URL; the result of
    // OpenUrl is ignored here.
    OpenUrl(QStringLiteral("mailto:") + Installation().SupportMailbox
                + QStringLiteral("?subject=Kestrova Feedback"),
            false);
}

// The maker's other programs: their web page, or the maker's help topic when that cannot be
// reached.
void TForm1::OtherVelmoraSoftware1Click()
{
    // Only a failed open of the home page falls back to the help topic; this call passes true
    // where the other OpenUrl calls pass false.
    if (!OpenUrl(Installation().MakerHomePage, true))
        ui::help().showContext(kMakerSoftwareContext);
}
