/*
 * A modal withholding dialog whose controls and behaviour come from a DescripcionRegistro.
 * construye lays out the person, domicile, document, name, income-type and amount frames the
 * description asks for, and conecta ties each option, list and box to its handler. Form_Load runs
 * at construction and Form_Activate on the first show; together they fill the lists, load the
 * rates and, in modify mode, the stored row. gModoDetalle "0" means a new row and "1" a
 * modification. Amount boxes recompute their paired withholding as they change, and Grabar
 * validates with ValidaDatos, then saves through ::Graba with the RegisterHost found among the
 * owners.
 */
#include "DialogoRetencion.h"

#include "AnchoCombo.h"
#include "CabeEnPantalla.h"
#include "EtiquetaConBorde.h"
#include "EntryKeys.h"
#include "CargaModificacion.h"
#include "EntryChecks.h"
#include "FuncionesComunes.h"
#include "HourglassCursor.h"
#include "LegacyText.h"
#include "ListaRegistros.h"
#include "ParamLookups.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "ScreenFactory.h"
#include "SpoolAndMessages.h"
#include "TextoMonto.h"
#include "Twips.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using LegacyText::Trim;
using EntryKeys::KeyVerdict;

namespace {

// QString::fromStdString and toStdString convert through UTF-8, so accented texts keep their
// characters in both directions.
QString q(const std::string& texto) { return QString::fromStdString(texto); }
std::string s(const QString& texto) { return texto.toStdString(); }

constexpr const char* kDatoIncorrecto = "Dato no está ingresado correctamente";
constexpr const char* kPreguntaSalir = "¿El formulario ha sido modificado, desea guardar los cambios?";

// Upper case of a character of the code page (ñ -> Ñ, á -> Á, ÿ -> Ÿ).
int mayuscula(int codigo) { return codigo <= 0 ? codigo : LegacyText::upperWindows1252Code(codigo); }

// Puts two frames that take turns at the same place into one cell of `celda`, which keeps
// the room of the larger one whichever is shown: showing the other never squeezes its
// boxes.
void mismoLugar(QGridLayout* celda, QWidget* uno, QWidget* otro)
{
    // Both widgets sit in row 0, column 0 and keep their size when hidden, so the cell's size is
    // the larger of the two whichever one shows. The caller hides one of them to make them take
    // turns.
    celda->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {uno, otro}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
        celda->addWidget(w, 0, 0, Qt::AlignTop);
    }
}

// Makes a box at least as wide as it must be to show `muestra` whole, in its own font and
// style: the widest text it can hold, so that no digit of a document or amount is hidden.
void anchoMinimoPara(QLineEdit* caja, const QString& muestra)
{
    // The width is worked out as the style sizes a line edit: the sample's advance, plus the box's
    // text margins, plus 5, passed through CT_LineEdit so the frame and padding are added as
    // drawn.
    QStyleOptionFrame opcion;
    opcion.initFrom(caja);
    opcion.lineWidth = caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, caja);
    const QMargins m = caja->textMargins();
    // QLineEdit keeps 2 pixels each side of its text, and 1 for the caret.
    const QSize texto(caja->fontMetrics().horizontalAdvance(muestra) + m.left() + m.right() + 5,
                      caja->fontMetrics().height());
    caja->setMinimumWidth(caja->style()->sizeFromContents(QStyle::CT_LineEdit, &opcion, texto, caja).width());
}

} // namespace

// The window gets only a title bar (CustomizeWindowHint with WindowTitleHint) and no close box; a
// close from outside reaches closeEvent.
DialogoRetencion::DialogoRetencion(const DescripcionRegistro& descripcion, ProgramState& state,
                                   std::shared_ptr<Miembros> miembros, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      descripcion_(descripcion),
      comportamiento_(ComportamientoRegistro::De(descripcion.registro)),
      state_(state),
      funciones_(*state.gFunciones),
      mensajes_(state.gFunciones->mensajes()),
      miembros_(std::move(miembros))
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(q(descripcion_.pantalla));
    setModal(true);
    // ValorInicial lives in miembros_, which the caller passes in, and must hold one value per
    // amount box. A size that does not match is reset to zeros, while a matching one keeps the
    // values it already had.
    if (miembros_->ValorInicial.size() != descripcion_.montos.size())
        miembros_->ValorInicial.assign(descripcion_.montos.size(), 0.0);
    ultimoValor_.assign(descripcion_.montos.size(), 0.0);
    // The host is the nearest owner up the parent chain that implements RegisterHost. Without one,
    // host_ stays null and Graba and Modifica work with no current row.
    for (QWidget* w = owner; w && !host_; w = w->parentWidget()) host_ = dynamic_cast<RegisterHost*>(w);
    // The rates are taken from the program state before any list is read; Form_Activate takes them
    // again after CargaTasas for new and modified rows.
    tasas_ = Tasas::De(state_, {});
    // construye must come first, because conecta connects to the widgets it creates and Form_Load
    // writes into the amount boxes.
    construye();
    conecta();
    Form_Load();
}

DialogoRetencion::~DialogoRetencion() = default;

// ---------------------------------------------------------------- building

QLineEdit* DialogoRetencion::nuevaCaja(const char* nombre, int largo)
{
    auto* caja = new QLineEdit(this);
    caja->setObjectName(QString::fromLatin1(nombre));
    EntryKeys::setMaxLength(caja, largo);
    // Every text box is watched by this dialog's event filter for focus changes and by the key
    // filter for typed keys, so each box gets the same tracking.
    caja->installEventFilter(this);
    filtraTeclas(caja);
    caja->setContextMenuPolicy(Qt::NoContextMenu);
    EntryKeys::blockPaste(caja);
    return caja;
}

QRadioButton* DialogoRetencion::nuevaOpcion(QButtonGroup* grupo, const char* nombre, int indice,
                                            const QString& texto)
{
    auto* opcion = new QRadioButton(texto, this);
    // Names such as "OptPer_1" are what controlDeNombre finds through findChild when a failed rule
    // or the tab order names a control.
    opcion->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(nombre)).arg(indice));
    // The group id equals the index, so the idToggled handlers receive the same number the button
    // arrays use.
    grupo->addButton(opcion, indice);
    opcion->installEventFilter(this);
    filtraTeclas(opcion);
    return opcion;
}

