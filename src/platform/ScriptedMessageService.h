#pragma once

#include "MessageService.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Message service for tests: answers boxes from a queue of expectations and logs every
// box shown. A box that does not match the next expectation, or that comes when none is
// queued, is recorded as a failure (and answered with its default button).
class ScriptedMessageService final : public MessageService {
public:
    using MessageService::show;

    // Expects a box whose text equals `text` (any text when nullopt) and answers it.
    ScriptedMessageService& expect(std::optional<std::string> text, int answer = MsgAnswer::OK);
    // Expects exactly this box (icon, title, text, buttons, default) and answers it.
    ScriptedMessageService& expectBox(const MessageBoxRequest& box, int answer = MsgAnswer::OK);

    int show(const MessageBoxRequest& request) override;

    const std::vector<MessageBoxRequest>& shown() const { return shown_; }
    const std::vector<std::string>& failures() const { return failures_; }
    std::size_t pending() const { return expected_.size(); }
    void clear();

private:
    struct Expectation {
        std::optional<std::string> text;
        std::optional<MessageBoxRequest> box;
        int answer;
    };
    std::deque<Expectation> expected_;
    std::vector<MessageBoxRequest> shown_;
    std::vector<std::string> failures_;
};
