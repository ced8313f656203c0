/*
 * expect and expectBox queue expectations in order and return the service so calls chain. show
 * logs each request, takes the front expectation, and checks the whole box, then the text, then
 * that the scripted answer is one of the box's buttons. The first mismatch is recorded and the box
 * gets its default answer.
 */
#include "ScriptedMessageService.h"


ScriptedMessageService& ScriptedMessageService::expect(std::optional<std::string> text, int answer)
{
    expected_.push_back(Expectation{std::move(text), std::nullopt, answer});
    return *this;
}

ScriptedMessageService& ScriptedMessageService::expectBox(const MessageBoxRequest& box, int answer)
{
    expected_.push_back(Expectation{std::nullopt, box, answer});
    return *this;
}

namespace {

bool isButtonOf(const MessageBoxRequest& box, int answer)
{
    // Buttons are numbered from 1, and an answer of 0 marks the end of them.
    for (int index = 1; box.answerOfButton(index) != 0; ++index)
        if (box.answerOfButton(index) == answer) return true;
    return false;
}

} // namespace

int ScriptedMessageService::show(const MessageBoxRequest& request)
{
    shown_.push_back(request);
    const std::string shownText = describe(request);
    if (expected_.empty()) {
        failures_.push_back("unexpected box " + shownText);
        return request.defaultAnswer();
    }
    // The expectation is used up even when it fails, so each later box is matched against the
    // expectation queued after it.
    const Expectation expectation = std::move(expected_.front());
    expected_.pop_front();

    if (expectation.box && !(*expectation.box == request)) {
        failures_.push_back("expected box " + describe(*expectation.box) + " but got " + shownText);
        return request.defaultAnswer();
    }
    if (expectation.text && *expectation.text != request.text) {
        failures_.push_back("expected a box with the text \"" + *expectation.text + "\" but got " + shownText);
        return request.defaultAnswer();
    }
    if (!isButtonOf(request, expectation.answer)) {
        failures_.push_back("scripted answer " + std::to_string(expectation.answer) +
                            " is not a button of " + shownText);
        return request.defaultAnswer();
    }
    return expectation.answer;
}

// Empties the queue, the log and the failures together, so a reused service starts fresh.
void ScriptedMessageService::clear()
{
    expected_.clear();
    shown_.clear();
    failures_.clear();
}
