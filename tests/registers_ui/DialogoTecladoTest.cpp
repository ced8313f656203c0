/*
 * Drives the withholding dialogs with Qt key events and input-method routes, then checks what each
 * entry stores in the database table, what the reopened dialog shows, and where the focus goes.
 * Test data is written as "name=value" pairs joined by '|'. A row of filas is merged with its
 * dialog's usual entry from kUsual into ordered steps. Those steps are played one control at a
 * time: each control first takes the focus, then gets its keys or its list choice. Expected
 * columns and controls are the usual row with the row's differences laid over it, compared byte
 * for byte against the table and by text against the dialog. Each case opens a dialog with abre
 * and registers on mensajes, before any key is sent, the message boxes it must raise. It then
 * resets dialogo so the next case starts fresh.
 */
#include "DialogoFixture.h"

#include "../controls/InputRoutes.h"
#include "../controls/Mnemonics.h"
#include "../shell_ui/ModalMessages.h"
#include "RegistersScreens.h"
#include "ScreenRegistry.h"

#include <QStyleOptionButton>
#include <QTimer>

#include <sstream>

// The four withholding dialogs driven by the keyboard alone: what each input control
// keeps of what is typed into it, where Enter and the access keys lead, and where the
// option buttons leave the focus.

namespace {

// "name=value|name=value" (a value may be empty or blanks; "-" stands for a step left out).
std::vector<std::pair<std::string, std::string>> pares(const char* texto)
{
    std::vector<std::pair<std::string, std::string>> lista;
    // A null pointer is read as an empty text, which yields no pairs.
    std::stringstream entrada{std::string(texto ? texto : "")};
    std::string par;
    while (std::getline(entrada, par, '|')) {
        const auto igual = par.find('=');
        // A piece with no '=' is dropped, while an empty value is kept: "a=1|b=|c" gives (a,"1")
        // and (b,"").
        if (igual == std::string::npos) continue;
        // The split is at the first '=' only, so everything after it, further '=' included, is the
        // value.
        lista.emplace_back(par.substr(0, igual), par.substr(igual + 1));
    }
    return lista;
}

// Writes each byte as two capital hex digits, high half first: "A" (0x41) gives "41" and the UTF-8
// "ñ" gives "C3B1". Capitals are needed because comparaFila compares this text with what SQLite's
// hex() returns, which is in capitals.
std::string hex(const std::string& bytes)
{
    static const char* digitos = "0123456789ABCDEF";
    std::string h;
    // Reading each char as unsigned char keeps bytes above 0x7F in 0..255, so the shift and the
    // mask index the 16 digits correctly.
    for (unsigned char c : bytes) {
        h += digitos[c >> 4];
        h += digitos[c & 15];
    }
    return h;
}

// The three ways a filled dialog is saved. WhatIsTypedIsWhatIsStored runs all three with plain
// keys and shares them out by turns among the input-method routes.
enum class Guardado { AltGEnLaCaja, AltSSiEnLaCaja, TabYGrabar };

// Lets the events through until the condition holds (a second at most: a failing check
// then reports what it finds).
template <typename Condicion>
void espera(Condicion condicion, int ms)
{
    (void)QTest::qWaitFor(condicion, ms);
}

// Adds keyboard drivers and the checks of stored and shown values to the Dialogo fixture. Every
// helper works on the open dialogo and on whatever foco() reports at the moment it is called.
struct DialogoTeclado : Dialogo {
    // Gives the control the focus, as a click in it would (no key is typed).
    QWidget* va(const std::string& nombre)
    {
        // The control is found by object name anywhere under the dialog. A name the dialog lacks
        // becomes a failure of the current case, and the null return tells the caller to stop.
        QWidget* w = dialogo->findChild<QWidget*>(QString::fromStdString(nombre));
        if (!w) {
            ADD_FAILURE() << "no control " << nombre;
            return nullptr;
        }
        w->setFocus(Qt::MouseFocusReason);
        // Processing events lets the focus change be delivered before hasFocus is read, so a
        // control that cannot take the focus is reported here rather than through keys landing
        // elsewhere.
        QCoreApplication::processEvents();
        if (!w->hasFocus()) ADD_FAILURE() << nombre << " takes no focus";
        return w;
    }

