#include "HelpWindow.h"

#include "FormActivation.h"
#include "MessageService.h"
#include "Paths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

namespace {

const char* const kContextProperty = "HelpContextID";

} // namespace

HelpWindow::HelpWindow(MessageService& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages)
{
    setWindowTitle(QStringLiteral("Ayuda"));
    // Going to the help and back does not activate a screen anew.
    FormActivation::markPassive(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("browser"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 480);
}

std::filesystem::path HelpWindow::folderFor(const std::string& sysPath, const std::string& formulario,
                                            const std::string& program)
{
    return std::filesystem::path(sysPath + formulario + "/" + program + "/");
}

std::filesystem::path HelpWindow::pageOf(int contextId) const
{
    return Paths::resolve(folder_ / (std::to_string(contextId) + ".html"));
}

std::filesystem::path HelpWindow::contentsPage() const { return Paths::resolve(folder_ / "index.html"); }

bool HelpWindow::showContents() { return showPage(contentsPage()); }

bool HelpWindow::showContext(int contextId) { return showPage(pageOf(contextId)); }

bool HelpWindow::showPage(const std::filesystem::path& page)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(page, error)) {
        messages_.show("No se encuentra la página de ayuda " + page.string(), "Ayuda", MsgIcon::Exclamation,
                       MsgButtons::OK, 1);
        return false;
    }
    current_ = page;
    // Every screen of the program is modal and would block a window beside it: asked for
    // over a screen, the help comes modal on top of it and gives the screen back when it
    // is closed; asked for from the main window alone, it stays an ordinary window.
    QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (modal != this && windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    browser_->setSearchPaths({QString::fromStdString(page.parent_path().string())});
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    show();
    raise();
    activateWindow();
    return true;
}

void HelpWindow::setHelpContextID(QWidget* widget, int contextId)
{
    if (widget) widget->setProperty(kContextProperty, contextId);
}

int HelpWindow::helpContextID(const QWidget* widget)
{
    if (!widget) return 0;
    const QVariant value = widget->property(kContextProperty);
    return value.isValid() ? value.toInt() : 0;
}

int HelpWindow::contextFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const int id = helpContextID(w); id > 0) return id;
    return 0;
}

void HelpWindow::installF1()
{
    if (qApp) qApp->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The key reaches the focused control first; answer it once, there.
        QWidget* focus = QApplication::focusWidget();
        if (watched == focus || (!focus && watched->isWidgetType())) {
            const int id = contextFor(focus ? focus : qobject_cast<QWidget*>(watched));
            if (id > 0)
                showContext(id);
            else
                showContents();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
