#include "QtMessageService.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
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
    // Without a parent given, the box belongs to the topmost modal window, which need not
    // be active yet (a box that has just closed leaves no window active until the window
    // manager gives the activation back), else to the active window.
    QWidget* parent = parent_;
    if (!parent) parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(toQtIcon(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), QMessageBox::NoButton, parent);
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
    // A box waits for the user: the normal pointer over it, even in the middle of work
    // that shows the hourglass (it comes back when the box closes).
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button) return answer;
    // Closed without a button (only possible where the set has a Cancel or a single OK).
    return request.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
}