    // Types into the focused control; {Down}, {Up}, {Right}, {Left}, {Enter}, {KeypadEnter},
    // {Tab} are keys. The characters between them reach a box by the route (a list or an
    // option takes keys).
    void teclea(const std::string& teclas, InputRoutes::Route ruta = InputRoutes::Route::Keys)
    {
        const QString texto = QString::fromStdString(teclas);
        QString caracteres;
        // Pending plain characters go in one call to whatever control has the focus now, since a
        // key sent before them may have moved it. Only a QLineEdit gets the chosen route; any
        // other control gets them as keys.
        const auto entraCaracteres = [&] {
            if (caracteres.isEmpty()) return;
            InputRoutes::enter(foco(), caracteres,
                               qobject_cast<QLineEdit*>(foco()) ? ruta : InputRoutes::Route::Keys);
            caracteres.clear();
        };
        for (int i = 0; i < texto.size(); ++i) {
            if (texto.at(i) == QLatin1Char('{')) {
                entraCaracteres();
                // The key name runs up to the next '}'. Setting i to that brace lets the loop's
                // increment resume after it, so "rojas{Enter}luna" sends "rojas", then Return,
                // then "luna".
                const int fin = static_cast<int>(texto.indexOf(QLatin1Char('}'), i));
                const QString nombre = texto.mid(i + 1, fin - i - 1);
                // Any name not in this chain, a misspelt one included, is sent as Tab.
                const Qt::Key tecla = nombre == QLatin1String("Down")          ? Qt::Key_Down
                                      : nombre == QLatin1String("Up")          ? Qt::Key_Up
                                      : nombre == QLatin1String("Right")       ? Qt::Key_Right
                                      : nombre == QLatin1String("Left")        ? Qt::Key_Left
                                      : nombre == QLatin1String("Enter")       ? Qt::Key_Return
                                      : nombre == QLatin1String("KeypadEnter") ? Qt::Key_Enter
                                                                               : Qt::Key_Tab;
                // {Enter} is the main Return key, and {KeypadEnter} is Qt's Enter key carrying the
                // keypad modifier, as a keypad press does. foco() is read again for each key
                // because the previous one may have moved the focus.
                QTest::keyClick(foco(), tecla, tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                // Each key's effects, such as a focus move, a reformat on leaving or a message
                // box, are handled before anything else is sent.
                QCoreApplication::processEvents();
                i = fin;
                continue;
            }
            caracteres += texto.at(i);
        }
        // Sends the characters after the last key, or the whole text when it holds no key.
        entraCaracteres();
    }

    // A list's item is chosen by its code with the arrow keys; each item passed is chosen
    // on the way, and its reaction may send the focus on: it is brought back to the list.
    void eligeConTeclas(QComboBox* lista, const std::string& codigo)
    {
        // MatchStartsWith finds the first item whose text begins with the code, so "01" picks the
        // item shown as "01 …". A code not in the list ends the helper through ASSERT_GE.
        const int destino = static_cast<int>(lista->findText(QString::fromStdString(codigo), Qt::MatchStartsWith));
        ASSERT_GE(destino, 0) << codigo;
        // Each pass moves one item toward the target, Down when below it and Up when above it, so
        // an index that a reaction moves is still steered back. The count()+1 bound ends the loop
        // when the keys stop moving the index, and the EXPECT_EQ then reports it.
        for (int i = 0; i <= lista->count() && lista->currentIndex() != destino; ++i) {
            lista->setFocus(Qt::BacktabFocusReason);
            QTest::keyClick(lista, lista->currentIndex() < destino ? Qt::Key_Down : Qt::Key_Up);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(lista->currentIndex(), destino) << codigo;
    }

    void entra(const std::vector<std::pair<std::string, std::string>>& pasos,
               InputRoutes::Route ruta = InputRoutes::Route::Keys)
    {
        // Each step first gives its control the focus. A missing or unfocusable control stops the
        // remaining steps, as their keys would otherwise reach some other control.
        for (const auto& [nombre, teclas] : pasos) {
            QWidget* w = va(nombre);
            if (!w) return;
            // A list is chosen by code when its step is non-empty and does not start with '{'.
            // Otherwise the step is played as keys, and an empty step, as in "optDesc_1=", only
            // gives the control the focus.
            if (auto* lista = qobject_cast<QComboBox*>(w); lista && !teclas.empty() && teclas[0] != '{') {
                eligeConTeclas(lista, teclas);
            } else {
                teclea(teclas, ruta);
            }
        }
    }

    // Each column's bytes, or the failures.
    std::string comparaFila(const std::map<std::string, std::string>& esperado, std::int64_t fila)
    {
        std::string fallas;
        for (const auto& [columna, valor] : esperado) {
            // The stored column is read as SQLite's hex() of the row with this rowid, so the check
            // is on bytes. A trailing blank or another byte encoding of the same letters counts as
            // a difference.
            const auto guardado =
                state.db().queryText("SELECT hex(" + columna + ") FROM x0747_tmp1 WHERE rowid = ?", fila);
            // A missing result stands as "<NULL>", which no output of hex can equal since it holds
            // only digits and A–F. The failure text shows the column through columna, which is
            // easier to read than hex.
            if (guardado.value_or("<NULL>") != hex(valor))
                fallas += columna + " holds \"" + this->columna(fila, columna) + "\", not \"" + valor + "\"; ";
        }
        return fallas;
    }

    std::string comparaPantalla(const std::map<std::string, std::string>& esperado)
    {
        std::string fallas;
        for (const auto& [nombre, valor] : esperado) {
            QWidget* w = dialogo->findChild<QWidget*>(QString::fromStdString(nombre));
            std::string mostrado = "<none>";
            bool igual = false;
            // Line edits are compared by their exact text, radio buttons as "chosen" or "not
            // chosen".
            if (auto* c = qobject_cast<QLineEdit*>(w)) {
                mostrado = c->text().toStdString();
                igual = mostrado == valor;
            } else if (auto* l = qobject_cast<QComboBox*>(w)) {
                mostrado = l->currentText().toStdString();
                // rfind at position 0 is a starts-with test, matching how lists are filled by
                // code: an expected "07" matches a list showing "07 …". An empty expected value
                // matches any current item.
                igual = mostrado.rfind(valor, 0) == 0;
            } else if (auto* o = qobject_cast<QRadioButton*>(w)) {
                mostrado = o->isChecked() ? "chosen" : "not chosen";
                igual = mostrado == valor;
            }
            if (!igual) fallas += nombre + " shows \"" + mostrado + "\", not \"" + valor + "\"; ";
        }
        return fallas;
    }
};

// What a dialog keeps of its usual entry: the keys typed, the row stored, what the row
// shows when it is opened again.
struct Usual {
    // Selects which dialog the entry belongs to and which usual entry the rows of filas build on.
    Registro registro;
    // All three strings use the "name=value|…" form: entrada and mostrado name controls, guardado
    // names table columns. Letters typed small are expected in capitals both in the row and on
    // screen.
    const char* entrada;
    const char* guardado;
    const char* mostrado;
};

// One full entry per dialog, found by usual(); every Fila is written as its differences from it.
// Its own numbers: Segunda stores 945.00 on 7000, that is 13.5%. Tercera stores 2100.00, 30%, and
// Dividendos 287.00, 4.1%. NoDomiciliados puts the 7000 into mto_ret2da_RE and 0.00 into every
// other amount.
const Usual kUsual[] = {
    {Registro::Segunda,
     "txtNumRuc=10400000005|TxtApePat=rojas|txtApeMat=luna|txtNombre1=ana|CboTipoRenta_1=1|MskMonto=7000",
     "TIP_RETENCION=1|TIP_PERSONA=1|TIP_DOC_R=6|NUM_DOC_R=10400000005|NOMBRE_RS=ROJAS LUNA ANA|"
     "DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=LUNA|DES_NOMBRES=ANA|TIP_RENTA=1|MTO_PAGADO=7000.00|MTO_RETENCION=945.00",
     "txtNumRuc=10400000005|TxtApePat=ROJAS|txtApeMat=LUNA|txtNombre1=ANA|CboTipoRenta_1=1|MskMonto=7000.00|"
     "MskRetencion=945.00|OptPer_1=chosen|OptDom_1=chosen"},
    {Registro::Tercera, "txtNumRuc=10400000005|TxtRazon=norte ñandú s.a.|MskMonto=7000",
     "TIP_RETENCION=6|TIP_PERSONA=1|TIP_DOC_R=6|NUM_DOC_R=10400000005|NOMBRE_RS=NORTE ÑANDÚ S.A.|"
     "DES_APELLIDO_P= |DES_APELLIDO_M= |DES_NOMBRES= |MTO_PAGADO=7000.00|MTO_RETENCION=2100.00|"
     "MTO_PAGADO_RR=0.00|MTO_RETENCION_RR=0.00",
     "txtNumRuc=10400000005|TxtRazon=NORTE ÑANDÚ S.A.|MskMonto=7000.00|MskRetencion=2100.00|MskMontoRR=0.00|"
     "MskRetencionRR=0.00|OptPer_1=chosen|OptDom_1=chosen"},
    {Registro::Dividendos, "txtNumRuc=10400000005|TxtRazon=norte ñandú s.a.|MskMonto=7000",
     "TIP_RETENCION=4|TIP_PERSONA=1|TIP_DOC_R=6|NUM_DOC_R=10400000005|NOMBRE_RS=NORTE ÑANDÚ S.A.|"
     "DES_APELLIDO_P= |DES_APELLIDO_M= |DES_NOMBRES= |MTO_PAGADO=7000.00|MTO_RETENCION=287.00",
     "txtNumRuc=10400000005|TxtRazon=NORTE ÑANDÚ S.A.|MskMonto=7000.00|MskRetencion=287.00|OptPer_1=chosen|"
     "OptDom_1=chosen"},
    {Registro::NoDomiciliados, "txtNumRuc=10400000005|TxtRazon=acme ñandú|MskMonto=7000",
     "TIP_RETENCION=8|TIP_PERSONA=0|TIP_DOC_R=6|NUM_DOC_R=10400000005|NOMBRE_RS=ACME ÑANDÚ|DES_APELLIDO_P= |"
     "DES_APELLIDO_M= |DES_NOMBRES= |mto_ret2da_RE=7000.00|mto_ret2da_RI=0.00|mto_ret2da_PC=0.00|"
     "mto_ret3ra_NE=0.00|mto_ret3ra_RE=0.00|mto_ret3ra_RI=0.00|mto_ret3ra_PN=0.00|mto_rfe_RN=0.00|mto_rfe_IR=0.00",
     "txtNumRuc=10400000005|TxtRazon=ACME ÑANDÚ|MskMonto=7000.00|MskRetencion=0.00|MskMonto_rfe_IR=0.00|"
     "OptDom_1=chosen"},
};

// One input of a dialog: what is typed into it (merged into the dialog's usual entry: a
// control of that entry takes the row's keys in its place, "-" leaves it out; another
// control is reached before the usual entry, or after it for an amount box), the columns
// and the controls that then differ from the usual row, and the questions the entry
// raises with their answers.
struct Fila {
    Registro registro;
    const char* entrada;
    // guardado and mostrado list only the columns and controls that differ from the usual row.
    // superpone lays them over the usual ones before the checks.
    const char* guardado;
    const char* mostrado;
    // Each message box text the entry must raise and the answer given to it, registered on
    // mensajes before any key is typed. Most rows raise none.
    std::vector<std::pair<const char*, int>> preguntas = {};
};

const std::vector<Fila>& filas()
{
    // Built on the first call and returned by reference for the rest of the run. Limits the rows
    // trace: a twelfth RUC digit is dropped (201000797059 stores 20100079705), a paternal surname
    // keeps 20 of 21 letters, and TxtRazon keeps 40 of 42 characters. Amounts round to two
    // decimals, 12.348 to 12.35 and 5000.005 to 5000.01. Segunda's 12.35 at 13.5% is 1.667, stored
    // 1.67. Dividendos' 12.35 at 4.1% is 0.506, stored 0.51.
    static const std::vector<Fila> tabla = {
        // Second category.
        {Registro::Segunda, "txtNumRuc=201000797059", "NUM_DOC_R=20100079705", "txtNumRuc=20100079705"},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=123456789|txtNumRuc=-",
         "TIP_DOC_R=1|NUM_DOC_R=12345678", "TxtNumDoc=12345678|cboCodDoc=01|optTipoDoc_1=chosen|txtNumRuc="},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=07|TxtNumDoc=ab1234|txtNumRuc=-",
         "TIP_DOC_R=7|NUM_DOC_R=AB1234", "TxtNumDoc=AB1234|cboCodDoc=07|txtNumRuc="},
        {Registro::Segunda, "TxtApePat=abcdefghijklmnopqrstu",
         "DES_APELLIDO_P=ABCDEFGHIJKLMNOPQRST|NOMBRE_RS=ABCDEFGHIJKLMNOPQRST LUNA ANA",
         "TxtApePat=ABCDEFGHIJKLMNOPQRST"},
        {Registro::Segunda, "txtApeMat=ñáéíóúabcdefghijklmno",
         "DES_APELLIDO_M=ÑÁÉÍÓÚABCDEFGHIJKLMN|NOMBRE_RS=ROJAS ÑÁÉÍÓÚABCDEFGHIJKLMN ANA",
         "txtApeMat=ÑÁÉÍÓÚABCDEFGHIJKLMN"},
        // Every small letter of the code page takes its capital, those outside Latin-1 too.
        {Registro::Segunda, "txtApeMat=ÿáñez šœž",
         "DES_APELLIDO_M=ŸÁÑEZ ŠŒŽ|NOMBRE_RS=ROJAS ŸÁÑEZ ŠŒŽ ANA", "txtApeMat=ŸÁÑEZ ŠŒŽ"},
        {Registro::Segunda, "txtNombre1=ana maria de los angel",
         "DES_NOMBRES=ANA MARIA DE LOS ANG|NOMBRE_RS=ROJAS LUNA ANA MARIA DE LOS ANG",
         "txtNombre1=ANA MARIA DE LOS ANG"},
        {Registro::Segunda, "optDesc_1={Left}|TxtRazon=norte ñandú s.a.|TxtApePat=-|txtApeMat=-|txtNombre1=-",
         "NOMBRE_RS=NORTE ÑANDÚ S.A.|DES_APELLIDO_P= |DES_APELLIDO_M= |DES_NOMBRES= ",
         "TxtRazon=NORTE ÑANDÚ S.A.|optDesc_0=chosen|TxtApePat=|txtApeMat=|txtNombre1="},
        {Registro::Segunda,
         "optDesc_1={Left}|TxtRazon=abcdefghijklmnopqrstuvwxyz 0123456789 xyz|TxtApePat=-|txtApeMat=-|txtNombre1=-",
         "NOMBRE_RS=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY|DES_APELLIDO_P= |DES_APELLIDO_M= |DES_NOMBRES= ",
         "TxtRazon=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY|TxtApePat=|txtApeMat=|txtNombre1="},
        {Registro::Segunda, "OptDom_1={Down}|txtNumRuc=-|CboTipoRenta_1=-",
         "TIP_RETENCION=2|TIP_DOC_R=0|NUM_DOC_R=00000001|TIP_RENTA=0|MTO_RETENCION=2100.00",
         "txtNumRuc=|OptDom_1=not chosen|OptDom_2=chosen|CboTipoRenta_1=|MskRetencion=2100"},
        {Registro::Segunda, "OptPer_1={Down}|txtNumRuc=-|CboTipoRenta_1=-|CboTipoRenta=4",
         "TIP_RETENCION=2|TIP_PERSONA=2|TIP_DOC_R=0|NUM_DOC_R=00000001|TIP_RENTA=4|MTO_RETENCION=2100.00",
         "OptPer_1=not chosen|OptPer_2=chosen|OptDom_1=not chosen|OptDom_2=chosen|CboTipoRenta=4|CboTipoRenta_1=|txtNumRuc=|MskRetencion=2100"},
        {Registro::Segunda, "CboTipoRenta_1=2", "TIP_RENTA=2|MTO_RETENCION=2100.00",
         "CboTipoRenta_1=2|MskRetencion=2100.00"},
        {Registro::Segunda, "MskMonto=12.348", "MTO_PAGADO=12.35|MTO_RETENCION=1.67",
         "MskMonto=12.35|MskRetencion=1.67"},
        // Characters these boxes refuse, as a Spanish keyboard types them (a dead key then a
        // letter), and a second point.
        {Registro::Segunda, "txtNumRuc=2010007\u00e19705", "NUM_DOC_R=20100079705", "txtNumRuc=20100079705"},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=1234\u00e95678|txtNumRuc=-",
         "TIP_DOC_R=1|NUM_DOC_R=12345678", "TxtNumDoc=12345678|cboCodDoc=01|txtNumRuc="},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=07|TxtNumDoc=a\u00f1b\u00e11234|txtNumRuc=-",
         "TIP_DOC_R=7|NUM_DOC_R=A\u00d1B1234", "TxtNumDoc=A\u00d1B1234|cboCodDoc=07|txtNumRuc="},
        {Registro::Segunda, "MskMonto=12.3.4\u00e18", "MTO_PAGADO=12.35|MTO_RETENCION=1.67",
         "MskMonto=12.35|MskRetencion=1.67"},
        {Registro::Segunda, "MskMonto=999999999999.991", "MTO_PAGADO=999999999999.99|MTO_RETENCION=135000000000.00",
         "MskMonto=999999999999.99|MskRetencion=135000000000.00"},
        // Number characters that are not digits 0-9 (½ ¹ ² ³ as AltGr or compose types them,
        // an Arabic-Indic three, a circled one): the digit boxes refuse them.
        {Registro::Segunda, "txtNumRuc=2010\u00bd007\u00b99705\u0663", "NUM_DOC_R=20100079705",
         "txtNumRuc=20100079705"},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=12\u00b234\u246056\u00b378|txtNumRuc=-",
         "TIP_DOC_R=1|NUM_DOC_R=12345678", "TxtNumDoc=12345678|cboCodDoc=01|txtNumRuc="},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=07|TxtNumDoc=ab\u00bd12\u066334|txtNumRuc=-",
         "TIP_DOC_R=7|NUM_DOC_R=AB1234", "TxtNumDoc=AB1234|cboCodDoc=07|txtNumRuc="},
        {Registro::Segunda, "MskMonto=1\u00bd2.3\u00b94\u06638\u2460", "MTO_PAGADO=12.35|MTO_RETENCION=1.67",
         "MskMonto=12.35|MskRetencion=1.67"},

        // Third category.
        {Registro::Tercera, "txtNumRuc=201000797059", "NUM_DOC_R=20100079705", "txtNumRuc=20100079705"},
        {Registro::Tercera, "optTipoDoc_0={Right}|cboCodDoc=04|TxtNumDoc=x-12345678901|txtNumRuc=-|TxtRazon=-|"
                            "TxtApePat=rojas|txtApeMat=luna|txtNombre1=ana",
         "TIP_DOC_R=4|NUM_DOC_R=X12345678901|NOMBRE_RS=ROJAS LUNA ANA|DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=LUNA|"
         "DES_NOMBRES=ANA",
         "TxtNumDoc=X12345678901|cboCodDoc=04|TxtApePat=ROJAS|optDesc_1=chosen|TxtRazon=|txtNumRuc="},
        {Registro::Tercera, "optDesc_0={Right}|TxtApePat=rojas|txtApeMat=|txtNombre1=ana|TxtRazon=-",
         "NOMBRE_RS=ROJAS  ANA|DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=|DES_NOMBRES=ANA",
         "TxtApePat=ROJAS|txtApeMat=|txtNombre1=ANA|optDesc_1=chosen|TxtRazon="},
        {Registro::Tercera, "TxtRazon=abcdefghijklmnopqrstuvwxyz 0123456789 xyz",
         "NOMBRE_RS=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY", "TxtRazon=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY"},
        {Registro::Tercera, "TxtRazon=caf\u00e9 \u00f1and\u00fa s.a.", "NOMBRE_RS=CAF\u00c9 \u00d1AND\u00da S.A.",
         "TxtRazon=CAF\u00c9 \u00d1AND\u00da S.A."},
        {Registro::Tercera, "TxtRazon=ÿsa šœž", "NOMBRE_RS=ŸSA ŠŒŽ", "TxtRazon=ŸSA ŠŒŽ"},
        {Registro::Tercera, "OptPer_1={Down}", "TIP_PERSONA=2", "OptPer_1=not chosen|OptPer_2=chosen"},
        {Registro::Tercera, "OptDom_1={Down}|txtNumRuc=-", "TIP_RETENCION=7|TIP_DOC_R=0|NUM_DOC_R=00000001",
         "OptDom_1=not chosen|OptDom_2=chosen|txtNumRuc="},
        {Registro::Tercera, "MskMonto=1000.01", "MTO_PAGADO=1000.01|MTO_RETENCION=300.00",
         "MskMonto=1000.01|MskRetencion=300.00"},
        {Registro::Tercera, "MskMonto=999999999999.991", "MTO_PAGADO=999999999999.99|MTO_RETENCION=300000000000.00",
         "MskMonto=999999999999.99|MskRetencion=300000000000.00"},
        {Registro::Tercera, "MskRetencion=2000", "MTO_RETENCION=2000.00", "MskRetencion=2000.00",
         {{"El monto que desea ingresar no corresponde al calculado\ncon la tasa del 30%: 2,100.00. ¿Desea cambiarlo?",
           MsgAnswer::Yes}}},
        {Registro::Tercera, "MskMonto=999999999999.99|MskRetencion=999999999999.991",
         "MTO_PAGADO=999999999999.99|MTO_RETENCION=999999999999.99",
         "MskMonto=999999999999.99|MskRetencion=999999999999.99",
         {{"El monto que desea ingresar no corresponde al calculado\ncon la tasa del 30%: 300,000,000,000.00. "
           "¿Desea cambiarlo?",
           MsgAnswer::Yes}}},
        {Registro::Tercera, "MskMontoRR=5000", "MTO_PAGADO_RR=5000.00|MTO_RETENCION_RR=1500.00",
         "MskMontoRR=5000.00|MskRetencionRR=1500.00"},
        {Registro::Tercera, "MskMontoRR=5\u24600\u00b200\u0663", "MTO_PAGADO_RR=5000.00|MTO_RETENCION_RR=1500.00",
         "MskMontoRR=5000.00|MskRetencionRR=1500.00"},
        {Registro::Tercera, "MskMontoRR=5000.005", "MTO_PAGADO_RR=5000.01|MTO_RETENCION_RR=1500.00",
         "MskMontoRR=5000.01|MskRetencionRR=1500.00"},
        {Registro::Tercera, "MskMontoRR=5000|MskRetencionRR=1000", "MTO_PAGADO_RR=5000.00|MTO_RETENCION_RR=1000.00",
         "MskMontoRR=5000.00|MskRetencionRR=1000.00",
         {{"El monto que desea ingresar no corresponde al calculado\ncon la tasa del 30%: 1,500.00. ¿Desea cambiarlo?",
           MsgAnswer::Yes}}},

        // Dividends.
        {Registro::Dividendos, "txtNumRuc=201000797059", "NUM_DOC_R=20100079705", "txtNumRuc=20100079705"},
        {Registro::Dividendos, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=87654321|txtNumRuc=-|TxtRazon=-|"
                               "TxtApePat=rojas|txtApeMat=luna|txtNombre1=ana",
         "TIP_DOC_R=1|NUM_DOC_R=87654321|NOMBRE_RS=ROJAS LUNA ANA|DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=LUNA|"
         "DES_NOMBRES=ANA",
         "TxtNumDoc=87654321|cboCodDoc=01|txtNombre1=ANA|TxtRazon=|txtNumRuc="},
        {Registro::Dividendos, "optDesc_0={Right}|TxtApePat=rojas|txtApeMat=luna|txtNombre1=ana|TxtRazon=-",
         "NOMBRE_RS=ROJAS LUNA ANA|DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=LUNA|DES_NOMBRES=ANA",
         "TxtApePat=ROJAS|txtApeMat=LUNA|txtNombre1=ANA|optDesc_1=chosen|TxtRazon="},
        {Registro::Dividendos, "TxtRazon=abcdefghijklmnopqrstuvwxyz 0123456789 xyz",
         "NOMBRE_RS=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY", "TxtRazon=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY"},
        {Registro::Dividendos, "OptPer_1={Down}|txtNumRuc=-",
         "TIP_RETENCION=5|TIP_PERSONA=2|TIP_DOC_R=0|NUM_DOC_R=00000001",
         "OptPer_1=not chosen|OptPer_2=chosen|OptDom_1=not chosen|OptDom_2=chosen|txtNumRuc="},
        {Registro::Dividendos, "OptDom_1={Down}|txtNumRuc=-", "TIP_RETENCION=5|TIP_DOC_R=0|NUM_DOC_R=00000001",
         "OptDom_1=not chosen|OptDom_2=chosen|txtNumRuc="},
        {Registro::Dividendos, "MskMonto=12.348", "MTO_PAGADO=12.35|MTO_RETENCION=0.51",
         "MskMonto=12.35|MskRetencion=0.51"},
        {Registro::Dividendos, "MskMonto=999999999999.991", "MTO_PAGADO=999999999999.99|MTO_RETENCION=41000000000.00",
         "MskMonto=999999999999.99|MskRetencion=41000000000.00"},

        // Other attributed income: every box, and the document and name.
        {Registro::NoDomiciliados, "txtNumRuc=201000797059", "NUM_DOC_R=20100079705", "txtNumRuc=20100079705"},
        {Registro::NoDomiciliados, "optTipoDoc_0={Right}|cboCodDoc=07|TxtNumDoc=abcdef123456x|txtNumRuc=-|TxtRazon=-|"
                                   "TxtApePat=rojas|txtApeMat=luna|txtNombre1=ana",
         "TIP_DOC_R=7|NUM_DOC_R=ABCDEF123456|NOMBRE_RS=ROJAS LUNA ANA|DES_APELLIDO_P=ROJAS|DES_APELLIDO_M=LUNA|"
         "DES_NOMBRES=ANA",
         "TxtNumDoc=ABCDEF123456|cboCodDoc=07|TxtApePat=ROJAS|TxtRazon=|txtNumRuc="},
        {Registro::NoDomiciliados, "TxtRazon=abcdefghijklmnopqrstuvwxyz 0123456789 xyz",
         "NOMBRE_RS=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY", "TxtRazon=ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 XY"},
        {Registro::NoDomiciliados, "OptDom_1={Down}|txtNumRuc=-", "TIP_RETENCION=9|TIP_DOC_R=0|NUM_DOC_R=00000001",
         "OptDom_1=not chosen|OptDom_2=chosen|txtNumRuc="},
        {Registro::NoDomiciliados, "MskMonto=999999999999.991", "mto_ret2da_RE=999999999999.99",
         "MskMonto=999999999999.99"},
        {Registro::NoDomiciliados, "MskRetencion=7000", "mto_ret2da_RI=7000.00", "MskRetencion=7000.00"},
        {Registro::NoDomiciliados, "MskRetencion=7\u00b30\u00bd00", "mto_ret2da_RI=7000.00", "MskRetencion=7000.00"},
        {Registro::NoDomiciliados, "MskRetencion=999999999999.991", "mto_ret2da_RI=999999999999.99",
         "MskRetencion=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto2da_PC=7000", "mto_ret2da_PC=7000.00", "MskMonto2da_PC=7000.00"},
        {Registro::NoDomiciliados, "MskMonto2da_PC=999999999999.991", "mto_ret2da_PC=999999999999.99",
         "MskMonto2da_PC=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto3ra_NE=7000", "mto_ret3ra_NE=7000.00", "MskMonto3ra_NE=7000.00"},
        {Registro::NoDomiciliados, "MskMonto3ra_NE=999999999999.991", "mto_ret3ra_NE=999999999999.99",
         "MskMonto3ra_NE=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto3ra_RE=7000", "mto_ret3ra_RE=7000.00", "MskMonto3ra_RE=7000.00"},
        {Registro::NoDomiciliados, "MskMonto3ra_RE=999999999999.991", "mto_ret3ra_RE=999999999999.99",
         "MskMonto3ra_RE=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto3ra_RI=7000", "mto_ret3ra_RI=7000.00", "MskMonto3ra_RI=7000.00"},
        {Registro::NoDomiciliados, "MskMonto3ra_RI=999999999999.991", "mto_ret3ra_RI=999999999999.99",
         "MskMonto3ra_RI=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto3ra_PN=7000", "mto_ret3ra_PN=7000.00", "MskMonto3ra_PN=7000.00"},
        {Registro::NoDomiciliados, "MskMonto3ra_PN=999999999999.991", "mto_ret3ra_PN=999999999999.99",
         "MskMonto3ra_PN=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto_rfe_RN=7000", "mto_rfe_RN=7000.00", "MskMonto_rfe_RN=7000.00"},
        {Registro::NoDomiciliados, "MskMonto_rfe_RN=999999999999.991", "mto_rfe_RN=999999999999.99",
         "MskMonto_rfe_RN=999999999999.99"},
        {Registro::NoDomiciliados, "MskMonto_rfe_RN=9000|MskMonto_rfe_IR=7000", "mto_rfe_RN=9000.00|mto_rfe_IR=7000.00",
         "MskMonto_rfe_IR=7000.00"},
        {Registro::NoDomiciliados, "MskMonto_rfe_RN=999999999999.99|MskMonto_rfe_IR=999999999999.991",
         "mto_rfe_RN=999999999999.99|mto_rfe_IR=999999999999.99", "MskMonto_rfe_IR=999999999999.99"},
    };
    return tabla;
}