void DialogoRetencion::construye()
{
    const auto etiqueta = [this](const char* nombre, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    const auto marco = [this](const char* nombre, const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        g->setObjectName(QString::fromLatin1(nombre));
        return g;
    };
    const auto subMarco = [this](const char* nombre, int indice) {
        auto* f = new QFrame(this);
        f->setObjectName(indice < 0 ? QString::fromLatin1(nombre)
                                    : QStringLiteral("%1_%2").arg(QString::fromLatin1(nombre)).arg(indice));
        return f;
    };

    // Person type and domicile.
    OptPer_ = new QButtonGroup(this);
    OptDom_ = new QButtonGroup(this);
    optTipoDoc_ = new QButtonGroup(this);
    optDesc_ = new QButtonGroup(this);
    fraPersona_ = marco("fraPersona", QStringLiteral("Tipo de persona"));
    // OptPer and OptDom use indices 1 and 2, while optTipoDoc and optDesc use 0 and 1; each array
    // is indexed by the id its group reports.
    OptPerBoton_[1] = nuevaOpcion(OptPer_, "OptPer", 1, QStringLiteral("Persona Natural, Soc. Conyugal, ó Suc. Indivisa"));
    OptPerBoton_[2] = nuevaOpcion(OptPer_, "OptPer", 2, QStringLiteral("Persona Jurídica"));
    auto* lp = new QVBoxLayout(fraPersona_);
    lp->addWidget(OptPerBoton_[1]);
    lp->addWidget(OptPerBoton_[2]);
    // This is checked before conecta runs, so no handler reacts to the starting choices of person
    // and domicile.
    OptPerBoton_[1]->setChecked(true);

    fraCondicion_ = marco("fraCondicion", QStringLiteral("Condición de Domicilio"));
    OptDomBoton_[1] = nuevaOpcion(OptDom_, "OptDom", 1, QStringLiteral("Domiciliado"));
    OptDomBoton_[2] = nuevaOpcion(OptDom_, "OptDom", 2, QStringLiteral("No Domiciliado"));
    auto* lc = new QVBoxLayout(fraCondicion_);
    lc->addWidget(OptDomBoton_[1]);
    lc->addWidget(OptDomBoton_[2]);
    OptDomBoton_[1]->setChecked(true);

    // Document.
    FraDocumento1_ = marco("FraDocumento1", QStringLiteral("Documento"));
    optTipoDocBoton_[0] = nuevaOpcion(optTipoDoc_, "optTipoDoc", 0, QStringLiteral("RUC"));
    optTipoDocBoton_[1] = nuevaOpcion(optTipoDoc_, "optTipoDoc", 1, QStringLiteral("Otros Documentos"));
    optTipoDocBoton_[0]->setChecked(true);
    FraDocumento_[1] = subMarco("FraDocumento", 1);
    // The RUC box starts at 8 characters; Form_Activate, Modifica and optTipoDoc_Click raise it to
    // 11, and its width already fits 11 digits.
    txtNumRuc_ = nuevaCaja("txtNumRuc", 8);
    txtNumRuc_->setAlignment(Qt::AlignRight);
    anchoMinimoPara(txtNumRuc_, QStringLiteral("99999999999"));
    auto* lr = new QHBoxLayout(FraDocumento_[1]);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(etiqueta("Label1_8", QStringLiteral("Número de RUC :")));
    lr->addWidget(txtNumRuc_);
    lr->addStretch();
    FraDocumento_[0] = subMarco("FraDocumento", 0);
    cboCodDoc_ = new QComboBox(this);
    cboCodDoc_->setObjectName(QStringLiteral("cboCodDoc"));
    cboCodDoc_->installEventFilter(this);
    filtraTeclas(cboCodDoc_);
    // The description box is disabled, so it cannot be typed in; cboCodDoc_Click writes its text.
    txtDescDoc_ = nuevaCaja("txtDescDoc", 32767);
    txtDescDoc_->setEnabled(false);
    // The number's maximum length is set again for each type in cboCodDoc_Click.
    TxtNumDoc_ = nuevaCaja("TxtNumDoc", 8);
    TxtNumDoc_->setAlignment(Qt::AlignRight);
    anchoMinimoPara(TxtNumDoc_, QStringLiteral("XXXXXXXXXXXXXXX")); // the longest type's 15 characters
    cboCodDoc_->setSizeAdjustPolicy(QComboBox::AdjustToContents); // the chosen type's name shows whole
    auto* lo = new QGridLayout(FraDocumento_[0]);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->addWidget(etiqueta("Label1_3", QStringLiteral("Cod. Doc. :")), 0, 0);
    lo->addWidget(cboCodDoc_, 0, 1);
    lo->addWidget(etiqueta("Label1_0", QStringLiteral("Desc. Doc. :")), 1, 0);
    lo->addWidget(txtDescDoc_, 1, 1);
    lo->addWidget(etiqueta("Label1_2", QStringLiteral("Número de Documento :")), 2, 0);
    lo->addWidget(TxtNumDoc_, 2, 1);
    auto* ld = new QVBoxLayout(FraDocumento1_);
    auto* opcionesDoc = new QHBoxLayout;
    opcionesDoc->addWidget(optTipoDocBoton_[0]);
    opcionesDoc->addWidget(optTipoDocBoton_[1]);
    opcionesDoc->addStretch();
    ld->addLayout(opcionesDoc);
    auto* subMarcosDoc = new QGridLayout;
    // The RUC sub-frame and the other-documents sub-frame share one cell; the RUC one shows first,
    // since the RUC option starts checked.
    mismoLugar(subMarcosDoc, FraDocumento_[1], FraDocumento_[0]);
    ld->addLayout(subMarcosDoc);
    FraDocumento_[0]->hide();

    // Name.
    fraDesc_ = marco("fraDesc", QStringLiteral("Nombre o Razón Social"));
    fraTipos_ = subMarco("fraTipos", -1);
    optDescBoton_[0] = nuevaOpcion(optDesc_, "optDesc", 0, QStringLiteral("Razón Social"));
    optDescBoton_[1] = nuevaOpcion(optDesc_, "optDesc", 1, QStringLiteral("Nombre "));
    auto* lt = new QHBoxLayout(fraTipos_);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(optDescBoton_[0]);
    lt->addWidget(optDescBoton_[1]);
    lt->addStretch();
    fraDescripcion_[0] = subMarco("fraDescripcion", 0);
    TxtRazon_ = nuevaCaja("TxtRazon", 40);
    auto* l0 = new QHBoxLayout(fraDescripcion_[0]);
    l0->setContentsMargins(0, 0, 0, 0);
    etiquetasNombre_.push_back(etiqueta("Label1_1", QStringLiteral("Razón Social :")));
    l0->addWidget(etiquetasNombre_.back());
    l0->addWidget(TxtRazon_, 1);
    fraDescripcion_[1] = subMarco("fraDescripcion", 1);
    TxtApePat_ = nuevaCaja("TxtApePat", 20);
    txtApeMat_ = nuevaCaja("txtApeMat", 20);
    txtNombre1_ = nuevaCaja("txtNombre1", 20);
    auto* l1 = new QGridLayout(fraDescripcion_[1]);
    l1->setContentsMargins(0, 0, 0, 0);
    etiquetasNombre_.push_back(etiqueta("Label1_5", QStringLiteral("Nombres :")));
    etiquetasNombre_.push_back(etiqueta("Label1_6", QStringLiteral("Apellido Materno :")));
    etiquetasNombre_.push_back(etiqueta("Label1_7", QStringLiteral("Apellido Paterno :")));
    l1->addWidget(etiquetasNombre_[3], 0, 0);
    l1->addWidget(TxtApePat_, 0, 1);
    l1->addWidget(etiquetasNombre_[2], 1, 0);
    l1->addWidget(txtApeMat_, 1, 1);
    l1->addWidget(etiquetasNombre_[1], 2, 0);
    l1->addWidget(txtNombre1_, 2, 1);
    auto* ln = new QVBoxLayout(fraDesc_);
    ln->addWidget(fraTipos_);
    auto* subMarcosNombre = new QGridLayout;
    mismoLugar(subMarcosNombre, fraDescripcion_[0], fraDescripcion_[1]);
    ln->addLayout(subMarcosNombre);
    // An opcionNombreAlCrear of -1 leaves neither name option checked.
    if (descripcion_.opcionNombreAlCrear >= 0) optDescBoton_[descripcion_.opcionNombreAlCrear]->setChecked(true);
    // Any value other than 1, including -1, starts with the business-name frame shown.
    const bool razonAlCrear = descripcion_.opcionNombreAlCrear != 1;
    fraDescripcion_[0]->setVisible(razonAlCrear);
    fraDescripcion_[1]->setVisible(!razonAlCrear);
    if (descripcion_.nombreDeshabilitadoAlCrear) optDescBoton_[1]->setEnabled(false);

    // Amounts.
    for (const auto& casilla : descripcion_.montos) {
        // The 18-character limit fits the display form "999,999,999,999.99"; while a box has the
        // focus, montoGotFocus lowers it to 15 for the plain number.
        QLineEdit* caja = nuevaCaja(casilla.control.c_str(), 18);
        anchoMinimoPara(caja, QStringLiteral("999,999,999,999.99"));
        caja->setEnabled(casilla.habilitadaAlCrear);
        montos_.push_back(caja);
    }
    auto* izquierda = new QVBoxLayout;
    auto* derecha = new QVBoxLayout;
    // In this register the amounts are grouped into titled frames by each box's marco text, in
    // order of first appearance. Below, the third frame goes on the left and the first two on the
    // right.
    if (descripcion_.registro == Registro::NoDomiciliados) {
        // The person-type frame exists but is never shown in this register.
        fraPersona_->hide();
        const char* nombresMarco[] = {"Frame2", "Frame3", "Frame4"};
        std::vector<std::string> titulos;
        for (const auto& casilla : descripcion_.montos)
            if (std::find(titulos.begin(), titulos.end(), casilla.marco) == titulos.end())
                titulos.push_back(casilla.marco);
        for (std::size_t m = 0; m < titulos.size(); ++m) {
            QGroupBox* g = marco(nombresMarco[m], q(titulos[m]));
            auto* lg = new QGridLayout(g);
            int fila = 0;
            for (std::size_t i = 0; i < descripcion_.montos.size(); ++i) {
                if (descripcion_.montos[i].marco != titulos[m]) continue;
                auto* l = new QLabel(q(descripcion_.montos[i].etiqueta), this);
                l->setObjectName(q("Label_" + descripcion_.montos[i].control));
                l->setWordWrap(true); // the boxes keep the room for a whole amount
                lg->addWidget(l, fila, 0);
                lg->addWidget(montos_[i], fila++, 1);
            }
            marcosMonto_.push_back(g);
        }
        // The domicile heads the second-category and third-category amounts, so that the
        // document and every amount box fit whole.
        izquierda->addWidget(FraDocumento1_);
        izquierda->addWidget(fraDesc_);
        izquierda->addWidget(marcosMonto_[2]);
        derecha->addWidget(fraCondicion_);
        derecha->addWidget(marcosMonto_[0]);
        derecha->addWidget(marcosMonto_[1]);
    } else {
        // Other registers get a single "Retención" frame with one row per box. Label2_ keeps the
        // first label, which the income-type handlers rename between "Renta Neta" and "Renta
        // Bruta".
        QGroupBox* g = marco("Frame2", QStringLiteral("Retención"));
        auto* lg = new QGridLayout(g);
        const char* nombresEtiqueta[] = {"Label2", "Label3", "Label4", "Label5"};
        for (std::size_t i = 0; i < descripcion_.montos.size(); ++i) {
            QLabel* l = etiqueta(nombresEtiqueta[i], q(descripcion_.montos[i].etiqueta));
            l->setWordWrap(true); // the boxes keep the room for a whole amount
            if (i == 0) Label2_ = l;
            lg->addWidget(l, static_cast<int>(i), 0);
            lg->addWidget(montos_[i], static_cast<int>(i), 1);
        }
        marcosMonto_.push_back(g);
        // For dividends, the person, domicile and document frames are nested inside Frame3_.
        if (descripcion_.registro == Registro::Dividendos) {
            Frame3_ = marco("Frame3", QStringLiteral("Tipo de persona / Documento"));
            auto* l3 = new QVBoxLayout(Frame3_);
            l3->addWidget(fraPersona_);
            l3->addWidget(fraCondicion_);
            l3->addWidget(FraDocumento1_);
            // Three frames stand in one: they keep close together, so that the window's own
            // height holds them.
            for (QLayout* l : {static_cast<QLayout*>(l3), fraPersona_->layout(), fraCondicion_->layout(),
                               FraDocumento1_->layout()}) {
                // Margins are halved horizontally and cut to a third vertically: a margin of 9
                // becomes 4 at the sides and 3 at top and bottom. A spacing of 6 becomes 2, and
                // the style default of -1 is set to 2.
                const QMargins m = l->contentsMargins();
                l->setContentsMargins(m.left() / 2, m.top() / 3, m.right() / 2, m.bottom() / 3);
                l->setSpacing(l->spacing() < 0 ? 2 : l->spacing() / 3);
            }
            izquierda->addWidget(Frame3_);
        } else {
            izquierda->addWidget(fraPersona_);
            izquierda->addWidget(fraCondicion_);
            izquierda->addWidget(FraDocumento1_);
        }
        derecha->addWidget(fraDesc_);
        // In the second category, frarenta_ and fraliteral_ share one cell. The handlers show
        // frarenta_ only for a domiciled natural person and fraliteral_ only for a legal person; a
        // natural person who is not domiciled gets neither.
        if (descripcion_.tieneTipoRenta) {
            // Builds one income-type frame from a fixed-width list, a bordered description and a
            // bordered rate, and hands the created widgets back through the reference parameters.
            const auto listaRenta = [&](const char* nombreMarco, const QString& titulo, QComboBox*& lista,
                                        const char* nombreLista, QLabel*& desc, const char* nombreDesc,
                                        QLabel*& tasa, const char* nombreTasa, const char* e1, const char* e2,
                                        const char* e3) {
                QGroupBox* f = marco(nombreMarco, titulo);
                lista = new QComboBox(this);
                lista->setObjectName(QString::fromLatin1(nombreLista));
                // 735 twips are converted to pixels for this display.
                lista->setFixedWidth(Twips::toPixelsX(735, this));
                lista->installEventFilter(this);
                filtraTeclas(lista);
                const auto recuadro = [this](const char* nombre) {
                    auto* l = new EtiquetaConBorde(this);
                    l->setObjectName(QString::fromLatin1(nombre));
                    return l;
                };
                desc = recuadro(nombreDesc);
                auto* recuadroTasa = recuadro(nombreTasa);
                // Room for the longest rate the type's item ends with: the boxes beside it stay
                // where they are when a type is chosen.
                recuadroTasa->setMuestra(QStringLiteral("0.00000"));
                tasa = recuadroTasa;
                auto* lf = new QGridLayout(f);
                lf->addWidget(etiqueta(e1, QStringLiteral("Cod. Tipo:")), 0, 0);
                lf->addWidget(lista, 1, 0);
                lf->addWidget(etiqueta(e2, QStringLiteral("Desc. Tipo:")), 0, 1);
                lf->addWidget(desc, 1, 1);
                lf->addWidget(etiqueta(e3, QStringLiteral("Tasa:")), 0, 2);
                lf->addWidget(tasa, 1, 2);
                lf->setColumnStretch(1, 1);
                return f;
            };
            frarenta_ = listaRenta("frarenta", QStringLiteral("Tipo de renta"), CboTipoRenta_1_, "CboTipoRenta_1",
                                   LblDescRenta_1_, "LblDescRenta_1", LblTasa_1_, "LblTasa_1", "Label9", "Label8",
                                   "Label7");
            fraliteral_ = listaRenta("fraliteral", QStringLiteral("Literal de ley"), CboTipoRenta_, "CboTipoRenta",
                                     LblDescRenta_, "LblDescRenta", LblTasa_, "LblTasa", "Label5", "Label6",
                                     "lblTasa1");
            auto* tiposRenta = new QGridLayout;
            mismoLugar(tiposRenta, frarenta_, fraliteral_);
            fraliteral_->hide();
            derecha->addLayout(tiposRenta);
        }
        derecha->addWidget(g);
    }
    izquierda->addStretch();
    derecha->addStretch();

    // Default and autoDefault are turned off below, so Enter in a box never presses Grabar; the
    // key filters handle Enter instead.
    static const char* textos[] = {"&Grabar", "&Salir"};
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    for (int i = 0; i < 2; ++i) {
        botones_[i] = new QPushButton(QString::fromUtf8(textos[i]), this);
        // The buttons are named from descripcion_.botones with suffixes _0 and _1; controlDeNombre
        // also maps "cmdGrabar" and "cmdSalir" straight to them.
        botones_[i]->setObjectName(QStringLiteral("%1_%2").arg(q(descripcion_.botones)).arg(i));
        botones_[i]->setAutoDefault(false);
        botones_[i]->setDefault(false);
        // 1305 by 375 twips, the same on every register.
        botones_[i]->setFixedSize(Twips::toPixelsX(1305, this), Twips::toPixelsY(375, this));
        lb->addWidget(botones_[i]);
    }
    // The frames scroll where the screen has less room than they need; the buttons stay.
    contenido_ = new QWidget;
    contenido_->setObjectName(QStringLiteral("contenido"));
    auto* columnas = new QHBoxLayout(contenido_);
    columnas->setContentsMargins(0, 0, 0, 0);
    columnas->addLayout(izquierda, 1);
    columnas->addLayout(derecha, 1);
    // The two columns go into contenido_, which CabeEnPantalla::desplazable wraps; the buttons'
    // row is added outside it, below.
    desplaza_ = CabeEnPantalla::desplazable(contenido_, this);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(desplaza_, 1);
    principal->addLayout(lb);

    setWindowTitle(q(descripcion_.titulo));
    // ajustaTamano reads the finished layouts, so it runs after every widget has been added.
    ajustaTamano();
    // Every child that can take the focus gets StrongFocus, both by click and by Tab; NoFocus
    // widgets stay as they are.
    for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(w->focusPolicy() == Qt::NoFocus ? Qt::NoFocus
                                                                                                   : Qt::StrongFocus);
}

// The window's own size in twips. Its frames fit it; only where this display's font needs
// more room than that for the controls does it grow (nothing is ever squeezed out of
// sight), and never beyond the screen's free area: there the frames scroll.
void DialogoRetencion::ajustaTamano()
{
    // The size the description gives, in twips, converted for this display.
    const QSize propio(Twips::toPixelsX(descripcion_.anchoTwips, this), Twips::toPixelsY(descripcion_.altoTwips, this));
    // What the frames need, and around them the window's margins and the buttons' row.
    const QMargins m = layout()->contentsMargins();
    const QSize contenido = contenido_->layout()->totalMinimumSize();
    // Item 1 of the main layout is the buttons' row, because construye adds it right after the
    // scroll area.
    const QSize botones = layout()->itemAt(1)->minimumSize();
    // Example: frames of 600x400, buttons of 200x30, margins of 9 and spacing of 6 need 618 by
    // 454.
    const QSize necesita(std::max(contenido.width(), botones.width()) + m.left() + m.right(),
                         contenido.height() + layout()->spacing() + botones.height() + m.top() + m.bottom());
    // expandedTo keeps the larger of each dimension; the result is fixed, so the user cannot
    // resize the window.
    setFixedSize(CabeEnPantalla::tamano(this, propio.expandedTo(necesita)));
}

void DialogoRetencion::conecta()
{
    // Only the button that turned on runs a handler, and the one that turned off is ignored, so
    // each choice reacts once.
    connect(optTipoDoc_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) guardaFocoDeOpcion(optTipoDoc_, [this, id] { optTipoDoc_Click(id); });
    });
    connect(optDesc_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) guardaFocoDeOpcion(optDesc_, [this, id] { optDesc_Click(id); });
    });
    connect(OptDom_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) OptDom_Click(id);
    });
    connect(OptPer_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) OptPer_Click(id);
    });
    // Index -1, set by sinItem or by filling, runs no handler.
    connect(cboCodDoc_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboCodDoc_Click();
    });
    connect(TxtNumDoc_, &QLineEdit::textChanged, this, [this] { TxtNumDoc_Change(); });
    if (descripcion_.tieneTipoRenta) {
        connect(CboTipoRenta_1_, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0) CboTipoRenta_1_Click();
        });
        connect(CboTipoRenta_, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0) CboTipoRenta_Click();
        });
    }
    // Each box's handler captures its own index, so montoChange knows which box changed.
    for (std::size_t i = 0; i < montos_.size(); ++i)
        connect(montos_[i], &QLineEdit::textChanged, this, [this, i] { montoChange(static_cast<int>(i)); });
    for (int i = 0; i < 2; ++i)
        connect(botones_[i], &QPushButton::clicked, this, [this, i] { cmdBoton_Click(i); });
}

