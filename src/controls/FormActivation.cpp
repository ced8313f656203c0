/*
 * Calls a form's activation handler when its window takes the focus for the first time since it
 * was shown, and again after the focus comes from another top-level window of the program that is
 * not passive. It listens to the application's focusWindowChanged and filters the form's Hide
 * events. Two flags carry state between these calls: `activatedSinceShown_`, cleared on hide, and
 * `cameFromScreen_`, set when a non-passive window took the focus.
 */
#include "FormActivation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {
// This property name is set by `markPassive` and read by `isPassive`.
const char* const kPassiveProperty = "zelPassiveWindow";
}

FormActivation::FormActivation(QWidget* form, std::function<void()> onActivate)
    : QObject(form), form_(form), onActivate_(std::move(onActivate))
{
    if (form) form->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FormActivation::onFocusWindowChanged);
}

void FormActivation::markPassive(QWidget* window)
{
    if (window) window->setProperty(kPassiveProperty, true);
}

bool FormActivation::isPassive(const QWidget* window)
{
    // A message box counts as passive even without the property.
    return window && (qobject_cast<const QMessageBox*>(window) || window->property(kPassiveProperty).toBool());
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event)
{
    // Shown again after being hidden (a screen kept between showings): a first activation.
    if (watched == form_ && event->type() == QEvent::Hide) activatedSinceShown_ = false;
    return QObject::eventFilter(watched, event);
}

void FormActivation::onFocusWindowChanged(QWindow* window)
{
    // A null window means the focus left the program. Nothing changes, so coming back from another
    // program is not an activation.
    if (!form_ || !window) return; // no window of the program has the focus
    if (window == form_->windowHandle()) {
        // Activates only while the form is visible, and only if it is the first focus since it was
        // shown or the focus came from another screen. Both flags are reset afterwards.
        const bool activate = form_->isVisible() && (!activatedSinceShown_ || cameFromScreen_);
        activatedSinceShown_ = true;
        cameFromScreen_ = false;
        if (activate && onActivate_) onActivate_();
        return;
    }
    QWidget* other = nullptr;
    // A window that belongs to no top-level widget leaves `cameFromScreen_` unchanged.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) other = top;
    if (other && !isPassive(other)) cameFromScreen_ = true;
}
