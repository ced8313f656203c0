#include "ScreenRegistry.h"

#include "HourglassCursor.h"
#include "OwnerActivation.h"

ScreenRegistry::~ScreenRegistry() { unloadAll(); }

void ScreenRegistry::add(const std::string& screen, Creator creator) { creators_[screen] = std::move(creator); }

QDialog* ScreenRegistry::loaded(const std::string& screen) const
{
    const auto found = loaded_.find(screen);
    return found == loaded_.end() ? nullptr : found->second.data();
}

void ScreenRegistry::unload(const std::string& screen)
{
    if (running_.count(screen)) return; // never pull a screen from under its own event loop
    const auto found = loaded_.find(screen);
    if (found == loaded_.end()) return;
    delete found->second.data();
    loaded_.erase(found);
}

void ScreenRegistry::unloadAll()
{
    for (auto& [name, dialog] : loaded_)
        if (!running_.count(name)) delete dialog.data();
    loaded_.clear();
}

std::optional<int> ScreenRegistry::show(const std::string& screen, bool fresh, QWidget* owner)
{
    const auto creator = creators_.find(screen);
    if (creator == creators_.end()) return std::nullopt;
    if (running_.count(screen)) return std::nullopt; // already on screen, modal

    if (fresh || ScreenFactory::isUnloaded(loaded(screen))) unload(screen);
    QPointer<QDialog> dialog = loaded(screen);
    if (!dialog) {
        // Loading may take a moment (queries): hourglass until the screen is up.
        HourglassCursor wait;
        std::unique_ptr<QDialog> created = creator->second(owner);
        if (!created) return std::nullopt;
        dialog = created.release();
        if (!dialog->parent() && owner) dialog->setParent(owner, dialog->windowFlags());
        OwnerActivation::install(dialog);
        loaded_[screen] = dialog;
        // A screen that unloaded itself while it loaded (what it was to show is gone) is
        // never shown.
        if (ScreenFactory::isUnloaded(dialog)) {
            unload(screen);
            return QDialog::Rejected;
        }
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    running_.insert(screen);
    const int result = dialog->exec();
    running_.erase(screen);
    if (!dialog) {
        loaded_.erase(screen);
    } else if (ScreenFactory::isUnloaded(dialog)) {
        unload(screen);
    }
    return result;
}