// An option chosen with an arrow key is chosen first and takes the focus afterwards, over
// the control its reaction gave the focus to: that control gets it back once the key is
// done. Chosen by a click, or from code, the option is not left holding the focus.
void DialogoRetencion::guardaFocoDeOpcion(QButtonGroup* grupo, const std::function<void()>& reaccion)
{
    const auto enGrupo = [grupo](QWidget* w) {
        auto* boton = qobject_cast<QAbstractButton*>(w);
        return boton && boton->group() == grupo;
    };
    QWidget* antes = focusWidget();
    reaccion();
    QWidget* destino = focusWidget();
    // Nothing is deferred when the focus did not move, when it was not on an option of this group
    // before (a click elsewhere or a change from code), or when it moved to another option of the
    // same group.
    if (destino == antes || !enGrupo(antes) || enGrupo(destino)) return;
    // The QPointer drops the deferral if the control is gone. The control takes the focus back
    // only if, once the key is done, an option of the group holds it again.
    QTimer::singleShot(0, this, [this, enGrupo, destino = QPointer<QWidget>(destino)] {
        if (destino && enGrupo(focusWidget())) enfoca(destino);
    });
}

// ---------------------------------------------------------------- lifecycle

void DialogoRetencion::Form_Load()
{
    HourglassCursor espera;
    Limpiado_ = false;
    // Every amount box starts at "0.00".
    for (QLineEdit* caja : montos_) caja->setText(QString::fromLatin1(TextoMonto::kCero.data()));
    FraDocumento_[1]->show();
    FraDocumento_[0]->hide();
    espera.release();
    // Setting the starting texts runs montoChange; clearing Modificado_ afterwards makes them
    // count as unmodified.
    Modificado_.clear();
}

