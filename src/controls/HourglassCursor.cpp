/*
 * Pushes the wait pointer as an application override on construction and pops it once, at
 * release() or destruction.
 */
#include "HourglassCursor.h"

#include <QCursor>
#include <QGuiApplication>

HourglassCursor::HourglassCursor()
{
    if (QGuiApplication::instance()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

HourglassCursor::~HourglassCursor() { release(); }

void HourglassCursor::release()
{
    // active_ limits the restore to the one override pushed, and skips it when no application
    // existed at construction.
    if (!active_) return;
    QGuiApplication::restoreOverrideCursor();
    active_ = false;
}
