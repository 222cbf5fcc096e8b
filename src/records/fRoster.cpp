/*
 * Shows one class's seats left, room, days, start time and enrolled students, and writes rosters
 * as an HTML page or a CSV file. FormCreate fills the class box from the data module. After that,
 * each edit of the box's text runs cboClassChange. It counts enrolments and reads names through
 * the shared DM->qry, then looks the class up in DM->tblClasses to fill the read-only boxes and
 * the list. Preview builds the page with RosterPage and AddClassBlock; the CSV export uses
 * RosterCsv. Both read back what the widgets show for a chosen class, and every query use closes
 * DM->qry afterwards.
 */
#include "records/fRoster.h"

#include "engine/DataMod.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelFile.h"
#include "foundation/VelShell.h"
#include "mainwindow/DialogButtons.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/ReplaceQuestion.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"
#include "records/TextLines.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Help topics for the dialog and for its Preview button, passed to ui::setHelpContext.
constexpr int kHelpContext = 190;
constexpr int kPreviewHelpContext = 20;

const QString kTab = QStringLiteral("\t");

// Joins students to their class enrolments by StudentID; the text ends at '= ' so StudentNames can
// append the quoted class name and an optional ORDER BY.
const QString kNamesSql = QStringLiteral("SELECT [Name] FROM Students T1, StudentClasses T2 WHERE "
                                         "T1.StudentID = T2.StudentID And T2.[Class] = ");

// A text for the page: HTML-escaped, and every character beyond ASCII as a character reference,
// so the page reads the same under the Latin-1 character set its head declares.
QString Html(const QString &text)
{
    // Escaping first keeps '<', '>', '&' and quotes as entities; then, for example, 'é' (code 233)
    // becomes '&#233;' while 'a' passes through unchanged.
    QString out;
    for (const QChar c : text.toHtmlEscaped()) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QStringLiteral("&#%1;").arg(c.unicode());
    }
    return out;
}

} // namespace

