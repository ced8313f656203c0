/*
 * Builds and runs the modal dialog that edits one withholding declaration: seven tabs for
 * identification, four registers, the debt and complementary data, plus Validar, Grabar and Salir
 * buttons. The constructor calls construye, then conecta, then Form_Load, so every control exists
 * before it is wired, and is wired before the load writes into it. Numbered boxes live in
 * txtvalor_, keyed by box number; a change to some boxes recomputes others, and register tabs show
 * grids filled by Get_Fields whose buttons open detail screens. Most handlers run through trabaja.
 * gFormCargado and CasillasCargadas_ keep load-time writes from raising messages or reshaping
 * tabs. Modificado_ records unsaved edits, so Salir, Escape and the close button all ask before
 * discarding.
 */
#include "frm746.h"

#include "AnchoCombo.h"
#include "BarradeEstadoZEL.h"
#include "BancosQuery.h"
#include "CajaConMascara.h"
#include "CargaFormulario.h"
#include "CargaRegistros.h"
#include "DbErrorText.h"
#include "Contribuyentes.h"
#include "DigitoVerificador.h"
#include "EntryKeys.h"
#include "FormaDePagoZEL.h"
#include "FuncionesComunes.h"
#include "GrabarForm.h"
#include "GridModel.h"
#include "GrillasRegistros.h"
#include "HelpWindow.h"
#include "HourglassCursor.h"
#include "LeeCasillas.h"
#include "LegacyText.h"
#include "ListaElegible.h"
#include "ListaRegistros.h"
#include "MessageService.h"
#include "ModeloCasillas.h"
#include "OfertaEjercicio.h"
#include "ParamLookups.h"
#include "FormActivation.h"
#include "PosicionaForm.h"
#include "ProgramState.h"
#include "RecalculoRetenciones.h"
#include "ScreenFactory.h"
#include "SinGrabar.h"
#include "Twips.h"
#include "ValoresCasilla.h"
#include "WrappingTabBar.h"
#include "guarded.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using LegacyText::Trim;
using EntryKeys::KeyVerdict;

namespace {

// Compared as a string against gPeriodo to enable the debt tab. With four-digit exercises the
// string order is the numeric order, so "2003" disables the tab and "2004" enables it; an empty
// exercise compares lower and disables it too.
constexpr const char* kPeriodoMinimo = "2004";

// Conversion helpers between std::string and QString, both going through UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// Tab of each register and of each rectified concept.
constexpr std::array<int, 4> kTabRegistro = {1, 2, 3, 5};

// One row per register, reached through indice(registro), so a row's position in kRegistrosUi must
// be that register's index.
struct DefRegistro {
    const char* botones;  // button array name
    const char* datos;    // data control name
    const char* conteo;   // count label name
    // Screen name passed to screens_.show by the Nuevo and Modificar buttons of the register.
    const char* dialogo;  // detail dialog
};
constexpr std::array<DefRegistro, 4> kRegistrosUi = {{
    {"cmd2daCateg", "Dta_2da", "LblCtd_Reg_2da", "frm2daCateg"},
    {"cmd3raCateg", "Dta_3ra", "LblCtd_Reg_3ra", "frm3raCateg"},
    {"cmdDiv", "dtaDiv", "LblCtd_Reg_Div", "frmDiv"},
    {"cmdNoDomiciliados", "Dta_NoDom", "LblCtd_Reg_NoDom", "frmNodomici"},
}};

// Room before each total's caption in a register's footer (twips).
constexpr int kAireTotal = 165;

// The layout of a register grid for the grid model.
std::vector<GridColumn> columnasGrilla(Registro registro)
{
    // Copies each column that LayoutGrilla defines into the grid model's column type, keeping
    // caption, source, visibility, width in twips and display position.
    std::vector<GridColumn> cols;
    for (const ColumnaGrilla& c : LayoutGrilla(registro)) {
        GridColumn g;
        g.caption = q(c.titulo);
        g.source = c.fuente;
        g.hidden = c.oculta;
        g.widthTwips = c.anchoTwips;
        // Each translation pair becomes a value item, so the grid shows the text in place of the
        // stored value; the item's third member stays default.
        for (const auto& [valor, texto] : c.traducciones) g.valueItems.push_back({valor, q(texto), {}});
        g.numberFormat = c.formato;
        // Only columns with a number format are right-aligned; every other column keeps the
        // model's default alignment.
        if (!c.formato.empty()) g.alignment = Qt::AlignRight | Qt::AlignVCenter;
        g.displayPosition = c.posicion;
        cols.push_back(g);
    }
    return cols;
}

// Measures the kLetrasDeMedida sample in the widget's font and hands the pixel advance to
// AnchoPromedioCaracter, which gives the average character width used to size the combo lists.
int anchoCaracter(const QWidget* w)
{
    return AnchoPromedioCaracter(w->fontMetrics().horizontalAdvance(QString::fromLatin1(kLetrasDeMedida.data(),
                                                                                        kLetrasDeMedida.size())));
}

// Widens only the drop-down list, never the closed combo; a negative width is clamped to zero.
void fijaAnchoLista(QComboBox* combo, int pixeles) { combo->view()->setMinimumWidth(std::max(0, pixeles)); }

// The caption is read as UTF-8, so the accented literals of the form show correctly.
QLabel* etiqueta(const char* texto, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(texto), parent);
}

// The tab control: its seven tabs side by side, every caption whole.
class ControlPestanas : public QTabWidget {
public:
    // The wrapping bar is installed in the constructor, before construye adds any tab, because
    // QTabWidget takes a replacement bar only while it has no tabs.
    explicit ControlPestanas(QWidget* parent) : QTabWidget(parent) { setTabBar(new WrappingTabBar(this)); }
};

} // namespace

// ------------------------------------------------------------------------- building

frm746::frm746(ProgramState& state, MessageService& messages, ScreenFactory& screens, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      messages_(messages), screens_(screens)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frm746"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(true);
    // The build comes first, then the connections, then the load. The load's writes therefore fire
    // the handlers, and the flags that Form_Load sets at its end keep those handlers quiet
    // meanwhile.
    construye();
    conecta();
    Form_Load();
    // Its place and size count the frame the window system draws, known only once shown:
    // placed again on its first activation.
    new FormActivation(this, [this, primera = true]() mutable {
        // std::exchange returns true only on the first activation and stores false, so later
        // activations leave the place the user gave the window.
        if (!std::exchange(primera, false)) return;
        PosicionaForm(this, 0, 0, 6825, 9615);
    });
}

frm746::~frm746() = default;

// Registers the box under its number in txtvalor_, which conecta, LeeCasillas, datos and the focus
// filter iterate. Its object name txtvalor_<n> lets findChild reach it by name.
QLineEdit* frm746::nuevaCasilla(int casilla, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("txtvalor_%1").arg(casilla));
    box->setAlignment(Qt::AlignRight);
    txtvalor_[casilla] = box;
    return box;
}

void frm746::construye()
{
    // The seven tab indexes are fixed throughout the form: 0 identification, 1 to 3 the
    // second-category, third-category and dividend registers, 4 the debt, 5 the non-domiciled
    // register and 6 the complementary data.
    SSTab1_ = new ControlPestanas(this);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    const char* titulos[7] = {"Identi&ficación",
                              "Ret. 2da. &Categoria",
                              "Ret. 3ra. Categoria",
                              "Ret. Dividen. y  distrib. utilidades",
                              "Determinación de la De&uda",
                              "Otras Rentas y/o Pérdidas Atribuidas",
                              "Información Complementaria"};
    std::array<QWidget*, 7> tabs{};
    for (int i = 0; i < 7; ++i) {
        // Pages are created without a parent; addTab reparents each one to the tab control, which
        // then owns it.
        tabs[static_cast<std::size_t>(i)] = new QWidget;
        tabs[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("SSTab1_%1").arg(i));
        SSTab1_->addTab(tabs[static_cast<std::size_t>(i)], QString::fromUtf8(titulos[i]));
    }
    construyeIdentificacion(tabs[0]);
    construyeRegistro(Registro::Segunda, tabs[1]);
    construyeRegistro(Registro::Tercera, tabs[2]);
    construyeRegistro(Registro::Dividendos, tabs[3]);
    construyeDeuda(tabs[4]);
    construyeRegistro(Registro::NoDomiciliados, tabs[5]);
    construyeComplementaria(tabs[6]);
    // Box 662 lies hidden on the other-income tab.
    QLineEdit* b662 = nuevaCasilla(662, tabs[5]);
    b662->hide();
    b662->setReadOnly(true);
    // Tab 0's help context, the same value SSTab1_Click gives that tab whenever it becomes
    // current.
    HelpWindow::setHelpContextID(SSTab1_, 1020);

    const char* comandos[3] = {"&Validar", "&Grabar", "&Salir"};
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    // Button indexes 0 Validar, 1 Grabar and 2 Salir are those cmdGeneral_Click switches on.
    // autoDefault is off so that no command becomes the default button Enter would press.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(comandos[i]), this);
        b->setObjectName(QStringLiteral("cmdGeneral_%1").arg(i));
        b->setAutoDefault(false);
        // Fixed size given in twips and converted to pixels for this widget's screen.
        b->setFixedSize(Twips::toPixelsX(1305, this), Twips::toPixelsY(375, this));
        cmdGeneral_[static_cast<std::size_t>(i)] = b;
        botones->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(SSTab1_);
    layout->addLayout(botones);
}

