/*
 * Exports the classes table to delimited text and imports it back, in a chosen format or in the
 * forms the fields are stored in. The fixture makes and opens the table before each case; the
 * cases check quoting, date, time and decimal forms, header lines and line endings. An import
 * either adds every row or, on a bad line or a key clash, none, naming the line it stopped at.
 * Values longer than their field are cut and counted with their lines.
 */
#include "db/DbFixture.h"

#include "platform/db/DelimitedText.h"
#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QFile>

namespace {

using dbtest::DbFixture;

class DelimitedText : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        table.open();
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    QString read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    void write(const QString &path, const QString &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    db::Table table {db, "Classes"};
};

TEST_F(DelimitedText, ExportsInTheGivenFormatsAndReadsItBack)
{
    // Row B gives only its key, so its other fields are empty and export as empty fields.
    addClasses(table, {{"A", "Room, \"1\"", 5, QTime(8, 5), QDate(2024, 3, 9)}, {"B"}});
    table.first();
    table.edit();
    table.fieldByName("Cost").setAsFloat(12.5);
    table.post();
    const QString path = dir.filePath("out.csv");
    db::DelimitedFormat format;
    format.fields = {"Class", "Room", "Capacity", "StartTime", "StartDate", "Cost"};
    format.dateFormat = "dd.mm.yyyy";
    format.timeFormat = "h:nn am/pm";
    format.decimal = QLatin1Char(',');
    format.delimiter = QLatin1Char(';');
    db::exportDelimited(table, path, format);
    // The Room value is quoted with its quotes doubled; the time and date follow the format's
    // patterns and the cost uses the comma as its decimal.
    EXPECT_EQ(read(path), "A;\"Room, \"\"1\"\"\";5;8:05 AM;09.03.2024;12,5\nB;;;;;\n");

    table.close();
    db.execute("DELETE FROM Classes");
    EXPECT_EQ(db::importDelimited(table, path, format).rows, 2);
    ASSERT_TRUE(table.findKey({"A"}));
    EXPECT_EQ(table.fieldByName("Room").asString(), "Room, \"1\"");
    // Read back through the given format, the time and date are stored in the forms 08:05 and
    // 2024-03-09.
    EXPECT_EQ(table.fieldByName("StartTime").asString(), "08:05");
    EXPECT_EQ(table.fieldByName("StartDate").asString(), "2024-03-09");
    EXPECT_DOUBLE_EQ(table.fieldByName("Cost").asFloat(), 12.5);
}

TEST_F(DelimitedText, InTheStorageFormsValuesPassAsTheyAreStoredOrAreConverted)
{
    const QString path = dir.filePath("in.csv");
    write(path,
          "A,\"R, \"\"1\"\"\",5,08:30,2024-03-09\nB,Zürich,,8:05,\nC,R3,7,12:00,2024-01-09\n");
    EXPECT_EQ(db::importDelimited(table, path, {}).rows, 3);
    ASSERT_TRUE(table.findKey({"B"}));
    EXPECT_EQ(table.fieldByName("StartTime").asString(), "08:05");
    db.execute("UPDATE Classes SET StartTime = '09:15:30' WHERE Class = 'B'");

    const QString out = dir.filePath("out.csv");
    db::exportDelimited(table, out, {});
    // With the default format all seven fields are written, Paid with its default False, and the
    // stored 09:15:30 comes out as 09:15.
    EXPECT_EQ(read(out).toStdString(),
              "A,\"R, \"\"1\"\"\",5,08:30,2024-03-09,False,\nB,Zürich,,09:15,,False,\n"
              "C,R3,7,12:00,2024-01-09,False,\n");
    table.close();
    write(path, "D,R4,1,08:00,2024-02-30\n");
    // 30 February is no date, so the import throws a conversion error.
    EXPECT_THROW(db::importDelimited(table, path, {}), err::ConversionError);
}

TEST_F(DelimitedText, ImportSkipsTheHeaderAndIsAllOrNothing)
{
    const QString path = dir.filePath("in.txt");
    write(path, "Class\tCapacity\nX\t1\nY\t2\n\nZ\tmany\n");
    db::DelimitedFormat format;
    format.delimiter = QLatin1Char('\t');
    format.header = true;
    format.fields = {"Class", "Capacity"};
    try {
        db::importDelimited(table, path, format);
        ADD_FAILURE();
    } catch (const err::ConversionError &e) {
        EXPECT_TRUE(e.message().startsWith("Line 5:")) << e.message().toStdString();
    }
    EXPECT_EQ(table.recordCount(), 0);
    // The repeated key X makes the engine refuse the import, and the earlier row is not kept.
    write(path, "Class\tCapacity\nX\t1\nX\t2\n");
    try {
        db::importDelimited(table, path, format);
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::KeyViolation);
    }
    EXPECT_EQ(table.recordCount(), 0);
    // CRLF line ends and a quoted key import like plain ones.
    write(path, "Class\tCapacity\r\nX\t1\r\n\"Y\"\t2\r\n");
    EXPECT_EQ(db::importDelimited(table, path, format).rows, 2);
}

// Text that cannot be stored as written is refused with its line, and nothing is imported.
TEST_F(DelimitedText, RefusesWhatCannotBeStoredAsWrittenNamingTheLine)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString message;
    };
    // Line numbers count the breaks inside a quoted value: in the last two cases a quoted value
    // spans two lines, so the failing line is the one after it.
    const std::vector<Case> cases {
        {"unclosed quote", "A,R1\nB,\"R2\nC,R3\nD,R4\n", "Line 2: a quoted value is not closed."},
        {"extra field", "A,R1\nB,R2,3,,,False,,x\n",
         "Line 2: 8 fields, where the table Classes takes 7."},
        {"NUL", QByteArray("A,R1\nB,R\0 2\n", 12), "Line 2: a value holds a NUL character."},
        {"not UTF-8", "A,R1\n\"Q\nq\",x\nB,M\xFCller\n", "Line 4: the text is not UTF-8."},
        {"line after a quoted line break", "\"A\nB\",R1\nC,R2,1,x\n", "Line 3: "},
    };
    const QString path = dir.filePath("in.csv");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        try {
            db::importDelimited(table, path, {});
            ADD_FAILURE();
        } catch (const err::KesError &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(table.recordCount(), 0);
    }
}

TEST_F(DelimitedText, CountsTheValuesCutToTheirFieldAndTheirLines)
{
    const QString path = dir.filePath("in.csv");
    // An emoji is one character: ten of them fill Room, the eleventh is cut.
    const QString tenEmoji = QString(QStringLiteral("😀")).repeated(10);
    write(path,
          "A,Short\nB,ElevenChars\nC,R3,,,,,\nDDDDDDDDDDDDDDDDDDDD,TwelveChars_\nE," + tenEmoji
              + "\nF," + tenEmoji + "😀\n");
    const db::ImportResult result = db::importDelimited(table, path, {});
    EXPECT_EQ(result.rows, 6);
    EXPECT_EQ(result.cutValues, 4);
    EXPECT_EQ(result.cutLines, (std::vector<int> {2, 4, 6}));
    ASSERT_TRUE(table.findKey({"B"}));
    EXPECT_EQ(table.fieldByName("Room").asString(), "ElevenChar");
    for (const char *key : {"E", "F"}) {
        ASSERT_TRUE(table.findKey({key}));
        EXPECT_EQ(table.fieldByName("Room").asString(), tenEmoji);
    }
}

} // namespace