TfrmRoster::TfrmRoster(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRoster"));
    setWindowTitle(QStringLiteral("Student Roster"));
    ui::setHelpContext(*this, kHelpContext);

    // Each helper creates a widget parented to the dialog, so the dialog owns and deletes it, and
    // sets the object name that the language property keys below refer to.
    const auto label = [this](QLabel *&member, const char *name, const char *caption) {
        member = new QLabel(QString::fromUtf8(caption), this);
        member->setObjectName(QString::fromLatin1(name));
    };
    const auto box = [this](QLineEdit *&member, const char *name) {
        member = new QLineEdit(this);
        member->setObjectName(QString::fromLatin1(name));
        // Read-only: these boxes only show what cboClassChange reads from the class table.
        member->setReadOnly(true);
    };
    label(lblClass, "lblClass", "Class:");
    cboClass = new TCompletingComboBox(this);
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboClass->setTextCompletion(true);
    label(Label6, "Label6", "Seats left:");
    box(edtSeatsLeft, "edtSeatsLeft");
    label(lblRoom, "lblRoom", "Room:");
    box(edtRoom, "edtRoom");
    label(Label2, "Label2", "Days:");
    box(edtDays, "edtDays");
    label(Label4, "Label4", "Time:");
    box(edtTime, "edtTime");
    label(lblStudent, "lblStudent", "Students:");
    lboxStudents = new QListWidget(this);
    lboxStudents->setObjectName(QStringLiteral("lboxStudents"));

    btnPrint = new QPushButton(QStringLiteral("&Preview"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Preview roster report"));
    btnPrint->setDefault(true);
    ui::setHelpContext(*btnPrint, kPreviewHelpContext);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    // Adds a File menu action whose trigger calls the given member function on this dialog,
    // wrapped by err::guard like the button handler.
    const auto item = [this](QAction *&member, const char *name, const char *caption,
                             void (TfrmRoster::*click)()) {
        member = File1->addAction(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
        connect(member, &QAction::triggered, this,
                err::guard([this, click](bool) { (this->*click)(); }));
    };
    item(PrintPreview1, "PrintPreview1", "&Print Preview", &TfrmRoster::btnPrintClick);
    item(ExporttoCSV1, "ExporttoCSV1", "Export to &CSV", &TfrmRoster::ExporttoCSV1Click);
    File1->addSeparator();
    item(Exit1, "Exit1", "E&xit", &TfrmRoster::Exit1Click);

    // DefaultExt keeps its leading '*'; ExporttoCSV1Click drops the first character, so a name
    // typed without suffix gets '.CSV'.
    SaveDialog1.DefaultExt = QStringLiteral("*.CSV");
    SaveDialog1.Filter = QStringLiteral("CSV Files|*.CSV|Text Files|*.TXT|All Files|*.*");

    auto *fields = new QGridLayout;
    fields->addWidget(lblClass, 0, 0);
    fields->addWidget(cboClass, 0, 1, 1, 3);
    fields->addWidget(Label6, 1, 0);
    fields->addWidget(edtSeatsLeft, 1, 1);
    fields->addWidget(lblRoom, 1, 2);
    fields->addWidget(edtRoom, 1, 3);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(edtDays, 2, 1);
    fields->addWidget(Label4, 2, 2);
    fields->addWidget(edtTime, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addLayout(fields);
    layout->addWidget(lblStudent);
    layout->addWidget(lboxStudents, 1);
    layout->addLayout(buttons);
    // Fixed size: the dialog always takes its layout's size hint and cannot be resized by the
    // user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Language1 = new TLanguage(this);
    Language1->SetSeparator(QStringLiteral(";"));
    // Keys have the form 'frmRoster.<object name>.Caption', so these names must match the object
    // names set above; the window caption and the Preview hint are listed first.
    QStringList properties {QStringLiteral("frmRoster.Caption"),
                            QStringLiteral("frmRoster.btnPrint.Hint")};
    for (const char *name :
         {"lblClass", "lblRoom", "Label2", "Label4", "lblStudent", "Label6", "BitBtn1", "btnPrint",
          "File1", "PrintPreview1", "ExporttoCSV1", "Exit1"})
        properties << QStringLiteral("frmRoster.%1.Caption").arg(QString::fromLatin1(name));
    Language1->Properties = properties;

    connect(btnPrint, &QPushButton::clicked, this, err::guard([this](bool) { btnPrintClick(); }));
    // OK only accepts the dialog; it is then also passed to SetCancelButton.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    SetCancelButton(*this, *BitBtn1);
    FormCreate();
    // Connected after the list is filled, so only the user's choice or typing reads a class.
    connect(cboClass, &QComboBox::editTextChanged, this,
            err::guard([this](const QString &) { cboClassChange(); }));
}

void TfrmRoster::FormCreate()
{
    // Translation runs first; the three labels are then overwritten with the configured terms, so
    // those terms win over any translated caption, with the student term made plural by PluralOf.
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    lblClass->setText(AppConfig->ClassTerm + QLatin1Char(':'));
    lblRoom->setText(AppConfig->RoomTerm + QLatin1Char(':'));
    lblStudent->setText(PluralOf(AppConfig->StudentTerm) + QLatin1Char(':'));
    QStringList classes;
    DM->FillClassList(classes);
    cboClass->addItems(classes);
    // No index and no edit text leave the box blank, which RosterPage takes as a request for every
    // class.
    cboClass->setCurrentIndex(-1);
    cboClass->setEditText(QString());
    // The data module's qry is left without SQL; each later use sets its own.
    DM->qry.clearSql();
}

void TfrmRoster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmRoster::FormShow()
{
    raise();
    activateWindow();
}

void TfrmRoster::Exit1Click()
{
    accept();
}

// Reads the names of the students enrolled in cls through the shared DM->qry. The query is closed
// first, since it may still hold another result, and closed again after, so qry is left closed.
// sorted adds ORDER BY Name; otherwise rows come in whatever order the query yields.
QStringList TfrmRoster::StudentNames(const QString &cls, bool sorted)
{
    db::Query &qry = DM->qry;
    qry.close();
    qry.setSql(kNamesSql + engine::QuotedSql(cls)
               + (sorted ? QStringLiteral(" ORDER BY Name") : QString()));
    qry.open();
    QStringList names;
    for (qry.first(); !qry.eof(); qry.next())
        names << qry.fieldByName(QStringLiteral("Name")).asString();
    qry.close();
    return names;
}

// Runs on every change of the class box's text, including each typed character.
void TfrmRoster::cboClassChange()
{
    const QString cls = cboClass->currentText();
    db::Query &qry = DM->qry;
    qry.close();
    qry.setSql(QStringLiteral("SELECT Count([Class]) FROM StudentClasses WHERE Class = ")
               + engine::QuotedSql(cls));
    qry.open();
    // The number of enrolment rows for the class; an empty result counts as 0.
    const qint64 count = qry.isEmpty() ? 0 : qry.field(0).asInteger();
    qry.close();

    // Repaints are held off while the list is cleared and refilled, and turned back on whether or
    // not the class is found.
    lboxStudents->setUpdatesEnabled(false);
    lboxStudents->clear();
    db::Table &classes = DM->tblClasses;
    OpenTable(classes);
    // With no index name set, findKey matches cls against the table's key fields; a class the
    // table lacks leaves the student list empty.
    classes.setIndexName(QString());
    if (classes.findKey({cls})) {
        // Seats left is Capacity minus the enrolment count: capacity 20 with 17 rows shows 3, and
        // 22 rows would show -2.
        edtSeatsLeft->setText(
            QString::number(classes.fieldByName(QStringLiteral("Capacity")).asInteger() - count));
        edtRoom->setText(classes.fieldByName(QStringLiteral("Room")).asString());
        edtDays->setText(classes.fieldByName(QStringLiteral("Days")).asString());
        edtTime->setText(classes.fieldByName(QStringLiteral("StartTime")).displayText());
        // Unsorted; the page previewed for a chosen class keeps this list order.
        lboxStudents->addItems(StudentNames(cls, false));
    }
    lboxStudents->setUpdatesEnabled(true);
}

// Appends one class's block to the page: a two-row table of class, days, room and time, a rule,
// then a table with one numbered row per student.
void TfrmRoster::AddClassBlock(QStringList &lines, const ClassBlock &block, bool lastRule) const
{
    const QString border = AppConfig->NoLines ? QStringLiteral("0") : QStringLiteral("1");
    const QString table
        = QStringLiteral("<TABLE BORDER=\"") + border + QStringLiteral("\" WIDTH=\"100%\">");
    // cell emits one tab-indented data cell; caption emits a right-aligned label cell over three
    // lines and adds the colon after the text.
    const auto cell = [](const QString &width, const QString &text) {
        return kTab + kTab + QStringLiteral("<TD WIDTH=\"") + width + QStringLiteral("\"><P>")
            + Html(text) + QStringLiteral("</P></TD>");
    };
    const auto caption = [&lines](const QString &width, const QString &text) {
        lines << kTab + kTab + QStringLiteral("<TD WIDTH=\"") + width + QStringLiteral("\">")
              << kTab + kTab + kTab + QStringLiteral("<P ALIGN=\"RIGHT\">") + Html(text)
                + QStringLiteral(":</P>")
              << kTab + kTab + QStringLiteral("</TD>");
    };
    // Column widths add up to 100%: 11 + 55 + 10 + 24.
    const auto row = [&](const QString &term, const QString &value, const QString &label,
                         const QString &second) {
        lines << kTab + QStringLiteral("<TR>");
        caption(QStringLiteral("11%"), term);
        lines << cell(QStringLiteral("55%"), value);
        caption(QStringLiteral("10%"), label);
        lines << cell(QStringLiteral("24%"), second) << kTab + QStringLiteral("</TR>");
    };
    lines << table;
    row(AppConfig->ClassTerm, block.key, TranslateText(QStringLiteral("Day(s)")), block.days);
    row(AppConfig->RoomTerm, block.room, TranslateText(QStringLiteral("Time")), block.time);
    lines << QStringLiteral("</TABLE>") << QStringLiteral("<HR ALIGN=\"CENTER\">") << table;
    // Students are numbered from 1, and each row ends in an empty cell 60% wide; 5 + 35 + 60 again
    // make 100%.
    int n = 0;
    for (const QString &name : block.names) {
        lines << kTab + QStringLiteral("<TR>");
        caption(QStringLiteral("5%"), QString::number(++n));
        lines << cell(QStringLiteral("35%"), name)
              << kTab + kTab + QStringLiteral("<TD WIDTH=\"60%\">&nbsp;</TD>")
              << kTab + QStringLiteral("</TR>");
    }
    // lastRule ends the block with a centred rule, as used between classes; otherwise '</P>'
    // closes the paragraph the page opened before its heading.
    lines << QStringLiteral("</TABLE>")
          << (lastRule ? QStringLiteral("<P><HR ALIGN=\"CENTER\"></P>") : QStringLiteral("</P>"));
}

QStringList TfrmRoster::RosterPage()
{
    // With a student term 'Student' and an untranslated phrase, the title is 'Student Roster
    // Report'.
    const QString title = Html(AppConfig->StudentTerm + QLatin1Char(' ')
                               + TranslateText(QStringLiteral("Roster Report")));
    QStringList lines {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        kTab
            + QStringLiteral(
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=iso-8859-1\">"),
        kTab + QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>"),
        kTab + QStringLiteral("<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"")
            + Html(AppDir + QStringLiteral("roster-style.css")) + QStringLiteral("\">"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<P>"),
        QStringLiteral("<H3>") + title + QStringLiteral("<BR>"),
        QStringLiteral("<BR>"),
    };
    // A chosen class is printed from what the dialog already shows, so the page matches the list
    // and boxes that cboClassChange filled.
    const QString chosen = cboClass->currentText();
    if (!chosen.isEmpty()) {
        QStringList names;
        for (int i = 0; i < lboxStudents->count(); ++i)
            names << lboxStudents->item(i)->text();
        AddClassBlock(lines, {chosen, edtDays->text(), edtRoom->text(), edtTime->text(), names},
                      false);
    } else {
        // With no class chosen, every class in the box is looked up in the class table; classes
        // not found or without students are skipped, and names come sorted.
        db::Table &classes = DM->tblClasses;
        OpenTable(classes);
        classes.setIndexName(QString());
        for (int i = 0; i < cboClass->count(); ++i) {
            const QString cls = cboClass->itemText(i);
            if (!classes.findKey({cls}))
                continue;
            const QStringList names = StudentNames(cls, true);
            if (names.isEmpty())
                continue;
            AddClassBlock(lines,
                          {cls, classes.fieldByName(QStringLiteral("Days")).asString(),
                           classes.fieldByName(QStringLiteral("Room")).asString(),
                           classes.fieldByName(QStringLiteral("StartTime")).displayText(), names},
                          true);
        }
    }
    lines << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines;
}

// The wait cursor lives only in the inner block, so it is restored before the browser is asked to
// open the file; an empty file name opens nothing.
void TfrmRoster::btnPrintClick()
{
    QString fileName;
    {
        ui::WaitCursor wait;
        const QStringList lines = RosterPage();
        fileName = MakeTempFileName(0, QStringLiteral(".html"));
        WriteTextLines(fileName, lines);
    }
    if (!fileName.isEmpty())
        OpenUrl(fileName, false);
}

// Two header lines, then one per student, for example 'Class:,Algebra,Day(s):,MWF' and '1:,Ann
// Lee,'; the trailing comma gives an empty third column. All values come from the shown widgets.
QStringList TfrmRoster::RosterCsv() const
{
    QStringList lines {
        AppConfig->ClassTerm + QStringLiteral(":,") + cboClass->currentText() + QLatin1Char(',')
            + TranslateText(QStringLiteral("Day(s)")) + QStringLiteral(":,") + edtDays->text(),
        AppConfig->RoomTerm + QStringLiteral(":,") + edtRoom->text() + QLatin1Char(',')
            + TranslateText(QStringLiteral("Time")) + QStringLiteral(":,") + edtTime->text()};
    for (int i = 0; i < lboxStudents->count(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(":,") + lboxStudents->item(i)->text()
                + QLatin1Char(',');
    return lines;
}

void TfrmRoster::ExporttoCSV1Click()
{
    // An empty result means the user cancelled.
    const QString chosen = ui::dialogs().saveFileName({}, SaveDialog1.InitialDir,
                                                      ui::qtFileFilter(SaveDialog1.Filter));
    if (chosen.isEmpty())
        return;
    QString path = chosen;
    // A name without suffix gets the default: 'roster' becomes 'roster.CSV', while 'roster.txt' is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += SaveDialog1.DefaultExt.mid(1);
    // ui::mayReplace gets both the chosen name and the final path; false stops the export before
    // anything is written.
    if (!ui::mayReplace(chosen, {path}))
        return;
    ui::WaitCursor wait;
    WriteTextLines(path, RosterCsv());
}