void frm746::construyeIdentificacion(QWidget* tab)
{
    // The RUC box and the RUC combo share one row; CargaIdent shows the combo for operation 1 and
    // the read-only box for operation 2.
    frmBasico_ = new QGroupBox(QString::fromUtf8("Datos Básicos"), tab);
    frmBasico_->setObjectName(QStringLiteral("frmBasico"));
    txtNumRuc_ = new QLineEdit(frmBasico_);
    txtNumRuc_->setObjectName(QStringLiteral("txtNumRuc"));
    txtNumRuc_->setEnabled(false);
    cmbruc_ = new QComboBox(frmBasico_);
    cmbruc_->setObjectName(QStringLiteral("cmbruc"));
    // Closed, it shows a RUC (its list each taxpayer's whole line): as wide as that, not
    // as its longest line.
    cmbruc_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Eleven characters, the length of the RUC that cmbruc_Click cuts from the front of each item.
    cmbruc_->setMinimumContentsLength(11);
    // Stays hidden until CargaIdent shows it for operation 1.
    cmbruc_->hide();
    TxtRazon_ = new QLineEdit(frmBasico_);
    TxtRazon_->setObjectName(QStringLiteral("TxtRazon"));
    TxtRazon_->setEnabled(false);
    txtTelefono_ = new QLineEdit(frmBasico_);
    txtTelefono_->setObjectName(QStringLiteral("txtTelefono"));
    // Eight characters at most; conecta lets only digits through the key filter.
    EntryKeys::setMaxLength(txtTelefono_, 8);
    // The mask shows the exercise's four places; what a place admits is the key filter's
    // rule (0-9), for a mask's digit place takes other number characters too.
    mkeperiodo_ = new CajaConMascara(QStringLiteral("0000;_"), frmBasico_);
    mkeperiodo_->setObjectName(QStringLiteral("mkeperiodo"));
    lblNorden_ = etiqueta("Nº de orden", frmBasico_);
    lblNorden_->setObjectName(QStringLiteral("lblNorden"));
    txtOrden_ = new QLineEdit(frmBasico_);
    txtOrden_->setObjectName(QStringLiteral("txtOrden"));
    EntryKeys::setMaxLength(txtOrden_, 8);
    lblGuion_ = etiqueta("__", frmBasico_);
    lblGuion_->setObjectName(QStringLiteral("lblGuion"));
    txtverifica_ = new QLineEdit(frmBasico_);
    txtverifica_->setObjectName(QStringLiteral("txtverifica"));
    EntryKeys::setMaxLength(txtverifica_, 2);
    // The order number, its dash and its check digits stay hidden unless gRegistraOrden, in which
    // case Form_Load shows them.
    for (QWidget* w : {static_cast<QWidget*>(lblNorden_), static_cast<QWidget*>(txtOrden_),
                       static_cast<QWidget*>(lblGuion_), static_cast<QWidget*>(txtverifica_)})
        w->hide();

    auto* basico = new QGridLayout(frmBasico_);
    basico->addWidget(etiqueta("RUC:", frmBasico_), 0, 0);
    auto* ruc = new QHBoxLayout;
    ruc->addWidget(txtNumRuc_);
    ruc->addWidget(cmbruc_);
    ruc->addStretch();
    basico->addLayout(ruc, 0, 1, 1, 3);
    basico->addWidget(etiqueta("Razón Social", frmBasico_), 1, 0);
    basico->addWidget(TxtRazon_, 1, 1, 1, 3);
    basico->addWidget(etiqueta("Teléfono:", frmBasico_), 2, 0);
    basico->addWidget(txtTelefono_, 2, 1);
    basico->addWidget(etiqueta("Ejercicio:", frmBasico_), 2, 2);
    basico->addWidget(mkeperiodo_, 2, 3);
    auto* orden = new QHBoxLayout;
    orden->addWidget(lblNorden_);
    orden->addWidget(txtOrden_);
    orden->addWidget(lblGuion_);
    orden->addWidget(txtverifica_);
    orden->addStretch();
    basico->addLayout(orden, 3, 0, 1, 4);

    frmRec_ = new QGroupBox(QStringLiteral("Rectificatoria"), tab);
    frmRec_->setObjectName(QStringLiteral("frmRec"));
    auto* rec = new QGridLayout(frmRec_);
    rec->addWidget(etiqueta("¿La presente declaración rectifica o sustituye a otra?", frmRec_), 0, 0);
    // Index 0 is "Si" and index 1 is "No". rectificacion(), datos() and the handlers read index 0
    // as "rectifies".
    const char* opciones[2] = {"Si", "No"};
    auto* op = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(opciones[i]), frmRec_);
        r->setObjectName(QStringLiteral("optRectifica_%1").arg(i));
        optRectifica_[static_cast<std::size_t>(i)] = r;
        op->addWidget(r);
    }
    // "No" is checked before conecta runs, so no handler sees this first setting.
    optRectifica_[1]->setChecked(true);
    rec->addLayout(op, 0, 1);
    rec->addWidget(etiqueta("Ingrese el concepto que rectifica:", frmRec_), 1, 0, 1, 2);
    const char* conceptos[4] = {"Retenciones de 2da. Categoria", "Retenciones de 3ra. Categoria",
                                "Retenciones de dividendos y distribución de utilidades.",
                                "Otras Rentas y/o Pérdidas Atribuidas."};
    // Concept k matches register k and opens tab kTabRegistro[k]: 0 opens tab 1, 1 opens tab 2, 2
    // opens tab 3 and 3 opens tab 5.
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(conceptos[i]), frmRec_);
        c->setObjectName(QStringLiteral("ChkRectifica_%1").arg(i));
        ChkRectifica_[static_cast<std::size_t>(i)] = c;
        rec->addWidget(c, 2 + i, 0, 1, 2);
    }
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frmBasico_);
    layout->addWidget(frmRec_);
    layout->addStretch();
}

void frm746::construyeRegistro(Registro registro, QWidget* tab)
{
    // Stores grid, model, count label and the four buttons at the register's indice, the slot that
    // registerGrid, registerData, countLabel and registerButton read back.
    const int r = indice(registro);
    const DefRegistro& def = kRegistrosUi[static_cast<std::size_t>(r)];
    auto* grid = new QTableView(tab);
    grid->setObjectName(QString::fromLatin1(NombreGrilla(registro)));
    // The dialog owns the model; the grid only displays it.
    auto* model = new GridModel(columnasGrilla(registro), this);
    model->setObjectName(QString::fromLatin1(def.datos));
    model->applyLayout(grid);
    grid->setWordWrap(false);
    grids_[static_cast<std::size_t>(r)] = grid;
    datos_[static_cast<std::size_t>(r)] = model;
    // Shows a count of zero until Get_Fields fills the register in Form_Load.
    auto* conteo = new QLabel(q(EtiquetaConteo(0)), tab);
    conteo->setObjectName(QString::fromLatin1(def.conteo));
    conteos_[static_cast<std::size_t>(r)] = conteo;

    auto* pie = new QHBoxLayout;
    pie->addWidget(conteo);
    pie->addStretch();
    // Adds a caption and a right-aligned amount label after the spacing, and returns the label so
    // the caller can keep it in a member that etiquetasRegistro and Form_Load write.
    auto total = [&](const char* caption, const char* nombre) {
        // Room between a total and the caption after it: the amount is right-aligned, and
        // the next caption would otherwise stand at a layout's spacing from its last digit.
        pie->addSpacing(Twips::toPixelsX(kAireTotal, this));
        pie->addWidget(etiqueta(caption, tab));
        auto* l = new QLabel(QStringLiteral("0.00"), tab);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(Twips::toPixelsX(1500, this));
        pie->addWidget(l);
        return l;
    };
    // The second-category and dividend registers have one total, the third category has two, and
    // the non-domiciled register has none.
    if (registro == Registro::Segunda) lblRetencion_2da_ = total("Total retenciones:", "lblRetencion_2da");
    if (registro == Registro::Tercera) {
        lblRetencion_3ra_ = total("Total retenciones 3ra.:", "lblRetencion_3ra");
        lblRetencionRR_3ra_ = total("Total retenciones rentas rescatadas:", "lblRetencionRR_3ra");
    }
    if (registro == Registro::Dividendos) lblRetencion_Div_ = total("Total Retenciones:", "lblRetencion_Div");

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    // Only the accelerator of Importar differs on the dividends tab; the other three captions are
    // the same on every register.
    const char* captions[4] = {"&Nuevo", "&Modificar", "&Eliminar",
                               registro == Registro::Dividendos ? "&Importar" : "Im&portar"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), tab);
        // Object names run <botones>_0 to _3 for Nuevo, Modificar, Eliminar and Importar, the
        // order cmdRegistro_Click switches on.
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(def.botones)).arg(i));
        b->setAutoDefault(false);
        botones_[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] = b;
        botones->addWidget(b);
    }
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(grid);
    layout->addLayout(pie);
    layout->addLayout(botones);
}

void frm746::construyeDeuda(QWidget* tab)
{
    // Eight rows of caption, box-number label and box at grid rows 1 to 8, below the bold title on
    // row 0.
    Frame5_ = new QGroupBox(tab);
    Frame5_->setObjectName(QStringLiteral("Frame5"));
    auto* g = new QGridLayout(Frame5_);
    g->setVerticalSpacing(2);
    auto* titulo = etiqueta("RETENCIONES 3RA CATEGORIA", Frame5_);
    titulo->setAlignment(Qt::AlignCenter);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    g->addWidget(titulo, 0, 0, 1, 3);
    // A frame with nothing in it over the captions of rows 523 and 524, which the form
    // enables and disables with the debt: the captions stay drawn as their boxes are (524's
    // takes input whatever the frame's state).
    FraDeuda_1_ = new QFrame(Frame5_);
    FraDeuda_1_->setObjectName(QStringLiteral("FraDeuda_1"));
    // The empty frame sits over the captions and must not swallow the clicks meant for them.
    FraDeuda_1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rows 7 and 8, columns 0 and 1: row 1 + 6 holds box 523 and row 1 + 7 holds box 524, so the
    // frame covers exactly those two captions.
    g->addWidget(FraDeuda_1_, 7, 0, 2, 2);
    struct Fila {
        const char* caption;
        int casilla;
    };
    const Fila filas[8] = {{"BASE IMPONIBLE", 356},
                           {"IMPUESTO RESULTANTE", 359},
                           {"Retenciones Rentas Rescatadas o Redimidas", 360},
                           {"Pagos previos(efec,cheq y/o doc val)", 520},
                           {"SALDO A PAGAR", 521},
                           {"Interés Moratorio", 522},
                           {"TOTAL DE DEUDA TRIBUTARIA", 523},
                           {"IMPORTE A PAGAR", 524}};
    for (int i = 0; i < 8; ++i) {
        const Fila& f = filas[i];
        g->addWidget(etiqueta(f.caption, Frame5_), 1 + i, 0);
        g->addWidget(new QLabel(QString::number(f.casilla), Frame5_), 1 + i, 1);
        QLineEdit* box = nuevaCasilla(f.casilla, Frame5_);
        box->setMinimumWidth(Twips::toPixelsX(1800, this));
        g->addWidget(box, 1 + i, 2);
        // Only 520, 522 and 524 take typing. 356, 359 and 360 are written by the register totals,
        // and 521 and 523 are computed by txtvalor_Change.
        if (f.casilla != 520 && f.casilla != 522 && f.casilla != 524) box->setEnabled(false);
    }
    // Read-only as well, so txtvalor_GotFocus hands its focus to the tab bar and its key filter
    // keeps every key.
    txtvalor_[523]->setReadOnly(true);

    // The payment widget's cambiado signal marks the form, and box 524 sets its amount through
    // txtvalor_Change.
    FormaDePagoZEL1_ = new FormaDePagoZEL(tab);
    FormaDePagoZEL1_->setObjectName(QStringLiteral("FormaDePagoZEL1"));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(Frame5_);
    layout->addWidget(FormaDePagoZEL1_);
    layout->addStretch();
}

