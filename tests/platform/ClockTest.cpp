/*
 * Tests LocalDateTime formatting, its ISO text and ordering, and the two Clock implementations.
 * FixedClock returns whatever was set last. SystemClock is checked against UTC under a fixed time
 * zone set for the test only.
 */
#include "Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

TEST(ClockFormat, WritesTheDateAndTimePatterns)
{
    const LocalDateTime at{2024, 3, 5, 7, 8, 9};
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // "mm" after an hour means minutes and is otherwise the month. Patterns are case-insensitive,
    // and quoted text or a backslash-escaped letter is copied as written.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"hh:mm:ss", "07:08:09"},
        {"yyyymmdd", "20240305"},
        {"mm/yyyy", "03/2024"},
        {"yyyy", "2024"},
        {"dd/mm/yyyy hh:mm:ss", "05/03/2024 07:08:09"},
        {"hh:nn:ss", "07:08:09"},
        {"h:m", "7:8"},
        {"mm:ss", "08:09"},
        {"d/m/yy", "5/3/24"},
        {"DD/MM/YYYY", "05/03/2024"},
        {"\"Fecha: \"dd", "Fecha: 05"},
        {"dd\\h", "05h"},
        {"dd-mm-yyyy", "05-03-2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(at.format(c.pattern), c.expected) << c.pattern;

    const LocalDateTime late{1999, 12, 31, 23, 59, 58};
    EXPECT_EQ(late.format("dd/mm/yyyy"), "31/12/1999");
    EXPECT_EQ(late.format("hh:mm:ss"), "23:59:58");
    EXPECT_EQ((LocalDateTime{2005, 1, 2, 0, 0, 0}.format("d/m/yy")), "2/1/05");
}

TEST(ClockFormat, WritesIsoTextForTheDatabase)
{
    const LocalDateTime at{2024, 3, 5, 7, 8, 9};
    EXPECT_EQ(at.isoDate(), "2024-03-05");
    EXPECT_EQ(at.isoDateTime(), "2024-03-05 07:08:09");
    // A default LocalDateTime is 30 December 1899 at midnight.
    EXPECT_EQ(LocalDateTime{}.isoDateTime(), "1899-12-30 00:00:00");
}

TEST(Clock, FixedClockAnswersTheTimeItWasGiven)
{
    FixedClock clock({2012, 3, 28, 10, 0, 0});
    const Clock& any = clock;
    EXPECT_EQ(any.now(), (LocalDateTime{2012, 3, 28, 10, 0, 0}));
    clock.set({2013, 1, 1, 0, 0, 1});
    EXPECT_EQ(any.now(), (LocalDateTime{2013, 1, 1, 0, 0, 1}));
    EXPECT_LT((LocalDateTime{2012, 12, 31, 23, 59, 59}), (LocalDateTime{2013, 1, 1, 0, 0, 0}));
}

namespace {

// Sets TZ for the life of the object and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Keeps the old TZ so the destructor can restore it, or unset it if there was none.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ; without it local time would still use the old zone.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

} // namespace

TEST(Clock, SystemClockAnswersLocalTime)
{
    // A fixed zone five hours behind UTC: local time differs from UTC in the hour.
    ScopedTimeZone zone("<-05>5");
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const LocalDateTime now = SystemClock().now();
        // Reading the clock while the second changes would compare against the wrong second, so
        // the attempt is repeated.
        if (std::time(nullptr) != before) continue; // the second turned; try again
        // The zone "<-05>5" is five hours west of UTC, so local time equals UTC minus 5 hours,
        // read here with gmtime_r.
        const std::time_t shifted = before - 5 * 3600;
        std::tm expected{};
        gmtime_r(&shifted, &expected);
        EXPECT_EQ(now, (LocalDateTime{expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday,
                                      expected.tm_hour, expected.tm_min, expected.tm_sec}));
        return;
    }
    FAIL() << "the clock kept turning";
}
