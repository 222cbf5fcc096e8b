#include "foundation/Schedule.h"

#include "foundation/Config.h"
#include "foundation/VelTime.h"
#include "platform/ini/ProfileFile.h"

#include <QDate>

std::unique_ptr<TSchedule> ScheduleFilter;

namespace {

const QString kSection = QStringLiteral("Defaults");

// The keys in the order in which they are read and written; each names a text or a number field.
struct Key
{
    const char *name;
    QString TSchedule::*text = nullptr;
    int TSchedule::*number = nullptr;
};
const Key kKeys[] = {
    {"Filter", &TSchedule::Filter},
    {"RoomFilter", &TSchedule::RoomFilter},
    {"ClassFilter", &TSchedule::ClassFilter},
    {"StudentFilter", &TSchedule::StudentFilter},
    {"InstructorFilter", &TSchedule::InstructorFilter},
    {"DateFilterType", nullptr, &TSchedule::DateFilterType},
    {"TermFilter", &TSchedule::TermFilter},
    {"DateFilter", &TSchedule::DateFilter},
    {"SQLFilter", &TSchedule::SQLFilter},
};

// A profile value holds one line, but the SQL condition comes from a multi-line memo. Its line
// breaks are blanks to SQL, so they are stored as blanks and the condition keeps its meaning.
QString oneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

TSchedule::TSchedule(const QString &IniPath) : m_iniPath(IniPath)
{
    const QString today = FormatIsoDate(QDate::currentDate());
    const ini::ProfileDocument file = ini::ProfileFile(m_iniPath).load();
    for (const Key &k : kKeys) {
        const QString name = QLatin1String(k.name);
        if (k.text)
            this->*k.text = file.readString(kSection, name,
                                            k.text == &TSchedule::DateFilter ? today : QString());
        else
            this->*k.number = file.readInteger(kSection, name, 0);
    }
    // A condition stored by an older version names the student by the old column name.
    const qsizetype old = Filter.indexOf(QLatin1String("LoginID"));
    if (old >= 0)
        Filter.replace(old, 7, QStringLiteral("StudentID"));
}

TSchedule::~TSchedule()
{
    WriteSettings([this] {
        ini::ProfileFile file(m_iniPath);
        for (const Key &k : kKeys) {
            const QString name = QLatin1String(k.name);
            if (k.text)
                file.writeString(kSection, name, oneLine(this->*k.text));
            else
                file.writeInteger(kSection, name, this->*k.number);
        }
    });
}

QString TSchedule::GetFilterCaption() const
{
    const std::pair<const QString *, const char *> choices[] = {
        {&StudentFilter, "Student: "},       {&RoomFilter, "Room: "}, {&ClassFilter, "Class: "},
        {&InstructorFilter, "Instructor: "}, {&SQLFilter, "SQL: "},
    };
    for (const auto &[value, label] : choices)
        if (!value->isEmpty())
            return QLatin1String(label) + *value + QLatin1Char(' ');
    return {};
}
