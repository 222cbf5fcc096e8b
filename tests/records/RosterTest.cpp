/*
 * Tests the roster window against a data folder holding three classes, three pupils and their
 * enrolments. The fixture builds the tables and rows, opens the data module and only then creates
 * the form, so the form sees the data and the configured terms from its start. Each test drives
 * the form by setting the class combo's text or pressing its buttons. It then checks the form's
 * boxes, the CSV written to the path the fake dialog answers, or the HTML page handed to the
 * recording shell.
 */
#include "DataFolderFixture.h"
#include "RecordingShell.h"
#include "ScopedEnvironment.h"

#include "foundation/Config.h"
#include "foundation/VelFile.h"
#include "mainwindow/fMain.h"
#include "platform/widgets/CompletingComboBox.h"
#include "records/fRoster.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An unopenable file gives an empty string, so a missing export fails the comparison instead of
// throwing.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Three classes: one over-full with names that need escaping, one empty, one small; the
// temporary folder inside the fixture and the browser recorded.
class RosterTest : public ::testing::Test
{
protected:
    // tmp is built from folder.root, which works only because folder is declared before tmp and so
    // is constructed first.
    RosterTest() : tmp("TMPDIR", folder.root.filePath(QStringLiteral("tmp")).toUtf8())
    {
        QDir().mkpath(folder.root.filePath(QStringLiteral("tmp")));
        // The terms are set before the form is built; its labels read "Course:" and "Pupils:", the
        // pupil term pluralised.
        AppConfig->StudentTerm = QStringLiteral("Pupil");
        AppConfig->ClassTerm = QStringLiteral("Course");
        AppConfig->RoomTerm = QStringLiteral("Room");
        AppConfig->Language = QStringLiteral("English");
        folder.createCurrentTables();
        // Class, ClassType, Description, Notes, Room, Capacity, Security, StartTime, EndTime,
        // StartDate, EndDate, Days
        folder.addRows(
            QStringLiteral("Classes"),
            {{"A1", "Math", "", "", "101", 2, "", QTime(9, 0), QTime(10, 0), {}, {}, "Mon,Wed"},
             {"B1", "Art", "", "", "102", 10, "", QTime(11, 0), QTime(12, 0), {}, {}, "Fri"},
             {"C1", "Art", "", "", "R&D", 5, "", QTime(13, 30), QTime(14, 0), {}, {}, "Tue"}});
        // The names hold <, &, a comma and a space, to check the HTML escaping and the CSV text.
        folder.addRows(QStringLiteral("Students"),
                       {{"S1", "Zed <Z&>"}, {"S2", "Ann"}, {"S3", "Bob, Jr."}});
        // A1 has three pupils against a capacity of 2, B1 has none, and C1 has only Ann.
        folder.addRows(QStringLiteral("StudentClasses"),
                       {{"S1", "A1"}, {"S2", "A1"}, {"S3", "A1"}, {"S2", "C1"}});
        // The data module is opened after every row is added, so that the form built next reads
        // all of them.
        folder.openDataModule();
        form = std::make_unique<TfrmRoster>();
    }
    QStringList names() const
    {
        QStringList shown;
        // Names come back in the list's order; callers sort them when order is not under test.
        for (int i = 0; i < form->lboxStudents->count(); ++i)
            shown << form->lboxStudents->item(i)->text();
        return shown;
    }

    DataFolderFixture folder;
    testing_support::ScopedEnvironment tmp;
    testing_support::ScopedRecordingShell shell;
    std::unique_ptr<TfrmRoster> form;
};

