#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// A screen's activation handler, called as the legacy Activate event came: when the
// screen becomes the active window after being shown, and each time it becomes active
// again coming back from another window of the program (a screen it opened). Coming back
// from a message box, from the help window or from another program does not count,
// and neither does a message box shown between a screen's closing and the return.
class FormActivation : public QObject {
    Q_OBJECT
public:
    FormActivation(QWidget* form, std::function<void()> onActivate);

    // Windows the user goes to and comes back from without the screen being activated
    // anew (message boxes are so without marking).
    static void markPassive(QWidget* window);
    static bool isPassive(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusWindowChanged(QWindow* window);

    QPointer<QWidget> form_;
    std::function<void()> onActivate_;
    bool activatedSinceShown_ = false;
    bool cameFromScreen_ = false;
};