void DialogoRetencion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // activado_ makes Form_Activate run on the first show only.
    if (activado_) return;
    activado_ = true;
    Form_Activate();
}

void DialogoRetencion::Form_Activate()
{
    Database& db = state_.db();
    {
        // Signals stay blocked while the list is filled, so cboCodDoc_Click does not run for the
        // clear or for the first item added; the list ends with no type chosen.
        const QSignalBlocker bloqueo(cboCodDoc_);
        cboCodDoc_->clear();
        ListaRegistros::llena(cboCodDoc_, CargaTiposDocumento(db, state_.gPeriodo, kTipoDocRetenido, false), kVisiblesTipoDocumento);
        cboCodDoc_->setCurrentIndex(-1);
    }
    // The list is as wide as its widest type, so that the one chosen shows whole (each size
    // the layouts keep measured afresh).
    cboCodDoc_->setMinimumWidth(cboCodDoc_->sizeHint().width());
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    ajustaTamano();
    // Only the popup is widened, to 40 average characters.
    fijaAnchoCombo(cboCodDoc_, 40);
    if (descripcion_.tieneTipoRenta) {
        const auto llena = [&](QComboBox* lista, const char* numero, int largo, int ancho) {
            const QSignalBlocker bloqueo(lista);
            lista->clear();
            for (const auto& item : CargaComboParam(db, state_.gPeriodo, numero, "*", largo, 1)) lista->addItem(q(item));
            lista->setCurrentIndex(-1);
            fijaAnchoCombo(lista, ancho);
        };
        // CboTipoRenta_ is filled from parameter list 940 and CboTipoRenta_1_ from list 895, each
        // with its own item length and popup width, and both are left with no item chosen.
        llena(CboTipoRenta_, "940", 87, 55);
        llena(CboTipoRenta_1_, "895", 8, 30);
    }
    const bool nuevo = state_.gModoDetalle == "0";
    // A row typed or changed computes at the rates of the exercise the form holds now.
    if ((nuevo || state_.gModoDetalle == "1") && !descripcion_.codigosTasa.empty()) {
        // Only registers whose description lists rate codes read the rates here;
        // muestraTasasFaltantes then warns about any code not in force.
        auto faltantes = CargaTasas(db, state_);
        tasas_ = Tasas::De(state_, faltantes);
        muestraTasasFaltantes();
    }
    if (nuevo) {
        // For a new row with the RUC option chosen, both name options are enabled and the
        // description's option for new rows is chosen. The RUC box takes the focus and its maximum
        // rises to 11.
        if (optTipoDocBoton_[0]->isChecked()) {
            optDescBoton_[0]->setEnabled(true);
            optDescBoton_[1]->setEnabled(true);
            elige(optDescBoton_[descripcion_.opcionNombreNuevo]);
            enfoca(txtNumRuc_);
            EntryKeys::setMaxLength(txtNumRuc_, 11);
        } else {
            enfoca(cboCodDoc_);
            enfoca(TxtNumDoc_);
        }
        // When neither income-type frame shows, no income type is chosen, so the first amount box
        // is enabled at once.
        if (descripcion_.tieneTipoRenta && frarenta_->isHidden() && fraliteral_->isHidden())
            montos_[0]->setEnabled(true);
    } else if (state_.gModoDetalle == "1") {
        // Modifica loads the stored row first; the controls the description names for
        // modifications are enabled after it.
        Modifica();
        for (const auto& nombre : descripcion_.habilitadasAlModificar) controlDeNombre(nombre)->setEnabled(true);
        // tomaValores records each box's loaded value in ValorInicial, the reference montoChange
        // compares against before marking the form modified.
        const auto tomaValores = [this] {
            for (std::size_t i = 0; i < montos_.size(); ++i)
                miembros_->ValorInicial[i] = TextoMonto::ValorOCero(s(montos_[i]->text()));
        };
        if (descripcion_.registro == Registro::NoDomiciliados) {
            enfoca(montos_[0]);
            tomaValores();
        } else {
            tomaValores();
            enfoca(montos_[0]);
        }
        // Loading the row ran the change handlers; clearing here lets an unchanged row close
        // without the save question.
        Modificado_.clear();
    }
    // The label reads "Renta Neta" while frarenta_ is hidden and "Renta Bruta" while it shows.
    if (descripcion_.tieneTipoRenta)
        Label2_->setText(frarenta_->isHidden() ? QStringLiteral("Renta Neta :") : QStringLiteral("Renta Bruta :"));
}

void DialogoRetencion::muestraTasasFaltantes()
{
    std::vector<TasaFaltante> faltantes;
    // Every rate code of the description that is not in force under gPeriodo goes into one
    // message; with none missing, no message is shown.
    for (const std::string& codigo : descripcion_.codigosTasa)
        if (!tasas_.vigente(codigo)) faltantes.push_back(TasaFaltante{codigo, state_.gPeriodo});
    if (!faltantes.empty()) funciones_.MuestraMensaje(MensajeTasasFaltantes(faltantes), descripcion_.titulo, 1, 1, 1);
}

void DialogoRetencion::cmdBoton_Click(int index)
{
    // Salir closes at once when nothing changed. Otherwise it asks Yes, No or Cancel: Cancel keeps
    // the dialog open, No closes without saving, and Yes falls through to the same checks and save
    // as Grabar.
    if (index == 1) {
        if (!Modificado_.value()) {
            cierra();
            return;
        }
        const int respuesta = mensajes_.show(kPreguntaSalir, descripcion_.titulo, MsgIcon::Question,
                                             MsgButtons::YesNoCancel, 1);
        if (respuesta == MsgAnswer::Cancel) return;
        if (respuesta == MsgAnswer::No) {
            cierra();
            return;
        }
    }
    EntradaDialogo e = entrada();
    ContextoValidacion contexto{state_.db(), funciones_, mensajes_, state_.gRuc, descripcion_.titulo};
    // The failed rule has already shown its message; only the focus is left to move, unless the
    // rule names no control.
    if (const auto falla = ValidaDatos(descripcion_, e, contexto)) {
        if (!falla->foco.empty()) enfoca(controlDeNombre(falla->foco));
        return;
    }
    // A row that passes the rules can still need a rate that is not in force; it is then not
    // saved, and the message names the code and the exercise.
    if (const auto codigo = TasaFaltanteDeFila(descripcion_, e, tasas_)) {
        funciones_.MuestraMensaje(TasaFaltante{*codigo, state_.gPeriodo}.mensaje(), descripcion_.titulo, 1, 1, 1);
        return;
    }
    ResultadoGrabacion resultado;
    {
        HourglassCursor espera;
        resultado = Graba();
    }
    // Only a completed save counts: a refused one keeps the question for "&Salir".
    if (resultado != ResultadoGrabacion::Grabado) return;
    Modificado_.clear();
    // A new row leaves the dialog open, since Graba has already cleared it for the next row; a
    // modification closes it after the save.
    if (state_.gModoDetalle != "0") cierra();
}

