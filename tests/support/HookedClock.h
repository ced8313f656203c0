#pragma once

#include "Clock.h"

#include <functional>

// A clock at a fixed time that runs `hook` each time it is read: a test's way into the
// moment a program takes the time (a spool registration takes it for its row).
class HookedClock final : public Clock {
public:
    explicit HookedClock(LocalDateTime at) : at_(at) {}
    LocalDateTime now() const override
    {
        if (hook) hook();
        return at_;
    }

    std::function<void()> hook;

private:
    LocalDateTime at_;
};
