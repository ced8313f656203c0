#pragma once

#include "MessageService.h"

#include <memory>

class ArranqueQt;
class QApplication;

// The message service of a batch program: Qt boxes when a display is usable (the
// integrator's user sees them), the error stream otherwise. Owns the QApplication the
// boxes need, started as every program starts Qt (ArranqueQt). Create it first thing in
// main, with main's own argc and argv.
class BatchMessages {
public:
    BatchMessages(int& argc, char** argv);
    BatchMessages(const BatchMessages&) = delete;
    BatchMessages& operator=(const BatchMessages&) = delete;
    ~BatchMessages();

    MessageService& service() { return *service_; }
    bool hasDisplay() const { return app_ != nullptr; }

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<ArranqueQt> arranque_;
    std::unique_ptr<MessageService> service_;
};
