#pragma once

#include "QtMessageService.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The stand-in's main window, titled "Zelvanto" as the module's integrator check looks
// for it, with a button that starts QV747 from beside this program, in the SysPath folder
// of QV000.INI.
class ZelvantoWindow : public QWidget {
public:
    explicit ZelvantoWindow(QWidget* parent = nullptr);

    static constexpr const char* kTitle = "Zelvanto";

private:
    void startQV747();
    // Sends the saved declaration the user picks (EnvioSimulado) and shows what happened.
    void sendDeclaration();
    void showSettings();

    QtMessageService messages_;
    QLabel* settings_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
};
