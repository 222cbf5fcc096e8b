#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using testing_support::ScopedScriptedDialogs;
using testing_support::ScriptedDialogs;

TEST(ScriptedDialogs, RecordsTextsAndCaptionsAndAnswersFromTheQueue)
{
    ScopedScriptedDialogs dialogs;
    dialogs->answer(ui::Answer::No);
    dialogs->answer(ui::Answer::Cancel);
    dialogs->answerPath(QStringLiteral("/tmp/a.csv"));

    ui::dialogs().showMessage(QStringLiteral("Saved."));
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("Delete?")), ui::Answer::No);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("Restore?"), ui::Buttons::OkCancel),
              ui::Answer::Cancel);
    EXPECT_EQ(ui::dialogs().messageBox(QStringLiteral("Boom"), QStringLiteral("Error..."),
                                       ui::Icon::Error, ui::Buttons::Ok),
              ui::Answer::Ok);
    EXPECT_EQ(ui::dialogs().saveFileName(QStringLiteral("Export"), {}, {}),
              QStringLiteral("/tmp/a.csv"));

    EXPECT_EQ(dialogs->texts(), (QStringList {"Saved.", "Delete?", "Restore?", "Boom"}));
    EXPECT_EQ(dialogs->captions(),
              (QStringList {"Kestrova", "Confirmation", "Confirmation", "Error..."}));
    ASSERT_EQ(dialogs->shown().size(), 5u);
    EXPECT_EQ(dialogs->shown()[4].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs->shown()[2].buttons, ui::Buttons::OkCancel);
}

TEST(ScriptedDialogs, RestoresThePreviousServiceWhenItGoes)
{
    ui::DialogService *before = &ui::dialogs();
    {
        ScopedScriptedDialogs dialogs;
        EXPECT_NE(&ui::dialogs(), before);
    }
    EXPECT_EQ(&ui::dialogs(), before);
}
