/*
 * Checks the date and time helpers: ISO dates with completed short forms, times held as
 * milliseconds since midnight in short and storage texts, day fractions, range overlap, and times
 * typed under a 12-hour and a 24-hour locale. Bad input surfaces either as ConversionError or as
 * an empty optional.
 */
#include "foundation/VelTime.h"
#include "platform/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace {

constexpr int hm(int hours, int minutes)
{
    return hours * kMsPerHour + minutes * kMsPerMinute;
}

const QLocale kUs(QLocale::English, QLocale::UnitedStates); // 12-hour clock
const QLocale kGerman(QLocale::German, QLocale::Germany); // 24-hour clock

TEST(VelTime, IsoDatesRoundTrip)
{
    const QDate date(2024, 3, 7);
    EXPECT_EQ(FormatIsoDate(date), "2024-03-07");
    // Years below 1000 are zero-padded to four digits.
    EXPECT_EQ(FormatIsoDate(QDate(987, 1, 2)), "0987-01-02");
    EXPECT_EQ(ParseIsoDate(FormatIsoDate(date)), date);
}

TEST(VelTime, ParseIsoDateCompletesShortForms)
{
    // Two-digit years fall in the hundred years starting at base. In 2025, base is 1975 and yy is
    // 76, which gives 1976. The row built from year - 51 (74) lands on the window's last year,
    // 2074.
    const int year = QDate::currentDate().year();
    const int base = year - 50;
    const int yy = (base + 1) % 100; // one year into the window: this century or the next
    const int expectedYear = base / 100 * 100 + yy + (yy < base % 100 ? 100 : 0);
    const std::vector<std::pair<QString, QDate>> cases {
        {"2024-9-2", QDate(2024, 9, 2)},
        {" 2024-09-02 ", QDate(2024, 9, 2)},
        {"12-25", QDate(year, 12, 25)},
        {QString::asprintf("%02d-01-31", yy), QDate(expectedYear, 1, 31)},
        {QString::asprintf("%02d-01-31", (year - 51) % 100), QDate(year + 49, 1, 31)},
    };
    for (const auto &[text, date] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParseIsoDate(text), date);
    }
}

TEST(VelTime, ParseIsoDateRejectsWhatIsNotADate)
{
    // Each text must raise ConversionError quoting it: a missing day, 30 February, wrong
    // separators, an extra part, a time, year 0 or a letter.
    for (const char *text : {"", "2024", "2024-02-30", "2024/02/03", "2024-02-03-01",
                             "2024-02-03 10:00", "0000-01-01", "x-1-1"}) {
        SCOPED_TRACE(text);
        try {
            ParseIsoDate(text);
            ADD_FAILURE() << "no error";
        } catch (const err::ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date").arg(QString(text)));
        }
    }
}

