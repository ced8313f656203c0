/*
 * Test double for cWindows. CorreApp is true only when sApp exactly equals a given title, and an
 * empty title never matches. titles() lets a test change the titles afterwards.
 */
#pragma once

#include "cWindows.h"

#include <string>
#include <vector>

// Window finder for tests: the visible window titles are given.
class FakeWindows final : public cWindows {
public:
    explicit FakeWindows(std::vector<std::string> visibleTitles = {}) : titles_(std::move(visibleTitles)) {}
    bool CorreApp(const std::string& sApp) const override
    {
        for (const auto& t : titles_)
            if (!t.empty() && t == sApp) return true;
        return false;
    }
    std::vector<std::string>& titles() { return titles_; }

private:
    std::vector<std::string> titles_;
};
