/*
 * Builds the sample school from a text description kept in the program's Qt resources. The text is
 * split into "[name]" sections. Most sections name a table and hold its field line and rows, which
 * RowWriter passes to the CSV import in one batch per table. The "Group members" section generates
 * students, enrolments and met prerequisites from group counts and the "Names" lists. All table
 * writes share one transaction, committed once every section is written and SchoolFaults finds
 * nothing; "Settings" goes to the configuration file only after that. Sections are written in the
 * order they appear, so Groups must come before Group members.
 */
#include "engine/SampleSchool.h"

#include "engine/ClassClash.h"
#include "engine/SchoolFaults.h"
#include "foundation/Config.h"
#include "foundation/VelStrings.h"
#include "platform/db/Database.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ini/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace engine {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kNames = QStringLiteral("Names");
const QString kGroupMembers = QStringLiteral("Group members");

struct Line
{
    int number; // 1-based, in the description
    QString text;
};

// The lines after one "[name]" line, without blank and comment lines.
struct Section
{
    QString name;
    int number;
    std::vector<Line> lines;
};

// Line numbers count every line of the text, blank and comment lines included, so they point at
// the line in the description itself.
std::vector<Section> sectionsOf(const QString &description)
{
    std::vector<Section> sections;
    const QStringList lines = description.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
            continue;
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
            sections.push_back({text.mid(1, text.size() - 2), i + 1, {}});
        else if (sections.empty())
            throw err::ParserError(
                QStringLiteral("Line %1: a row before the first section.").arg(i + 1));
        else
            sections.back().lines.push_back({i + 1, text});
    }
    return sections;
}

// The values of a comma-separated line; quoted values may hold commas.
QStringList valuesOf(const QString &line)
{
    QStringList values;
    for (int i = 0, n = CountFields(line, QLatin1Char(',')); i < n; ++i)
        values << GetCsvField(line, QLatin1Char(','), i);
    return values;
}

