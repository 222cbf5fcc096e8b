#pragma once

#include "platform/report/PreparedReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}

// The weeks a grid report fills, as the table its CSV and workbook exports write: one row per key
// and class meeting, a meeting being a class on one day of the week's columns. The columns: the
// key, its name, the day, the class's start and end (24-hour "hh:nn", which sorts as text), the
// class, its description, room and instructor; a class column that holds the key itself (the
// room of a room's week) and a column that no row fills are left out. Rows go key by key in the
// order the keys came, each key's meetings by day of the week, then start.
namespace engine {

class ScheduleMeetings : public report::TableSource
{
public:
    struct Headings
    {
        QString key; // "Student"
        QString name; // "Name"
        QString keyField; // the Classes field the keys are values of ("Room"), if any
        QString day;
        QString start;
        QString end;
        QString cls;
        QString description;
        QString room;
        QString instructor;
    };

    // `days`: the day abbreviations of the week's columns, in order.
    ScheduleMeetings(const QStringList &days, const Headings &headings);

    // The key whose week is filled next.
    void addKey(const QString &key, const QString &name);
    // A class placed in the week of the key added last.
    void addClass(const QString &cls);
    // Reads the classes' days, times, rooms and instructors from the Classes table; the rows are
    // there once it has.
    void readClasses(db::Database &db);

    QStringList headings() const override;
    std::size_t rowCount() const override { return m_rows.size(); }
    QStringList row(std::size_t index) const override;

private:
    enum Field { Start, End, Class, Description, Room, Instructor, FieldCount };
    struct Key
    {
        QString key;
        QString name;
        std::vector<int> classes; // indexes into m_classes, each once
    };
    struct ClassRow
    {
        QString days;
        int startMs = 0;
        QStringList fields; // by Field
    };
    struct Meeting
    {
        int key;
        int day;
        int cls;
    };

    // The Fields that may become columns, and those that do, in order.
    std::vector<Field> m_candidates;
    std::vector<Field> m_columns;
    bool m_hasNames = false;
    QStringList m_days;
    Headings m_headings;
    std::vector<Key> m_keys;
    std::vector<ClassRow> m_classes;
    QHash<QString, int> m_classIndex;
    std::vector<Meeting> m_rows;
};

} // namespace engine
