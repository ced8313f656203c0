#pragma once

#include <string>
#include <string_view>

// A local date and time, as the legacy Now gives it.
struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Date/time patterns of the legacy Format: "dd", "mm" (month, or minutes right
    // after "hh"/"h:"), "yyyy", "yy", "hh", "nn", "ss", other characters kept as they
    // stand ("dd/mm/yyyy" keeps "/" whatever the locale).
    std::string format(std::string_view pattern) const;
    // ISO text as stored in DATE/DATETIME columns: "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss".
    std::string isoDate() const;
    std::string isoDateTime() const;

    auto operator<=>(const LocalDateTime&) const = default;
};

// Source of every "now" of the programs, injectable for tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime at) : at_(at) {}
    LocalDateTime now() const override { return at_; }
    void set(LocalDateTime at) { at_ = at; }

private:
    LocalDateTime at_;
};