void frm746::construyeComplementaria(QWidget* tab)
{
    // Name boxes take 15 characters; conecta filters their keys to ASCII letters, digits, space
    // and backspace.
    auto nombre = [](const char* n, QWidget* p) {
        auto* e = new QLineEdit(p);
        e->setObjectName(QString::fromLatin1(n));
        EntryKeys::setMaxLength(e, 15);
        return e;
    };
    fraContador_ = new QGroupBox(QStringLiteral("Datos del Contador"), tab);
    fraContador_->setObjectName(QStringLiteral("fraContador"));
    auto* c = new QGridLayout(fraContador_);
    TxtNombreA_ = nombre("TxtNombreA", fraContador_);
    TxtNombreN_ = nombre("TxtNombreN", fraContador_);
    c->addWidget(etiqueta("Apellidos :", fraContador_), 0, 0, 1, 2);
    c->addWidget(etiqueta("Nombres :", fraContador_), 0, 2);
    c->addWidget(TxtNombreA_, 1, 0, 1, 2);
    c->addWidget(TxtNombreN_, 1, 2);
    c->addWidget(etiqueta("Código de zona de la colegiatura o registro :", fraContador_), 2, 0);
    // The label shows the box number; the hidden, disabled box 209 holds the zone code that
    // CmbZona_Click writes and eligeCombos reads back.
    c->addWidget(new QLabel(QStringLiteral("209"), fraContador_), 2, 1);
    CmbZona_ = new QComboBox(fraContador_);
    CmbZona_->setObjectName(QStringLiteral("CmbZona"));
    c->addWidget(CmbZona_, 2, 2);
    QLineEdit* b209 = nuevaCasilla(209, fraContador_);
    b209->hide();
    b209->setEnabled(false);
    // RUC 208 and the two registration numbers 211 and 212 get visible boxes. txtvalor_Change
    // checks 211 and 212 against each other and checks 208 once the form is loaded.
    const std::pair<const char*, int> numeros[3] = {{"RUC :", 208}, {" C.P.C.: nro.", 211}, {"C.M.A.: nro", 212}};
    for (int i = 0; i < 3; ++i) {
        c->addWidget(etiqueta(numeros[i].first, fraContador_), 3 + i, 0);
        c->addWidget(new QLabel(QString::number(numeros[i].second), fraContador_), 3 + i, 1);
        c->addWidget(nuevaCasilla(numeros[i].second, fraContador_), 3 + i, 2);
    }

    fraRepLegal_ = new QGroupBox(QStringLiteral("Datos del Representante legal"), tab);
    fraRepLegal_->setObjectName(QStringLiteral("fraRepLegal"));
    auto* r = new QGridLayout(fraRepLegal_);
    r->addWidget(etiqueta("Tip. doc. :", fraRepLegal_), 0, 0);
    r->addWidget(new QLabel(QStringLiteral("225"), fraRepLegal_), 0, 1);
    cboTipDocRepLegal_ = new QComboBox(fraRepLegal_);
    cboTipDocRepLegal_->setObjectName(QStringLiteral("cboTipDocRepLegal"));
    r->addWidget(cboTipDocRepLegal_, 0, 2);
    // Hidden box 225 holds the two-character document type code that cboTipDocRepLegal_Click
    // writes.
    nuevaCasilla(225, fraRepLegal_)->hide();
    r->addWidget(etiqueta("Doc. identidad :", fraRepLegal_), 1, 0);
    r->addWidget(new QLabel(QStringLiteral("226"), fraRepLegal_), 1, 1);
    r->addWidget(nuevaCasilla(226, fraRepLegal_), 1, 2);
    txtApellidoRL_ = nombre("txtApellidoRL", fraRepLegal_);
    txtNombreRL_ = nombre("txtNombreRL", fraRepLegal_);
    r->addWidget(etiqueta("Apellidos :", fraRepLegal_), 2, 0, 1, 2);
    r->addWidget(etiqueta("Nombres :", fraRepLegal_), 2, 2);
    r->addWidget(txtApellidoRL_, 3, 0, 1, 2);
    r->addWidget(txtNombreRL_, 3, 2);
    // Keeps the last type code chosen, so cboTipDocRepLegal_Click empties box 226 only when the
    // code really changes.
    lblocul_ = new QLabel(fraRepLegal_);
    lblocul_->setObjectName(QStringLiteral("lblocul"));
    lblocul_->hide();

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(fraContador_);
    layout->addWidget(fraRepLegal_);
    layout->addStretch();
}

// ------------------------------------------------------------------------- wiring

void frm746::conecta()
{
    // Boxes: change, focus, keys, Enter, paste.
    for (auto& [n, box] : txtvalor_) {
        // Copied to plain variables because the lambdas below capture them; structured bindings
        // cannot be captured in C++17.
        const int casilla = n;
        QLineEdit* b = box;
        // Fires on writes by code too, so derivations cascade. setCasilla on 359 recomputes 521,
        // and that write in turn recomputes 523.
        connect(b, &QLineEdit::textChanged, this, [this, casilla] { trabaja([&] { txtvalor_Change(casilla); }); });
        // Focus events of every box go to eventFilter, which runs txtvalor_GotFocus and
        // txtvalor_LostFocus.
        b->installEventFilter(this);
        EntryKeys::enterMovesFocus(b);
        EntryKeys::filterKeys(b, [b](int code) {
            // A read-only box keeps every key as is; an editable one takes FiltraTeclaNumero's
            // result, turned into a verdict.
            if (b->isReadOnly()) return KeyVerdict::keep(code);
            return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(code, false));
        });
        EntryKeys::blockPaste(b);
    }
    // Identification.
    connect(mkeperiodo_, &QLineEdit::textChanged, this, [this] { trabaja([this] { mkeperiodo_Change(); }); });
    EntryKeys::enterMovesFocus(mkeperiodo_);
    EntryKeys::filterKeys(mkeperiodo_, [](int code) {
        return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(code, false));
    });
    EntryKeys::blockPaste(mkeperiodo_);
    // Index -1, from a reset or a clear, is skipped, so only a real choice runs cmbruc_Click.
    connect(cmbruc_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) trabaja([this] { cmbruc_Click(); });
    });
    EntryKeys::enterMovesFocus(cmbruc_);
    EntryKeys::enterMovesFocus(txtTelefono_);
    EntryKeys::filterKeys(txtTelefono_, [](int code) {
        return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(code, false));
    });
    EntryKeys::blockPaste(txtTelefono_);
    for (QLineEdit* e : {txtOrden_, txtverifica_}) {
        EntryKeys::enterMovesFocus(e);
        EntryKeys::filterKeys(e, [](int code) { return KeyVerdict::ofKeyAscii(FuncionesComunes::FiltraTeclaNumero(code, false)); });
        EntryKeys::blockPaste(e);
    }
    // Both radios emit toggled when the choice changes; keeping only the one turned on runs
    // optRectifica_Click once per switch.
    for (int i = 0; i < 2; ++i)
        connect(optRectifica_[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) trabaja([this, i] { optRectifica_Click(i); });
        });
    // Also fires on setChecked from code, as in LeeCasillas and reglaDelEjercicio, which is why
    // ChkRectifica_Click checks CasillasCargadas_.
    for (int i = 0; i < 4; ++i)
        connect(ChkRectifica_[static_cast<std::size_t>(i)], &QCheckBox::toggled, this,
                [this, i] { trabaja([this, i] { ChkRectifica_Click(i); }); });
    // Complementary data.
    for (QLineEdit* e : {TxtNombreA_, TxtNombreN_, txtApellidoRL_, txtNombreRL_}) {
        EntryKeys::enterMovesFocus(e);
        EntryKeys::filterKeys(e, [](int code) {
            const int kept = FuncionesComunes::FiltraTeclaNombre(code);
            // After FiltraTeclaNombre maps the key, only space, backspace (8), ASCII letters and
            // digits pass; any other result, accented letters included, is refused.
            const bool admitido = kept == ' ' || kept == 8 || (kept >= 'A' && kept <= 'Z') ||
                                  (kept >= 'a' && kept <= 'z') || LegacyText::isDigit(static_cast<char32_t>(kept));
            return admitido ? KeyVerdict::keep(kept) : KeyVerdict::refuse();
        });
        EntryKeys::blockPaste(e);
    }
    connect(cboTipDocRepLegal_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) trabaja([this] { cboTipDocRepLegal_Click(); });
    });
    connect(CmbZona_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) trabaja([this] { CmbZona_Click(); });
    });
    for (QComboBox* c : {CmbZona_, cboTipDocRepLegal_}) EntryKeys::enterMovesFocus(c);
    // A change in payment type, bank, cheque or amount counts as an unsaved edit.
    connect(FormaDePagoZEL1_, &FormaDePagoZEL::cambiado, this, [this] { Modificado_.mark(); });
    // Every edit of these boxes marks the form; the order number and its check digits
    // (the sent view) never do.
    for (auto& [n, box] : txtvalor_) Modificado_.follow(box);
    for (QLineEdit* e : {mkeperiodo_, txtTelefono_, TxtNombreA_, TxtNombreN_, txtApellidoRL_, txtNombreRL_})
        Modificado_.follow(e);
    // Tabs.
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this](int index) {
        // The previous tab is saved before the handler runs, so SSTab1_Click sees the tab just
        // left. When aplicaFoco moves back to tab 0, this runs again with the refused tab as the
        // previous one.
        const int anterior = tabAnterior_;
        tabAnterior_ = index;
        trabaja([this, anterior] { SSTab1_Click(anterior); });
    });
    // Lets eventFilter catch the tab bar's own focus-in for SSTab1_GotFocus.
    SSTab1_->tabBar()->installEventFilter(this);
    // The next and the previous enabled tab from any control of the form. Ctrl+Shift+Tab
    // comes as Backtab where Shift makes Tab so, and as Tab with Shift held where it does
    // not: the tab control turns back on the latter only from a control on one of its pages.
    auto pasaTab = [this](int paso) {
        // Tries the other n - 1 tabs in the direction of paso and takes the first enabled one; if
        // none is enabled, the current tab stays.
        const int n = SSTab1_->count();
        for (int i = 1; i < n; ++i) {
            // The double modulo keeps negative steps in range: with 7 tabs, current 0 and paso -1,
            // ((0 - 1) % 7 + 7) % 7 = 6.
            const int tab = ((SSTab1_->currentIndex() + paso * i) % n + n) % n;
            if (SSTab1_->isTabEnabled(tab)) {
                SSTab1_->setCurrentIndex(tab);
                return;
            }
        }
    };
    for (const auto& [teclas, paso] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* atajo = new QShortcut(teclas, this);
        // Window context makes the shortcuts work from any control of the dialog, not only from
        // the tab bar.
        atajo->setContext(Qt::WindowShortcut);
        const int p = paso;
        // paso is copied into p and pasaTab is captured by value; pasaTab holds only this, which
        // outlives the shortcut.
        connect(atajo, &QShortcut::activated, this, [pasaTab, p] { pasaTab(p); });
    }
    // Registers.
    for (Registro r : kRegistros) {
        // Buttons 0 to 3 of each register go to cmdRegistro_Click with their index.
        for (int i = 0; i < 4; ++i)
            connect(registerButton(r, i), &QPushButton::clicked, this, [this, r, i] { cmdRegistro_Click(r, i); });
        connect(registerGrid(r), &QTableView::doubleClicked, this, [this, r] {
            // A double click acts as Modificar, except in the order-number view, where DesTodo has
            // switched the commands off.
            if (!state_.gRegistraOrden) cmdRegistro_Click(r, 1);
        });
    }
    for (int i = 0; i < 3; ++i)
        connect(cmdGeneral(i), &QPushButton::clicked, this, [this, i] { cmdGeneral_Click(i); });
}

