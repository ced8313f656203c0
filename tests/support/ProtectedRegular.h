#pragma once

#include <optional>
#include <string>

// The machine-wide setting fs.protected_regular (/proc/sys/fs/protected_regular) set for
// a test's own runs and put back to what it was: by restore(), which a test calls before
// it asserts, and in any case when the object goes (a failed assertion, an exception).
// Other programs of the machine run under the setting meanwhile: hold it only while the
// runs it is for run, and mark the test to run alone (RUN_SERIAL, see zel_serial_tests).
//
//     if (const std::string why = ProtectedRegular::unavailable(); !why.empty()) {
//         if (ProtectedRegular::required()) FAIL() << why;
//         GTEST_SKIP() << why;
//     }
//     ProtectedRegular setting(1);
//     ... runs ...
//     setting.restore();
//     EXPECT_...
class ProtectedRegular {
public:
    // Why the setting cannot be changed here (no such setting, not the super-user, a
    // read-only /proc); "" when it can.
    static std::string unavailable();
    // Whether a test must not be skipped for want of it: on CI (the environment variable
    // CI set), which runs as the super-user on a machine where it can be set.
    static bool required();

    // Sets it to `value`; throws std::runtime_error when it cannot.
    explicit ProtectedRegular(int value);
    ~ProtectedRegular();
    ProtectedRegular(const ProtectedRegular&) = delete;
    ProtectedRegular& operator=(const ProtectedRegular&) = delete;

    // Puts back the value found before; throws std::runtime_error when it cannot.
    void restore();

private:
    std::optional<std::string> before_; // the value to put back, until it is put back
};
