#pragma once

#include "MessageService.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>

// Message boxes that take the focus as the program's own boxes do under a window
// manager: each box is a modal window that becomes the active window, so the window
// under it loses the focus. When the box has been answered, the program goes on at once,
// but the box only goes, and the window under it only gets the focus back, once the
// program is back in its event loop, as when the window manager's activation comes in.
// The answer is given by the service this one stands in front of (a scripted one).
class ModalMessages final : public MessageService {
public:
    using MessageService::show;
    explicit ModalMessages(MessageService& answers) : answers_(answers) {}

    int show(const MessageBoxRequest& request) override
    {
        QWidget* active = QApplication::activeWindow();
        if (active && active->objectName() != QLatin1String(kBox)) under_ = active;
        auto* box = new QDialog;
        box->setObjectName(QLatin1String(kBox));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowTitle(QString::fromStdString(request.title));
        new QLabel(QString::fromStdString(request.text), box);
        ++open_;
        QEventLoop untilActive;
        const auto connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &untilActive,
                                                 [&](QWindow* window) {
                                                     if (window && window == box->windowHandle()) untilActive.quit();
                                                 });
        box->show();
        if (QGuiApplication::focusWindow() != box->windowHandle()) untilActive.exec();
        QObject::disconnect(connection);
        QTimer::singleShot(0, box, [this, box] {
            box->close();
            // A window manager gives the focus back to the window under the boxes only
            // while that window is still shown.
            if (--open_ == 0 && under_ && under_->isVisible()) {
                under_->activateWindow();
                QApplication::setActiveWindow(under_);
            }
        });
        return answers_.show(request);
    }

private:
    static constexpr const char* kBox = "ModalMessagesBox";
    MessageService& answers_;
    QPointer<QWidget> under_; // the window the boxes come over
    int open_ = 0;
};
