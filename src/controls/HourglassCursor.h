#pragma once

// The hourglass mouse pointer for the life of this object (the default pointer comes
// back when it goes, or earlier through release()).
class HourglassCursor {
public:
    HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
    ~HourglassCursor();

    // The default pointer again before the end of the scope.
    void release();
    bool active() const { return active_; }

private:
    bool active_ = false;
};