void DialogoRetencion::cierra()
{
    // cerrando_ tells closeEvent to let this close through instead of turning it into Salir.
    cerrando_ = true;
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

void DialogoRetencion::closeEvent(QCloseEvent* event)
{
    if (cerrando_) {
        QDialog::closeEvent(event);
        return;
    }
    // The dialog has no close box: closing from the window manager is "&Salir".
    event->ignore();
    // The close is deferred until this event is handled; Salir then asks about unsaved changes.
    QTimer::singleShot(0, this, [this] { cmdBoton_Click(1); });
}

ResultadoGrabacion DialogoRetencion::Graba()
{
    std::optional<std::int64_t> fila;
    // Only a modification passes a row identity; a new row is saved with none.
    if (state_.gModoDetalle != "0") {
        // Without a current row there is nothing to change: an identity no row has.
        fila = host_ ? host_->currentRegisterRow(descripcion_.registro) : std::nullopt;
        if (!fila) fila = -1;
    }
    ContextoGrabacion contexto{state_.db(), funciones_, mensajes_, state_};
    // The callback refreshes the host's grid after the save; with no host there is nothing to
    // refresh.
    const auto resultado = ::Graba(descripcion_, entrada(), fila, contexto, [this] {
        if (host_) host_->refreshRegister(descripcion_.registro);
    });
    // A duplicate document sends the focus back to whichever number box is in use.
    if (resultado == ResultadoGrabacion::DocumentoDuplicado)
        enfoca(optTipoDocBoton_[0]->isChecked() ? txtNumRuc_ : TxtNumDoc_);
    // After a new row is saved, the entries are reset for the next one.
    if (resultado == ResultadoGrabacion::Grabado && state_.gModoDetalle == "0") Limpia_variables();
    return resultado;
}

void DialogoRetencion::Limpia_variables()
{
    // While Limpiado_ is true, TxtNumDoc_Change gives no missing-type message when the number box
    // is cleared below.
    Limpiado_ = true;
    // The document option goes back to RUC only where the description asks for it; otherwise the
    // document frame stays as it was.
    if (descripcion_.limpiaTipoDocumento) elige(optTipoDocBoton_[0]);
    txtNumRuc_->clear();
    sinItem(cboCodDoc_);
    txtDescDoc_->clear();
    TxtNumDoc_->clear();
    if (descripcion_.limpiaTipoDocumento) {
        FraDocumento_[1]->show();
        FraDocumento_[0]->hide();
        fraDescripcion_[0]->show();
        fraDescripcion_[1]->hide();
    }
    elige(optDescBoton_[0]);
    for (QLineEdit* caja : {TxtRazon_, TxtApePat_, txtApeMat_, txtNombre1_}) caja->clear();
    if (descripcion_.tieneTipoRenta) {
        sinItem(CboTipoRenta_);
        LblDescRenta_->clear();
        LblTasa_->clear();
        sinItem(CboTipoRenta_1_);
        LblDescRenta_1_->clear();
        LblTasa_1_->clear();
    }
    for (QLineEdit* caja : montos_) caja->setText(QString::fromLatin1(TextoMonto::kCero.data()));
    // In the second category, the first box is enabled only for a natural person who is not
    // domiciled, the case with no income type to choose.
    if (descripcion_.tieneTipoRenta)
        montos_[0]->setEnabled(OptPerBoton_[1]->isChecked() && OptDomBoton_[2]->isChecked());
    // The second box, the computed withholding, is locked in the second category and in dividends.
    if (descripcion_.tieneTipoRenta || descripcion_.registro == Registro::Dividendos) montos_[1]->setEnabled(false);
    enfoca(descripcion_.registro == Registro::NoDomiciliados ? TxtRazon_ : txtNumRuc_);
    // Person and domicile are reset last, so their handlers run on entries that are already
    // cleared.
    if (descripcion_.limpiaPersonaDomicilio) {
        elige(OptPerBoton_[1]);
        elige(OptDomBoton_[1]);
    }
}

// ---------------------------------------------------------------- modify mode

void DialogoRetencion::Modifica()
{
    // With no host, no current row or no stored row, the dialog stays as Form_Load left it.
    const auto fila = host_ ? host_->currentRegisterRow(descripcion_.registro) : std::nullopt;
    if (!fila) return;
    const auto guardada = LeeFilaGuardada(state_.db(), descripcion_, *fila);
    if (!guardada) return;
    // MapeaFila turns the stored columns into the values the controls show.
    const ValoresModificacion v = MapeaFila(descripcion_, *guardada);

    const auto items = [](QComboBox* lista) {
        std::vector<std::string> todos;
        for (int i = 0; i < lista->count(); ++i) todos.push_back(s(lista->itemText(i)));
        return todos;
    };
    if (!v.ruc) {
        if (!BuscaItem(items(cboCodDoc_), v.codigoTipo, 2)) {
            // A type the exercise no longer offers (a card kept through a change of the
            // exercise) still shows, so that the row takes changes; the declaration's check
            // names it.
            const QSignalBlocker bloqueo(cboCodDoc_);
            // Signals stay blocked while the list is refilled with the stored type added, so no
            // handler runs until the item is chosen below.
            ListaRegistros::llena(cboCodDoc_,
                                  CargaTiposDocumento(state_.db(), state_.gPeriodo, kTipoDocRetenido, false, v.codigoTipo),
                                  kVisiblesTipoDocumento);
            cboCodDoc_->setCurrentIndex(-1);
        }
        // Choosing the item runs cboCodDoc_Click, which sets the number's maximum and clears the
        // number, so the number is written only after it.
        if (const auto indice = BuscaItem(items(cboCodDoc_), v.codigoTipo, 2)) cboCodDoc_->setCurrentIndex(*indice);
        elige(optTipoDocBoton_[1]);
        TxtNumDoc_->setText(q(v.numero));
    } else {
        // The limit is raised before the text is written, because QLineEdit cuts a text that is
        // longer than its maximum.
        EntryKeys::setMaxLength(txtNumRuc_, 11);
        txtNumRuc_->setText(q(v.numero));
        elige(optTipoDocBoton_[0]);
    }
    if (descripcion_.tieneTipoRenta) {
        // Both income lists are set to the stored code and then locked, so a modification cannot
        // change the income type.
        for (QComboBox* lista : {CboTipoRenta_, CboTipoRenta_1_}) {
            if (const auto indice = BuscaItem(items(lista), v.codigoRenta, 1)) lista->setCurrentIndex(*indice);
            lista->setEnabled(false);
        }
    }
    // The name option is chosen first so that its handler shows the right frame, and the texts are
    // filled in after.
    if (v.porNombres) {
        elige(optDescBoton_[1]);
        TxtApePat_->setText(q(v.apePat));
        txtApeMat_->setText(q(v.apeMat));
        txtNombre1_->setText(q(v.nombres));
    } else {
        elige(optDescBoton_[0]);
        TxtRazon_->setText(q(v.razon));
    }
    // Only as many amounts are written as there are both boxes and stored values.
    for (std::size_t i = 0; i < montos_.size() && i < v.montos.size(); ++i) montos_[i]->setText(q(v.montos[i]));
    // Choosing a domicile or person that differs from the current one runs its handler; in the
    // second category that handler writes the computed withholding into box 1.
    elige(OptDomBoton_[v.domiciliado ? 1 : 2]);
    if (descripcion_.tienePersona) elige(OptPerBoton_[v.natural ? 1 : 2]);
    // In a modification, the document, the name and the domicile cannot change, nor the person
    // where bloqueaPersona says so, and the identity boxes are greyed.
    FraDocumento1_->setEnabled(false);
    fraDesc_->setEnabled(false);
    fraCondicion_->setEnabled(false);
    if (descripcion_.bloqueaPersona) fraPersona_->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{txtNumRuc_, cboCodDoc_, txtDescDoc_, TxtNumDoc_, TxtApePat_,
                                                      txtApeMat_, txtNombre1_, TxtRazon_})
        grisa(w, true);
}

// ---------------------------------------------------------------- document

void DialogoRetencion::optTipoDoc_Click(int index)
{
    // With RUC chosen, both name options can be used and the number may have 11 digits.
    if (index == 0) {
        FraDocumento_[1]->show();
        FraDocumento_[1]->setEnabled(true);
        FraDocumento_[0]->hide();
        txtNumRuc_->setEnabled(true);
        enfoca(txtNumRuc_);
        fraTipos_->show();
        optDescBoton_[1]->setEnabled(true);
        optDescBoton_[0]->setEnabled(true);
        EntryKeys::setMaxLength(txtNumRuc_, 11);
    } else {
        FraDocumento_[1]->hide();
        FraDocumento_[0]->show();
        FraDocumento_[0]->setEnabled(true);
        cboCodDoc_->setEnabled(true);
        TxtNumDoc_->setEnabled(true);
        enfoca(cboCodDoc_);
        // For other documents the by-names option is chosen and both name options are locked;
        // cboCodDoc_Click then picks the option from the type's code.
        elige(optDescBoton_[1]);
        optDescBoton_[1]->setEnabled(false);
        optDescBoton_[0]->setEnabled(false);
        enfoca(cboCodDoc_);
    }
}

void DialogoRetencion::cboCodDoc_Click()
{
    // The item is a fixed-layout text: the number's length, the type code and, in teclaEntrada,
    // the number's character class are read from fixed positions.
    const std::string item = ListaRegistros::elegido(cboCodDoc_);
    fijaAnchoCombo(cboCodDoc_, 40);
    // A length field of " 8" gives 8, since blanks are ignored, and a blank field gives 0. A
    // length of 0 means 15, a type allowing 20 is held to 15, and 8 stays 8.
    largoTipoDoc_ = TextoMonto::ValorDigitosIniciales(LegacyText::Mid(item, 68, 2));
    // The work table keeps at most 15 characters of a number, whatever the type allows.
    EntryKeys::setMaxLength(TxtNumDoc_, largoTipoDoc_ == 0 ? kLargoNumeroDocumento
                                                : std::min(largoTipoDoc_, kLargoNumeroDocumento));
    // A new type clears any number typed for the previous one.
    TxtNumDoc_->clear();
    const int codigo = TextoMonto::ValorDigitosIniciales(LegacyText::Left(item, 2));
    // The description is read from parameter list 044 under the type's code.
    txtDescDoc_->setText(q(Trim(LeeParam(state_.db(), "044", std::to_string(codigo), 12, 32))));
    fraDesc_->setEnabled(true);
    // The name options stay usable only while the RUC option is chosen.
    const bool ruc = optTipoDocBoton_[0]->isChecked();
    optDescBoton_[0]->setEnabled(ruc);
    optDescBoton_[1]->setEnabled(ruc);
    if (ruc) {
        grisa(TxtRazon_, false);
    } else {
        fraDescripcion_[0]->hide();
        fraDescripcion_[1]->show();
    }
    for (QLabel* l : etiquetasNombre_) l->setEnabled(true);
    for (QLineEdit* caja : {TxtApePat_, txtApeMat_, txtNombre1_}) grisa(caja, false);
    // Code 6, the type rule D1 checks a RUC against, picks the business name; every other code
    // picks names.
    elige(optDescBoton_[codigo == 6 ? 0 : 1]);
    if (optTipoDocBoton_[1]->isChecked()) enfoca(TxtNumDoc_);
}

void DialogoRetencion::TxtNumDoc_Change()
{
    // The number is checked as it is typed only for a new row.
    if (state_.gModoDetalle != "0") return;
    const bool sinTipo = Trim(LegacyText::Left(s(cboCodDoc_->currentText()), 2)).empty();
    // Where the description asks for it, the missing-type message is given only while some item is
    // chosen.
    const bool pideItem = !descripcion_.cambioNumeroPideItem || cboCodDoc_->currentIndex() >= 0;
    if (!Limpiado_ && sinTipo && pideItem) {
        mensajes_.show(DescError(state_.db(), 9), descripcion_.titulo, MsgIcon::Critical, MsgButtons::OK);
        enfoca(cboCodDoc_);
    }
    // When the number reaches the type's length, the business-name box is enabled; for example, a
    // type of length 8 enables it on the 8th character. With a length of 0, an empty box matches
    // too.
    if (static_cast<int>(TxtNumDoc_->text().size()) == largoTipoDoc_) {
        TxtRazon_->setEnabled(true);
        enfoca(optTipoDocBoton_[0]->isChecked() ? txtNumRuc_ : TxtNumDoc_);
    } else {
        TxtRazon_->setEnabled(false);
    }
}

// ---------------------------------------------------------------- person, domicile, name

