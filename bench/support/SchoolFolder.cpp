/*
 * Writes a ReferenceSchool into a data folder through the program's database layer.
 * fillSchoolFolder connects, creates the tables and writes every table inside one transaction. It
 * uses an Inserter, which keeps one query and swaps its SQL per table. The other entry points open
 * their own connection on an existing folder to re-place sections or enrol a student, each in a
 * transaction. writeHalfHourPeriods instead runs in whatever transaction its caller holds.
 */
#include "SchoolFolder.h"

#include "engine/ClassClash.h"
#include "engine/DataModRows.h"
#include "engine/Tables.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSet>

#include <algorithm>

namespace bench {

namespace {

class Inserter
{
public:
    explicit Inserter(db::Database &database) : m_insert(database) { }

    void prepare(const char *sql) { m_insert.setSql(QString::fromLatin1(sql)); }
    // Binds each map entry to the parameter of the same name, then executes the current SQL once.
    void run(const QVariantMap &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            m_insert.setParam(it.key(), it.value());
        m_insert.execSql();
    }

private:
    db::Query m_insert;
};

void writePeople(Inserter &insert, const ReferenceSchool &school)
{
    insert.prepare("INSERT INTO ClassTypes (ClassType, Grade, PreReqs, Color) VALUES (:T, :G, :P, "
                   ":C)");
    // Each type's colour adds a fixed step to a running value, kept to 24 bits by the mask.
    int color = 0x40C0A0;
    for (const SchoolClassType &type : school.classTypes)
        insert.run({{"T", type.id},
                    {"G", type.grade},
                    {"P", type.preReqs},
                    {"C", (color += 0x0B1D07) & 0xFFFFFF}});
    insert.prepare("INSERT INTO Groups (\"Group\", Grade, Capacity) VALUES (:G, :Grade, :C)");
    for (const SchoolGroup &group : school.groups)
        insert.run({{"G", group.id}, {"Grade", group.grade}, {"C", group.capacity}});
    insert.prepare("INSERT INTO Students (StudentID, Name, Grade) VALUES (:S, :N, :G)");
    for (const SchoolStudent &student : school.students)
        insert.run(
            {{"S", student.id}, {"N", QStringLiteral("Name ") + student.id}, {"G", student.grade}});
    insert.prepare("INSERT INTO Rooms (RoomID, RoomType, Capacity) VALUES (:R, :T, :C)");
    for (const engine::RoomOffer &room : school.rooms)
        insert.run({{"R", room.id}, {"T", room.roomType}, {"C", room.capacity.value_or(0)}});
    insert.prepare("INSERT INTO Instructors (InstructorID, Name, ClassQualifications, Priority, "
                   "MaxClassSize, MaxClasses, AvailableFrom, AvailableTo) VALUES (:I, :N, :Q, "
                   ":P, :S, :M, :F, :T)");
    for (const engine::InstructorOffer &offer : school.instructors) {
        // Zero for both bounds means no window, stored as NULL in both columns.
        const bool window = offer.availableFromMs != 0 || offer.availableToMs != 0;
        insert.run({{"I", offer.id},
                    {"N", QStringLiteral("Name ") + offer.id},
                    {"Q", offer.classQualifications},
                    {"P", offer.priority ? QVariant(*offer.priority) : QVariant()},
                    {"S", offer.maxClassSize},
                    {"M", offer.maxClasses},
                    {"F", window ? QVariant(db::timeToStorage(offer.availableFromMs)) : QVariant()},
                    {"T", window ? QVariant(db::timeToStorage(offer.availableToMs)) : QVariant()}});
    }
}

void writeSections(Inserter &insert, const ReferenceSchool &school)
{
    int n = 0;
    for (const engine::AssignmentClass &c : school.classes) {
        // :C fills both Class and Description, so each section's description is its key.
        insert.prepare("INSERT INTO Classes (Class, ClassType, Description, Term, Days, "
                       "StartTime, EndTime, Room, Instructor, Capacity, RoomType, Security) "
                       "VALUES (:C, :T, :C, :Term, :D, :S, :E, :Room, :I, :Cap, :R, '')");
        insert.run({{"C", c.key},
                    {"T", c.classType},
                    {"Term", c.term},
                    {"D", c.days},
                    {"S", db::timeToStorage(c.startMs)},
                    {"E", db::timeToStorage(c.endMs)},
                    {"Room", school.rooms[std::size_t(n) % school.rooms.size()].id},
                    {"I", school.instructors[std::size_t(n) % school.instructors.size()].id},
                    {"Cap", c.capacity},
                    {"R", c.roomType}});
        insert.prepare("INSERT INTO StudentClasses (StudentID, Class) VALUES (:S, :C)");
        // Sections 0, 10, 20 and so on are filled to capacity. The rest get a third, so capacity
        // 25 gives 8. Students X0, X1 and onward are reused across sections.
        const int taken = n++ % 10 == 0 ? c.capacity : c.capacity / 3;
        for (int k = 0; k < taken; ++k)
            insert.run({{"S", QStringLiteral("X%1").arg(k)}, {"C", c.key}});
    }
}

} // namespace

void writeHalfHourPeriods(db::Database &database)
{
    Inserter insert(database);
    insert.prepare("INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES "
                   "(:S, :E, '', :D, :B)");
    // Makes sixteen periods starting 08:00 to 15:30. Only the 10:00 one is flagged as a break.
    for (int start = 8 * 60; start < 16 * 60; start += 30) {
        const bool isBreak = start == 10 * 60;
        insert.run({{"S", db::timeToStorage(start * 60000)},
                    {"E", db::timeToStorage((start + 30) * 60000)},
                    {"D", isBreak ? QStringLiteral("Break") : QString()},
                    {"B", isBreak}});
    }
}

void fillSchoolFolder(const QString &folder, const ReferenceSchool &school)
{
    db::Database database;
    database.setDirectory(folder);
    database.connect();
    engine::CreateDataTables(database);
    db::Transaction transaction(database);
    Inserter insert(database);
    writePeople(insert, school);
    writeSections(insert, school);
    // Uses the same database, so the periods join the open transaction and commit with the rest.
    writeHalfHourPeriods(database);
    transaction.commit();
}

void placeInGeneratedRooms(const QString &folder, const ReferenceSchool &school)
{
    db::Database database;
    database.setDirectory(folder);
    database.connect();
    db::Transaction transaction(database);
    db::Query update(database);
    update.setSql(QStringLiteral("UPDATE Classes SET Room = :R WHERE Class = :C"));
    for (const engine::AssignmentClass &c : school.classes) {
        // Matches on capacity alone, taking the first room in key order whose capacity equals the
        // placed room's. Its room type is not compared.
        const auto room = std::find_if(
            school.rooms.begin(), school.rooms.end(),
            [&](const engine::RoomOffer &offer) { return offer.capacity == c.roomCapacity; });
        update.setParam(QStringLiteral("R"), room->id);
        update.setParam(QStringLiteral("C"), c.key);
        update.execSql();
    }
    transaction.commit();
}

QStringList pickEnrolments(const ReferenceSchool &school, const QString &term, int grade, int count)
{
    QSet<QString> typesOfGrade;
    for (const SchoolClassType &type : school.classTypes)
        if (type.grade == grade)
            typesOfGrade.insert(type.id);
    std::vector<const engine::AssignmentClass *> taken;
    // The first pass takes the grade's own types and the second takes the rest, so no section can
    // be taken twice. Once `count` is reached, break ends each inner loop.
    for (const bool ofGrade : {true, false})
        for (const engine::AssignmentClass &c : school.classes) {
            if (int(taken.size()) == count)
                break;
            if (c.term != term || typesOfGrade.contains(c.classType) != ofGrade)
                continue;
            // Greedy choice: a section is kept only if it clashes with none already kept, in class
            // order.
            if (std::none_of(taken.begin(), taken.end(), [&](const engine::AssignmentClass *t) {
                    return engine::sectionsClash(*t, c);
                }))
                taken.push_back(&c);
        }
    QStringList keys;
    for (const engine::AssignmentClass *c : taken)
        keys << c->key;
    return keys;
}

void enrolStudent(const QString &folder, const ReferenceSchool &school, const QString &student,
                  const QStringList &classes)
{
    db::Database database;
    database.setDirectory(folder);
    database.connect();
    db::Transaction transaction(database);
    Inserter insert(database);
    insert.prepare("INSERT INTO StudentClasses (StudentID, Class) VALUES (:S, :C)");
    for (const QString &key : classes)
        insert.run({{"S", student}, {"C", key}});
    // OR IGNORE lets several types share a first prerequisite without a duplicate-row failure.
    // Types without prerequisites add nothing.
    insert.prepare("INSERT OR IGNORE INTO StudentPreReqs (StudentID, Class) VALUES (:S, :C)");
    for (const SchoolClassType &type : school.classTypes) {
        const QStringList items = engine::splitCommaText(type.preReqs);
        if (!items.isEmpty())
            insert.run({{"S", student}, {"C", items.front()}});
    }
    transaction.commit();
}

} // namespace bench
