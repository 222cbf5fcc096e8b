/*
 * Tests the dialog service. ScriptedDialogs, installed in place of ui::dialogs() for as long as a
 * ScopedScriptedDialogs lives, answers questions, file prompts and progress from queued answers.
 * It records each dialog's kind, text, caption and buttons. The Qt service's progress window is
 * also driven through its real Cancel button.
 */
#include "ScriptedDialogs.h"

#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using testing_support::ScopedScriptedDialogs;
using testing_support::ScriptedDialogs;

TEST(ScriptedDialogs, RecordsTextsAndCaptionsAndAnswersFromTheQueue)
{
    ScopedScriptedDialogs dialogs;
    // Answers are taken in the order queued: the first question gets No and the second gets
    // Cancel, while the path goes to the save-file prompt.
    dialogs->answer(ui::Answer::No);
    dialogs->answer(ui::Answer::Cancel);
    dialogs->answerPath(QStringLiteral("/tmp/a.csv"));

    ui::dialogs().showMessage(QStringLiteral("Saved."));
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("Delete?")), ui::Answer::No);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("Restore?"), ui::Buttons::OkCancel),
              ui::Answer::Cancel);
    // With the queue empty, this message box returns Ok, its only button.
    EXPECT_EQ(ui::dialogs().messageBox(QStringLiteral("Boom"), QStringLiteral("Error..."),
                                       ui::Icon::Error, ui::Buttons::Ok),
              ui::Answer::Ok);
    EXPECT_EQ(ui::dialogs().saveFileName(QStringLiteral("Export"), {}, {}),
              QStringLiteral("/tmp/a.csv"));

    // The save-file prompt adds no text, so four texts are listed while shown() counts five
    // dialogs.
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

// The progress window of the Qt service: Cancel pressed in it stops the job at its next step.
TEST(QtDialogService, ProgressWindowStopsTheJobWhenCancelIsPressed)
{
    ui::QtDialogService service;
    const std::unique_ptr<ui::Progress> progress
        = service.progress(QStringLiteral("Export"), QStringLiteral("Exporting..."), 10);
    EXPECT_TRUE(progress->advance(1));
    QProgressDialog *window = nullptr;
    // The progress window is found among the top-level widgets, and the last QProgressDialog found
    // is kept.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget))
            window = dialog;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(window->labelText(), QStringLiteral("Exporting..."));
    EXPECT_EQ(window->value(), 1);
    QPushButton *cancel = window->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    // After Cancel is clicked, the next advance returns false so the job stops at that step.
    cancel->click();
    EXPECT_FALSE(progress->advance(2));
}

// The scripted service cancels at the step its answer names, and without one runs to the end.
TEST(ScriptedDialogs, ProgressIsCancelledWhereTheScriptSays)
{
    ScopedScriptedDialogs dialogs;
    // The cancel applies only to the first progress: its advance at step 2 returns false, while
    // the second progress runs to step 4.
    dialogs->cancelProgressAt(2);
    const auto first = ui::dialogs().progress(QStringLiteral("Export"), QStringLiteral("A"), 5);
    EXPECT_TRUE(first->advance(0));
    EXPECT_TRUE(first->advance(1));
    EXPECT_FALSE(first->advance(2));
    const auto second = ui::dialogs().progress(QStringLiteral("Export"), QStringLiteral("B"), 5);
    for (int step = 0; step < 5; ++step)
        EXPECT_TRUE(second->advance(step));
    // Every step is recorded across both jobs, including step 2 of the first job, at which it was
    // cancelled.
    EXPECT_EQ(dialogs->progressSteps(), (std::vector<int> {0, 1, 2, 0, 1, 2, 3, 4}));
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[1].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(dialogs->shown()[1].text, QStringLiteral("B"));
}
