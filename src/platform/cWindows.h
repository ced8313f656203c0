#pragma once

#include <string>

// Window finder of the integrator check.
class cWindows {
public:
    virtual ~cWindows() = default;
    // True when a visible top-level window whose title equals `sApp` exactly
    // (case-sensitive, blanks included) exists.
    virtual bool CorreApp(const std::string& sApp) const = 0;
};