const Usual& usual(Registro registro)
{
    for (const Usual& u : kUsual)
        if (u.registro == registro) return u;
    // A registro with no usual entry throws std::logic_error, which fails the test that asked for
    // it.
    throw std::logic_error("no usual entry");
}

// The usual entry with the row's keys merged in.
std::vector<std::pair<std::string, std::string>> entradaDe(const Fila& f)
{
    // Orders the steps in three groups. First come the row's own controls that are neither in the
    // usual entry nor amount boxes. Next comes the usual entry, with the row's keys replacing a
    // control's keys and "-" dropping it. Last come the row's own amount boxes. Segunda's
    // "OptDom_1={Down}|txtNumRuc=-|CboTipoRenta_1=-" becomes OptDom_1 {Down}, TxtApePat rojas,
    // txtApeMat luna, txtNombre1 ana, MskMonto 7000.
    const auto propias = pares(f.entrada);
    // A control counts as an amount box when IndiceCasilla finds its name among the boxes of the
    // registro's Descripcion.
    const auto esMonto = [&](const std::string& nombre) { return IndiceCasilla(Descripcion(f.registro), nombre) >= 0; };
    const auto propia = [&](const std::string& nombre) -> const std::string* {
        for (const auto& [n, v] : propias)
            if (n == nombre) return &v;
        return nullptr;
    };
    const auto usuales = pares(usual(f.registro).entrada);
    const auto enUsual = [&](const std::string& nombre) {
        return std::any_of(usuales.begin(), usuales.end(), [&](const auto& p) { return p.first == nombre; });
    };
    std::vector<std::pair<std::string, std::string>> pasos;
    for (const auto& p : propias)
        if (!enUsual(p.first) && !esMonto(p.first)) pasos.push_back(p);
    for (const auto& [nombre, teclas] : usuales) {
        const std::string* otra = propia(nombre);
        // "-" leaves the usual step out entirely, so its control is never focused. This is how
        // rows using another document skip txtNumRuc.
        if (otra && *otra == "-") continue;
        pasos.emplace_back(nombre, otra ? *otra : teclas);
    }
    // Amount boxes the usual entry lacks, such as MskMontoRR or MskMonto3ra_NE, are typed after
    // the whole usual entry.
    for (const auto& p : propias)
        if (!enUsual(p.first) && esMonto(p.first)) pasos.push_back(p);
    return pasos;
}