TEST(VelTime, ShortAndStorageTimeForms)
{
    struct Case
    {
        int ms;
        const char *shortForm;
        const char *storage;
    };
    // Storage text drops zero seconds and zero milliseconds, and writes milliseconds as three
    // digits. A day or more wraps around, so parsing is compared with ms modulo a day.
    const std::vector<Case> cases {
        {0, "00:00", "00:00"},
        {hm(13, 30), "13:30", "13:30"},
        {hm(9, 5) + 7000, "09:05", "09:05:07"},
        {hm(9, 5) + 500, "09:05", "09:05:00.500"},
        {hm(23, 59) + 59999, "23:59", "23:59:59.999"},
        {kMsPerDay + hm(1, 0), "01:00", "01:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storage);
        EXPECT_EQ(FormatShortTime(c.ms), c.shortForm);
        EXPECT_EQ(FormatStorageTime(c.ms), c.storage);
        EXPECT_EQ(ParseStorageTime(c.storage), c.ms % kMsPerDay);
    }
    // A one-digit hour is accepted, and a short fraction is read as a decimal, so .5 is 500 ms.
    EXPECT_EQ(ParseStorageTime("9:05"), hm(9, 5));
    EXPECT_EQ(ParseStorageTime("09:05:00.5"), hm(9, 5) + 500);
    // Rejected: hour 24, minute 60, one-digit minutes, a dangling colon or dot, a trailing blank,
    // four fraction digits, or a letter.
    for (const char *bad : {"", "9", "24:00", "09:60", "09:5", "09:05:", "09:05:00.", "09:05 ",
                            "09:05:00.1234", "a9:05"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseStorageTime(bad).has_value());
    }
}

TEST(VelTime, StorageTextsSortInTimeOrder)
{
    const QList<int> times {hm(9, 0), hm(9, 0) + 1, hm(9, 0) + 30000, hm(9, 1), hm(10, 0)};
    // Zero padding makes text order match time order, even for times only 1 ms or 30 s apart.
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_LT(FormatStorageTime(times[i - 1]), FormatStorageTime(times[i]));
}

TEST(VelTime, DayFractionsConvertOnlyWholeMilliseconds)
{
    EXPECT_EQ(DayFractionToMs(TimeToDayFraction(hm(13, 30))), hm(13, 30));
    // Only the fraction of a day counts, and it is rounded to a whole millisecond. 45000.5 is half
    // a day, so 12:00. 0.9999999999 is 86,399,999.99 ms, which rounds up to a full day and wraps
    // to 0.
    EXPECT_EQ(DayFractionToMs(45000.5), hm(12, 0));
    EXPECT_EQ(DayFractionToMs(0.1 + 0.2), 25920000); // 0.30000000000000004 of a day
    EXPECT_EQ(DayFractionToMs(0.9999999999), 0);
    EXPECT_EQ(DayFractionToMs(0.0), 0);
}

TEST(VelTime, RangesOverlapOnlyWhenTheyShareTime)
{
    // Ranges that only touch at an end do not overlap, in either order; a range inside another
    // does.
    EXPECT_FALSE(RangesOverlap(hm(9, 0), hm(10, 0), hm(10, 0), hm(11, 0)));
    EXPECT_FALSE(RangesOverlap(hm(10, 0), hm(11, 0), hm(9, 0), hm(10, 0)));
    EXPECT_TRUE(RangesOverlap(hm(9, 0), hm(10, 0), hm(9, 59), hm(11, 0)));
    EXPECT_TRUE(RangesOverlap(hm(9, 0), hm(12, 0), hm(10, 0), hm(11, 0)));
    EXPECT_TRUE(RangesOverlap(hm(10, 0), hm(11, 0), hm(9, 0), hm(12, 0)));
}

TEST(VelTime, UserTimesFollowTheLocalesClock)
{
    struct Case
    {
        // Refers to kUs or kGerman, both of which outlive the vector.
        const QLocale &locale;
        const char *text;
        std::optional<int> ms;
    };
    // Under the US locale, AM/PM may come before or after the time and in any case. 12 AM is
    // midnight, a 24-hour text also parses, and 13 PM or 0 AM fail.
    const std::vector<Case> cases {
        {kUs, "1:30 PM", hm(13, 30)},    {kUs, "pm 1:30", hm(13, 30)},
        {kUs, "12:15 am", hm(0, 15)},    {kUs, "12 PM", hm(12, 0)},
        {kUs, "13:30", hm(13, 30)},      {kUs, "08:05:09", hm(8, 5) + 9000},
        {kUs, "13:30 PM", std::nullopt}, {kUs, "0:30 AM", std::nullopt},
        {kGerman, "08:00", hm(8, 0)},    {kGerman, "24:00", std::nullopt},
        {kGerman, "8:60", std::nullopt}, {kGerman, "8:", std::nullopt},
        {kGerman, "", std::nullopt},     {kGerman, "noon", std::nullopt},
        {kGerman, "AM", std::nullopt},   {kGerman, "8:00 x", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.text);
        EXPECT_EQ(ParseUserTime(c.text, c.locale), c.ms);
        // IsValidTime must agree with ParseUserTime on every row.
        EXPECT_EQ(IsValidTime(c.text, c.locale), c.ms.has_value());
    }
}

TEST(VelTime, Is24HourClockReadsTheLocalesTimeFormat)
{
    EXPECT_FALSE(Is24HourClock(kUs));
    EXPECT_TRUE(Is24HourClock(kGerman));
    EXPECT_TRUE(Is24HourClock(QLocale(QLocale::French, QLocale::France)));
}

} // namespace
