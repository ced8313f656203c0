#pragma once

#include "MessageService.h"

#include <ostream>

// Message service of the batch programs run without a display: writes the box to the
// error stream and answers its default button.
class ConsoleMessageService final : public MessageService {
public:
    using MessageService::show;
    explicit ConsoleMessageService(std::ostream& out);
    int show(const MessageBoxRequest& request) override;

private:
    std::ostream& out_;
};
