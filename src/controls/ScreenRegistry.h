#pragma once

#include "ScreenFactory.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

// The program's screen factory: each screen is registered by name with the function that
// creates (loads) it. A screen kept between showings stays loaded (hidden) until it
// unloads itself, is shown fresh, or the registry goes. When a screen closes, the keyboard
// goes back to its owner (OwnerActivation).
class ScreenRegistry final : public ScreenFactory {
public:
    using Creator = std::function<std::unique_ptr<QDialog>(QWidget* owner)>;

    ScreenRegistry() = default;
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;
    ~ScreenRegistry() override;

    void add(const std::string& screen, Creator creator);
    bool has(const std::string& screen) const { return creators_.count(screen) != 0; }

    std::optional<int> show(const std::string& screen, bool fresh, QWidget* owner) override;

    // The loaded instance of a screen, nullptr when it is not loaded.
    QDialog* loaded(const std::string& screen) const;
    void unload(const std::string& screen);
    void unloadAll();

private:
    std::map<std::string, Creator> creators_;
    std::map<std::string, QPointer<QDialog>> loaded_;
    std::set<std::string> running_;
};
