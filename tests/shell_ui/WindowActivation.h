#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Makes `widget` the active window and lets the activation events through.
inline bool activate(QWidget* widget)
{
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    const bool active = QTest::qWaitForWindowActive(widget);
    QTest::qWait(20);
    return active && QGuiApplication::focusWindow() == widget->windowHandle();
}
