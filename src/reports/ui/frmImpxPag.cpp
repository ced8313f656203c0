/*
 * Runs a fixed-size dialog for choosing the page range of a written report. It holds a bold,
 * read-only notice with the page count placed in the gap of its first line, two page boxes in a
 * frame, and Preliminar and Cancelar buttons. Positions are given in twips and turned into pixels.
 * When the bold font needs more room than the notice's place, the notice, the frame, the buttons
 * and the window grow or shift by crecerAncho and crecerAlto. Preliminar checks the range with
 * RangoPaginas::valida and passes the file and range to the Muestra callback, keeping the dialog
 * open; Cancelar and Escape close it as rejected.
 */
#include "frmImpxPag.h"

#include "HelpWindow.h"
#include "EntryKeys.h"
#include "LegacyNumber.h"
#include "LegacyText.h"
#include "MessageService.h"
#include "PosicionaForm.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"
#include "guarded.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Help context ids for working and for sent declarations. Form_Load picks one by gEnviadas.
constexpr int kAyuda = 1017;
constexpr int kAyudaEnviadas = 1018;
// Pixels a text box keeps free beside the text it lays out (the caret, rounding).
constexpr int kHolgura = 4;

// What the page boxes admit: digits, "." and the blank.
EntryKeys::KeyVerdict teclaAdmitida(int codigo)
{
    // The page boxes keep every code that passes this test and refuse every other code.
    const bool admitida = LegacyText::isDigit(static_cast<char32_t>(codigo)) || codigo == '.' || codigo == ' ';
    return admitida ? EntryKeys::KeyVerdict::keep(codigo) : EntryKeys::KeyVerdict::refuse();
}

} // namespace

// The run of blanks in the first line is the gap where txtTotPaginas_ is laid over the text. The
// layout code looks up "contiene" and "página(s)" in this line, so both words must stay in it.
const char* const frmImpxPag::kAviso = "El   reporte   generado   contiene                  página(s).\n"
                                       "\n"
                                       "Si  su  consulta  contiene  más  de  10  páginas  puede\n"
                                       "ocasionar la caída del programa debido a la saturación\n"
                                       "de la memoria de la computadora.\n"
                                       "Se  recomienda  imprimir  en  rangos  no  mayores a 10\n"
                                       "\n"
                                       "páginas.";