// OK is also the cancel button: Escape ends the window with the OK result.
TEST_F(RosterTest, EscapeClosesWithTheOkResult)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::keyClick(form->BitBtn1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(RosterTest, ChosenClassShowsSeatsLeftRoomDaysTimeAndNames)
{
    EXPECT_EQ(form->lblClass->text(), QStringLiteral("Course:"));
    EXPECT_EQ(form->lblStudent->text(), QStringLiteral("Pupils:"));
    form->cboClass->setEditText(QStringLiteral("A1"));
    // Seats left is capacity minus enrolled: 2 - 3 = -1 for A1.
    EXPECT_EQ(form->edtSeatsLeft->text(), QStringLiteral("-1"));
    EXPECT_EQ(form->edtRoom->text(), QStringLiteral("101"));
    EXPECT_EQ(form->edtDays->text(), QStringLiteral("Mon,Wed"));
    EXPECT_EQ(form->edtTime->text(), QStringLiteral("09:00"));
    QStringList shown = names();
    shown.sort();
    EXPECT_EQ(shown, (QStringList {"Ann", "Bob, Jr.", "Zed <Z&>"}));

    // A class not in the table: no names, the boxes keep the last class's values.
    form->cboClass->setEditText(QStringLiteral("A1'x"));
    // A name with a quote that matches no class empties the list and leaves the query closed.
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(form->edtRoom->text(), QStringLiteral("101"));
    EXPECT_FALSE(folder.dm().qry.active());
}

TEST_F(RosterTest, CsvHoldsTheShownClassAsItStands)
{
    form->cboClass->setEditText(QStringLiteral("C1"));
    const QString path = folder.root.filePath(QStringLiteral("roster"));
    // The fake dialog answers the save path without an extension; the form writes the file at that
    // path plus ".CSV".
    folder.dialogs->answerPath(path);
    form->ExporttoCSV1Click();
    EXPECT_EQ(ReadText(path + QStringLiteral(".CSV")),
              QStringLiteral("Course:,C1,Day(s):,Tue\r\nRoom:,R&D,Time:,13:30\r\n1:,Ann,\r\n"));
}

TEST_F(RosterTest, PageOfEveryClassWithStudentsIsEscapedAndRemovedWhenTheMainWindowCloses)
{
    // With NoLines set, tables have border 0. Only A1 and C1 have pupils, so there are two
    // separators and four tables, two per class.
    AppConfig->NoLines = true;
    form->btnPrintClick();
    ASSERT_EQ(shell->opened.size(), 1);
    const QString page = shell->opened.front();
    EXPECT_TRUE(page.startsWith(GetTempDir() + QStringLiteral("_QV")));
    EXPECT_TRUE(page.endsWith(QStringLiteral(".html")));
    const QString text = ReadText(page);
    EXPECT_EQ(text.count(QStringLiteral("<P><HR ALIGN=\"CENTER\"></P>")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral(">B1<")));
    EXPECT_EQ(text.count(QStringLiteral("<TABLE BORDER=\"0\" WIDTH=\"100%\">")), 4);
    // Names sorted within the class; values escaped.
    const qsizetype ann = text.indexOf(QStringLiteral("<P>Ann</P>"));
    const qsizetype bob = text.indexOf(QStringLiteral("<P>Bob, Jr.</P>"));
    const qsizetype zed = text.indexOf(QStringLiteral("<P>Zed &lt;Z&amp;&gt;</P>"));
    EXPECT_TRUE(ann >= 0 && ann < bob && bob < zed) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t<TD WIDTH=\"55%\"><P>R&amp;D</P></TD>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<H3>Pupil Roster Report<BR>\r\n<BR>\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</BODY>\r\n</HTML>\r\n")));

    // Form1 points at a window on the stack only while FormClose runs, and is cleared before that
    // window is destroyed.
    TForm1 mainWindow;
    Form1 = &mainWindow;
    mainWindow.FormClose();
    Form1 = nullptr;
    EXPECT_FALSE(QFile::exists(page));
}

TEST_F(RosterTest, PageOfOneClassEndsItsBlockWithTheParagraph)
{
    form->cboClass->setEditText(QStringLiteral("C1"));
    form->btnPrintClick();
    ASSERT_EQ(shell->opened.size(), 1);
    const QString text = ReadText(shell->opened.front());
    EXPECT_TRUE(text.contains(QStringLiteral(
        "\t\t\t<P ALIGN=\"RIGHT\">1:</P>\r\n\t\t</TD>\r\n\t\t<TD WIDTH=\"35%\"><P>Ann"
        "</P></TD>\r\n\t\t<TD WIDTH=\"60%\">&nbsp;</TD>\r\n\t</TR>\r\n</TABLE>\r\n"
        "</P>\r\n</BODY>")));
    // Without NoLines, the one chosen class gives two tables with border 1.
    EXPECT_EQ(text.count(QStringLiteral("<TABLE BORDER=\"1\" WIDTH=\"100%\">")), 2);
}

} // namespace
