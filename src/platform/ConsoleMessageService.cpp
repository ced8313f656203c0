#include "ConsoleMessageService.h"

ConsoleMessageService::ConsoleMessageService(std::ostream& out) : out_(out) {}

int ConsoleMessageService::show(const MessageBoxRequest& request)
{
    // Nobody can press a button: the box is written out and its default button answers.
    const int answer = request.defaultAnswer();
    out_ << request.title;
    if (request.icon != MsgIcon::None) out_ << " [" << toString(request.icon) << "]";
    out_ << ": " << request.text << '\n';
    if (request.buttons != MsgButtons::OK) out_ << "  (" << toString(request.buttons) << ", answered " << answer << ")\n";
    out_.flush();
    return answer;
}
