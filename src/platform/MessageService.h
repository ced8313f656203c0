#pragma once

#include <string>

// Icons and button sets of the legacy message box.
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Legacy answer codes.
namespace MsgAnswer {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgAnswer

struct MessageBoxRequest {
    std::string text;  // may hold line feeds
    std::string title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 1; // 1-based index among the buttons of the set

    // Answer code of the button at the 1-based index; 0 when the set has no such button.
    int answerOfButton(int index) const;
    // Answer of the default button; a default beyond the set falls back to the first
    // button, as the legacy box does, so the answer is always one of the set's codes.
    int defaultAnswer() const
    {
        const int answer = answerOfButton(defaultButton);
        return answer != 0 ? answer : answerOfButton(1);
    }
    bool operator==(const MessageBoxRequest&) const = default;
};

// Names for logs and test reports ("Critical", "YesNo") and a one-line description of a
// box: icon, title, text (line feeds shown as "\n"), buttons and default button.
std::string toString(MsgIcon icon);
std::string toString(MsgButtons buttons);
std::string describe(const MessageBoxRequest& box);

// Every message box of the programs goes through this service.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(const MessageBoxRequest& request) = 0;

    int show(std::string text, std::string title, MsgIcon icon = MsgIcon::None,
             MsgButtons buttons = MsgButtons::OK, int defaultButton = 1)
    {
        return show(MessageBoxRequest{std::move(text), std::move(title), icon, buttons, defaultButton});
    }
};
