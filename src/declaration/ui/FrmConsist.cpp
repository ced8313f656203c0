/*
 * The constructor builds the window and loads the messages from state_.gLineasReporte. The
 * Imprimir button runs RepInconsist, then Imprime, which splits the lines into pages by the
 * printer's page height through InconsistenciasImpresas and draws each page with DibujaPagina.
 * Aceptar, Escape (reject) and closing the window all pass through CmdGrabar_Click, which returns
 * the help context to the tab control and unloads the window.
 */
#include "FrmConsist.h"

#include "DialogoImpresora.h"
#include "HelpWindow.h"
#include "EntryKeys.h"
#include "HourglassCursor.h"
#include "MessageService.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr const char* kTituloImpresion = "Impresión";
constexpr const char* kFuente = "Liberation Mono"; // metric twin of "Courier New"

// The TypeWriter hint asks for a fixed-pitch substitute when the named family is missing, so the
// columns stay aligned.
QFont fuenteListado(double puntos, bool negrita = false)
{
    QFont font(QString::fromLatin1(kFuente));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(puntos);
    font.setBold(negrita);
    return font;
}

} // namespace

FrmConsist::FrmConsist(ProgramState& state, MessageService& messages, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state), messages_(messages)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("FrmConsist"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(true);

    auto* etiqueta = new QLabel(QString::fromUtf8(kEtiqueta), this);
    TxtPreliminar_ = new QPlainTextEdit(this);
    TxtPreliminar_->setObjectName(QStringLiteral("TxtPreliminar"));
    TxtPreliminar_->setReadOnly(true);
    TxtPreliminar_->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtPreliminar_->setFrameShape(QFrame::NoFrame);
    TxtPreliminar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtPreliminar_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtPreliminar_->setFont(fuenteListado(8.25));
    cmdImprimir_ = new QPushButton(QStringLiteral("&Imprimir"), this);
    cmdImprimir_->setObjectName(QStringLiteral("cmdImprimir"));
    CmdGrabar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdGrabar_->setObjectName(QStringLiteral("CmdGrabar"));
    CmdGrabar_->setDefault(true);
    connect(cmdImprimir_, &QPushButton::clicked, this, [this] { RepInconsist(); });
    connect(CmdGrabar_, &QPushButton::clicked, this, [this] { CmdGrabar_Click(); });

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdImprimir_);
    botones->addWidget(CmdGrabar_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(etiqueta);
    layout->addWidget(TxtPreliminar_);
    layout->addLayout(botones);
    // Sizes come in twips (1440 per inch); at 96 pixels per inch the window is 550 by 275 pixels.
    setFixedSize(Twips::toPixelsX(8250, this), Twips::toPixelsY(4125, this));

    // Load: the help of the tab the validation was run from, and the whole file.
    if (owner) tabs_ = owner->findChild<QWidget*>(QStringLiteral("SSTab1"));
    // With no owner, or no SSTab1 under it, tabs_ stays null and the help context is neither taken
    // nor given back.
    if (tabs_) HelpWindow::setHelpContextID(this, HelpWindow::helpContextID(tabs_));
    QStringList lineas;
    // Lines are joined with LF; with NoWrap and the horizontal scroll bar, each message keeps to
    // one line.
    for (const std::string& linea : state_.gLineasReporte) lineas << QString::fromStdString(linea);
    TxtPreliminar_->setPlainText(lineas.join(QLatin1Char('\n')));
}

void FrmConsist::RepInconsist()
{
    // A printer set through setImpresora is used without opening the dialog.
    if (impresora_) {
        Imprime(*impresora_);
        return;
    }
    const std::unique_ptr<QPrinter> printer = DialogoImpresora::elige(this);
    if (!printer) return; // the user chose not to print
    Imprime(*printer);
}

