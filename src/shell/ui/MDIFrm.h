#pragma once

#include "ShellSettings.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

class BarradeEstadoZEL;
class HelpWindow;
class MessageService;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class ScreenFactory;
struct ProgramState;

// The main window of QV747: its load completes the start-up (settings and connection);
// its menus and toolbar set the program state and open one modal screen each through the
// screen factory.
class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    MDIFrm(ProgramState& state, MessageService& messages, ScreenFactory& screens, ShellSettings settings,
           QWidget* parent = nullptr);
    ~MDIFrm() override;

    // How the program ends at once (Exit); the program's main makes it leave the event
    // loop with the code.
    void setEndProgram(std::function<void(int)> endProgram) { endProgram_ = std::move(endProgram); }

    // The window's load: placed, without minimise and maximise boxes, shown; then the
    // settings and the connection, the form number, the help folder and the status bar.
    // False when the program must end (its box has been shown).
    bool Form_Load();

    // Public methods of the window.
    void MostrarHelp();
    void pCuadra();
    void CierraFormularios();

    // Menu commands.
    void mnuNueva_Click();
    void mnuModificar_Click();
    void mnuEliminar_Click();
    void mnuImprimir_Click();
    void mnuSalir_Click();
    void mnuRegistrar_Click();
    void mnuEliminarE_Click();
    void mnuImprimirE_Click();
    void mnuBancos_Click();
    void mnuContenido_Click();
    void mnuAcerca_Click();
    // Toolbar: one handler for every button, by the button's index.
    void Toolbar1_ButtonClick(int index);

    BarradeEstadoZEL* BarradeEstadoZEL1() const { return BarradeEstadoZEL1_; }
    HelpWindow* CMDlgHlp() const { return CMDlgHlp_; }
    QToolBar* Toolbar1() const { return Toolbar1_; }
    // The toolbar button of an index (nullptr for the places that hold none).
    QAction* toolbarButton(int index) const;

    static constexpr const char* kCaption = "0747 Zoduza y Zorbatemilos - v 1.2";

protected:
    // Closing by the window's own close box: the help window goes with it, so the program
    // ends when its last window is gone.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    // Runs a command's body behind the error boundary of the window.
    void command(const std::function<void()>& body);
    void openScreen(const std::string& screen, bool fresh);
    void salir(bool unloadFirst);

    ProgramState& state_;
    MessageService& messages_;
    ScreenFactory& screens_;
    ShellSettings settings_;
    std::function<void(int)> endProgram_;

    QToolBar* Toolbar1_ = nullptr;
    QWidget* Picture1_ = nullptr;
    QLabel* Image1_ = nullptr;
    HelpWindow* CMDlgHlp_ = nullptr;
    BarradeEstadoZEL* BarradeEstadoZEL1_ = nullptr;
    std::map<int, QAction*> buttons_;
};