QString quoted(const QString &value)
{
    // Inner quotes are doubled, so He said "hi" becomes "He said ""hi""", a single CSV value.
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// Appends rows to one table as the CSV import takes them, all rows added since the last write()
// in one import, so that a refused value names the description's line the row came from.
class RowWriter
{
public:
    RowWriter(db::Database &database, const QString &table, const QString &fieldLine)
        : m_table(database, table), m_fields(valuesOf(fieldLine))
    {
        m_format.header = true;
        m_format.fields = m_fields;
    }

    void add(int number, const QString &row)
    {
        m_rows << row;
        m_numbers.push_back(number);
    }

    // The header line and all pending rows go to the import as one text. An import error of the
    // form "Line N: why" is traced back to the description's line, and any other error is reported
    // without a line.
    void write()
    {
        const QString text
            = m_fields.join(QLatin1Char(',')) + QLatin1Char('\n') + m_rows.join(QLatin1Char('\n'));
        db::ImportResult result;
        try {
            result = db::importDelimitedText(m_table, text, m_format);
        } catch (const err::KesError &e) {
            static const QRegularExpression lineOfText(QStringLiteral("^Line (\\d+): "));
            const QRegularExpressionMatch match = lineOfText.match(e.message());
            refuse(match.hasMatch() ? match.captured(1).toInt() : 0,
                   e.message().mid(match.capturedLength()));
        }
        // The import keeps a text cut to its field; the sample is stored as written or not at all.
        if (result.cutValues > 0)
            refuse(result.cutLines.front(), QStringLiteral("a text is longer than its field."));
        m_rows.clear();
        m_numbers.clear();
    }

private:
    // `textLine` is the import's line number: the header is line 1, row i line i + 2.
    [[noreturn]] void refuse(int textLine, const QString &why)
    {
        QString message = QStringLiteral("Sample school, table %1").arg(m_table.tableName());
        const int row = textLine - 2;
        if (row >= 0 && row < int(m_numbers.size()))
            message += QStringLiteral(", line %1").arg(m_numbers[size_t(row)]);
        throw err::ParserError(message + QStringLiteral(": ") + why);
    }

    db::Table m_table;
    QStringList m_fields;
    db::DelimitedFormat m_format;
    QStringList m_rows;
    std::vector<int> m_numbers;
};

void writeTable(db::Database &database, const Section &section)
{
    // A table section needs at least its field line. A section with only a field line writes no
    // rows.
    if (section.lines.empty())
        throw err::ParserError(
            QStringLiteral("Line %1: [%2] names no fields.").arg(section.number).arg(section.name));
    RowWriter writer(database, section.name, section.lines.front().text);
    for (size_t i = 1; i < section.lines.size(); ++i)
        writer.add(section.lines[i].number, section.lines[i].text);
    writer.write();
}

void writeSettings(const QString &folder, const Section &section)
{
    // The settings go into the file named ConfigFileName in the given folder. Each line is written
    // as a profile section, key and value.
    ini::ProfileFile file(QDir(folder).filePath(ConfigFileName));
    for (const Line &line : section.lines) {
        const QStringList values = valuesOf(line.text);
        if (values.size() != 3)
            throw err::ParserError(
                QStringLiteral("Line %1: a setting is \"section,key,value\".").arg(line.number));
        file.writeString(values[0], values[1], values[2]);
    }
}

// "First: Ava Ben ..." and "Last: Adams Baker ...".
std::pair<QStringList, QStringList> namesOf(const Section &section)
{
    QStringList first;
    QStringList last;
    for (const Line &line : section.lines) {
        // A line without a colon gives -1, and left(-1) then returns the whole line, so it is the
        // colon > 0 checks that refuse it. A later First or Last line replaces an earlier one.
        const qsizetype colon = line.text.indexOf(QLatin1Char(':'));
        const QString kind = line.text.left(colon).trimmed();
        const QStringList names
            = line.text.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (colon > 0 && kind == QLatin1String("First"))
            first = names;
        else if (colon > 0 && kind == QLatin1String("Last"))
            last = names;
        else
            throw err::ParserError(QStringLiteral("Line %1: a line of names starts with \"First:\" "
                                                  "or \"Last:\".")
                                       .arg(line.number));
    }
    // Both lists must be non-empty, because writeGroupMembers indexes them modulo their sizes.
    if (first.isEmpty() || last.isEmpty())
        throw err::ParserError(QStringLiteral("Line %1: [%2] needs first and last names.")
                                   .arg(section.number)
                                   .arg(section.name));
    return {first, last};
}

// Each group's students, numbered after the group, with their enrolments and met prerequisites.
void writeGroupMembers(db::Database &database, const Section &section, const Section *names)
{
    if (!names)
        throw err::ParserError(QStringLiteral("Line %1: [%2] needs a [%3] section.")
                                   .arg(section.number)
                                   .arg(section.name, kNames));
    const auto [first, last] = namesOf(*names);
    const QString groupLine = QStringLiteral("Group,Count,Classes,PreReqsMet");
    if (section.lines.empty() || section.lines.front().text != groupLine)
        throw err::ParserError(QStringLiteral("Line %1: [%2] names the fields %3.")
                                   .arg(section.number)
                                   .arg(section.name, groupLine));
    // There is one writer per table, kept across all group lines, so each table gets a single
    // import covering every group.
    RowWriter students(database, QStringLiteral("Students"),
                       QStringLiteral("StudentID,Name,Group,Grade"));
    RowWriter enrolments(database, QStringLiteral("StudentClasses"),
                         QStringLiteral("StudentID,Class"));
    RowWriter preReqs(database, QStringLiteral("StudentPreReqs"),
                      QStringLiteral("StudentID,Class"));
    db::Table groups(database, QStringLiteral("Groups"));
    groups.open();
    int k = 0;
    for (size_t i = 1; i < section.lines.size(); ++i) {
        const Line &line = section.lines[i];
        const QStringList values = valuesOf(line.text);
        bool counted = false;
        // The count must parse and lie between 0 and 99, because the student number after the
        // group has two digits.
        const int count = values.value(1).toInt(&counted);
        if (values.size() != 4 || !counted || count < 0 || count > 99)
            throw err::ParserError(QStringLiteral("Line %1: a group's line is \"group,count "
                                                  "(0 to 99),classes,prerequisites met\".")
                                       .arg(line.number));
        const QString group = values[0];
        // The group must already be in Groups, either written by an earlier section or already
        // there. Its grade is copied to each of its students.
        if (!groups.findKey({group}))
            throw err::ParserError(QStringLiteral("Line %1: the group \"%2\" does not exist.")
                                       .arg(line.number)
                                       .arg(group));
        const QString grade = groups.fieldByName(QStringLiteral("Grade")).asString();
        for (int n = 1; n <= count; ++n, ++k) {
            // n is padded to two digits: group 9A with count 3 gives 9A01, 9A02 and 9A03.
            const QString id = group + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            const QString name = first[k % first.size()] + QLatin1Char(' ')
                + last[(k + k / first.size() * 7) % last.size()];
            students.add(line.number,
                         QStringList {id, quoted(name), group, grade}.join(QLatin1Char(',')));
            // Each student of the line gets one enrolment per class in the third value and one
            // StudentPreReqs row per entry in the fourth.
            for (const QString &cls : splitCommaText(values[2]))
                enrolments.add(line.number, id + QLatin1Char(',') + quoted(cls));
            for (const QString &type : splitCommaText(values[3]))
                preReqs.add(line.number, id + QLatin1Char(',') + quoted(type));
        }
    }
    // Students are imported first, then the enrolment and prerequisite rows that name their IDs.
    for (RowWriter *writer : {&students, &enrolments, &preReqs})
        writer->write();
}

} // namespace

QString SampleSchoolDescription()
{
    QFile file(QStringLiteral(":/kestrova/SampleSchool.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw err::FileOpenError(QStringLiteral("The sample school's description is missing."));
    return QString::fromUtf8(file.readAll());
}

void MakeSampleSchool(db::Database &database, const QString &description)
{
    const std::vector<Section> sections = sectionsOf(description);
    const Section *names = nullptr;
    // If Names appears more than once, the last one is used. It is found before any writing,
    // because Group members may come before it.
    for (const Section &section : sections)
        if (section.name == kNames)
            names = &section;
    // The transaction covers every table written. An exception from a section or from the fault
    // check leaves it without commit().
    db::Transaction transaction(database);
    for (const Section &section : sections) {
        if (section.name == kGroupMembers)
            writeGroupMembers(database, section, names);
        else if (section.name != kSettings && section.name != kNames)
            writeTable(database, section);
    }
    const QStringList faults = SchoolFaults(database);
    if (!faults.isEmpty())
        throw err::ParserError(QStringLiteral("The sample school is not sound:\n")
                               + faults.join(QLatin1Char('\n')));
    transaction.commit();
    // Settings are written only after the commit, so a refused sample leaves the configuration
    // file as it was.
    for (const Section &section : sections)
        if (section.name == kSettings)
            writeSettings(database.directory(), section);
}

} // namespace engine