bool FrmConsist::Imprime(QPrinter& printer)
{
    HourglassCursor wait;
    // Each failure releases the hourglass before the critical box and returns false, so every
    // error path is one return.
    auto falla = [&](const std::string& texto) {
        wait.release();
        messages_.show(texto, kTituloImpresion, MsgIcon::Critical);
        return false;
    };

    const std::vector<std::string>& lineas = state_.gLineasReporte;
    if (!printer.isValid()) return falla("No existe una impresora seleccionada.Verifique.");

    const LocalDateTime ahora = reloj_->now();
    const double dpiY = printer.resolution();
    // The page height goes from device pixels to twips for the pager: 6600 pixels at 600 dpi gives
    // 6600 * 1440 / 600 = 15840 twips, an 11-inch page.
    const int altoTwips = static_cast<int>(printer.pageRect(QPrinter::DevicePixel).height() * Twips::kPerInch / dpiY);
    const std::vector<PaginaInconsistencias> paginas =
        InconsistenciasImpresas::Pagina(lineas, ahora.format("dd/mm/yyyy"), ahora.format("hh:mm:ss"), altoTwips);

    QPainter painter;
    if (!painter.begin(&printer))
        return falla("Error Técnico : (0) No se pudo abrir la impresora " + printer.printerName().toStdString());
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        // A new page is started before each page after the first; if that fails, the painter is
        // ended before the message, so the job is closed.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return falla("La Impresión ha sido Cancelada.");
        }
        DibujaPagina(painter, paginas[i], printer.resolution(), printer.resolution());
    }
    // A failing end is reported as a cancelled print.
    if (!painter.end()) return falla("La Impresión ha sido Cancelada.");
    wait.release();
    QCoreApplication::processEvents();
    return true;
}

void FrmConsist::DibujaPagina(QPainter& painter, const PaginaInconsistencias& pagina, double dpiX, double dpiY)
{
    // Twips become device units by the resolution: 1440 twips at 600 dpi are 600 pixels.
    auto x = [dpiX](int twips) { return twips * dpiX / Twips::kPerInch; };
    auto y = [dpiY](int twips) { return twips * dpiY / Twips::kPerInch; };
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    for (const TextoImpreso& t : pagina.textos) {
        const QFont font = fuenteListado(8, t.negrita);
        painter.setFont(font);
        // Metrics are taken on the painter's device, so the ascent is in printer pixels and the
        // baseline matches the page.
        const QFontMetricsF metrics(font, painter.device());
        // Texts are placed by their top left corner.
        painter.drawText(QPointF(x(t.x), y(t.y) + metrics.ascent()), QString::fromStdString(t.texto));
    }
    const QPointF a(x(pagina.marcoX1), y(pagina.marcoY1));
    const QPointF b(x(pagina.marcoX2), y(pagina.marcoY2));
    // The four lines draw the frame's left, right, top and bottom edges from its two corners.
    painter.drawLine(a, QPointF(a.x(), b.y()));
    painter.drawLine(QPointF(b.x(), a.y()), b);
    painter.drawLine(a, QPointF(b.x(), a.y()));
    painter.drawLine(QPointF(a.x(), b.y()), b);
    painter.restore();
}

void FrmConsist::CmdGrabar_Click()
{
    // Set before the unload so that the close this may cause passes through closeEvent instead of
    // looping back here.
    leaving_ = true;
    // Gives the tab control this window's help context, which was copied from it at load.
    if (tabs_) HelpWindow::setHelpContextID(tabs_, HelpWindow::helpContextID(this));
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

// Escape counts as Aceptar, so the same exit steps run.
void FrmConsist::reject() { CmdGrabar_Click(); }

void FrmConsist::closeEvent(QCloseEvent* event)
{
    // A close from the title bar or the system is ignored and rerouted, so the help context and
    // the unload are handled on every way out.
    if (!leaving_) {
        event->ignore();
        CmdGrabar_Click();
        return;
    }
    QDialog::closeEvent(event);
}