// Pairs from propio replace those of base with the same name, and a repeated name keeps its last
// value. For Segunda's "MskMonto=12.348", MTO_RETENCION=945.00 becomes 1.67 and MTO_PAGADO becomes
// 12.35. As a std::map, the checks then run in name order.
std::map<std::string, std::string> superpone(const char* base, const char* propio)
{
    std::map<std::string, std::string> m;
    for (const auto& [k, v] : pares(base)) m[k] = v;
    for (const auto& [k, v] : pares(propio)) m[k] = v;
    return m;
}

} // namespace

// Every input control of the four dialogs, typed a usual value and one past its length:
// saved by "&Grabar" with Alt+G while the box typed last still has the focus, by "&Salir"
// with Alt+S there and "Sí", and by Tab and then "&Grabar", the row holds byte for byte what was typed, formatted as every row
// is, and the row opened again shows it.
//
// Each row is also entered as an input method gives it (a commit per character, one commit
// of the whole text, each character after a pending dead key), saved one of the three ways
// by turns: it stores what the same characters typed store.
TEST_F(DialogoTeclado, WhatIsTypedIsWhatIsStored)
{
    constexpr Guardado kModos[] = {Guardado::AltGEnLaCaja, Guardado::AltSSiEnLaCaja, Guardado::TabYGrabar};
    std::vector<std::pair<InputRoutes::Route, Guardado>> vias;
    // numero counts rows, so the save mode given to each input-method route turns with the row.
    // Route r of row n uses mode (n + r) mod 3: row 0's first route saves with Alt+G, row 1's with
    // Alt+S, row 2's with Tab then Grabar.
    std::size_t numero = 0;
    for (const Fila& f : filas()) {
        // For each row the list of ways is rebuilt: the three modes with plain keys, then each
        // input-method route once.
        vias.clear();
        for (Guardado modo : kModos) vias.emplace_back(InputRoutes::Route::Keys, modo);
        for (std::size_t r = 0; r < std::size(InputRoutes::kInputMethod); ++r)
            vias.emplace_back(InputRoutes::kInputMethod[r], kModos[(numero + r) % std::size(kModos)]);
        ++numero;
        for (const auto& [ruta, modo] : vias) {
            // The trace names the dialog, the typed entry, the save way and the route, so a
            // failure inside any helper can be traced to its case.
            const std::string caso = Descripcion(f.registro).pantalla + " " + f.entrada +
                                     (modo == Guardado::AltGEnLaCaja     ? " (Alt+G in the box)"
                                      : modo == Guardado::AltSSiEnLaCaja ? " (Alt+S in the box, Sí)"
                                                                         : " (Tab, Grabar)") +
                                     ", " + InputRoutes::name(ruta);
            SCOPED_TRACE(caso);
            // Emptying the table first means the save leaves exactly one row, which the size check
            // below relies on.
            state.db().exec("DELETE FROM x0747_tmp1");
            formulario->lee(f.registro);
            abre(f.registro, "0");
            // Expectations are registered before typing because the boxes arise during entry or
            // saving. An example is the 30% question raised when the retention typed differs from
            // the one computed.
            for (const auto& [texto, respuesta] : f.preguntas) mensajes.expect(texto, respuesta);
            // Alt+S on a changed dialog asks whether to save. Answering Yes makes it save, so all
            // three ways end with the kGrabado message.
            if (modo == Guardado::AltSSiEnLaCaja)
                mensajes.expect("¿El formulario ha sido modificado, desea guardar los cambios?", MsgAnswer::Yes);
            mensajes.expect(kGrabado);
            entra(entradaDe(f), ruta);
            if (modo == Guardado::AltGEnLaCaja) {
                QTest::keyClick(foco(), Qt::Key_G, Qt::AltModifier);
            } else if (modo == Guardado::AltSSiEnLaCaja) {
                QTest::keyClick(foco(), Qt::Key_S, Qt::AltModifier);
            } else {
                // Tab first moves the focus out of the last box, so what the box does on leaving
                // runs before the button is pressed through pulsa. The other two ways save while
                // the box still has the focus.
                QTest::keyClick(foco(), Qt::Key_Tab);
                pulsa((Descripcion(f.registro).botones + "_0").c_str());
            }
            // Waits up to a second for all expected boxes to appear. failures().front() is only
            // read when EXPECT_TRUE fails, as gtest streams the message only then.
            espera([&] { return mensajes.pending() == 0; }, 1000);
            EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
            // Clears what this case registered so leftovers do not count against the reopening
            // checks.
            mensajes.clear();
            const auto& guardadas = formulario->filas[f.registro];
            // Without exactly one saved row there is nothing to reopen. The dialog is reset and
            // the next way starts from an empty table.
            if (guardadas.size() != 1u) {
                ADD_FAILURE() << "no row saved";
                dialogo.reset();
                continue;
            }
            EXPECT_EQ(comparaFila(superpone(usual(f.registro).guardado, f.guardado), guardadas[0]), "");

            // Opened again to be changed.
            dialogo.reset();
            // Sets index 0, the row just saved, as this registro's current row before the dialog
            // is opened again with "1".
            formulario->actuales[f.registro] = 0;
            abre(f.registro, "1");
            // The reopened dialog must show the usual view with the row's differences, e.g.
            // MskMonto "12.35" for a typed "12.348".
            EXPECT_EQ(comparaPantalla(superpone(usual(f.registro).mostrado, f.mostrado)), "");
            EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
            mensajes.clear();
            // Each way opens a fresh dialog, so focus and values never carry over from one case to
            // the next.
            dialogo.reset();
        }
    }
}

