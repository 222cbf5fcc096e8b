/*
 * Tests for TTipOfTheDayDlg::Execute, which shows the modal form reached through the global
 * TipOfTheDayForm pointer. runExecute starts a zero-delay timer before calling Execute, so the
 * timer fires inside the form's modal loop, records the tip on screen, runs the scripted user
 * actions and closes the form. Tip lists hold the line "True" at index 0, which is never shown, so
 * tips are numbered from 1. After a run, StartingTip holds the tip to show next and ShowOnStart
 * reflects the check box.
 */
#include "foundation/tipbox.h"
#include "foundation/tipdlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

QStringList tipsOf(int count)
{
    // For example, tipsOf(3) gives {"True", "Tip 1", "Tip 2", "Tip 3"}, so tip n sits at index n.
    QStringList lines {QStringLiteral("True")};
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("Tip %1").arg(i));
    return lines;
}

// Runs `userActions` on the tip window once Execute shows it and records the tip shown then.
// Reports whether the window was shown at all.
struct TipSession
{
    bool shown = false;
    QString firstTipShown;
};

TipSession runExecute(TTipOfTheDayDlg &dlg, std::function<void(TTipOfTheDayForm &)> userActions)
{
    TipSession session;
    // Owned here, so that when nothing is shown the pending timeout dies with the session.
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, [&] {
        if (!TipOfTheDayForm)
            return;
        session.shown = true;
        session.firstTipShown = TipOfTheDayForm->Tip->text();
        userActions(*TipOfTheDayForm);
        // Ends the modal loop whatever the actions did, so a failing test never blocks.
        if (TipOfTheDayForm->isVisible())
            TipOfTheDayForm->done(QDialog::Rejected);
    });
    // A 0 ms single shot fires on the first pass of the next event loop, which is the dialog's
    // modal loop inside Execute.
    showing.start(0);
    dlg.Execute();
    return session;
}

void pressOk(TTipOfTheDayForm &form)
{
    form.OKBtn->click();
}

struct StartCase
{
    quint16 startingTip;
    QString expectedShown;
    quint16 expectedNext;
};

void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << "starting tip " << c.startingTip;
}

class TipStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(TipStart, OkShowsTheStartingTipAndStoresTheNextOne)
{
    TTipOfTheDayDlg dlg;
    dlg.Tips = tipsOf(51);
    dlg.StartingTip = GetParam().startingTip;
    const TipSession session = runExecute(dlg, pressOk);
    EXPECT_TRUE(session.shown);
    EXPECT_EQ(session.firstTipShown, GetParam().expectedShown);
    EXPECT_EQ(dlg.StartingTip, GetParam().expectedNext);
    EXPECT_TRUE(dlg.ShowOnStart);
    // Execute is expected to clear the global form pointer once the form is closed.
    EXPECT_EQ(TipOfTheDayForm, nullptr);
}

// A start of 51 with 51 tips shows the last tip and wraps the stored next tip to 1. Starts of 0,
// 52 and 60 lie outside 1..51, so they show Tip 1 and store 2. A start of 7 shows Tip 7 and stores
// 8.
INSTANTIATE_TEST_SUITE_P(TipOfTheDay, TipStart,
                         ::testing::Values(StartCase {51, QStringLiteral("Tip 51"), 1},
                                           StartCase {0, QStringLiteral("Tip 1"), 2},
                                           StartCase {60, QStringLiteral("Tip 1"), 2},
                                           StartCase {52, QStringLiteral("Tip 1"), 2},
                                           StartCase {7, QStringLiteral("Tip 7"), 8}),
                         [](const auto &info) {
                             return "StartingTip" + std::to_string(info.param.startingTip);
                         });

TEST(TipOfTheDay, NextTipWrapsPastTheLastTipToTheFirstNeverShowingLineZero)
{
    TTipOfTheDayDlg dlg;
    dlg.Tips = tipsOf(3);
    dlg.StartingTip = 2;
    QStringList seen;
    runExecute(dlg, [&](TTipOfTheDayForm &form) {
        for (int i = 0; i < 4; ++i) {
            form.NextBtn->click();
            seen.append(form.Tip->text());
        }
        form.OKBtn->click();
    });
    EXPECT_EQ(seen, (QStringList {"Tip 3", "Tip 1", "Tip 2", "Tip 3"}));
    EXPECT_EQ(dlg.StartingTip, 1);
}

TEST(TipOfTheDay, EscapeActsAsOk)
{
    TTipOfTheDayDlg dlg;
    dlg.Tips = tipsOf(5);
    dlg.StartingTip = 3;
    runExecute(dlg, [](TTipOfTheDayForm &form) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &escape);
    });
    // Tip 3 is on screen when Escape closes the form, and 4 is stored, the same as pressing OK.
    EXPECT_EQ(dlg.StartingTip, 4);
}

TEST(TipOfTheDay, ClearingTheCheckBoxStopsTheNextExecute)
{
    TTipOfTheDayDlg dlg;
    dlg.Tips = tipsOf(5);
    dlg.StartingTip = 2;
    const TipSession first = runExecute(dlg, [](TTipOfTheDayForm &form) {
        EXPECT_TRUE(form.ShowOnStartup->isChecked());
        form.ShowOnStartup->click();
        form.OKBtn->click();
    });
    EXPECT_TRUE(first.shown);
    EXPECT_FALSE(dlg.ShowOnStart);
    EXPECT_EQ(dlg.StartingTip, 3);

    const TipSession second = runExecute(dlg, pressOk);
    // With ShowOnStart cleared, the second Execute shows nothing and leaves StartingTip at 3.
    EXPECT_FALSE(second.shown);
    EXPECT_EQ(dlg.StartingTip, 3);
}

TEST(TipOfTheDay, FewerThanTwoLinesShowNothing)
{
    // An empty list and a list holding only "True" both have no tip to show, and the list itself
    // must stay unchanged.
    for (const QStringList &tips : {QStringList {}, QStringList {"True"}}) {
        TTipOfTheDayDlg dlg;
        dlg.Tips = tips;
        EXPECT_FALSE(runExecute(dlg, pressOk).shown) << tips.size() << " lines";
        EXPECT_EQ(dlg.Tips, tips);
    }
}

TEST(TipOfTheDay, TheProgramsTipsStartWithTheHiddenTrueLine)
{
    const QStringList tips = LoadTips();
    ASSERT_GE(tips.size(), 2);
    EXPECT_EQ(tips.first(), QStringLiteral("True"));
    for (int i = 1; i < tips.size(); ++i)
        EXPECT_FALSE(tips[i].trimmed().isEmpty()) << "line " << i;
    // A path that does not exist yields an empty list rather than a dialog or exception.
    EXPECT_TRUE(LoadTips(QStringLiteral("/nonexistent/tips.txt")).isEmpty());
}

} // namespace
