// The main window's enrolment commands: the class selector in its two modes and bulk enrolment.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/SectionBook.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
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

// Enrols the student of one usable line in the first conflict-free combination of the wanted
// types; the reason, translated, when nothing was enrolled. A type without a ClassTypes row is
// not refused here: the combination search alone decides which sections qualify.
QString enrolLine(const BulkEnrolmentLine &line, engine::SectionBook &book)
{
    const std::optional<QString> first = book.firstCombination(line.ClassTypes);
    if (!first)
        return TranslateText(QStringLiteral("no schedule without conflicts is available"));
    if (!DM->EnrolStudentInClasses(*first, line.StudentID))
        return TranslateText(QStringLiteral("the enrolment failed and nothing was stored"));
    book.countEnrolment(*first);
    return QString();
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
    int stoppedAt = -1;
    {
        TStatusDialogRun run(TranslateText(QStringLiteral("Enrolling students")));
        run.dialog().ProgressBar1->setRange(0, int(lines.size()));
        // The lines are enrolled in batches, one write transaction each (every student's
        // enrolment inside it still all or nothing), which end whenever the progress is shown:
        // a commit per student would flush the file once per line. While a batch holds the
        // write transaction no other copy of the program writes, so the sections and counts as
        // the book has them at its start stay true but for what the batch itself enrols.
        ProgressPace pace;
        engine::SectionBook book;
        std::optional<db::Transaction> batch;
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
            const QString problem = line.Problem.isEmpty() ? enrolLine(line, book) : line.Problem;
            if (!problem.isEmpty())
                problems << TranslateText(QStringLiteral("Line")) + QLatin1Char(' ')
                        + QString::number(i + 1) + QStringLiteral(": ") + problem;
        }
        if (batch)
            batch->commit();
    }
    if (stoppedAt >= 0)
        problems << TranslateText(QStringLiteral("Cancelled before line")) + QLatin1Char(' ')
                + QString::number(stoppedAt + 1) + QLatin1Char('.');
    if (!problems.isEmpty())
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("Not every line of the file was enrolled:"))
            + QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
}
