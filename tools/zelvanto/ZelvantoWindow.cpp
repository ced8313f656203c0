#include "ZelvantoWindow.h"

#include "IniFile.h"
#include "LegacyText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::string setting(const char* key)
{
    return LegacyText::Trim(IniFile::qv000().read("Options", key));
}

} // namespace

ZelvantoWindow::ZelvantoWindow(QWidget* parent) : QWidget(parent), messages_(this)
{
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Integrador de prueba del módulo 0747"), this);
    settings_ = new QLabel(this);
    settings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    startButton_ = new QPushButton(QStringLiteral("&Ejecutar QV747"), this);
    startButton_->setObjectName("cmdQV747");
    layout->addWidget(heading);
    layout->addWidget(settings_);
    layout->addWidget(startButton_);
    connect(startButton_, &QPushButton::clicked, this, [this] { startQV747(); });
    showSettings();
}

void ZelvantoWindow::showSettings()
{
    const std::string sysPath = setting("SysPath");
    const QString ini = QString::fromStdString(IniFile::qv000().path().string());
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
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QV747"));
    const QString workingDirectory = QString::fromStdString(setting("SysPath"));
    std::string problem;
    if (!QFileInfo(program).isExecutable())
        problem = "No se encuentra el programa " + program.toStdString();
    else if (workingDirectory.isEmpty() || !QFileInfo(workingDirectory).isDir())
        problem = "La carpeta SysPath de QV000.INI no existe: \"" + workingDirectory.toStdString() + "\"";
    else if (!QProcess::startDetached(program, {}, workingDirectory))
        problem = "No se pudo ejecutar " + program.toStdString();
    if (!problem.empty()) messages_.show(problem, kTitle, MsgIcon::Critical);
}