frmImpxPag::frmImpxPag(ProgramState& state, MessageService& mensajes, std::string archivo, int totalPaginas,
                       Muestra muestra, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mensajes_(mensajes),
      archivo_(std::move(archivo)), muestra_(std::move(muestra))
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmImpxPag"));
    setWindowTitle(QStringLiteral("Impresión de %1 páginas").arg(totalPaginas));

    QFont negrita = font();
    negrita.setBold(true);

    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setReadOnly(true);
    Text1_->setFrameShape(QFrame::NoFrame);
    Text1_->setFont(negrita);
    Text1_->setPlainText(QString::fromUtf8(kAviso));
    Text1_->setFocusPolicy(Qt::NoFocus);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1_->setBackgroundRole(QPalette::Button);
    Text1_->viewport()->setBackgroundRole(QPalette::Button);
    // The notice keeps its lines as written: where the font needs more room than the
    // box's place gives, the box grows, and the window with it, so that every line shows
    // whole; what stands below the notice moves down by as much.
    const QFontMetricsF medidas(negrita);
    // The notice splits into 8 lines, the two empty ones included, and every one counts toward the
    // height.
    const QStringList lineas = QString::fromUtf8(kAviso).split(QLatin1Char('\n'));
    qreal anchoLineas = 0;
    for (const QString& linea : lineas) anchoLineas = std::max(anchoLineas, medidas.horizontalAdvance(linea));
    const qreal margen = Text1_->document()->documentMargin();
    const QRect lugarAviso = Twips::toPixels(240, 120, 4875, 1695, this);
    // Worked example: a widest line of 330 px with a 4 px margin gives 330 + 8 + 4 = 342 px.
    // Against a 325 px place, the notice grows 17 px wider. When it fits, the result is 0, never a
    // negative shrink.
    const int crecerAncho =
        std::max(0, static_cast<int>(std::ceil(anchoLineas + 2 * margen)) + kHolgura - lugarAviso.width());
    // Lines keep no caret's room below them: a pixel for rounding.
    const int crecerAlto = std::max(
        0, static_cast<int>(std::ceil(lineas.size() * medidas.lineSpacing() + 2 * margen)) + 1 - lugarAviso.height());
    // The place keeps its top-left corner and only grows to the right and downward.
    Text1_->setGeometry(lugarAviso.adjusted(0, 0, crecerAncho, crecerAlto));

    txtTotPaginas_ = new QLineEdit(this);
    txtTotPaginas_->setObjectName(QStringLiteral("txtTotPaginas"));
    txtTotPaginas_->setFrame(false);
    txtTotPaginas_->setAlignment(Qt::AlignCenter);
    txtTotPaginas_->setFont(negrita);
    txtTotPaginas_->setReadOnly(true);
    txtTotPaginas_->setFocusPolicy(Qt::NoFocus);
    // The Base colour is set to the Button colour so the box blends with the notice, whose
    // background also uses the Button role.
    QPalette fondo = txtTotPaginas_->palette();
    fondo.setColor(QPalette::Base, fondo.color(QPalette::Button));
    txtTotPaginas_->setPalette(fondo);
    txtTotPaginas_->setText(QString::number(totalPaginas));
    // The count stands in the gap of the notice's first line, between "contiene" and
    // "página(s).", a blank clear of each, and as high as that line's blank follower allows.
    {
        const QString primera = lineas.front();
        const QString antes = QStringLiteral("contiene");
        const qreal blanco = medidas.horizontalAdvance(QLatin1Char(' '));
        // desde is the x just past "contiene" plus one blank. hasta is the x of "página(s)" less
        // one blank. Both include the document margin.
        const qreal desde = margen + medidas.horizontalAdvance(primera.left(primera.indexOf(antes) + antes.size())) + blanco;
        const qreal hasta = margen + medidas.horizontalAdvance(primera.left(primera.indexOf(QStringLiteral("página(s)")))) - blanco;
        const QRect lugar = Twips::toPixels(3360, 120, 735, 255, this);
        // The width is capped both by the twips place and by the gap, so the box never covers the
        // words around it.
        const int ancho = std::min(lugar.width(), static_cast<int>(std::floor(hasta - desde)));
        // The height is at least the twips place or one font height, whichever is larger, and
        // never more than two line spacings.
        const int alto = std::min(std::max(lugar.height(), static_cast<int>(std::ceil(medidas.height()))),
                                  static_cast<int>(std::floor(2 * medidas.lineSpacing())));
        const qreal centro = lugarAviso.top() + margen + medidas.lineSpacing() / 2;
        // The box is centred in the gap. For example, with desde 120, hasta 200 and ancho 60, left
        // is 130 and the box spans 130–190.
        const int izquierda = lugarAviso.left() + static_cast<int>(std::ceil((desde + hasta - ancho) / 2));
        txtTotPaginas_->setGeometry(izquierda, static_cast<int>(std::lround(centro - alto / 2.0)), ancho, alto);
    }

    Frame1_ = new QGroupBox(QStringLiteral("Imprimir"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    // The frame moves down by crecerAlto and widens by crecerAncho. The boxes inside keep their
    // own positions.
    Frame1_->setGeometry(Twips::toPixels(300, 1920, 4875, 915, this).translated(0, crecerAlto).adjusted(0, 0, crecerAncho, 0));

    Label2_ = new QLabel(QStringLiteral("&Desde :"), Frame1_);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->move(Twips::toPixelsX(660, this), Twips::toPixelsY(405, this));
    txtPagDesde_ = new QLineEdit(Frame1_);
    txtPagDesde_->setObjectName(QStringLiteral("txtPagDesde"));
    txtPagDesde_->setGeometry(Twips::toPixels(1440, 360, 975, 315, this));
    Label2_->setBuddy(txtPagDesde_);

    Label1_ = new QLabel(QStringLiteral("&Hasta :"), Frame1_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->move(Twips::toPixelsX(2640, this), Twips::toPixelsY(405, this));
    txtPagHasta_ = new QLineEdit(Frame1_);
    txtPagHasta_->setObjectName(QStringLiteral("txtPagHasta"));
    txtPagHasta_->setGeometry(Twips::toPixels(3360, 360, 975, 315, this));
    Label1_->setBuddy(txtPagHasta_);

    const char* textos[] = {"&Preliminar", "&Cancelar"};
    const int lefts[] = {1680, 3555};
    for (int i = 0; i < 2; ++i) {
        auto* boton = new QPushButton(QString::fromUtf8(textos[i]), this);
        boton->setObjectName(QStringLiteral("cmdAccion%1").arg(i));
        // The buttons move right and down by the growth, so they stay at the bottom-right of the
        // larger window.
        boton->setGeometry(Twips::toPixels(lefts[i], 3000, 1620, 375, this).translated(crecerAncho, crecerAlto));
        connect(boton, &QPushButton::clicked, this,
                [this, i] { guarded(mensajes_, windowTitle().toStdString(), [&] { cmdAccion_Click(i); }); });
        cmdAccion_[static_cast<std::size_t>(i)] = boton;
    }
    // Preliminar is the default button. Enter in the page boxes moves focus instead of pressing
    // it.
    cmdAccion_[0]->setDefault(true);
    cmdAccion_[0]->setAutoDefault(true);

    // Enter moves on to the next control (queued, as a sent Tab) and leaves nothing; the
    // boxes take only what is typed, nothing pasted.
    for (QLineEdit* caja : {txtPagDesde_, txtPagHasta_}) {
        EntryKeys::enterMovesFocus(caja);
        EntryKeys::filterKeys(caja, teclaAdmitida);
        EntryKeys::blockPaste(caja);
    }
    setTabOrder(txtPagDesde_, txtPagHasta_);
    setTabOrder(txtPagHasta_, cmdAccion_[0]);
    setTabOrder(cmdAccion_[0], cmdAccion_[1]);

    // The fixed size is the twips size plus the same growth that was applied to the controls.
    PosicionaForm(this, 2040, 1665, 3570, 5445);
    setFixedSize(Twips::toPixelsX(5445, this) + crecerAncho, Twips::toPixelsY(3570, this) + crecerAlto);
    // The boxes and help id are set only now, after every widget exists.
    Form_Load(state);
}

void frmImpxPag::Form_Load(ProgramState& state)
{
    // The range starts at 1 to 1.
    txtPagDesde_->setText(QStringLiteral("1"));
    txtPagHasta_->setText(QStringLiteral("1"));
    HelpWindow::setHelpContextID(this, state.gEnviadas ? kAyudaEnviadas : kAyuda);
}

void frmImpxPag::cmdAccion_Click(int index)
{
    // Index 1 cancels, and any other index validates and shows.
    if (index == 1) {
        ScreenFactory::unloadSelf(this);
        done(QDialog::Rejected);
        return;
    }
    // The total is read back from the text of txtTotPaginas_ through LegacyNumber::Val, not from
    // the constructor argument.
    const auto resultado = RangoPaginas::valida(txtPagDesde_->text().toStdString(), txtPagHasta_->text().toStdString(),
                                                static_cast<int>(LegacyNumber::Val(txtTotPaginas_->text().toStdString())));
    // valida returns either a message or a range. A message is shown with a critical icon and the
    // dialog stays open for correction.
    if (const auto* mensaje = std::get_if<std::string>(&resultado)) {
        mensajes_.show(*mensaje, windowTitle().toStdString(), MsgIcon::Critical);
        return;
    }
    // An empty callback shows nothing. In both cases the dialog remains open for another range.
    if (muestra_) muestra_(archivo_, std::get<RangoPaginas>(resultado));
}

// Escape goes through the same path as Cancelar, so the screen is unloaded before the dialog is
// rejected.
void frmImpxPag::reject() { cmdAccion_Click(1); }
