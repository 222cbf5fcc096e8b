// The main window's enrolment commands: the class selector in its two modes and bulk enrolment.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/SectionBook.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"
#include "mainwindow/BulkEnrolment.h"
#include "mainwindow/fSelClass.h"
#include "platform/db/Database.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <memory>
#include <optional>

namespace {

QStringList readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw err::FileOpenError(fileName + QStringLiteral(": ") + file.errorString());
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(file.readAll()).split(lineBreak);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Enrols the student of one usable line in the first combination of the wanted types that fits
// the student's present classes; the reason, translated, when nothing was enrolled: a wanted type
// that no class has is named. A type without a ClassTypes row is not refused here: the
// combination search alone decides which sections qualify.
QString enrolLine(const BulkEnrolmentLine &line, engine::SectionBook &book)
{
    if (!DM->EnrolleeExists(line.StudentID))
        return NoEnrolleeText(line.StudentID, true);
    const std::optional<QString> first = book.firstCombination(line.ClassTypes, line.StudentID);
    if (!first) {
        const QStringList unknown = book.typesWithoutSections(line.ClassTypes);
        if (!unknown.isEmpty())
            return TranslateText(QStringLiteral("no class has the class type %1"))
                .arg(unknown.join(QStringLiteral(", ")));
        return TranslateText(QStringLiteral("no schedule without conflicts is available"));
    }
    const QStringList present = book.classesOf(line.StudentID);
    const QChar tab(u'\t');
    for (int i = 0; i < CountFields(*first, tab); ++i) {
        const QString cls = GetCsvField(*first, tab, i);
        if (present.contains(cls))
            return TranslateText(QStringLiteral("already enrolled in")) + QLatin1Char(' ') + cls;
    }
    if (!DM->EnrolStudentInClasses(*first, line.StudentID))
        return TranslateText(QStringLiteral("the enrolment failed and nothing was stored"));
    book.countEnrolment(line.StudentID, *first);
    return QString();
}

// The lines of the report that are listed one by one; the rest are counted.
constexpr int kListedProblems = 20;

QString BulkEnrolmentSummary(int enrolledStudents, const QStringList &problems)
{
    QString text = PluralOf(AppConfig->SchedulingType != 0 ? TranslateText(QStringLiteral("Group"))
                                                           : AppConfig->StudentTerm)
        + QLatin1Char(' ') + TranslateText(QStringLiteral("enrolled:")) + QLatin1Char(' ')
        + QString::number(enrolledStudents);
    if (problems.isEmpty())
        return text;
    text += QLatin1Char('\n')
        + TranslateText(QStringLiteral("Not every line of the file was enrolled:"))
        + QLatin1Char('\n') + problems.mid(0, kListedProblems).join(QLatin1Char('\n'));
    if (problems.size() > kListedProblems)
        text += QLatin1Char('\n') + TranslateText(QStringLiteral("and")) + QLatin1Char(' ')
            + QString::number(problems.size() - kListedProblems) + QLatin1Char(' ')
            + TranslateText(QStringLiteral("more."));
    return text;
}

} // namespace

void TForm1::SetUpEnrolmentCommands()
{
    SetCommandHandler(AddClasses1, [this] { AddClasses1Click(); });
    SetCommandHandler(AutoSchedule1, [this] { AutoSchedule1Click(); });
    SetCommandHandler(AutoScheduleAllStudents1, [this] { AutoScheduleAllStudents1Click(); });
}

void TForm1::AddClasses1Click()
{
    auto dialog = std::make_unique<TfrmSelectClass>(this);
    dialog->exec();
}

void TForm1::AutoSchedule1Click()
{
    {
        auto dialog = std::make_unique<TfrmSelectClass>(this);
        dialog->AutoMode = true;
        frmSelectClass = dialog.get();
        const auto forget = qScopeGuard([] { frmSelectClass = nullptr; });
        dialog->exec();
    }
    RefreshSchedule();
}

void TForm1::AutoScheduleAllStudents1Click()
{
    OpenTable(DM->tblClasses);
    OpenTable(DM->tblStudentClasses);
    DM->tblStudentClasses.refresh();
    DM->tblClasses.refresh();
    const QString fileName = ui::dialogs().openFileName(
        TranslateText(QStringLiteral("Select desired student classes CSV file to open")),
        OpenDialog1.InitialDir, ui::qtFileFilter(OpenDialog1.Filter));
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName)) {
        ui::dialogs().showMessage(fileName + QLatin1Char(' ')
                                  + TranslateText(QStringLiteral("file cannot be found.")));
        return;
    }
    const QStringList lines = readLines(fileName);
    QStringList problems;
    QSet<QString> enrolled;
    int stoppedAt = -1;
    {
        TStatusDialogRun run(TranslateText(QStringLiteral("Enrolling students")));
        run.dialog().ProgressBar1->setRange(0, int(lines.size()));
        // The lines are enrolled in batches, one write transaction each (every student's
        // enrolment inside it still all or nothing), which end whenever the progress is shown:
        // a commit per student would flush the file once per line. While a batch holds the
        // write transaction no other copy of the program writes, so the sections and enrolments
        // as the book has them at its start stay true but for what the batch itself enrols.
        ProgressPace pace;
        engine::SectionBook book;
        std::optional<db::Transaction> batch;
        try {
            for (int i = 0; i < lines.size(); ++i) {
                if (pace.due()) {
                    if (batch) {
                        batch->commit();
                        batch.reset();
                    }
                    if (!run.dialog().ShowProgress(i)) {
                        stoppedAt = i;
                        break;
                    }
                    batch.emplace(DM->DB);
                    book.refresh(*DM);
                }
                if (lines[i].trimmed().isEmpty())
                    continue;
                const BulkEnrolmentLine line = ReadBulkEnrolmentLine(lines[i]);
                const QString problem
                    = line.Problem.isEmpty() ? enrolLine(line, book) : line.Problem;
                if (problem.isEmpty())
                    enrolled.insert(line.StudentID);
                else
                    problems << TranslateText(QStringLiteral("Line")) + QLatin1Char(' ')
                            + QString::number(i + 1) + QStringLiteral(": ") + problem;
            }
        } catch (...) {
            // The batch holds whole enrolments only: the students enrolled before the error stay.
            if (batch)
                batch->commit();
            throw;
        }
        if (batch)
            batch->commit();
    }
    if (stoppedAt >= 0)
        problems << TranslateText(QStringLiteral("Cancelled before line")) + QLatin1Char(' ')
                + QString::number(stoppedAt + 1) + QLatin1Char('.');
    ui::dialogs().showMessage(BulkEnrolmentSummary(int(enrolled.size()), problems));
}