void DialogoRetencion::optDesc_Click(int index)
{
    if (index == 0) {
        fraDescripcion_[0]->show();
        fraDescripcion_[0]->setEnabled(true);
        fraDescripcion_[1]->hide();
        TxtRazon_->setEnabled(true);
        enfoca(TxtRazon_);
    } else {
        fraDescripcion_[0]->hide();
        fraDescripcion_[1]->show();
        fraDescripcion_[1]->setEnabled(true);
        for (QLineEdit* caja : {TxtApePat_, txtApeMat_, txtNombre1_}) caja->setEnabled(true);
        enfoca(TxtApePat_);
    }
}

void DialogoRetencion::OptDom_Click(int index)
{
    const bool segunda = descripcion_.tieneTipoRenta;
    if (index == 1) {
        FraDocumento1_->setEnabled(true);
        if (segunda) {
            fraliteral_->hide();
            // A domiciled natural person chooses an income type in frarenta_, while a domiciled
            // legal person types the amount straight away.
            if (OptPerBoton_[1]->isChecked()) {
                frarenta_->show();
            } else {
                frarenta_->hide();
                montos_[0]->setEnabled(true);
            }
            Label2_->setText(frarenta_->isHidden() ? QStringLiteral("Renta Neta :") : QStringLiteral("Renta Bruta :"));
        }
    } else {
        // Not being domiciled clears the document and leaves no document option chosen; ninguna
        // blocks the group's signals, so optTipoDoc_Click does not run.
        ninguna(optTipoDoc_);
        FraDocumento1_->setEnabled(false);
        txtNumRuc_->clear();
        // The order decides whether a type is still chosen when clearing the number runs
        // TxtNumDoc_Change: clearing the number first gives no missing-type message, while
        // clearing the type first may show one.
        if (descripcion_.vaciaNumeroAntesQueTipo) {
            TxtNumDoc_->clear();
            sinItem(cboCodDoc_);
        } else {
            sinItem(cboCodDoc_);
            TxtNumDoc_->clear();
        }
        txtDescDoc_->clear();
        if (segunda) {
            if (OptPerBoton_[2]->isChecked()) {
                fraliteral_->show();
            } else {
                fraliteral_->hide();
                montos_[0]->setEnabled(true);
            }
            frarenta_->hide();
            Label2_->setText(QStringLiteral("Renta Neta :"));
        }
    }
    // The second category's rate depends on the domicile, so the withholding is written again
    // after every change of domicile.
    if (segunda) escribeRetencion(1);
}

void DialogoRetencion::OptPer_Click(int index)
{
    // Third category: any person may choose a domicile. Dividends: a legal person is forced to
    // non-domiciled. Non-domiciled register: nothing changes. Second category: handled below.
    switch (descripcion_.registro) {
    case Registro::Tercera:
        fraCondicion_->setEnabled(true);
        return;
    case Registro::Dividendos:
        if (index == 1) {
            fraCondicion_->setEnabled(true);
        } else {
            elige(OptDomBoton_[2]);
            fraCondicion_->setEnabled(false);
        }
        return;
    case Registro::NoDomiciliados:
        return;
    case Registro::Segunda:
        break;
    }
    if (index == 1) {
        fraCondicion_->setEnabled(true);
        fraliteral_->hide();
        frarenta_->setVisible(OptDomBoton_[1]->isChecked());
        Label2_->setText(frarenta_->isHidden() ? QStringLiteral("Renta Neta :") : QStringLiteral("Renta Bruta :"));
        if (fraliteral_->isHidden() && frarenta_->isHidden()) montos_[0]->setEnabled(true);
    } else {
        // A legal person is forced to non-domiciled, which runs OptDom_Click, then gets the
        // literal frame and an emptied document.
        elige(OptDomBoton_[2]);
        fraCondicion_->setEnabled(false);
        fraliteral_->show();
        frarenta_->hide();
        Label2_->setText(QStringLiteral("Renta Neta :"));
        ninguna(optTipoDoc_);
        FraDocumento1_->setEnabled(false);
        txtNumRuc_->clear();
        sinItem(cboCodDoc_);
        TxtNumDoc_->clear();
        txtDescDoc_->clear();
    }
    escribeRetencion(1);
}

// ---------------------------------------------------------------- income type (second category)

void DialogoRetencion::CboTipoRenta_1_Click()
{
    fijaAnchoCombo(CboTipoRenta_1_, 40);
    const std::string item = s(CboTipoRenta_1_->currentText());
    LblDescRenta_1_->setText(q(LegacyText::Mid(item, 16, 30)));
    // An item whose first character is "1" shows pnDom1 and any other item shows pnDom2; a rate
    // not in force shows blank.
    const auto tasa = LegacyText::Left(item, 1) == "1" ? tasas_.pnDom1 : tasas_.pnDom2;
    LblTasa_1_->setText(q(" " + (tasa ? TextoMonto::Plano(*tasa) : std::string())));
    montos_[0]->setEnabled(true);
    escribeRetencion(1);
    Label2_->setText(frarenta_->isHidden() ? QStringLiteral("Renta Neta :") : QStringLiteral("Renta Bruta :"));
}

void DialogoRetencion::CboTipoRenta_Click()
{
    fijaAnchoCombo(CboTipoRenta_, 55);
    const std::string item = s(CboTipoRenta_->currentText());
    LblDescRenta_->setText(q(LegacyText::Mid(item, 18, 10)));
    const long largo = LegacyText::Len(item);
    // The rate is the text from position largo - 6 to the end, never before position 1, trimmed.
    LblTasa_->setText(q(Trim(LegacyText::Mid(item, std::max(1L, largo - 6)))));
    montos_[0]->setEnabled(true);
    escribeRetencion(1);
}

bool DialogoRetencion::Valida_TipoRenta()
{
    // A chosen item passes at once; otherwise the notice is shown and the focus goes back to the
    // list.
    if (CboTipoRenta_->currentIndex() >= 0) return true;
    funciones_.MuestraMensaje("Debe seleccionar el literal de ley", "Error", 1, 1, 1);
    enfoca(CboTipoRenta_);
    return false;
}

bool DialogoRetencion::Valida_TipoRenta_1()
{
    if (CboTipoRenta_1_->currentIndex() >= 0) return true;
    funciones_.MuestraMensaje("Debe seleccionar el tipo de Renta al que pertenece.", "Error", 1, 1, 1);
    enfoca(CboTipoRenta_1_);
    return false;
}

// ---------------------------------------------------------------- computations

EntradaCalculo DialogoRetencion::entradaCalculo(int monto) const
{
    EntradaCalculo e;
    e.monto = s(montos_[monto]->text());
    // Registers without a person choice count as natural.
    e.natural = !descripcion_.tienePersona || OptPerBoton_[1]->isChecked();
    e.domiciliado = OptDomBoton_[1]->isChecked();
    if (descripcion_.tieneTipoRenta) {
        e.literalVisible = !fraliteral_->isHidden();
        e.tasaLiteral = s(LblTasa_->text());
        e.codigoRenta = LegacyText::Left(s(CboTipoRenta_1_->currentText()), 1);
    }
    return e;
}

std::optional<double> DialogoRetencion::calcula(int w) const
{
    const auto& casilla = descripcion_.montos[w];
    // Boxes with no computation give nullopt; the others are computed from the amount box their
    // casilla.monto names.
    if (casilla.calculo == CalculoCasilla::Ninguno) return std::nullopt;
    return comportamiento_.Calcula(casilla.calculo, entradaCalculo(casilla.monto), tasas_);
}

std::optional<double> DialogoRetencion::Calcula_Retencion() const
{
    const int w = IndiceCasilla(descripcion_, "MskRetencion");
    return descripcion_.montos[w].calculo == CalculoCasilla::Ninguno ? std::nullopt : calcula(w);
}

std::optional<double> DialogoRetencion::Calcula_RetencionRR() const
{
    const int w = IndiceCasilla(descripcion_, "MskRetencionRR");
    // Only registers that have a box named MskRetencionRR compute it; IndiceCasilla gives a
    // negative index otherwise.
    return w < 0 ? std::nullopt : calcula(w);
}

void DialogoRetencion::escribeRetencion(int w)
{
    if (descripcion_.montos[w].calculo == CalculoCasilla::Ninguno) return;
    // Without the rate it needs the withholding is 0: none computed before stays behind.
    montos_[w]->setText(q(TextoMonto::Plano(calcula(w).value_or(0.0))));
}

// ---------------------------------------------------------------- amount boxes

void DialogoRetencion::montoGotFocus(int i)
{
    QLineEdit* caja = montos_[i];
    const auto& casilla = descripcion_.montos[i];
    const std::string texto = s(caja->text());
    // An amount box paired with a withholding remembers its value, blank counting as 0. An
    // editable computed withholding remembers its value only when its text is not empty.
    if (casilla.retencion >= 0) {
        miembros_->ValorInicial[i] = Trim(texto).empty() ? 0.0 : TextoMonto::ValorOCero(texto);
    } else if (casilla.calculo != CalculoCasilla::Ninguno && casilla.editable && !texto.empty()) {
        miembros_->ValorInicial[i] = TextoMonto::ValorOCero(texto);
    }
    // While the box has the focus, the display form is turned back into the plain number through
    // Modificado_.reforma.
    if (!texto.empty()) Modificado_.reforma(caja, q(QuitaSeparadores(texto)));
    // 15 characters fit the plain number; montoLostFocus restores 18 for the display form.
    EntryKeys::setMaxLength(caja, 15);
    caja->selectAll();
    // A click places the cursor after the focus came: select again once it has.
    QTimer::singleShot(0, caja, [caja] {
        if (caja->hasFocus()) caja->selectAll();
    });
}