// Enter, of the main keyboard or of the keypad, moves on from every control that takes it,
// to the next stop of the dialog that can take the focus then, and types nothing.
TEST_F(DialogoTeclado, EnterMovesOnWhereTheDialogsSayItDoes)
{
    struct Caso {
        Registro registro;
        const char* entrada; // the Enter is pressed in the control typed last
        // Object name of the control expected to hold the focus once the Enter has been handled.
        const char* siguiente;
    };
    // The stop after a control can depend on earlier choices. Segunda's "CboTipoRenta_1=1" leads
    // from the names to MskMonto, while without it Enter skips to cmd2daCateg_0. Dividendos'
    // document type option sends Enter after MskMonto to cboCodDoc rather than to cmdRetDiv_1.
    const Caso casos[] = {
        {Registro::Segunda, "txtNumRuc=10400000005", "TxtApePat"},
        {Registro::Segunda, "TxtApePat=rojas", "txtApeMat"},
        {Registro::Segunda, "txtApeMat=luna", "txtNombre1"},
        {Registro::Segunda, "txtNombre1=ana", "cmd2daCateg_0"}, // the amount waits for an income type
        {Registro::Segunda, "CboTipoRenta_1=1|txtNombre1=ana", "MskMonto"},
        {Registro::Segunda, "CboTipoRenta_1=1", "optTipoDoc_0"},
        {Registro::Segunda, "CboTipoRenta_1=1|MskMonto=7000", "cmd2daCateg_1"},
        {Registro::Segunda, "optDesc_1=", "OptPer_1"},
        {Registro::Segunda, "optDesc_1={Left}|TxtRazon=acme", "cmd2daCateg_0"},
        {Registro::Segunda, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=12345678", "TxtApePat"},
        {Registro::Segunda, "OptPer_1={Down}|CboTipoRenta=4", "MskMonto"},
        {Registro::Tercera, "txtNumRuc=10400000005", "TxtRazon"},
        {Registro::Tercera, "TxtRazon=acme", "MskMonto"},
        {Registro::Tercera, "MskMonto=7000", "MskRetencion"},
        {Registro::Tercera, "MskMonto=7000|MskRetencion=", "MskMontoRR"},
        {Registro::Tercera, "MskMontoRR=5000", "MskRetencionRR"},
        {Registro::Tercera, "MskMontoRR=5000|MskRetencionRR=", "cmd3raCateg_0"},
        {Registro::Tercera, "optDesc_0=", "OptPer_1"},
        {Registro::Tercera, "optDesc_0={Right}|TxtApePat=rojas", "txtApeMat"},
        {Registro::Tercera, "optDesc_0={Right}|txtNombre1=ana", "MskMonto"},
        {Registro::Tercera, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=12345678", "TxtApePat"},
        {Registro::Dividendos, "txtNumRuc=10400000005", "TxtRazon"},
        {Registro::Dividendos, "TxtRazon=acme", "MskMonto"},
        {Registro::Dividendos, "MskMonto=7000", "cmdRetDiv_1"},
        {Registro::Dividendos, "optTipoDoc_0={Right}|MskMonto=7000", "cboCodDoc"},
        {Registro::Dividendos, "optDesc_0=", "optTipoDoc_0"},
        {Registro::Dividendos, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=12345678", "OptPer_1"},
        {Registro::Dividendos, "optDesc_0={Right}|TxtApePat=rojas", "txtApeMat"},
        {Registro::Dividendos, "optDesc_0={Right}|txtNombre1=ana", "optDesc_1"},
        {Registro::NoDomiciliados, "txtNumRuc=10400000005", "TxtRazon"},
        {Registro::NoDomiciliados, "TxtRazon=acme", "MskMonto"},
        {Registro::NoDomiciliados, "MskMonto3ra_PN=5", "MskMonto_rfe_RN"},
        {Registro::NoDomiciliados, "MskMonto_rfe_IR=5", "CmdNoDomici_0"},
        {Registro::NoDomiciliados, "optTipoDoc_0={Right}|cboCodDoc=01|TxtNumDoc=12345678", "TxtApePat"},
        {Registro::NoDomiciliados, "optTipoDoc_0={Right}|cboCodDoc=01|TxtApePat=rojas", "txtApeMat"},
        {Registro::NoDomiciliados, "optTipoDoc_0={Right}|cboCodDoc=01|txtNombre1=ana", "MskMonto"},
    };
    // Each case runs twice, once with the main Return key and once with the keypad Enter, on a
    // freshly opened dialog.
    for (const Caso& c : casos)
    for (const char* tecla : {"{Enter}", "{KeypadEnter}"}) {
        SCOPED_TRACE(Descripcion(c.registro).pantalla + " " + c.entrada + " " + tecla);
        abre(c.registro, "0");
        // The last step leaves the focus in the control where Enter is to be pressed. An empty
        // value, as in "optDesc_1=", only focuses it.
        entra(pares(c.entrada));
        QWidget* antes = foco();
        auto* caja = qobject_cast<QLineEdit*>(antes);
        // The box's text is kept so Enter can be shown to have typed nothing. A control that is
        // not a line edit keeps an empty text and is not checked.
        const QString texto = caja ? caja->text() : QString();
        teclea(tecla);
        // Waits up to a second for the focus to leave the control, then compares where it went.
        espera([&] { return foco() != antes; }, 1000);
        EXPECT_EQ(nombreFoco(), c.siguiente);
        // Nothing typed, apart from the amount box's own form on leaving.
        if (caja && IndiceCasilla(Descripcion(c.registro), caja->objectName().toStdString()) < 0) {
            EXPECT_EQ(caja->text(), texto);
        }
        EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
        mensajes.clear();
        dialogo.reset();
    }
}

// "&Grabar" and "&Salir" answer Alt+G and Alt+S in each dialog, from any control, and no
// other control claims their keys. Enter on "&Grabar" with the focus chooses it.
TEST_F(DialogoTeclado, EachAccessKeyReachesItsButton)
{
    for (Registro r : kRegistros) {
        SCOPED_TRACE(Descripcion(r).pantalla);
        abre(r, "0");
        // Mnemonics must find no clashing access keys among the dialog's controls, so Alt+G and
        // Alt+S each have a single owner.
        EXPECT_EQ(Mnemonics::clashes(Mnemonics::ofWindow(dialogo.get())), std::vector<std::string>{});
        // Alt+G is tried from the RUC box and from the company-name box. When a dialog lacks one,
        // va reports it and that start is skipped.
        for (const char* desde : {"txtNumRuc", "TxtRazon"}) {
            if (!va(desde)) continue;
            // Nothing typed: the check of the row refuses the empty RUC.
            mensajes.expect("El número de RUC es inválido");
            QTest::keyClick(foco(), Qt::Key_G, Qt::AltModifier);
            espera([&] { return mensajes.pending() == 0; }, 1000);
            EXPECT_EQ(mensajes.pending(), 0u) << desde;
            // After the refusal the focus is back in txtNumRuc, wherever Alt+G was pressed.
            EXPECT_EQ(nombreFoco(), "txtNumRuc");
        }
        auto* grabar = dialogo->findChild<QPushButton*>(QString::fromStdString(Descripcion(r).botones + "_0"));
        ASSERT_NE(grabar, nullptr);
        // The button takes the focus for a keyboard reason, as Tab would give it, before Return is
        // sent to it.
        grabar->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(grabar->hasFocus());
        mensajes.expect("El número de RUC es inválido");
        // Return on the focused button presses it, so the same refusal must follow.
        QTest::keyClick(grabar, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mensajes.pending() == 0; }, 1000)) << "Enter on " << nombreFoco();
        // A refused save leaves the dialog open.
        EXPECT_TRUE(dialogo->isVisible());
        va("TxtRazon");
        // Alt+S from TxtRazon with nothing typed closes the dialog. The test waits up to a second
        // for it to hide.
        QTest::keyClick(foco(), Qt::Key_S, Qt::AltModifier);
        espera([&] { return !dialogo->isVisible(); }, 1000);
        EXPECT_FALSE(dialogo->isVisible());
        dialogo.reset();
    }
}

// Choosing a document kind or a name kind with the arrow keys puts the focus where the
// choice leads: "Otros Documentos" on the document type list, "RUC" in the RUC box,
// "Razón Social" in its box, "Nombre " in the paternal surname.
TEST_F(DialogoTeclado, ArrowKeysOnTheOptionsLeaveTheFocusWhereTheChoiceLeads)
{
    for (Registro r : kRegistros) {
        SCOPED_TRACE(Descripcion(r).pantalla);
        abre(r, "0");
        // The name kind chosen on opening decides the direction: the arrow moves the choice from
        // the chosen option to the other one of the pair.
        const bool nombres = control<QRadioButton>("optDesc_1")->isChecked();
        va(nombres ? "optDesc_1" : "optDesc_0");
        teclea(nombres ? "{Left}" : "{Right}");
        QCoreApplication::processEvents();
        // Choosing optDesc_0 leads to TxtRazon and optDesc_1 to TxtApePat, whichever way the
        // choice was made.
        EXPECT_EQ(nombreFoco(), nombres ? "TxtRazon" : "TxtApePat");
        va(nombres ? "optDesc_0" : "optDesc_1");
        teclea(nombres ? "{Right}" : "{Left}");
        QCoreApplication::processEvents();
        EXPECT_EQ(nombreFoco(), nombres ? "TxtApePat" : "TxtRazon");

        // Right from the first document option chooses optTipoDoc_1 and puts the focus on
        // cboCodDoc. Left from it chooses optTipoDoc_0 again and puts the focus in txtNumRuc.
        va("optTipoDoc_0");
        teclea("{Right}");
        QCoreApplication::processEvents();
        EXPECT_TRUE(control<QRadioButton>("optTipoDoc_1")->isChecked());
        EXPECT_EQ(nombreFoco(), "cboCodDoc");
        va("optTipoDoc_1");
        teclea("{Left}");
        QCoreApplication::processEvents();
        EXPECT_TRUE(control<QRadioButton>("optTipoDoc_0")->isChecked());
        EXPECT_EQ(nombreFoco(), "txtNumRuc");
        dialogo.reset();
    }
}

// Enter after "Nombres" of the second category reaches "&Grabar", which shows that it
// has the focus.
TEST_F(DialogoTeclado, AButtonReachedByEnterShowsItHasTheFocus)
{
    abre(Registro::Segunda, "0");
    auto* grabar = control<QPushButton>("cmd2daCateg_0");
    // A picture of the button before it has the focus; the final check needs the focused button to
    // look different.
    const QImage sinFoco = grabar->grab().toImage();
    // Typed into whatever has the focus on opening. Each Enter moves to the next box: RUC,
    // paternal surname, maternal surname, names. With no income type chosen, the Enter after the
    // names goes to the button.
    teclea("10400000005{Enter}");
    QCoreApplication::processEvents();
    teclea("rojas{Enter}");
    QCoreApplication::processEvents();
    teclea("luna{Enter}");
    QCoreApplication::processEvents();
    teclea("ana{Enter}");
    // Waits up to a second for the last Enter to give the button the focus.
    espera([&] { return grabar->hasFocus(); }, 1000);
    ASSERT_EQ(nombreFoco(), "cmd2daCateg_0");
    QStyleOptionButton opcion;
    opcion.initFrom(grabar);
    // State_KeyboardFocusChange is the flag a style checks before drawing a keyboard focus frame,
    // so both flags must be set on the option built from the button.
    EXPECT_TRUE(opcion.state & QStyle::State_HasFocus);
    EXPECT_TRUE(opcion.state & QStyle::State_KeyboardFocusChange);
    // The pixels must differ from the earlier picture, showing that a focus mark is actually
    // drawn.
    EXPECT_NE(grabar->grab().toImage(), sinFoco);
}

// Under message boxes that take the focus as the program's own do under a window manager,
// a dialog opened by the program's screens and closed by a save in modify mode gives the
// focus back to the window it was opened from, every time.
TEST_F(DialogoTeclado, ADialogClosedByASaveGivesTheFocusBackToItsOwner)
{
    // Message boxes are shown as modal windows backed by the fixture's mensajes, and the screens'
    // common functions are built on them.
    ModalMessages modales(mensajes);
    state.gFunciones = std::make_shared<FuncionesComunes>(modales);
    ScreenRegistry pantallas;
    RegistersScreens::registerIn(pantallas, state);
    // One Tercera row is stored and made current at index 0, so each showing of the dialog opens
    // that row.
    inserta("6, 1, 6, '20100079705', 'NORTE', ' ', ' ', ' ', '100.00', '30.00', '0.00', '0.00', NULL");
    formulario->lee(Registro::Tercera);
    formulario->actuales[Registro::Tercera] = 0;
    formulario->show();
    // The form must be the active window before the first dialog opens, since focus must come back
    // to it.
    ASSERT_TRUE(activate(formulario.get()));
    state.gModoDetalle = "1";
    for (int vez = 0; vez < 5; ++vez) {
        SCOPED_TRACE(vez);
        // Queued with a zero timer so it runs from the event processing that starts once the
        // dialog is shown: it types a new amount and saves with Alt+G. By the time show returns,
        // the save must be done.
        QTimer::singleShot(0, [&] {
            QWidget* d = pantallas.loaded("frm3raCateg");
            ASSERT_NE(d, nullptr);
            // Waits up to two seconds for the dialog to be active with MskMonto focused, so the
            // keys reach the amount box.
            espera([&] { return d->isActiveWindow() && nombreFoco() == "MskMonto"; }, 2000);
            ASSERT_EQ(nombreFoco(), "MskMonto");
            // Each pass types a different amount, e.g. 203 on the fourth pass, so a save that did
            // not happen is caught by the stored value.
            teclea(std::to_string(200 + vez));
            mensajes.expect(kGrabado);
            QTest::keyClick(foco(), Qt::Key_G, Qt::AltModifier);
        });
        pantallas.show("frm3raCateg", true, formulario.get());
        // No expected box may still be pending once show has returned.
        EXPECT_EQ(mensajes.pending(), 0u);
        // Waits up to two seconds for the focus window to return to the form, then checks both
        // Qt's focus window and the active widget.
        espera([&] { return QGuiApplication::focusWindow() == formulario->windowHandle(); }, 2000);
        EXPECT_EQ(QGuiApplication::focusWindow(), formulario->windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), formulario.get());
        // The same row 0 is rewritten each pass, vez 4 leaving MTO_PAGADO as "204.00", rather than
        // a new row being added.
        EXPECT_EQ(columna(formulario->filas[Registro::Tercera].at(0), "MTO_PAGADO"), std::to_string(200 + vez) + ".00");
    }
    // Unloads the screens before the final check, so any boxes they raise are counted in failures.
    pantallas.unloadAll();
    EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
}
