#pragma once

#include "MessageService.h"

class QWidget;

// Message boxes shown as Qt dialogs: the legacy icon, button set, default button and
// title; line feeds in the text are kept. A box is centred on the window it belongs to:
// the parent given, else the topmost modal window, else the active window.
class QtMessageService final : public MessageService {
public:
    using MessageService::show;
    explicit QtMessageService(QWidget* parent = nullptr) : parent_(parent) {}
    int show(const MessageBoxRequest& request) override;
    void setParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};
