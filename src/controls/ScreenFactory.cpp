/*
 * A dynamic property on the widget holds the unloaded mark: unloadSelf sets it, isUnloaded reads
 * it, false for null.
 */
#include "ScreenFactory.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kUnloadedProperty = "zelUnloaded";
}

void ScreenFactory::unloadSelf(QWidget* screen)
{
    if (screen) screen->setProperty(kUnloadedProperty, true);
}

bool ScreenFactory::isUnloaded(const QWidget* screen)
{
    return screen && screen->property(kUnloadedProperty).toBool();
}
