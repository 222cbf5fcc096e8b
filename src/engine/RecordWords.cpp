#include "engine/RecordWords.h"

#include "engine/DataMod.h"
#include "engine/DependentRecords.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Query.h"

#include <vector>

namespace engine {

namespace {

// An entity word as it stands inside a sentence: "Student" reads "student"; a word written in
// capitals ("ID") keeps them.
QString inSentence(const QString &word)
{
    if (word.size() > 1 && word[1].isUpper())
        return word;
    return word.isEmpty() ? word : word.front().toLower() + word.mid(1);
}

QString withArticle(const QString &word)
{
    const QString lower = inSentence(word);
    const bool vowel
        = !lower.isEmpty() && QStringLiteral("aeiou").contains(lower.front().toLower());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + lower;
}

// How a table's records are named: the entity word and whether the key reads "with ID".
struct Naming
{
    const char *table;
    QString (*word)();
    bool keyIsId;
};

QString studentWord()
{
    return AppConfig->StudentTerm;
}
QString classWord()
{
    return AppConfig->ClassTerm;
}
QString instructorWord()
{
    return AppConfig->InstructorTerm;
}
QString roomWord()
{
    return AppConfig->RoomTerm;
}
QString termWord()
{
    return AppConfig->TermTerm;
}
QString classTypeWord()
{
    return AppConfig->ClassTerm + QLatin1Char(' ') + TranslateText(QStringLiteral("type"));
}
QString buildingWord()
{
    return TranslateText(QStringLiteral("Building"));
}
QString groupWord()
{
    return TranslateText(QStringLiteral("Group"));
}
QString invoiceWord()
{
    return TranslateText(QStringLiteral("Invoice"));
}
QString userWord()
{
    return TranslateText(QStringLiteral("User"));
}

const std::vector<Naming> &namings()
{
    static const std::vector<Naming> list = {
        {"Students", studentWord, true},
        {"Instructors", instructorWord, true},
        {"Rooms", roomWord, true},
        {"Terms", termWord, true},
        {"Classes", classWord, false},
        {"ClassTypes", classTypeWord, false},
        {"Buildings", buildingWord, false},
        {"Groups", groupWord, false},
        {"AccountsReceivable", invoiceWord, false},
        {"Users", userWord, false},
        {"Security", userWord, false},
    };
    return list;
}

const Naming *namingOf(const QString &table)
{
    for (const Naming &n : namings())
        if (table.compare(QLatin1String(n.table), Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

QString valueOf(const QStringList &fields, const QStringList &values, const char *field)
{
    const qsizetype i = fields.indexOf(QLatin1String(field), Qt::CaseInsensitive);
    return i < 0 || i >= values.size() ? QString() : values[i];
}

// A record that refers to another: the using table and field, the sentence part that takes the
// counted using records ("is used by %1": "is used by 8 classes") and their word.
struct Use
{
    const char *table;
    const char *field;
    const char *part;
    QString (*things)();
};

QString classesWord()
{
    return PluralOf(AppConfig->ClassTerm);
}
QString studentsWord()
{
    return PluralOf(AppConfig->StudentTerm);
}
QString requirementsWord()
{
    return TranslateText(QStringLiteral("requirements"));
}
QString invoicesWord()
{
    return TranslateText(QStringLiteral("invoices"));
}
QString gradesWord()
{
    return TranslateText(QStringLiteral("grades"));
}
QString attendanceWord()
{
    return TranslateText(QStringLiteral("attendance records"));
}
QString preReqsWord()
{
    return TranslateText(QStringLiteral("prerequisites"));
}
QString disciplineWord()
{
    return TranslateText(QStringLiteral("discipline records"));
}
QString healthWord()
{
    return TranslateText(QStringLiteral("health records"));
}

constexpr const char *kUsedBy = "is used by %1";

std::vector<Use> usesOf(const QString &table)
{
    const auto is = [&table](const char *name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Rooms"))
        return {{"Classes", "Room", kUsedBy, classesWord}};
    if (is("Instructors"))
        return {{"Classes", "Instructor", kUsedBy, classesWord},
                {"Requirements", "InstructorID", kUsedBy, requirementsWord},
                {"Attendance", "InstructorID", kUsedBy, attendanceWord}};
    if (is("Terms"))
        return {{"Classes", "Term", kUsedBy, classesWord},
                {"AccountsReceivable", "Term", kUsedBy, invoicesWord}};
    if (is("Buildings"))
        return {{"Classes", "Building", kUsedBy, classesWord}};
    if (is("ClassTypes"))
        return {{"Classes", "ClassType", kUsedBy, classesWord},
                {"Requirements", "ClassType", kUsedBy, requirementsWord},
                {"StudentPreReqs", "Class", kUsedBy, preReqsWord}};
    if (is("Groups"))
        return {{"Students", "Group", kUsedBy, studentsWord}};
    if (is("Classes"))
        return {{"StudentClasses", "Class", "has %1 enrolled", studentsWord},
                {"GradeBook", "ClassID", "has %1", gradesWord},
                {"Attendance", "ClassID", "has %1", attendanceWord}};
    if (is("Students"))
        return {{"StudentClasses", "StudentID", "is enrolled in %1", classesWord},
                {"AccountsReceivable", "StudentID", "has %1", invoicesWord},
                {"GradeBook", "StudentID", "has %1", gradesWord},
                {"Attendance", "StudentID", "has %1", attendanceWord},
                {"StudentPreReqs", "StudentID", "has %1", preReqsWord},
                {"StudentDiscipline", "StudentID", "has %1", disciplineWord},
                {"StudentHealth", "StudentID", "has %1", healthWord}};
    return {};
}

// The key field of a table whose records the uses above name: its one primary field.
QString keyFieldOf(const QString &table)
{
    static const char *const keys[][2] = {
        {"Rooms", "RoomID"},       {"Instructors", "InstructorID"}, {"Terms", "TermID"},
        {"Buildings", "Building"}, {"ClassTypes", "ClassType"},     {"Groups", "Group"},
        {"Classes", "Class"},      {"Students", "StudentID"},
    };
    for (const auto &k : keys)
        if (table.compare(QLatin1String(k[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(k[1]);
    return {};
}

qint64 countOf(db::Database &database, const QString &sql, const QString &key)
{
    db::Query query(database);
    query.setSql(sql);
    if (!key.isNull())
        query.setParam(QStringLiteral("key"), key);
    query.open();
    const qint64 count = query.field(0).asInteger();
    query.close();
    return count;
}

QString singularOf(QString (*things)())
{
    if (things == classesWord)
        return AppConfig->ClassTerm;
    if (things == studentsWord)
        return AppConfig->StudentTerm;
    if (things == requirementsWord)
        return TranslateText(QStringLiteral("requirement"));
    if (things == invoicesWord)
        return TranslateText(QStringLiteral("invoice"));
    if (things == gradesWord)
        return TranslateText(QStringLiteral("grade"));
    if (things == preReqsWord)
        return TranslateText(QStringLiteral("prerequisite"));
    if (things == disciplineWord)
        return TranslateText(QStringLiteral("discipline record"));
    if (things == healthWord)
        return TranslateText(QStringLiteral("health record"));
    return TranslateText(QStringLiteral("attendance record"));
}

// "8 classes"; the word kept singular for one ("1 class" from "Class").
QString counted(qint64 count, QString (*things)())
{
    return count == 1 ? QStringLiteral("1 ") + inSentence(singularOf(things))
                      : QString::number(count) + QLatin1Char(' ') + inSentence(things());
}

// What UsageText() says, read from `database`.
QString usageIn(db::Database &database, const QString &table, const QString &key)
{
    QStringList parts;
    for (const Use &use : usesOf(table)) {
        const qint64 count
            = countOf(database,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :key")
                          .arg(QuotedIdentifier(use.table), QuotedIdentifier(use.field)),
                      key);
        if (count > 0)
            parts << TranslateText(QLatin1String(use.part)).arg(counted(count, use.things));
    }
    if (parts.isEmpty())
        return {};
    return RecordName(table, key) + QLatin1Char(' ') + JoinedParts(parts) + QLatin1Char('.');
}

// The refusal of a change of a key in use: the records that name it would name nothing.
QString KeyInUseRefusal(db::Database &database, const QString &table, const QString &oldKey,
                        const QString &newKey)
{
    if (!AppConfig)
        return {};
    const QString usage = usageIn(database, table, oldKey);
    if (usage.isEmpty())
        return {};
    return usage + QLatin1Char(' ')
        + TranslateText(QStringLiteral("%1 cannot become %2 while they use it: insert a new "
                                       "record for %2, or change them first."))
              .arg(oldKey, newKey);
}

} // namespace

QString QuotedIdentifier(const char *identifier)
{
    return QLatin1Char('"') + QLatin1String(identifier) + QLatin1Char('"');
}

QString JoinedParts(const QStringList &parts)
{
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ')
        + TranslateText(QStringLiteral("and")) + QLatin1Char(' ') + parts.back();
}

QString RecordName(const QString &table, const QString &key)
{
    const Naming *naming = namingOf(table);
    return (naming ? naming->word() : table) + QLatin1Char(' ') + key;
}

QString DuplicateKeyPhrase(const QString &table, const QStringList &fields,
                           const QStringList &values)
{
    // Without the configuration there are no entity words; the engine's own wording serves.
    if (!AppConfig)
        return {};
    const auto is = [&table](const char *name) {
        return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (const Naming *naming = namingOf(table); naming && values.size() == 1) {
        const QString pattern = naming->keyIsId ? QStringLiteral("%1 with ID %2 already exists")
                                                : QStringLiteral("%1 %2 already exists");
        return TranslateText(pattern).arg(withArticle(naming->word()), values.front());
    }
    if (is("StudentClasses"))
        return TranslateText(QStringLiteral("%1 %2 is already enrolled in %3 %4"))
            .arg(inSentence(AppConfig->StudentTerm), valueOf(fields, values, "StudentID"),
                 inSentence(AppConfig->ClassTerm), valueOf(fields, values, "Class"));
    if (is("StudentPreReqs"))
        return TranslateText(QStringLiteral("%1 %2 already has the prerequisite %3"))
            .arg(inSentence(AppConfig->StudentTerm), valueOf(fields, values, "StudentID"),
                 valueOf(fields, values, "Class"));
    if (is("Holidays"))
        return TranslateText(QStringLiteral("a holiday on %1 already exists"))
            .arg(valueOf(fields, values, "HolidayDate"));
    if (is("ClassTimes")) {
        const QString day = valueOf(fields, values, "Day");
        return (day.isEmpty()
                    ? TranslateText(QStringLiteral("a class time every day from %2 to %3 already "
                                                   "exists"))
                    : TranslateText(QStringLiteral("a class time on %1 from %2 to %3 already "
                                                   "exists"))
                          .arg(day))
            .arg(valueOf(fields, values, "StartTime"), valueOf(fields, values, "EndTime"));
    }
    return {};
}

QString EmptyKeyMessage(const QString &table, const QString &)
{
    const Naming *naming = namingOf(table);
    if (!naming || !AppConfig)
        return {};
    const QString label = naming->keyIsId ? naming->word() + QStringLiteral(" ID") : naming->word();
    return label + QLatin1Char(' ') + TranslateText(QStringLiteral("must not be empty."));
}

void InstallKeyWording()
{
    db::setKeyWording({DuplicateKeyPhrase, EmptyKeyMessage, KeyInUseRefusal});
}

QString UsageText(TDM &dm, const QString &table, const QString &key)
{
    return usageIn(dm.DB, table, key);
}

QString DeleteQuestion(TDM &dm, const QString &table, const QStringList &keys)
{
    constexpr qsizetype kListed = 10;
    QStringList lines;
    qsizetype used = 0;
    for (const QString &key : keys) {
        const QString usage = UsageText(dm, table, key);
        if (usage.isEmpty())
            continue;
        if (++used <= kListed)
            lines << usage;
    }
    if (used > kListed)
        lines << TranslateText(QStringLiteral("%1 more records are in use.")).arg(used - kListed);
    const bool named = namingOf(table) != nullptr;
    const QString dependents = DependentRowsText(dm, table, keys);
    if (keys.size() == 1) {
        const QString record = used > 0 ? TranslateText(QStringLiteral("it"))
            : named                     ? RecordName(table, keys.front())
                                        : TranslateText(QStringLiteral("the selected record"));
        lines << (dependents.isEmpty() ? TranslateText(QStringLiteral("Delete %1?")).arg(record)
                                       : TranslateText(QStringLiteral("Delete %1 and its %2?"))
                                             .arg(record, dependents));
    } else {
        lines << (dependents.isEmpty()
                      ? TranslateText(QStringLiteral("Delete the %1 selected records?"))
                            .arg(keys.size())
                      : TranslateText(
                            QStringLiteral("Delete the %1 selected records and their %2?"))
                            .arg(QString::number(keys.size()), dependents));
    }
    return lines.join(keys.size() == 1 ? QLatin1Char(' ') : QLatin1Char('\n'));
}

QString DeleteAllQuestion(TDM &dm, const QString &table, const QString &caption)
{
    QStringList parts;
    const QString key = keyFieldOf(table);
    for (const Use &use : usesOf(table)) {
        const qint64 count
            = countOf(dm.DB,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (SELECT %3 FROM %4)")
                          .arg(QuotedIdentifier(use.table), QuotedIdentifier(use.field),
                               QLatin1Char('"') + key + QLatin1Char('"'),
                               QLatin1Char('"') + table + QLatin1Char('"')),
                      QString());
        if (count > 0)
            parts << counted(count, use.things);
    }
    QString question = TranslateText(QStringLiteral("Delete all records in the")) + QLatin1Char(' ')
        + caption + QLatin1Char(' ') + TranslateText(QStringLiteral("table?"));
    if (const QString dependents = AllDependentRowsText(dm, table); !dependents.isEmpty())
        question += QLatin1Char(' ')
            + TranslateText(QStringLiteral("Their %1 are deleted with them.")).arg(dependents);
    if (!parts.isEmpty())
        question = JoinedParts(parts) + QLatin1Char(' ')
            + TranslateText(QStringLiteral("use records of this table.")) + QLatin1Char('\n')
            + question;
    return question;
}

} // namespace engine