// Every handler body runs through guarded with the message service and the form caption. Form_Load
// throws each register's overflow through it, one call per register.
void frm746::trabaja(const std::function<void()>& body) { guarded(messages_, kCaption, body); }

bool frm746::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus events are handled; every event still goes on to QDialog::eventFilter, so no
    // control loses it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == SSTab1_->tabBar()) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus that returns when the window is activated or a popup closes does not rerun the
            // tab check, so closing its own message box does not trigger it again.
            if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason)
                trabaja([this] { SSTab1_GotFocus(); });
            return false;
        }
        // Finds which numbered box the event belongs to; a watched object that is not a box falls
        // through untouched.
        for (const auto& [n, box] : txtvalor_) {
            if (box != watched) continue;
            const int casilla = n;
            if (event->type() == QEvent::FocusIn) trabaja([this, casilla] { txtvalor_GotFocus(casilla); });
            else trabaja([this, casilla] { txtvalor_LostFocus(casilla); });
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------- loading

void frm746::Form_Load()
{
    // The wait cursor lasts for the whole load and is released before the not-found message.
    HourglassCursor wait;
    Database& db = state_.db();
    // LeeCasillas drops this flag while it writes the stored values and sets it again afterwards.
    CasillasCargadas_ = true;
    PosicionaForm(this, 0, 0, 6825, 9615);
    CargaIdent();
    CreaTablas(db);
    // Its types are those of the declaration's exercise, filled once the stored boxes
    // are read (eligeCombos).
    fijaAnchoLista(cboTipDocRepLegal_, AnchoFijoCombo(anchoCaracter(this), 15));
    // Filled with signals blocked and left with no item, so CmbZona_Click does not overwrite box
    // 209 during the load; eligeCombos later selects the item matching 209.
    CmbZona_->blockSignals(true);
    ListaRegistros::llena(CmbZona_, CargaZonas(db), kVisiblesZona);
    CmbZona_->setCurrentIndex(-1);
    CmbZona_->blockSignals(false);
    std::vector<std::pair<QString, QString>> bancos;
    // Bank code and description are trimmed before they go into the payment widget's list.
    for (const Banco& b : BancosQuery::Consulta(db)) bancos.emplace_back(q(Trim(b.codigo)), q(Trim(b.descrip)));
    FormaDePagoZEL1_->setBancos(bancos);

    // The declaration's key. The correlative joins it only when gRegistraOrden, matching the reads
    // in LeeCasillas and CargarCab.
    const ClaveDeclaracion clave{state_.gRuc, state_.gPeriodo, state_.gFormulario};
    const std::optional<std::string> correl =
        state_.gRegistraOrden ? std::optional<std::string>(state_.gCorrel) : std::nullopt;
    // Any operation other than 1 loads an existing declaration; operation 1 starts an empty one
    // from the taxpayer list.
    if (state_.gOperacion != 1) {
        // Taken before anything of the declaration is read: whatever another desk saves
        // from here on, the save finds.
        if (!state_.gRegistraOrden) conocida_ = TomaHuella(db, clave);
        // Reads the order number and the payment type, cheque and bank stored in the header.
        CargarCab();
        (void)CargaTasas(db, state_); // a missing rate is reported by the dialogs that need it
        OrigenCarga origen;
        origen.clave = clave;
        origen.correl = correl;
        // Returns the label texts of every total and, when it has them, the values of boxes 356,
        // 359 and 360.
        const ResultadoCarga carga = CargaRegistros(db, origen);
        lblRetencion_2da_->setText(q(carga.lblRetencion_2da()));
        lblRetencion_3ra_->setText(q(carga.lblRetencion_3ra()));
        lblRetencionRR_3ra_->setText(q(carga.lblRetencionRR_3ra()));
        lblRetencion_Div_->setText(q(carga.lblRetencion_Div()));
        // Each setCasilla fires txtvalor_Change, so 359 and 360 also recompute 521 and then 523.
        if (auto cajas = carga.casillas356_359_360()) {
            setCasilla(356, (*cajas)[0]);
            setCasilla(359, (*cajas)[1]);
            setCasilla(360, (*cajas)[2]);
        }
        // A register whose totals do not fit opens without them, saying which.
        for (const TotalesRegistro& t : carga.registros)
            if (t.desborde) trabaja([&t] { throw *t.desborde; });
    } else {
        state_.gPeriodo.clear();
        FormaDePagoZEL1_->setFormapago(QStringLiteral("XX"));
        cmbruc_->blockSignals(true);
        for (const std::string& item : CargaContribuyentes(db, state_.gUsuario)) cmbruc_->addItem(q(item));
        cmbruc_->setCurrentIndex(-1);
        cmbruc_->blockSignals(false);
        // A new declaration starts with the debt frame and the concept checks off; choosing the
        // exercise and the rectification enables them.
        FraDeuda_1_->setEnabled(false);
        for (QCheckBox* c : ChkRectifica_) c->setEnabled(false);
        std::vector<std::string> items;
        for (int i = 0; i < cmbruc_->count(); ++i) items.push_back(s(cmbruc_->itemText(i)));
        fijaAnchoLista(cmbruc_, AnchoAjustadoCombo(anchoCaracter(this), items));
        fijaAnchoLista(cmbruc_, AnchoFijoCombo(anchoCaracter(this), 40));
        // With no taxpayer chosen yet, the status bar shows only the form.
        ListaElegible::escribeBarra(this, {}, {}, {}, q(state_.gFormulario));
    }
    // Every register grid is filled in both paths, for a new and for an existing declaration.
    for (Registro r : kRegistros) Get_Fields(r);

    if (state_.gOperacion != 1) {
        // The debt tab opens only from kPeriodoMinimo on, by the string comparison described
        // there.
        SSTab1_->setTabEnabled(4, state_.gPeriodo >= kPeriodoMinimo);
        // The exercise's rules apply first; LeeCasillas then restores the stored rectification
        // over them.
        reglaDelEjercicio();
        // Reads the exercise from mkeperiodo_, where CargaIdent wrote gPeriodo for operation 2.
        LeeCasillas();
    }
    // Runs after LeeCasillas because it selects by the stored values of boxes 209 and 225.
    eligeCombos();
    if (state_.gRegistraOrden) {
        DesTodo();
        for (QWidget* w : {static_cast<QWidget*>(txtOrden_), static_cast<QWidget*>(txtverifica_),
                           static_cast<QWidget*>(lblNorden_), static_cast<QWidget*>(lblGuion_)})
            w->show();
        // Check digits are shown only when the trimmed order number has exactly eight characters.
        if (Trim(state_.gNorden).size() == 8)
            txtverifica_->setText(q(CalculaVerificador(state_.gControl, state_.gNorden)));
    }
    // With "Si", the tab of each unticked concept is disabled.
    if (optRectifica_[0]->isChecked())
        for (int k = 0; k < 4; ++k)
            if (!ChkRectifica_[static_cast<std::size_t>(k)]->isChecked())
                SSTab1_->setTabEnabled(kTabRegistro[static_cast<std::size_t>(k)], false);
    if (state_.gOperacion != 1 && !ExisteCabecera(db, clave, correl)) {
        // Deleted from another desk after it was chosen: never shown, so never saved back.
        wait.release();
        messages_.show(kYaNoExiste, kCaption, MsgIcon::Exclamation);
        // leaving_ lets closeEvent close the dialog without asking to save.
        leaving_ = true;
        ScreenFactory::unloadSelf(this);
        return;
    }
    // What the load wrote into the controls is what is stored: nothing typed yet.
    Modificado_.clear();
    // From here on, txtvalor_Change checks boxes 208 and 226, optRectifica_Click warns, and a type
    // change empties box 226.
    state_.gFormCargado = true;
}

void frm746::LeeCasillas()
{
    // Keyed by the exercise displayed in the mask rather than gPeriodo, with the correlative only
    // in the order-number view.
    const ClaveDeclaracion clave{state_.gRuc, Trim(s(mkeperiodo_->displayText())), state_.gFormulario};
    const std::optional<std::string> correl =
        state_.gRegistraOrden ? std::optional<std::string>(state_.gCorrel) : std::nullopt;
    const std::vector<CasillaCargada> casillas = ::LeeCasillas(state_.db(), clave, correl);
    // Every check starts disabled; habilitaConceptos re-enables them by exercise only when "Si"
    // ends up checked.
    for (QCheckBox* c : ChkRectifica_) c->setEnabled(false);
    // While false, the ChkRectifica_Click calls that setChecked triggers below neither disable
    // other tabs nor run habilitaConceptos.
    CasillasCargadas_ = false;
    for (const CasillaCargada& c : casillas) {
        const Casilla* def = BuscaCasilla(c.numero);
        if (!def) continue;
        switch (def->destino) {
        case DestinoCasilla::TxtValor:
        case DestinoCasilla::TxtValorCrudo:
            // A stored box with no control in txtvalor_ is skipped.
            if (txtvalor_.count(c.numero)) setCasilla(c.numero, c.valor);
            break;
        case DestinoCasilla::Control: {
            const std::string control = def->control;
            // The name "formapago" goes to the payment widget; any other name is looked up as a
            // child QLineEdit and skipped when absent.
            if (control == "formapago") FormaDePagoZEL1_->setFormapago(q(c.valor));
            else if (auto* e = findChild<QLineEdit*>(q(control))) e->setText(q(c.valor));
            break;
        }
        case DestinoCasilla::Rectificacion:
            // A value of "0" means "No". Otherwise concept k is ticked when the one character Mid
            // takes at position k + 1 exists and is not "0".
            if (c.valor == "0") {
                optRectifica_[1]->setChecked(true);
            } else {
                optRectifica_[0]->setChecked(true);
                for (int k = 0; k < 4; ++k)
                    ChkRectifica_[static_cast<std::size_t>(k)]->setChecked(
                        LegacyText::Mid(c.valor, k + 1, 1) != "0" && !LegacyText::Mid(c.valor, k + 1, 1).empty());
            }
            break;
        case DestinoCasilla::Ninguno:
            break;
        }
    }
    CasillasCargadas_ = true;
    if (optRectifica_[0]->isChecked()) habilitaConceptos();
}

void frm746::eligeCombos()
{
    // Selects the zone whose item ends with the two characters of box 209; an empty 209 selects
    // nothing. Signals are live, so CmbZona_Click writes 209 back and marks the form, and the end
    // of Form_Load clears that mark.
    const std::string zona = Trim(casilla(209));
    for (int i = 0; i < CmbZona_->count(); ++i)
        if (!zona.empty() && LegacyText::Right(ListaRegistros::registro(CmbZona_, i), 2) == zona) {
            CmbZona_->setCurrentIndex(i);
            break;
        }
    // The type list depends on gPeriodo, so it is refilled before box 225 picks its item.
    llenaTiposDocRepLegal();
    eligeTipoDocRepLegal();
}

void frm746::eligeTipoDocRepLegal()
{
    // Selects the type whose item starts with box 225's code. The click this triggers sets
    // lblocul_ and 225, and leaves 226 alone while the code is unchanged or the form is not yet
    // loaded.
    const std::string tipo = Trim(casilla(225));
    for (int i = 0; i < cboTipDocRepLegal_->count(); ++i)
        if (!tipo.empty() && LegacyText::Left(ListaRegistros::registro(cboTipDocRepLegal_, i), 2) == tipo) {
            cboTipDocRepLegal_->setCurrentIndex(i);
            break;
        }
}

void frm746::llenaTiposDocRepLegal()
{
    // The types the exercise taken offers, and the one box 225 holds where they no longer
    // offer it: what was stored shows, and the check names it.
    const QSignalBlocker bloqueo(cboTipDocRepLegal_);
    ListaRegistros::llena(cboTipDocRepLegal_,
                          CargaTiposDocumento(state_.db(), state_.gPeriodo, kTipoDocRepresentante, true, Trim(casilla(225))),
                          kVisiblesTipoDocumento);
    cboTipDocRepLegal_->setCurrentIndex(-1);
}

void frm746::CargaIdent()
{
    // Operation 1 shows the taxpayer combo, operation 2 the read-only RUC, name and exercise; any
    // other value changes nothing. GrabarForm calls this again after each save.
    if (state_.gOperacion == 1) {
        txtNumRuc_->setEnabled(false);
        txtNumRuc_->hide();
        cmbruc_->setEnabled(true);
        cmbruc_->show();
        TxtRazon_->setEnabled(false);
    } else if (state_.gOperacion == 2) {
        cmbruc_->setEnabled(false);
        cmbruc_->hide();
        txtNumRuc_->setEnabled(false);
        TxtRazon_->setEnabled(false);
        mkeperiodo_->setEnabled(false);
        txtNumRuc_->setText(q(state_.gRuc));
        mkeperiodo_->setText(q(state_.gPeriodo));
        TxtRazon_->setText(q(state_.gNombre));
        txtNumRuc_->show();
    }
}

void frm746::CargarCab()
{
    const ClaveDeclaracion clave{state_.gRuc, state_.gPeriodo, state_.gFormulario};
    const std::optional<std::string> correl =
        state_.gRegistraOrden ? std::optional<std::string>(state_.gCorrel) : std::nullopt;
    // Passes the cheque number currently in the payment widget along with the declaration key.
    const CabeceraCargada cab = ::CargarCab(state_.db(), clave, correl, s(FormaDePagoZEL1_->numcheque()));
    // Each control is written only when the stored header holds that field.
    if (cab.txtOrden) txtOrden_->setText(q(*cab.txtOrden));
    // What the save of the order number checks another desk has not replaced meanwhile.
    if (correl) conocida_.orden = cab.norden;
    if (cab.formapago) FormaDePagoZEL1_->setFormapago(q(*cab.formapago));
    if (cab.numcheque) FormaDePagoZEL1_->setNumcheque(q(*cab.numcheque));
    if (cab.banco) FormaDePagoZEL1_->setBanco(q(*cab.banco));
}

void frm746::DesTodo()
{
    // The read-only order-number view: Validar and the rectification frame are off, every register
    // command is cleared through comandosActivos_, and the payment widget is set to "0".
    cmdGeneral_[0]->setEnabled(false);
    frmRec_->setEnabled(false);
    comandosActivos_.fill(false);
    ofreceComandos();
    FraDeuda_1_->setEnabled(false);
    for (int n : {520, 522, 524}) {
        txtvalor_[n]->setEnabled(false);
        QPalette gris = txtvalor_[n]->palette();
        // The three editable debt boxes also get a grey background on top of being disabled.
        gris.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        txtvalor_[n]->setPalette(gris);
    }
    txtTelefono_->setEnabled(false);
    fraContador_->setEnabled(false);
    fraRepLegal_->setEnabled(false);
    FormaDePagoZEL1_->setHabilitado(QStringLiteral("0"));
}

// ------------------------------------------------------------------------- boxes

QLineEdit* frm746::txtvalor(int casilla) const
{
    // Unknown numbers yield nullptr; casilla then returns "" and setCasilla does nothing.
    const auto found = txtvalor_.find(casilla);
    return found == txtvalor_.end() ? nullptr : found->second;
}

std::string frm746::casilla(int n) const
{
    const QLineEdit* box = txtvalor(n);
    return box ? s(box->text()) : std::string();
}

void frm746::setCasilla(int n, const std::string& texto)
{
    if (QLineEdit* box = txtvalor(n)) box->setText(q(texto));
}

void frm746::txtvalor_Change(int n)
{
    // Marks the form even for writes made by code; Form_Load and GrabarForm clear the mark after
    // their own writes.
    Modificado_.mark();
    switch (n) {
    case 359:
    case 360:
    case 520:
        // 521 is derived from 359, 360 and 520; its write re-enters this method with 521 and
        // recomputes 523 from 521 and 522.
        setCasilla(521, CalcularB(casilla(359), casilla(360), casilla(520)));
        break;
    case 521:
    case 522:
        setCasilla(523, CalcularD(casilla(521), casilla(522)));
        break;
    case 524:
        FormaDePagoZEL1_->setImporte(q(CalcularImporteTotal(casilla(524))));
        break;
    case 211:
    case 212: {
        const int otra = n == 211 ? 212 : 211;
        // When pTemCasillas reports a conflict between 211 and 212, it names the box to empty and
        // the one to focus; emptying re-enters this method for that box.
        if (auto d = pTemCasillas(messages_, kCaption, n, otra, casilla(n), casilla(otra))) {
            setCasilla(d->vaciar, "");
            txtvalor(d->foco)->setFocus();
        }
        break;
    }
    case 208:
    case 226: {
        // Before the load ends, stored values raise no message.
        if (!state_.gFormCargado) break;
        const auto mensajes = MensajesRucAlEscribir(n, casilla(n), state_.gRuc, ListaRegistros::elegido(cboTipDocRepLegal_));
        for (const std::string& m : mensajes) messages_.show(m, kCaption, MsgIcon::Critical);
        if (!mensajes.empty()) {
            // Tab 6 holds both 208 and 226; focus goes to the box only when it is visible.
            SSTab1_->setCurrentIndex(6);
            if (txtvalor(n)->isVisible()) txtvalor(n)->setFocus();
        }
        break;
    }
    default:
        break;
    }
}

void frm746::txtvalor_GotFocus(int n)
{
    QLineEdit* box = txtvalor(n);
    // A read-only box, such as 523, passes focus to the tab bar instead of taking it.
    if (box->isReadOnly()) {
        SSTab1_->setFocus();
        return;
    }
    const EstadoCaja e = AlEntrarCasilla(n, casilla(n), ListaRegistros::elegido(cboTipDocRepLegal_));
    // A length of zero or less means no limit, which maps to 32767, QLineEdit's default maximum.
    if (e.maxLength) EntryKeys::setMaxLength(box, *e.maxLength > 0 ? *e.maxLength : 32767);
    Modificado_.reforma(box, q(e.texto));
}

// The same as txtvalor_GotFocus with AlSalirCasilla; a read-only box is left as it is.
void frm746::txtvalor_LostFocus(int n)
{
    QLineEdit* box = txtvalor(n);
    if (box->isReadOnly()) return;
    const EstadoCaja e = AlSalirCasilla(n, casilla(n), ListaRegistros::elegido(cboTipDocRepLegal_));
    if (e.maxLength) EntryKeys::setMaxLength(box, *e.maxLength > 0 ? *e.maxLength : 32767);
    Modificado_.reforma(box, q(e.texto));
}

// ------------------------------------------------------------------------- identification

void frm746::reglaDelEjercicio()
{
    // A register the exercise closes loses its tab, and its concept check is unticked and
    // disabled. An open register only gets its tab back and keeps its check as it was.
    const auto abiertos = OfertaEjercicio::Abiertos(state_.gPeriodo);
    for (std::size_t k = 0; k < abiertos.size(); ++k) {
        SSTab1_->setTabEnabled(kTabRegistro[k], abiertos[k]);
        if (abiertos[k]) continue;
        ChkRectifica_[k]->setEnabled(false);
        // Unticking fires ChkRectifica_Click, which returns early unless "Si" is checked.
        ChkRectifica_[k]->setChecked(false);
    }
    ofreceComandos();
}

Rectificacion frm746::rectificacion() const
{
    Rectificacion r;
    r.rectifica = optRectifica_[0]->isChecked();
    // Snapshot of the radio and the four checks, in concept order.
    for (std::size_t k = 0; k < r.conceptos.size(); ++k) r.conceptos[k] = ChkRectifica_[k]->isChecked();
    return r;
}

void frm746::habilitaConceptos()
{
    // OfertaEjercicio decides each check's enabled state from the exercise and the current
    // rectification; the button offer is refreshed after it.
    const auto habilitados = OfertaEjercicio::ConceptosHabilitados(state_.gPeriodo, rectificacion());
    for (std::size_t k = 0; k < habilitados.size(); ++k) ChkRectifica_[k]->setEnabled(habilitados[k]);
    ofreceComandos();
}

// A register button is enabled only when its register's commands are active and the exercise
// offers that button. SSTab1_Click sets the activity of registers 0 and 1; DesTodo clears all of
// it.
void frm746::ofreceComandos()
{
    for (Registro r : kRegistros) {
        const auto ofrecidos = OfertaEjercicio::Comandos(state_.gPeriodo, r);
        const bool activos = comandosActivos_[static_cast<std::size_t>(indice(r))];
        for (std::size_t i = 0; i < ofrecidos.size(); ++i)
            registerButton(r, static_cast<int>(i))->setEnabled(activos && ofrecidos[i]);
    }
}

void frm746::mkeperiodo_Change()
{
    const std::string mascara = s(mkeperiodo_->displayText());
    const std::string ejercicio = Trim(mascara);
    std::optional<std::string> anterior; // the exercise this change replaced
    const Rectificacion rectificaba = rectificacion();
    // With blanks left, validation and the operation-1 checks are skipped; anterior stays empty,
    // so the method stops after the rectification rules.
    if (mascara.find('_') == std::string::npos) {
        if (!ValidaPeriodo(mascara, *reloj_)) {
            SSTab1_->setCurrentIndex(0);
            messages_.show("El Ejercicio no es Válido.", kCaption, MsgIcon::Critical);
            if (mkeperiodo_->isEnabled()) mkeperiodo_->setFocus();
            return;
        }
        // Only a new declaration takes the exercise into gPeriodo. It first requires a taxpayer,
        // then refuses an exercise the taxpayer has already declared.
        if (state_.gOperacion == 1) {
            const std::string ruc = Trim(LegacyText::Left(s(cmbruc_->currentText()), 11));
            if (ruc.empty()) {
                SSTab1_->setCurrentIndex(0);
                messages_.show("Debe Seleccionar un Contribuyente..!!", kCaption, MsgIcon::Critical);
                cmbruc_->setFocus();
                return;
            }
            if (ExisteDeclaracion(state_.db(), {ruc, ejercicio, state_.gFormulario}, true)) {
                SSTab1_->setCurrentIndex(0);
                if (auto* barra = ListaElegible::barraDeEstado(this)) barra->setPeriodo_ejercicio(q(ejercicio));
                messages_.show("El formulario que desea ingresar ya existe, elija la opción Modificar formularios o "
                               "corrija el periodo..!!",
                               kCaption, MsgIcon::Critical);
                mkeperiodo_->setFocus();
                return;
            }
            // The former exercise is kept, possibly empty, so the rest of the method can compare
            // it with the new one.
            anterior = state_.gPeriodo;
            state_.gPeriodo = ejercicio;
            state_.gRuc = ruc;
            if (auto* barra = ListaElegible::barraDeEstado(this)) barra->setPeriodo_ejercicio(q(mascara));
        }
    }
    // With "No", only the exercise's rules apply. With "Si", concepts the new exercise closes are
    // unticked before the checks are re-enabled.
    if (optRectifica_[1]->isChecked()) {
        reglaDelEjercicio();
    } else {
        // A concept the exercise taken closes is unticked (its tab closing with it); one
        // it opens takes a click again.
        if (anterior) {
            const auto siguen = OfertaEjercicio::AlCambiarEjercicio(state_.gPeriodo, rectificaba).conceptos;
            for (std::size_t k = 0; k < siguen.size(); ++k)
                if (!siguen[k]) ChkRectifica_[k]->setChecked(false);
        }
        habilitaConceptos();
    }
    Modificado_.mark();
    // Operation 2, an incomplete mask and an early return above all stop here: nothing was
    // retaken.
    if (!anterior) return;
    llenaTiposDocRepLegal();
    eligeTipoDocRepLegal();
    Database& db = state_.db();
    // The withholdings computed at the former exercise's rates are computed at this one's,
    // and the registers they changed show their rows and totals again.
    RecalculoRetenciones recalculo;
    // Nothing to recompute for a first exercise, since no earlier rates apply. Kept withholdings
    // accumulate without duplicates, compared with ==.
    if (!Trim(*anterior).empty())
        trabaja([&] {
            recalculo = RecalculaRetenciones(db, *anterior, state_.gPeriodo);
            for (const RetencionConservada& c : recalculo.conservadas)
                if (std::find(conservadas_.begin(), conservadas_.end(), c) == conservadas_.end())
                    conservadas_.push_back(c);
            // Only registers whose rows the recomputation changed are read again and get new
            // totals.
            for (Registro r : kRegistros)
                if (recalculo.filas[static_cast<std::size_t>(indice(r))] > 0) {
                    Get_Fields(r);
                    etiquetasRegistro(r);
                }
        });
    // Registers holding rows that this exercise closes, rows declared with a card it no
    // longer admits, the concepts it unticked, the representative's document type it no
    // longer admits and what the recomputation changed are said at once.
    const auto cerrados = RegistrosQueCierra(*anterior, state_.gPeriodo, rectificaba, CuentaRegistros(db));
    const auto carnes = CarnesQueCierra(*anterior, state_.gPeriodo, rectificaba, CuentaCarnes(db));
    const std::string tipoRep = Trim(casilla(225));
    // A type announced only when this exercise retires it and the former one did not, so a type
    // retired in both exercises is not reported again.
    const bool repRetirado = !tipoRep.empty() && TipoDocumentoRetirado(db, state_.gPeriodo, kTipoDocRepresentante, tipoRep)
                             && !TipoDocumentoRetirado(db, *anterior, kTipoDocRepresentante, tipoRep);
    std::string aviso = AvisoRegistrosCerrados(state_.gPeriodo, cerrados, carnes,
                                               ConceptosQueDesmarca(state_.gPeriodo, rectificaba),
                                               repRetirado ? s(cboTipDocRepLegal_->currentText()) : std::string());
    const std::string cambios = AvisoRecalculo(db, state_.gPeriodo, recalculo);
    // Both notices appear in one box, separated by a newline when both exist.
    if (!aviso.empty() && !cambios.empty()) aviso += "\n";
    aviso += cambios;
    if (!aviso.empty()) messages_.show(aviso, kCaption, MsgIcon::Exclamation);
}

void frm746::cmbruc_Click()
{
    Modificado_.mark();
    const std::string item = s(cmbruc_->currentText());
    // Items hold the RUC in their first 11 characters and the name from position 14, up to 50
    // characters.
    TxtRazon_->setText(q(LegacyText::Mid(item, 14, 50)));
    const std::string ruc = Trim(LegacyText::Left(item, 11));
    const std::string nombre = Trim(s(TxtRazon_->text()));
    if (auto* barra = ListaElegible::barraDeEstado(this)) {
        barra->setNumdoc(q(ruc));
        barra->setRazonsocial(q(nombre));
    }
    state_.gNombre = nombre;
    state_.gRuc = ruc;
    // Narrowed to its RUC: 1380 twips, or what the font needs to show the RUC whole.
    QStyleOptionComboBox opcion;
    opcion.initFrom(cmbruc_);
    const QSize ancho = cmbruc_->style()->sizeFromContents(
        QStyle::CT_ComboBox, &opcion, QSize(cmbruc_->fontMetrics().horizontalAdvance(q(LegacyText::Left(item, 11))),
                                            cmbruc_->fontMetrics().height()), cmbruc_);
    cmbruc_->setFixedWidth(std::max(Twips::toPixelsX(1380, this), ancho.width()));
    // If this taxpayer already has a declaration for the typed exercise, the identification tab
    // comes to front.
    if (state_.gOperacion == 1 &&
        ExisteDeclaracion(state_.db(), {ruc, Trim(s(mkeperiodo_->displayText())), state_.gFormulario}, false))
        SSTab1_->setCurrentIndex(0);
    txtTelefono_->setFocus();
    // An exercise typed before the taxpayer was chosen, and refused for want of one, is
    // taken now, as if typed for this taxpayer; one this taxpayer has already declared is
    // left to the identification's check, as before.
    const std::string mascara = s(mkeperiodo_->displayText());
    // Runs mkeperiodo_Change only for a valid exercise that is not yet gPeriodo and that this
    // taxpayer has not declared.
    if (state_.gOperacion == 1 && ValidaPeriodo(mascara, *reloj_) && Trim(mascara) != state_.gPeriodo &&
        !ExisteDeclaracion(state_.db(), {ruc, Trim(mascara), state_.gFormulario}, true))
        mkeperiodo_Change();
}

void frm746::optRectifica_Click(int index)
{
    Modificado_.mark();
    // "Si" warns only once the form is loaded, so LeeCasillas restoring a rectification stays
    // silent.
    if (index == 0) {
        if (state_.gFormCargado)
            messages_.show("Recuerde que solo debe consignar información en todas las casillas asociadas a los "
                           "tributos que esta rectificando, inclusive en las de determinación de la deuda",
                           kCaption, MsgIcon::Exclamation);
        habilitaConceptos();
        return;
    }
    // With "No", all four concepts are cleared and disabled. Each untick runs ChkRectifica_Click,
    // which then only marks the form.
    for (QCheckBox* c : ChkRectifica_) {
        c->setEnabled(false);
        c->setChecked(false);
    }
    // Tabs 1 to 6 reopen, then reglaDelEjercicio closes those the exercise closes.
    for (int t = 1; t <= 6; ++t) SSTab1_->setTabEnabled(t, true);
    reglaDelEjercicio();
    // A non-empty third-category register puts its totals back into 356, 359 and 360 and reopens
    // the debt frame.
    if (!registerData(Registro::Tercera)->isEmpty()) {
        totalesTercera();
        FraDeuda_1_->setEnabled(true);
    }
}

void frm746::totalesTercera()
{
    // Every total first: one that does not fit leaves all three boxes as they were.
    Database& db = state_.db();
    const Money retencion = Suma_Retencion(db, 2);
    const Money pagado = Suma_Pagado_Tercera(db);
    const Money rescatada = Suma_Retencion_RR(db);
    setCasilla(359, CasillaDeTotal(retencion));
    setCasilla(356, CasillaDeTotal(pagado));
    // Writing 359 and 360 recomputes 521 and 523 through txtvalor_Change.
    setCasilla(360, CasillaDeTotal(rescatada));
}

void frm746::ChkRectifica_Click(int k)
{
    Modificado_.mark();
    // Outside "Si", a check change only marks the form.
    if (!optRectifica_[0]->isChecked()) return;
    auto tab = [](int j) { return kTabRegistro[static_cast<std::size_t>(j)]; };
    // Ticking opens the concept's tab and tab 6. After the load, it also closes every other
    // unticked concept's tab, and closes the debt frame when that concept is 0.
    if (ChkRectifica_[static_cast<std::size_t>(k)]->isChecked()) {
        SSTab1_->setTabEnabled(tab(k), true);
        SSTab1_->setTabEnabled(6, true);
        // A save that left the register out emptied its totals; ticked again, they return.
        if (k == 1 && CasillasCargadas_ && !registerData(Registro::Tercera)->isEmpty()
            && Vacio(casilla(356)) && Vacio(casilla(359)) && Vacio(casilla(360)))
            totalesTercera();
        if (CasillasCargadas_)
            for (int j = 0; j < 4; ++j) {
                if (j == k || ChkRectifica_[static_cast<std::size_t>(j)]->isChecked()) continue;
                SSTab1_->setTabEnabled(tab(j), false);
                if (j == 0) FraDeuda_1_->setEnabled(false);
            }
    } else {
        // Unticking closes the concept's tab; concept 0 also closes the debt frame.
        SSTab1_->setTabEnabled(tab(k), false);
        if (k == 0) FraDeuda_1_->setEnabled(false);
    }
    // Tab 6 closes once no concept is ticked.
    if (std::none_of(ChkRectifica_.begin(), ChkRectifica_.end(), [](QCheckBox* c) { return c->isChecked(); }))
        SSTab1_->setTabEnabled(6, false);
    // A concept its exercise closes, ticked by an earlier version, takes no click once unticked.
    if (CasillasCargadas_) habilitaConceptos();
}

void frm746::cboTipDocRepLegal_Click()
{
    const std::string item = ListaRegistros::elegido(cboTipDocRepLegal_);
    const std::string codigo = LegacyText::Left(item, 2);
    // A document number belongs to its type, so 226 is emptied when the code differs from the last
    // one, but only after the load.
    if (codigo != s(lblocul_->text()) && state_.gFormCargado) setCasilla(226, "");
    lblocul_->setText(q(codigo));
    setCasilla(225, codigo);
    const int largo = LargoDocumento(item);
    // Box 226 takes the length LargoDocumento gives the type; zero or less means 32767.
    EntryKeys::setMaxLength(txtvalor(226), largo > 0 ? largo : 32767);
    Modificado_.mark();
}

void frm746::CmbZona_Click()
{
    // The zone code is the last two characters of the chosen item.
    setCasilla(209, LegacyText::Right(ListaRegistros::elegido(CmbZona_), 2));
    Modificado_.mark();
}

// ------------------------------------------------------------------------- tabs

void frm746::SSTab1_Click(int previousTab)
{
    // Leaving tab 0 validates the identification; on failure, focus returns to the control
    // ValIdent names, on tab 0 unless it names another.
    if (previousTab == 0 && SSTab1_->currentIndex() != 0) {
        const ResultadoValIdent r = ValIdent(state_.db(), messages_, state_, datos(), "1", nullptr);
        if (!r.valido) {
            Foco foco = r.foco;
            if (foco.tab < 0) foco.tab = 0;
            aplicaFoco(foco);
            return;
        }
    }
    const int tab = SSTab1_->currentIndex();
    static constexpr int kAyuda[7] = {1020, 1024, 1025, 1023, 1019, 1007, 1030};
    // Each tab sets its own help context.
    if (tab >= 0 && tab < 7) HelpWindow::setHelpContextID(SSTab1_, kAyuda[tab]);
    if (tab >= 1 && tab <= 3) {
        // gTipoImporta takes the tab index here, while the Importar button sets it from the
        // register instead.
        state_.gTipoImporta = tab;
        if (!state_.gRegistraOrden) {
            comandosActivos_[0] = tab == 1;
            comandosActivos_[1] = tab == 2;
            ofreceComandos();
        }
    }
    if (tab != 0)
        if (auto foco = ValidaContForm1(messages_, datos(), *reloj_)) aplicaFoco(*foco);
}

void frm746::SSTab1_GotFocus()
{
    const int tab = SSTab1_->currentIndex();
    // Only tabs 1 to 5 run the check when the tab bar gains focus.
    if (tab >= 1 && tab <= 5)
        if (auto foco = ValidaContForm1(messages_, datos(), *reloj_)) aplicaFoco(*foco);
}

void frm746::aplicaFoco(const Foco& foco)
{
    if (foco.tab >= 0 && SSTab1_->currentIndex() != foco.tab) SSTab1_->setCurrentIndex(foco.tab);
    if (foco.control.empty()) return;
    QWidget* w = nullptr;
    const std::string& c = foco.control;
    // Control names of the forms "txtvalor(N)" and "cmdGeneral(N)" are parsed by atoi after the
    // prefix: "txtvalor(524)" gives 524. Any other name is an object name.
    if (c.rfind("txtvalor(", 0) == 0) w = txtvalor(std::atoi(c.c_str() + 9));
    else if (c.rfind("cmdGeneral(", 0) == 0) w = cmdGeneral(std::atoi(c.c_str() + 11));
    else w = findChild<QWidget*>(q(c));
    // A missing or disabled control leaves focus where it is, once the tab has changed.
    if (w && w->isEnabled()) w->setFocus();
}

// ------------------------------------------------------------------------- registers

QPushButton* frm746::registerButton(Registro registro, int index) const
{
    // The index must be 0 to 3 and is not checked.
    return botones_[static_cast<std::size_t>(indice(registro))][static_cast<std::size_t>(index)];
}
QTableView* frm746::registerGrid(Registro registro) const { return grids_[static_cast<std::size_t>(indice(registro))]; }
GridModel* frm746::registerData(Registro registro) const { return datos_[static_cast<std::size_t>(indice(registro))]; }
QLabel* frm746::countLabel(Registro registro) const { return conteos_[static_cast<std::size_t>(indice(registro))]; }

void frm746::Get_Fields(Registro registro)
{
    // Replaces the rows, widens each visible column to its values, and sets the count label from
    // the same read.
    VistaRegistro vista = ::Get_Fields(state_.db(), registro);
    GridModel* model = registerData(registro);
    model->setRows(std::move(vista.filas));
    // The grid scrolls sideways: each column widens to show its values whole on one line.
    QTableView* grid = registerGrid(registro);
    for (int column = 0; column < model->columnCount(); ++column)
        if (!grid->isColumnHidden(column)) model->fitColumnToRows(grid, column);
    countLabel(registro)->setText(q(vista.etiquetaConteo));
}

std::optional<std::int64_t> frm746::currentRegisterRow(Registro registro)
{
    const GridModel* model = registerData(registro);
    const int row = model->currentRow(registerGrid(registro));
    if (row < 0) return std::nullopt;
    const GridRow& fila = model->rows()[static_cast<std::size_t>(row)];
    if (fila.empty()) return std::nullopt;
    // The row's id is its last cell when that cell holds an int64; no current row, an empty row or
    // another type gives nullopt.
    if (const auto* id = std::get_if<std::int64_t>(&fila.back())) return *id;
    return std::nullopt;
}

// Called by the register's detail screens after they change its rows; setting refrescado_ keeps
// cmdRegistro_Click from reading the register again.
void frm746::refreshRegister(Registro registro)
{
    GridModel* model = registerData(registro);
    QTableView* grid = registerGrid(registro);
    const int row = model->currentRow(grid);
    Get_Fields(registro);
    // A row after the first stays current, clamped to the new last row: row 5 with three rows left
    // becomes row 2.
    if (row > 0 && !model->isEmpty()) model->setCurrentRow(grid, std::min(row, model->rowCount() - 1));
    refrescado_[static_cast<std::size_t>(indice(registro))] = true;
    // A screen rebinds the register when it changed its rows: the save has them to copy.
    Modificado_.mark();
}

void frm746::cmdRegistro_Click(Registro registro, int index)
{
    trabaja([this, registro, index] {
        const DefRegistro& def = kRegistrosUi[static_cast<std::size_t>(indice(registro))];
        GridModel* model = registerData(registro);
        QTableView* grid = registerGrid(registro);
        const int posicion = model->currentRow(grid);
        // Cleared before the screen opens, so only a refresh during this command sets it.
        refrescado_[static_cast<std::size_t>(indice(registro))] = false;
        switch (index) {
        case 0:
            // gModoDetalle tells the detail screen "0" for Nuevo and "1" for Modificar.
            state_.gModoDetalle = "0";
            screens_.show(def.dialogo, false, this);
            break;
        case 1:
            if (model->isEmpty()) {
                avisoSinRegistros("No existen registros o retenciones para modificar");
            } else {
                state_.gModoDetalle = "1";
                screens_.show(def.dialogo, false, this);
            }
            break;
        case 2:
            if (model->isEmpty())
                avisoSinRegistros("No existen registros o retenciones para eliminar");
            else
                Elimina(registro);
            break;
        case 3:
            // The register's enum value becomes gTipoImporta.
            state_.gTipoImporta = static_cast<int>(registro);
            screens_.show("frmImportar", false, this);
            break;
        default:
            return;
        }
        // The screens opened rebind the register when they change it; read it once more
        // only when they did not (a dialog closed without saving keeps it as it was).
        if (index != 2 && !refrescado_[static_cast<std::size_t>(indice(registro))]) {
            const int actual = model->currentRow(grid);
            Get_Fields(registro);
            if (actual > 0) model->setCurrentRow(grid, std::min(actual, model->rowCount() - 1));
        }
        etiquetasRegistro(registro);
        // etiquetasRegistro makes the last row current; for Modificar and Eliminar with at least
        // two rows, the row chosen before the command returns, clamped. Modifying row 1 of 4 ends
        // on row 1.
        if ((index == 1 || index == 2) && model->rowCount() >= 2 && posicion >= 0)
            model->setCurrentRow(grid, std::min(posicion, model->rowCount() - 1));
    });
}

void frm746::etiquetasRegistro(Registro registro)
{
    GridModel* model = registerData(registro);
    QTableView* grid = registerGrid(registro);
    Database& db = state_.db();
    const bool deuda = registro == Registro::Segunda || registro == Registro::Tercera;
    // An empty register shows a count of zero and zero totals. For the second and third category
    // it closes the debt frame, and the third category also empties its debt boxes.
    if (model->isEmpty()) {
        countLabel(registro)->setText(q(EtiquetaConteo(0)));
        const QString cero = q(EtiquetaTotal(Money()));
        switch (registro) {
        case Registro::Segunda: lblRetencion_2da_->setText(cero); break;
        case Registro::Tercera:
            lblRetencion_3ra_->setText(cero);
            lblRetencionRR_3ra_->setText(cero);
            break;
        case Registro::Dividendos: lblRetencion_Div_->setText(cero); break;
        case Registro::NoDomiciliados: break;
        }
        if (deuda) FraDeuda_1_->setEnabled(false);
        if (registro == Registro::Tercera) Tercera_Nulo();
        return;
    }
    // A non-empty register ends with its last row current.
    model->setCurrentRow(grid, model->rowCount() - 1);
    countLabel(registro)->setText(q(EtiquetaConteo(model->rowCount())));
    if (deuda) FraDeuda_1_->setEnabled(true);
    // A total that does not fit leaves its labels empty (the handler's box says which)
    // and sets no debt box.
    switch (registro) {
    case Registro::Segunda:
        lblRetencion_2da_->clear();
        lblRetencion_2da_->setText(q(EtiquetaTotal(Suma_Retencion(db, 1))));
        break;
    case Registro::Tercera: {
        lblRetencion_3ra_->clear();
        lblRetencionRR_3ra_->clear();
        const Money retencion = Suma_Retencion(db, 2);
        const Money rescatada = Suma_Retencion_RR(db);
        lblRetencion_3ra_->setText(q(EtiquetaTotal(retencion)));
        lblRetencionRR_3ra_->setText(q(EtiquetaTotal(rescatada)));
        break;
    }
    case Registro::Dividendos:
        lblRetencion_Div_->clear();
        lblRetencion_Div_->setText(q(EtiquetaTotal(Suma_Retencion(db, 3))));
        break;
    case Registro::NoDomiciliados: break;
    }
    if (registro == Registro::Tercera) {
        // The boxes take the label totals (already rounded to cents) rounded to units.
        const Money pagado = Suma_Pagado_Tercera(db);
        // 359 and 360 are parsed back from the label texts; 356 comes straight from the paid
        // total.
        setCasilla(359, CasillaDeTotal(Money::parseOrZero(s(lblRetencion_3ra_->text()))));
        setCasilla(356, CasillaDeTotal(pagado));
        setCasilla(360, CasillaDeTotal(Money::parseOrZero(s(lblRetencionRR_3ra_->text()))));
    }
}

void frm746::avisoSinRegistros(const std::string& texto)
{
    // The utility object's error notice: critical icon, one button.
    if (state_.gFunciones) state_.gFunciones->MuestraMensaje(texto, "Error", 1, 1, 1);
    else messages_.show(texto, "Error", MsgIcon::Critical);
}

void frm746::Tercera_Nulo()
{
    // Each emptied box fires txtvalor_Change, so the derived boxes follow.
    for (int n : CasillasTercera_Nulo()) setCasilla(n, "");
}

void frm746::Elimina(Registro registro)
{
    // Anything but Yes leaves the register untouched and unread.
    if (messages_.show("¿Confirma que va a eliminar el registro seleccionado?", "Eliminar Registro",
                       MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    try {
        // The form is marked only when a current row had an id and the delete reports success.
        if (auto fila = currentRegisterRow(registro))
            if (EliminaFilaRegistro(state_.db(), *fila)) Modificado_.mark();
    } catch (const DbError& e) {
        // A database error shows its number and text; the register is read again after it as well.
        messages_.show("Error : " + std::to_string(shownNumberOf(e)) + " Descripción : " + userTextOf(e) + " ",
                       "Error", MsgIcon::Information);
    }
    Get_Fields(registro);
}

// ------------------------------------------------------------------------- commands

DatosFormulario frm746::datos() const
{
    // Snapshot of every control for the validators and the save; the exercise is displayText, so
    // unfilled places show as '_'.
    DatosFormulario d;
    d.cmbruc = s(cmbruc_->currentText());
    d.txtNumRuc = s(txtNumRuc_->text());
    d.TxtRazon = s(TxtRazon_->text());
    d.mkeperiodo = s(mkeperiodo_->displayText());
    d.txtTelefono = s(txtTelefono_->text());
    d.rectifica = optRectifica_[0]->isChecked();
    for (int k = 0; k < 4; ++k) d.ChkRectifica[static_cast<std::size_t>(k)] = ChkRectifica_[static_cast<std::size_t>(k)]->isChecked();
    d.TxtNombreA = s(TxtNombreA_->text());
    d.TxtNombreN = s(TxtNombreN_->text());
    d.txtApellidoRL = s(txtApellidoRL_->text());
    d.txtNombreRL = s(txtNombreRL_->text());
    d.cboTipDocRepLegal = ListaRegistros::elegido(cboTipDocRepLegal_);
    for (const auto& [n, box] : txtvalor_) d.txtvalor[n] = s(box->text());
    d.formapago = s(FormaDePagoZEL1_->formapago());
    d.banco = s(FormaDePagoZEL1_->banco());
    d.numcheque = s(FormaDePagoZEL1_->numcheque());
    d.importe = s(FormaDePagoZEL1_->importe());
    d.txtOrden = s(txtOrden_->text());
    d.txtverifica = s(txtverifica_->text());
    return d;
}

bool frm746::GrabarForm()
{
    HourglassCursor wait;
    // conocida_ travels with the context, so the save can compare what it finds with what was read
    // at load.
    const ResultadoGrabar r =
        ::GrabarForm(ContextoFormulario{state_.db(), messages_, state_, *reloj_, conocida_}, datos());
    wait.release();
    // A failed save moves focus to the control it names, and returns false so Salir keeps the form
    // open.
    if (!r.completado) {
        aplicaFoco(r.foco);
        return false;
    }
    // The boxes as stored, where the save stored them otherwise than they were shown.
    for (const auto& [casilla, valor] : r.casillasGrabadas) setCasilla(casilla, valor);
    Modificado_.clear();
    CargaIdent();
    return true;
}

void frm746::cmdGeneral_Click(int index)
{
    trabaja([this, index] {
        switch (index) {
        case 0: {
            const ResultadoValidaTodo r = ValidaTodo(state_.db(), messages_, state_, datos(), "0", *reloj_);
            // Typed withholdings a retype kept are stored as typed: named, not refused.
            conservadas_ = SiguenConservadas(state_.db(), state_.gPeriodo, conservadas_);
            if (!conservadas_.empty())
                messages_.show(AvisoConservadas(state_.gPeriodo, conservadas_), kCaption, MsgIcon::Information);
            // Inconsistencies open in their own screen; focus then goes where the validation
            // points.
            if (r.mostrarInconsistencias) screens_.show("FrmConsist", true, this);
            aplicaFoco(r.foco);
            break;
        }
        case 1:
            GrabarForm();
            break;
        case 2:
            // The order-number view and an unmodified form close without asking.
            if (state_.gRegistraOrden || !Modificado_.value()) {
                cierra();
                return;
            }
            switch (messages_.show("¿El formulario ha sido modificado, desea guardar los cambios?", kCaption,
                                   MsgIcon::Question, MsgButtons::YesNoCancel)) {
            case MsgAnswer::Yes:
                // A save that did not complete keeps the form open with what was typed.
                if (GrabarForm()) cierra();
                break;
            case MsgAnswer::No:
                cierra();
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    });
}

void frm746::cierra()
{
    // Set before unloading, so closeEvent lets the close through instead of asking again.
    leaving_ = true;
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

// Escape and every other reject path go through Salir, which asks about unsaved changes.
void frm746::reject() { cmdGeneral_Click(2); }

void frm746::closeEvent(QCloseEvent* event)
{
    // The window's close button is also routed through Salir, unless cierra or the load has
    // already set leaving_.
    if (!leaving_) {
        event->ignore();
        cmdGeneral_Click(2);
        return;
    }
    QDialog::closeEvent(event);
}
