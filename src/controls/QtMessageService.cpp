#include "QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

namespace {

QMessageBox::Icon toQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Buttons of a set, left to right, with their captions and answer codes.
std::vector<std::pair<QString, int>> buttonsOf(const MessageBoxRequest& request)
{
    std::vector<std::pair<QString, int>> result;
    static const char* const captions[] = {nullptr, "Aceptar", "Cancelar", "&Anular", "&Reintentar", "&Omitir", "&Sí", "&No"};
    for (int index = 1;; ++index) {
        const int answer = request.answerOfButton(index);
        if (answer == 0) break;
        result.emplace_back(QString::fromUtf8(captions[answer]), answer);
    }
    return result;
}

} // namespace

int QtMessageService::show(const MessageBoxRequest& request)
{
    QMessageBox box(toQtIcon(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), QMessageBox::NoButton,
                    parent_ ? parent_ : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    int index = 1;
    for (const auto& [caption, answer] : buttonsOf(request)) {
        const auto role = (answer == MsgAnswer::Cancel || answer == MsgAnswer::No) ? QMessageBox::RejectRole
                                                                                   : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(caption, role);
        answers.emplace_back(button, answer);
        if (index == request.defaultButton) box.setDefaultButton(button);
        if (answer == MsgAnswer::Cancel || (request.buttons == MsgButtons::OK && answer == MsgAnswer::OK))
            box.setEscapeButton(button);
        ++index;
    }
    box.exec();
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button) return answer;
    // Closed without a button (only possible where the set has a Cancel or a single OK).
    return request.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
}
