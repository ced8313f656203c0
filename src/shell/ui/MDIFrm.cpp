/*
 * The program's main window: it builds the menu bar, the toolbar, the background picture, the help
 * window and the status bar, then Form_Load reads the settings and opens the shared database into
 * ProgramState before any command can use it. Each menu item and toolbar button sets the mode
 * fields of ProgramState (gOperacion, gEnviadas, gRegistraOrden) and then asks the ScreenFactory
 * for a screen by name, which reads those fields to know what to do. Every command body runs
 * through command(). salir closes the database and ends the program through endProgram_.
 */
#include "MDIFrm.h"

#include "BarradeEstadoZEL.h"
#include "ColoresPropios.h"
#include "FiguraLegible.h"
#include "FormActivation.h"
#include "HelpWindow.h"
#include "HourglassCursor.h"
#include "MessageService.h"
#include "PosicionaForm.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "guarded.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Toolbar place of the help button; places 8 and 9 before it hold separators.
constexpr int kHelpButton = 10;

// The object name lets the item be found by name; the caption alone carries the accelerator marks.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Names both the menu and its action in the bar, so either can be looked up by the same name.
QMenu* topMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

// Only builds the widgets; nothing reads the settings or the database until Form_Load runs.
// endProgram_ starts out as QCoreApplication::exit, which salir calls.
MDIFrm::MDIFrm(ProgramState& state, MessageService& messages, ScreenFactory& screens, ShellSettings settings,
               QWidget* parent)
    : QMainWindow(parent), state_(state), messages_(messages), screens_(screens), settings_(std::move(settings)),
      endProgram_([](int code) { QCoreApplication::exit(code); })
{
    setObjectName(QStringLiteral("MDIFrm"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Light grey on a light palette; on a dark one, the palette's window colour.
    const auto gris = [](QPalette& p) { p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); };
    ColoresPropios::pon(this, gris);
    setAutoFillBackground(true);

    buildMenus();
    buildToolbar();

    // The background: a picture box holding the stretched picture.
    Picture1_ = new QWidget(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setAutoFillBackground(true);
    ColoresPropios::pon(Picture1_, gris);
    Image1_ = new QLabel(Picture1_);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setScaledContents(true);
    auto* layout = new QVBoxLayout(Picture1_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1_);
    setCentralWidget(Picture1_);

    // Created here so that Form_Load, MostrarHelp, salir and closeEvent can all assume it exists;
    // its folder is set only once Form_Load knows gSysPath.
    CMDlgHlp_ = new HelpWindow(messages_, this);
    CMDlgHlp_->setObjectName(QStringLiteral("CMDlgHlp"));

    BarradeEstadoZEL1_ = new BarradeEstadoZEL(this);
    BarradeEstadoZEL1_->setObjectName(QStringLiteral("BarradeEstadoZEL1"));
    setStatusBar(BarradeEstadoZEL1_);

    // The window is put back in its place whenever it is activated: on showing and on
    // coming back from one of the program's screens.
    new FormActivation(this, [this] { pCuadra(); });
}

MDIFrm::~MDIFrm() = default;

void MDIFrm::buildMenus()
{
    QMenuBar* bar = menuBar();

    QMenu* mnuDeclara = topMenu(bar, "mnuDeclara", QStringLiteral("&Declaraciones"));
    connect(menuItem(mnuDeclara, "mnuNueva", QStringLiteral("&Nueva")), &QAction::triggered, this,
            [this] { mnuNueva_Click(); });
    connect(menuItem(mnuDeclara, "mnuModificar", QStringLiteral("&Modificar")), &QAction::triggered, this,
            [this] { mnuModificar_Click(); });
    connect(menuItem(mnuDeclara, "mnuEliminar", QStringLiteral("&Eliminar")), &QAction::triggered, this,
            [this] { mnuEliminar_Click(); });
    mnuDeclara->addSeparator();
    connect(menuItem(mnuDeclara, "mnuImprimir", QStringLiteral("&Imprimir")), &QAction::triggered, this,
            [this] { mnuImprimir_Click(); });
    mnuDeclara->addSeparator();
    connect(menuItem(mnuDeclara, "mnuSalir", QStringLiteral("&Salir")), &QAction::triggered, this,
            [this] { mnuSalir_Click(); });

    QMenu* mnuDeclaraE = topMenu(bar, "mnuDeclaraE", QStringLiteral("Declaraciones &Enviadas"));
    connect(menuItem(mnuDeclaraE, "mnuRegistrar", QString::fromUtf8("&Registrar número de orden")),
            &QAction::triggered, this, [this] { mnuRegistrar_Click(); });
    connect(menuItem(mnuDeclaraE, "mnuEliminarE", QStringLiteral("&Eliminar")), &QAction::triggered, this,
            [this] { mnuEliminarE_Click(); });
    mnuDeclaraE->addSeparator();
    connect(menuItem(mnuDeclaraE, "mnuImprimirE", QStringLiteral("&Imprimir")), &QAction::triggered, this,
            [this] { mnuImprimirE_Click(); });

    QMenu* mnuConsultas = topMenu(bar, "mnuConsultas", QStringLiteral("&Consultas"));
    connect(menuItem(mnuConsultas, "mnuBancos", QStringLiteral("&Bancos")), &QAction::triggered, this,
            [this] { mnuBancos_Click(); });

    QMenu* mnuayuda = topMenu(bar, "mnuayuda", QStringLiteral("&Ayuda"));
    connect(menuItem(mnuayuda, "mnuContenido", QStringLiteral("&Contenido de la Ayuda")), &QAction::triggered, this,
            [this] { mnuContenido_Click(); });
    mnuayuda->addSeparator();
    connect(menuItem(mnuayuda, "mnuAcerca", QStringLiteral("&Acerca de ...")), &QAction::triggered, this,
            [this] { mnuAcerca_Click(); });
}

void MDIFrm::buildToolbar()
{
    Toolbar1_ = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1_->setMovable(false);
    Toolbar1_->setFloatable(false);
    Toolbar1_->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1_->toggleViewAction()->setEnabled(false);

    struct Button {
        int index;
        const char* caption;
        QStyle::StandardPixmap icon;
    };
    // Places 6, 8 and 9 hold separators.
    const Button buttons[] = {
        {1, "Nueva", QStyle::SP_FileIcon},
        {2, "Abrir", QStyle::SP_DialogOpenButton},
        {3, "Eliminar", QStyle::SP_TrashIcon},
        {4, "Imprimir", QStyle::SP_FileDialogContentsView},
        {5, "Salir", QStyle::SP_DialogCloseButton},
        {7, "Numero de orden", QStyle::SP_FileDialogListView},
        {kHelpButton, "Ayuda", QStyle::SP_MessageBoxQuestion},
    };
    // place is the next free slot. For example, after button 5 place is 6; button 7 adds one
    // separator (slot 6) and ends with place 8; button 10 then adds separators at 8 and 9.
    int place = 1;
    for (const Button& button : buttons) {
        for (; place < button.index; ++place) Toolbar1_->addSeparator();
        QAction* action = Toolbar1_->addAction(FiguraLegible::enBarra(style()->standardIcon(button.icon), Toolbar1_),
                                               QString::fromUtf8(button.caption));
        action->setObjectName(QStringLiteral("Toolbar1_%1").arg(button.index));
        action->setToolTip(QString::fromUtf8(button.caption));
        // The index property is what the actionTriggered handler below switches on; an action
        // without it is ignored there.
        action->setProperty("index", button.index);
        buttons_[button.index] = action;
        ++place;
    }
    connect(Toolbar1_, &QToolBar::actionTriggered, this, [this](QAction* action) {
        const QVariant index = action->property("index");
        if (index.isValid()) Toolbar1_ButtonClick(index.toInt());
    });
}

// nullptr for a separator's place or any index with no button.
QAction* MDIFrm::toolbarButton(int index) const
{
    const auto found = buttons_.find(index);
    return found == buttons_.end() ? nullptr : found->second;
}

// Returns false, after showing the box, when the folder or the database check fails; nothing else
// is set up then. LeeIni must run first because the two checks read the gSysPath and gBaseDatos it
// fills. The window is shown first so those boxes appear over it.
bool MDIFrm::Form_Load()
{
    PosicionaForm(this, 0, 0, 7320, 9555);
    // No minimise and no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    show();

    settings_.LeeIni(state_);
    if (auto box = settings_.VerificaCarpeta(state_)) {
        messages_.show(*box);
        return false;
    }
    if (auto box = settings_.AbreBase(state_, true, &messages_)) {
        messages_.show(*box);
        return false;
    }

    // gFormulario must be set before the help folder is derived from it.
    state_.gFormulario = "0747";
    CMDlgHlp_->setHelpFolder(HelpWindow::folderFor(state_.gSysPath, state_.gFormulario));
    CMDlgHlp_->installF1();

    BarradeEstadoZEL1_->setNumdoc(QString());
    BarradeEstadoZEL1_->setRazonsocial(QString());
    BarradeEstadoZEL1_->setFormulario(QString::fromStdString(state_.gFormulario));
    BarradeEstadoZEL1_->setPeriodo_ejercicio(QString());
    BarradeEstadoZEL1_->setEsruc(1);
    return true;
}

void MDIFrm::pCuadra() { PosicionaForm(this, -60, -60, 7420, 9720); }

void MDIFrm::MostrarHelp() { CMDlgHlp_->showContents(); }

void MDIFrm::CierraFormularios()
{
    // Every screen is a modal dialog, so there is normally nothing to close; a child
    // window left open otherwise is closed, and one that refuses ends the loop.
    for (QDialog* child : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isModal()) continue;
        // A child that refuses to close stops the loop: the children after it stay open, and the
        // command goes on to open its screen anyway.
        if (!child->close()) break;
    }
}

void MDIFrm::command(const std::function<void()>& body)
{
    guarded(messages_, kCaption, body);
}

// fresh is passed to the factory unchanged: frm746, frmImprimir, frmAbrirEnv and frmBancos are
// asked for fresh, frmModFor and frmAcercade are not.
void MDIFrm::openScreen(const std::string& screen, bool fresh) { screens_.show(screen, fresh, this); }

void MDIFrm::mnuNueva_Click()
{
    command([this] {
        state_.gOperacion = 1;
        openScreen("frm746", true);
    });
}

// frmModFor serves modify and delete, for both pending and sent declarations: gOperacion (2 or 3)
// and gEnviadas tell it which. gRegistraOrden is left as the last command set it.
void MDIFrm::mnuModificar_Click()
{
    command([this] {
        state_.gEnviadas = false;
        CierraFormularios();
        state_.gOperacion = 2;
        openScreen("frmModFor", false);
    });
}

void MDIFrm::mnuEliminar_Click()
{
    command([this] {
        state_.gRegistraOrden = false;
        state_.gEnviadas = false;
        state_.gOperacion = 3;
        openScreen("frmModFor", false);
    });
}

void MDIFrm::mnuImprimir_Click()
{
    command([this] {
        state_.gEnviadas = false;
        state_.gRegistraOrden = false;
        openScreen("frmImprimir", true);
    });
}

void MDIFrm::mnuSalir_Click() { salir(true); }

// Order registration uses gOperacion 2 together with gRegistraOrden true and gEnviadas true, on
// frmAbrirEnv.
void MDIFrm::mnuRegistrar_Click()
{
    command([this] {
        state_.gRegistraOrden = true;
        state_.gOperacion = 2;
        state_.gEnviadas = true;
        openScreen("frmAbrirEnv", true);
    });
}

void MDIFrm::mnuEliminarE_Click()
{
    command([this] {
        state_.gRegistraOrden = false;
        state_.gOperacion = 3;
        state_.gEnviadas = true;
        CierraFormularios();
        openScreen("frmModFor", false);
    });
}

void MDIFrm::mnuImprimirE_Click()
{
    command([this] {
        state_.gRegistraOrden = false;
        state_.gEnviadas = true;
        openScreen("frmImprimir", true);
    });
}

void MDIFrm::mnuBancos_Click()
{
    command([this] {
        CierraFormularios();
        openScreen("frmBancos", true);
    });
}

void MDIFrm::mnuContenido_Click()
{
    command([this] { MostrarHelp(); });
}

void MDIFrm::mnuAcerca_Click()
{
    command([this] { openScreen("frmAcercade", false); });
}

// Buttons 2, 7 and 10 reuse the menu handlers. Buttons 1, 3 and 4 repeat the menu bodies with
// differences: 3 calls CierraFormularios before setting the modes, and 4 leaves gRegistraOrden as
// it was. Button 5 exits without hiding the windows first.
void MDIFrm::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case 1:
        command([this] {
            state_.gOperacion = 1;
            openScreen("frm746", true);
        });
        break;
    case 2:
        mnuModificar_Click();
        break;
    case 3:
        command([this] {
            CierraFormularios();
            state_.gRegistraOrden = false;
            state_.gEnviadas = false;
            state_.gOperacion = 3;
            openScreen("frmModFor", false);
        });
        break;
    case 4:
        command([this] {
            state_.gEnviadas = false;
            openScreen("frmImprimir", true);
        });
        break;
    case 5:
        salir(false);
        break;
    case 7:
        mnuRegistrar_Click();
        break;
    case kHelpButton:
        mnuContenido_Click();
        break;
    default:
        break;
    }
}

// The database is closed before the program is ended with code 0. Only the menu path hides the
// help window and this window first.
void MDIFrm::salir(bool unloadFirst)
{
    if (unloadFirst) {
        CMDlgHlp_->hide();
        hide();
    }
    state_.gDB.reset();
    endProgram_(0);
}

// The help window is a separate window, so it is closed along with the main window.
void MDIFrm::closeEvent(QCloseEvent* event)
{
    CMDlgHlp_->close();
    QMainWindow::closeEvent(event);
}