void DialogoRetencion::montoChange(int i)
{
    QLineEdit* caja = montos_[i];
    const auto& casilla = descripcion_.montos[i];
    const std::string texto = s(caja->text());
    const bool par = casilla.retencion >= 0 || casilla.calculo != CalculoCasilla::Ninguno;
    // Where puntoACero applies, a lone "." becomes "0." with the cursor after it. setText runs
    // montoChange again with "0.", so this call stops here.
    if (par && descripcion_.puntoACero && Trim(texto) == "." && (casilla.retencion >= 0 || casilla.editable)) {
        caja->setText(QStringLiteral("0."));
        caja->setCursorPosition(2);
        return;
    }
    const auto valor = TextoMonto::Valor(texto);
    double& inicial = miembros_->ValorInicial[i];
    if (casilla.retencion >= 0) {
        if (valor) {
            // After the first change the reference is 0. For example, a box that started at 100
            // and is typed to 150 is marked, and its reference drops to 0.
            if (*valor != inicial) {
                Modificado_.mark();
                inicial = 0;
            }
            // Recomputed whenever the amount changed, also back to 0.
            if (*valor != ultimoValor_[i]) escribeRetencion(casilla.retencion);
        } else {
            // An amount that does not read as a number also recomputes its withholding.
            escribeRetencion(casilla.retencion);
        }
        // ultimoValor_ keeps the last value seen, with a non-number counted as 0, so "1000"
        // becoming "1,000" keeps the value and does not recompute.
        ultimoValor_[i] = valor.value_or(0.0);
        return;
    }
    // A change marks the form only for a numeric text whose value differs from the one remembered
    // on entry.
    if (valor && !texto.empty() && *valor != inicial) Modificado_.mark();
    ultimoValor_[i] = valor.value_or(0.0);
}

KeyVerdict DialogoRetencion::montoKeyPress(int i, int codigo)
{
    QLineEdit* caja = montos_[i];
    const auto& casilla = descripcion_.montos[i];
    // A second point is refused.
    if (codigo == '.' && caja->text().contains(QLatin1Char('.'))) return KeyVerdict::refuse();
    // Any key other than Enter (13) goes through the numeric filter.
    if (codigo != 13) return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(codigo, true));
    const std::string texto = s(caja->text());
    // Enter on a text that is not a number resets the box to "0.00" and keeps the focus there.
    if (!TextoMonto::EsNumerico(texto)) {
        caja->setText(QString::fromLatin1(TextoMonto::kCero.data()));
        return KeyVerdict::refuse();
    }
    caja->setCursorPosition(0);
    if (!ValidaMonto(funciones_, texto)) return KeyVerdict::refuse();
    const bool retencionEditable = casilla.calculo != CalculoCasilla::Ninguno;
    // A computed withholding that can be typed over must be above 0 before Enter moves on.
    if (retencionEditable && !(TextoMonto::ValorOCero(texto) > 0)) return KeyVerdict::refuse();
    // The MskMonto box moves tabsTrasMonto stops, and every other box moves one.
    const int tabs = casilla.control == "MskMonto" ? descripcion_.tabsTrasMonto : 1;
    for (int t = 0; t < tabs; ++t) EnviaTab();
    // Enter itself never reaches the box.
    return KeyVerdict::refuse();
}

void DialogoRetencion::montoLostFocus(int i)
{
    QLineEdit* caja = montos_[i];
    const auto& casilla = descripcion_.montos[i];
    const auto cero = QString::fromLatin1(TextoMonto::kCero.data());
    const auto esCeroOVacio = [](const QString& t) { return t == QStringLiteral("0.00") || Trim(s(t)).empty(); };

    // This branch handles a computed withholding that the user may type over, checked against its
    // own amount box.
    if (casilla.calculo != CalculoCasilla::Ninguno) {
        // The withholding of a pair that the user may type over (third category).
        QLineEdit* monto = montos_[casilla.monto];
        const std::string texto = s(caja->text());
        if (!TextoMonto::EsNumerico(texto)) {
            if (!Trim(texto).empty()) funciones_.MuestraMensaje(kDatoIncorrecto, "Error", 1, 1, 1);
            caja->setText(cero);
            return;
        }
        const double valor = TextoMonto::ValorOCero(texto);
        const double inicial = miembros_->ValorInicial[i];
        // The withholding may not exceed its amount: an amount of 1000 with a withholding of 1500
        // gives the error below.
        if (TextoMonto::ValorOCero(s(monto->text())) >= valor) {
            // Only a value changed since the box took the focus is questioned; answering No puts
            // back the value it had then.
            if (valor != inicial) {
                const auto calculado = calcula(i);
                const double tasa = tasas_.tercera.value_or(0.0);
                // The rate is shown as a percentage rounded to two places: 0.05 shows as "5".
                const std::string pregunta =
                    "El monto que desea ingresar no corresponde al calculado\ncon la tasa del " +
                    TextoMonto::Plano(Redondea2(tasa * 100)) + "%: " +
                    TextoMonto::Formatea(TextoMonto::Plano(calculado.value_or(0.0))).value_or("0.00") +
                    ". ¿Desea cambiarlo?";
                if (funciones_.MuestraMensaje(pregunta, "Seleccione", 2, 5, 2) == MsgAnswer::No)
                    caja->setText(q(TextoMonto::Plano(inicial)));
            }
        } else {
            funciones_.MuestraMensaje("La casilla de retención debe ser menor o igual a la casilla de monto", "Error",
                                      1, 1, 1);
            // A withholding over its amount is computed again and takes the focus back once this
            // event is done; with the amount blank it becomes "0.00".
            if (!Trim(s(monto->text())).empty()) {
                escribeRetencion(i);
                QTimer::singleShot(0, this, [this, caja] { enfoca(caja); });
            } else {
                caja->setText(cero);
            }
        }
        // The limit goes back to 18 for the display form.
        EntryKeys::setMaxLength(caja, 18);
        if (const auto mostrado = TextoMonto::Formatea(s(caja->text()))) Modificado_.reforma(caja, q(*mostrado));
        return;
    }

    const std::string texto = s(caja->text());
    // A numeric amount shows its display form, and so does its paired withholding; a non-numeric
    // one gets a message, unless blank, and "0.00".
    if (const auto mostrado = TextoMonto::Formatea(texto)) {
        EntryKeys::setMaxLength(caja, 18);
        Modificado_.reforma(caja, q(*mostrado));
        if (casilla.retencion >= 0) {
            QLineEdit* w = montos_[casilla.retencion];
            if (const auto retencion = TextoMonto::Formatea(s(w->text()))) Modificado_.reforma(w, q(*retencion));
        }
    } else {
        if (!Trim(texto).empty()) funciones_.MuestraMensaje(casilla.mensajeSalida, "Error", 1, 1, 1);
        caja->setText(cero);
    }
    if (casilla.retencion >= 0) {
        QLineEdit* w = montos_[casilla.retencion];
        // The withholding is computed only while it is still zero or blank and the amount is not,
        // so a withholding already in the box is kept.
        if (esCeroOVacio(w->text()) && !esCeroOVacio(caja->text())) escribeRetencion(casilla.retencion);
    }
}

// ---------------------------------------------------------------- keys and focus

KeyVerdict DialogoRetencion::teclaEntrada(QObject* caja, int codigo)
{
    if (caja == TxtNumDoc_) {
        // Typing a number with no type chosen shows message 9, sends the focus to the list and
        // refuses the key.
        if (Trim(LegacyText::Left(s(cboCodDoc_->currentText()), 2)).empty()) {
            mensajes_.show(DescError(state_.db(), 9), descripcion_.titulo, MsgIcon::Critical, MsgButtons::OK);
            enfoca(cboCodDoc_);
            return KeyVerdict::refuse();
        }
        // When the chosen item's character class field reads 5, the number takes digits only;
        // otherwise it takes letters and digits. Either way the key is upper-cased.
        const bool numerico =
            TextoMonto::ValorDigitosIniciales(LegacyText::Mid(ListaRegistros::elegido(cboCodDoc_), 71, 1)) == 5;
        const int filtrado = numerico ? FuncionesComunes::FiltraTeclaNumero(codigo, false)
                                      : FuncionesComunes::FiltraTeclaAlfanumerico(codigo);
        return KeyVerdict::ofKeyAscii(mayuscula(filtrado));
    }
    // The RUC takes digits only.
    if (caja == txtNumRuc_) return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(codigo, false));
    // Name keys are upper-cased first and then passed through the text filter.
    if (caja == TxtRazon_ || caja == TxtApePat_ || caja == txtApeMat_ || caja == txtNombre1_)
        return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaTexto(mayuscula(codigo)));
    return KeyVerdict::keep(codigo);
}

void DialogoRetencion::filtraTeclas(QWidget* control)
{
    EntryKeys::filterKeys(control, [this, control](int codigo) {
        // Amount boxes send every key to montoKeyPress.
        const auto monto = std::find(montos_.begin(), montos_.end(), control);
        if (monto != montos_.end()) return montoKeyPress(static_cast<int>(monto - montos_.begin()), codigo);
        // Enter never reaches a control that is not an amount box. The number box first checks its
        // type through teclaEntrada and then moves on, while the other controls go to teclaEnter.
        if (codigo == 13) {
            if (control != TxtNumDoc_) teclaEnter(control);
            else if (!teclaEntrada(control, codigo).refused()) EnviaTab();
            return KeyVerdict::refuse();
        }
        // Controls other than text boxes keep their keys.
        return qobject_cast<QLineEdit*>(control) ? teclaEntrada(control, codigo) : KeyVerdict::keep(codigo);
    });
}

