#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

// The access keys a window offers now, read from the '&' of its captions: buttons, labels
// with a buddy, group boxes, tab captions and the menu bar's titles that are on show
// (a control of a tab page not on show claims no key). Each key is named by its Qt key
// (Alt+F reads Qt::Key_F).
struct Mnemonics {
    // Key of the caption's access key, 0 when it has none ("&&" is a plain '&').
    static int keyOf(const QString& caption)
    {
        const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
        return mnemonic.isEmpty() ? 0 : (mnemonic[0].key() & ~Qt::KeyboardModifierMask);
    }

    // Every caption with an access key, by key.
    static std::map<int, std::vector<QString>> ofWindow(QWidget* window)
    {
        std::map<int, std::vector<QString>> claims;
        const auto claim = [&](const QString& caption) {
            if (const int key = keyOf(caption)) claims[key].push_back(caption);
        };
        const auto onShow = [window](QWidget* w) { return w->window() == window && w->isVisibleTo(window); };
        for (auto* b : window->findChildren<QAbstractButton*>())
            if (onShow(b)) claim(b->text());
        for (auto* l : window->findChildren<QLabel*>())
            if (onShow(l) && l->buddy()) claim(l->text());
        for (auto* g : window->findChildren<QGroupBox*>())
            if (onShow(g)) claim(g->title());
        for (auto* t : window->findChildren<QTabBar*>())
            if (onShow(t))
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabVisible(i)) claim(t->tabText(i));
        for (auto* m : window->findChildren<QMenuBar*>())
            if (onShow(m))
                for (QAction* a : m->actions())
                    if (a->isVisible()) claim(a->text());
        return claims;
    }

    // The items of an open menu, which answer their key without Alt.
    static std::map<int, std::vector<QString>> ofMenu(QMenu* menu)
    {
        std::map<int, std::vector<QString>> claims;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                if (const int key = keyOf(a->text())) claims[key].push_back(a->text());
        return claims;
    }

    // The keys claimed by more than one caption, as "F: Identi&ficación | &Forma de pago".
    static std::vector<std::string> clashes(const std::map<int, std::vector<QString>>& claims)
    {
        std::vector<std::string> out;
        for (const auto& [key, captions] : claims) {
            if (captions.size() < 2) continue;
            std::string line = QKeySequence(key).toString().toStdString() + ":";
            for (std::size_t i = 0; i < captions.size(); ++i) line += (i ? " | " : " ") + captions[i].toStdString();
            out.push_back(line);
        }
        return out;
    }
};
