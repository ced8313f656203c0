/*
 * A window that shows the QV000.INI settings and offers two actions. One starts QV747, found next
 * to this program, in SysPath without waiting for it. The other lists the saved form-0747
 * declarations, sends the chosen one through EnvioSimulado::envia and shows its report in a
 * message box. Both actions read the settings again first, so changes to the INI appear without
 * restarting. Every message goes through `messages_` with the window's title.
 */
#include "ZelvantoWindow.h"

#include "EnvioSimulado.h"
#include "IniFile.h"
#include "ProgramState.h"
#include "ShellSettings.h"
#include "LegacyText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <sstream>

namespace {

std::string setting(const char* key)
{
    // Trimmed, so a value made only of blanks counts as empty.
    return LegacyText::Trim(IniFile::qv000().read("Options", key));
}

} // namespace

ZelvantoWindow::ZelvantoWindow(QWidget* parent) : QWidget(parent), messages_(this)
{
    // The same kTitle is used as the title of every message box here.
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Integrador de prueba del módulo 0747"), this);
    settings_ = new QLabel(this);
    settings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    startButton_ = new QPushButton(QStringLiteral("&Ejecutar QV747"), this);
    startButton_->setObjectName("cmdQV747");
    layout->addWidget(heading);
    layout->addWidget(settings_);
    sendButton_ = new QPushButton(QStringLiteral("E&nviar declaración..."), this);
    sendButton_->setObjectName("cmdEnviar");
    layout->addWidget(startButton_);
    layout->addWidget(sendButton_);
    // Each button calls its action through a lambda bound to this window.
    connect(startButton_, &QPushButton::clicked, this, [this] { startQV747(); });
    connect(sendButton_, &QPushButton::clicked, this, [this] { sendDeclaration(); });
    // Filled once at start; each action refreshes it again.
    showSettings();
}

void ZelvantoWindow::showSettings()
{
    const std::string sysPath = setting("SysPath");
    const QString ini = QString::fromStdString(IniFile::qv000().path().string());
    // An empty SysPath shows how to create the folder instead of a list of empty settings.
    settings_->setText(sysPath.empty()
                           ? QStringLiteral("%1 no indica SysPath: ejecute \"zelvanto init CARPETA\".").arg(ini)
                           : QStringLiteral("%1\nSysPath: %2\nBase de datos: %3%4\nUsuario: %5")
                                 .arg(ini, QString::fromStdString(sysPath),
                                      QString::fromStdString(setting("DBPath")),
                                      QString::fromStdString(setting("DBName")),
                                      QString::fromStdString(setting("SysUser"))));
}

void ZelvantoWindow::startQV747()
{
    showSettings();
    // QV747 is looked for in this program's own directory, not in SysPath.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QV747"));
    const QString workingDirectory = QString::fromStdString(setting("SysPath"));
    std::string problem;
    // The checks run in order, and only the first one that fails is reported.
    if (!QFileInfo(program).isExecutable())
        problem = "No se encuentra el programa " + program.toStdString();
    else if (workingDirectory.isEmpty() || !QFileInfo(workingDirectory).isDir())
        problem = "La carpeta SysPath de QV000.INI no existe: \"" + workingDirectory.toStdString() + "\"";
    else if (!QProcess::startDetached(program, {}, workingDirectory))
        problem = "No se pudo ejecutar " + program.toStdString();
    if (!problem.empty()) messages_.show(problem, kTitle, MsgIcon::Critical);
}

void ZelvantoWindow::sendDeclaration()
{
    showSettings();
    ProgramState state;
    const ShellSettings settings(IniFile::qv000());
    settings.LeeIni(state);
    // The database is opened only when the folder check passes.
    std::optional<MessageBoxRequest> problem = settings.VerificaCarpeta(state);
    if (!problem) problem = settings.AbreBase(state, false);
    if (problem) {
        messages_.show(*problem);
        return;
    }
    // The saved declarations of the form, as "RUC  period  name".
    QStringList items;
    std::vector<std::pair<std::string, std::string>> keys;
    try {
        // The LEFT JOIN keeps declarations that have no CONT row; their name shows empty.
        Statement list = state.db().prepare(
            "SELECT CAB.Doc_id_d, CAB.Periodo, coalesce(CONT.Nombre, '') FROM CAB LEFT JOIN CONT "
            "ON CONT.Tip_doc_d = CAB.tip_doc_d AND CONT.Doc_id_d = CAB.Doc_id_d "
            "WHERE CAB.tip_doc_d = 6 AND CAB.Formulario = '0747' ORDER BY CAB.Doc_id_d, CAB.Periodo");
        while (list.step()) {
            // `keys` and `items` grow together, so an item's index is also its key's index.
            keys.emplace_back(list.text(0), list.text(1));
            items << QString::fromStdString(list.text(0) + "  " + list.text(1) + "  " + list.text(2));
        }
    } catch (const std::exception& e) {
        messages_.show(std::string("No se pudieron leer las declaraciones: ") + e.what(), kTitle, MsgIcon::Critical);
        return;
    }
    // The state's database handle is dropped here, before envia opens the database itself.
    state.gDB.reset();
    // With no declarations there is nothing to choose, so no dialog opens.
    if (items.isEmpty()) {
        messages_.show("No hay declaraciones grabadas del formulario 0747.", kTitle, MsgIcon::Information);
        return;
    }
    bool chosen = false;
    const QString item = QInputDialog::getItem(this, QStringLiteral("Enviar declaración"),
                                               QStringLiteral("Declaración a enviar:"), items, 0, false, &chosen);
    if (!chosen) return;
    // The chosen text is mapped back through its index to the declaration's RUC and period.
    const auto& [ruc, periodo] = keys[static_cast<std::size_t>(items.indexOf(item))];
    std::ostringstream out;
    std::ostringstream err;
    SystemClock clock;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The programs are looked for in this program's directory. envia runs on the window's thread
    // and blocks until it ends, hence the wait cursor.
    const int status = EnvioSimulado::envia(ruc, periodo, QCoreApplication::applicationDirPath().toStdString(), out,
                                            err, clock);
    QGuiApplication::restoreOverrideCursor();
    // Output and errors appear in one box, whose icon marks success only for kEnviada.
    messages_.show(out.str() + err.str(), kTitle,
                   status == EnvioSimulado::kEnviada ? MsgIcon::Information : MsgIcon::Critical);
}