void DialogoRetencion::teclaEnter(QObject* control)
{
    // An income list moves on only when an item is chosen, enabling the first amount box.
    if (control == CboTipoRenta_ || control == CboTipoRenta_1_) {
        const bool elegido = control == CboTipoRenta_ ? Valida_TipoRenta() : Valida_TipoRenta_1();
        if (elegido) {
            montos_[0]->setEnabled(true);
            EnviaTab();
        }
        return;
    }
    // Enter on a name option moves on only where the description says so.
    if (control == optDescBoton_[0] || control == optDescBoton_[1]) {
        if (descripcion_.enterEnOpcionNombre) EnviaTab();
        return;
    }
    // Text boxes move on with Enter; every other control ignores it.
    if (control == txtNumRuc_ || control == TxtRazon_ || control == TxtApePat_ || control == txtApeMat_ ||
        control == txtNombre1_)
        EnviaTab();
}

bool DialogoRetencion::eventFilter(QObject* watched, QEvent* event)
{
    const auto indiceMonto = [this](QObject* o) {
        auto it = std::find(montos_.begin(), montos_.end(), o);
        return it == montos_.end() ? -1 : static_cast<int>(it - montos_.begin());
    };
    switch (event->type()) {
    case QEvent::FocusIn: {
        // enFoco_ holds the control that last took the focus, so a repeated FocusIn does not run
        // montoGotFocus again, and FocusOut reacts only for that control.
        if (watched == enFoco_) break;
        enFoco_ = static_cast<QWidget*>(watched);
        if (const int i = indiceMonto(watched); i >= 0) montoGotFocus(i);
        break;
    }
    case QEvent::FocusOut: {
        const auto razon = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a list's popup takes the focus for a moment: the box is not left.
        if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) break;
        // A FocusOut from a control other than the recorded one is ignored, so a box left without
        // having been entered runs no leave handler.
        if (watched != enFoco_) break;
        enFoco_ = nullptr;
        if (const int i = indiceMonto(watched); i >= 0) montoLostFocus(i);
        else if (descripcion_.tieneTipoRenta && (watched == CboTipoRenta_ || watched == CboTipoRenta_1_)) {
            // Leaving an income list with an item chosen enables the first box and recomputes the
            // withholding.
            if (static_cast<QComboBox*>(watched)->currentIndex() >= 0) {
                montos_[0]->setEnabled(true);
                escribeRetencion(1);
            }
        }
        break;
    }
    default:
        break;
    }
    // Events are always passed on; the filter never consumes one.
    return QDialog::eventFilter(watched, event);
}

bool DialogoRetencion::visible(const QWidget* control) const
{
    // A hidden frame anywhere up to the dialog, such as the sub-frame not in use, makes the
    // control unreachable.
    for (const QWidget* w = control; w && w != this; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

bool DialogoRetencion::puedeEnfocar(const QWidget* control) const
{
    // Nothing takes the focus while the dialog itself is not visible.
    return control && isVisible() && control->isEnabled() && visible(control);
}

void DialogoRetencion::enfoca(QWidget* control)
{
    if (puedeEnfocar(control)) control->setFocus(Qt::OtherFocusReason);
}

void DialogoRetencion::EnviaTab()
{
    // The move is deferred so that the key's own handling and any leave handler finish first; it
    // then goes through focusNextPrevChild and the description's tab order.
    QTimer::singleShot(0, this, [this] {
        // As the Tab key: the control reached shows its focus mark.
        setAttribute(Qt::WA_KeyboardFocusChange);
        focusNextPrevChild(true);
    });
}

QWidget* DialogoRetencion::controlDeNombre(const std::string& nombre) const
{
    // The two buttons are named by these aliases rather than by their object names.
    if (nombre == "cmdGrabar") return botones_[0];
    if (nombre == "cmdSalir") return botones_[1];
    return findChild<QWidget*>(q(nombre));
}

QWidget* DialogoRetencion::parada(const std::string& nombre) const
{
    const auto opcion = [this](QButtonGroup* grupo) -> QWidget* {
        // A group's stop is its checked option if that can take the focus, else its first option
        // that can; with none, the stop is skipped.
        if (QAbstractButton* elegida = grupo->checkedButton(); elegida && puedeEnfocar(elegida)) return elegida;
        for (QAbstractButton* b : grupo->buttons())
            if (puedeEnfocar(b)) return b;
        return nullptr;
    };
    if (nombre == "optTipoDoc") return opcion(optTipoDoc_);
    if (nombre == "optDesc") return opcion(optDesc_);
    if (nombre == "OptPer") return opcion(OptPer_);
    if (nombre == "OptDom") return opcion(OptDom_);
    QWidget* control = controlDeNombre(nombre);
    return puedeEnfocar(control) ? control : nullptr;
}

QWidget* DialogoRetencion::siguienteParada(QWidget* desde, bool adelante) const
{
    const auto& orden = descripcion_.ordenTab;
    const int n = static_cast<int>(orden.size());
    int actual = -1;
    // An option group's entry matches any button of that group, and the first matching entry wins.
    for (int k = 0; k < n && actual < 0; ++k) {
        const std::string& nombre = orden[k];
        if (nombre == "optTipoDoc" || nombre == "optDesc" || nombre == "OptPer" || nombre == "OptDom") {
            auto* boton = qobject_cast<QAbstractButton*>(desde);
            QButtonGroup* grupo = nombre == "optTipoDoc" ? optTipoDoc_
                                  : nombre == "optDesc"  ? optDesc_
                                  : nombre == "OptPer"   ? OptPer_
                                                         : OptDom_;
            if (boton && boton->group() == grupo) actual = k;
        } else if (controlDeNombre(nombre) == desde) {
            actual = k;
        }
    }
    // A control that is not in the order starts before the first stop going forward, or after the
    // last going back.
    const int inicio = actual >= 0 ? actual : (adelante ? -1 : n);
    for (int paso = 1; paso <= n; ++paso) {
        // The index wraps around both ways: with 5 stops, 4 forward gives 0 and 0 back gives ((-1
        // % 5) + 5) % 5 = 4. The current stop is the last one tried.
        const int k = ((inicio + (adelante ? paso : -paso)) % n + n) % n;
        if (QWidget* w = parada(orden[k])) return w;
    }
    return nullptr;
}

bool DialogoRetencion::focusNextPrevChild(bool next)
{
    QWidget* siguiente = siguienteParada(focusWidget(), next);
    // Returning false tells Qt that the focus did not move.
    if (!siguiente) return false;
    siguiente->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---------------------------------------------------------------- helpers

EntradaDialogo DialogoRetencion::entrada() const
{
    EntradaDialogo e;
    // Registers without a person choice count as natural.
    e.natural = !descripcion_.tienePersona || OptPerBoton_[1]->isChecked();
    e.domiciliado = OptDomBoton_[1]->isChecked();
    e.ruc = optTipoDocBoton_[0]->isChecked();
    e.numRuc = s(txtNumRuc_->text());
    e.tipoDoc = ListaRegistros::elegido(cboCodDoc_);
    e.numDoc = s(TxtNumDoc_->text());
    e.razonSocial = optDescBoton_[0]->isChecked();
    e.razon = s(TxtRazon_->text());
    e.apePat = s(TxtApePat_->text());
    e.apeMat = s(txtApeMat_->text());
    e.nombres = s(txtNombre1_->text());
    if (descripcion_.tieneTipoRenta) {
        e.literalVisible = !fraliteral_->isHidden();
        e.literalElegido = CboTipoRenta_->currentIndex() >= 0;
        e.rentaVisible = !frarenta_->isHidden();
        e.rentaElegida = CboTipoRenta_1_->currentIndex() >= 0;
        e.itemLiteral = s(CboTipoRenta_->currentText());
        e.itemRenta = s(CboTipoRenta_1_->currentText());
    }
    for (QLineEdit* caja : montos_) e.montos.push_back(s(caja->text()));
    return e;
}

void DialogoRetencion::elige(QRadioButton* opcion)
{
    // Only an unchecked button is set, so the group's handler runs only on a real change.
    if (!opcion->isChecked()) opcion->setChecked(true);
}

void DialogoRetencion::ninguna(QButtonGroup* grupo)
{
    const QSignalBlocker bloqueo(grupo);
    // An exclusive group cannot uncheck its checked button, so exclusivity is off while all are
    // cleared, with the group's signals blocked so that no handler runs.
    grupo->setExclusive(false);
    for (QAbstractButton* b : grupo->buttons()) b->setChecked(false);
    grupo->setExclusive(true);
}

void DialogoRetencion::sinItem(QComboBox* lista) { lista->setCurrentIndex(-1); }

void DialogoRetencion::fijaAnchoCombo(QComboBox* lista, int caracteres)
{
    // The average character width is measured on kLetrasDeMedida in the dialog's font; only the
    // popup list gets the resulting width.
    const int anchoCaracter = AnchoPromedioCaracter(fontMetrics().horizontalAdvance(q(std::string(kLetrasDeMedida))));
    lista->view()->setMinimumWidth(AnchoFijoCombo(anchoCaracter, caracteres));
}

void DialogoRetencion::grisa(QWidget* control, bool gris)
{
    // Grey where it is locked; where it takes input again, the back every box has.
    QPalette p = control->palette();
    if (gris) {
        // Locked boxes get a grey background, RGB 192.
        p.setColor(QPalette::Base, QColor(192, 192, 192));
    } else {
        // Clearing the Base role's resolve bits in all three colour groups (bit role + group x
        // NColorRoles) lets the box take its background from the inherited palette again.
        QPalette::ResolveMask sinFondo = p.resolveMask();
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            sinFondo &= ~(QPalette::ResolveMask(1) << (QPalette::Base + int(g) * QPalette::NColorRoles));
        p.setResolveMask(sinFondo);
    }
    control->setPalette(p);
}
