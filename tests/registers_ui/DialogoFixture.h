/*
 * Sets up each dialog test on the sample database: the constructor loads the module parameters and
 * creates the work tables, and FormularioPrueba plays the declaration form the dialogs report to.
 * FormularioPrueba keeps, per register, the row identities read from the work table and the index
 * of the current one; a dialog reads the current row through currentRegisterRow and calls
 * refreshRegister after it saves. abre must run before the lookup and typing helpers, since they
 * search the dialog it opened and send keys to the focused widget. The destructor destroys the
 * dialog, then fails the test on any message the scripted service did not expect or any expected
 * message never raised.
 */
#pragma once

#include "../shell_ui/WindowActivation.h"
#include "DialogoRetencion.h"
#include "FuncionesComunes.h"
#include "GrabaRetencion.h"
#include "ParamLookups.h"
#include "ParametrosModulo.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "SampleDatabase.h"
#include "TablaTrabajo.h"
#include "ScriptedMessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The declaration form as the dialogs see it: each register's rows of the work table, in
// the table's order, with a current row.
class FormularioPrueba : public QWidget, public RegisterHost {
public:
    explicit FormularioPrueba(ProgramState& state) : state_(state) {}

    // A register never read gets an empty list and index 0 from operator[], so it yields no row,
    // as does index -1.
    std::optional<std::int64_t> currentRegisterRow(Registro registro) override
    {
        const auto& f = filas[registro];
        const int actual = actuales[registro];
        if (actual < 0 || actual >= static_cast<int>(f.size())) return std::nullopt;
        return f[actual];
    }
    // Keeps the same row current by identity across the reread: if it is still there its new index
    // is taken, otherwise the first row, or -1 for an empty list. Example: current identity 7, new
    // rows {5, 9, 7}, index becomes 2. refrescos lets tests check that a save refreshed exactly
    // once.
    void refreshRegister(Registro registro) override
    {
        const auto anterior = currentRegisterRow(registro);
        lee(registro);
        ++refrescos;
        auto& f = filas[registro];
        actuales[registro] = f.empty() ? -1 : 0;
        for (std::size_t i = 0; i < f.size(); ++i)
            if (anterior && f[i] == *anterior) actuales[registro] = static_cast<int>(i);
    }
    // Leaves actuales untouched, so tests that call it directly set the current index themselves
    // afterwards.
    void lee(Registro registro)
    {
        const VistaRegistro vista = Get_Fields(state_.db(), registro);
        filas[registro].clear();
        for (std::size_t i = 0; i < vista.filas.size(); ++i) filas[registro].push_back(vista.identidad(i));
    }

    std::map<Registro, std::vector<std::int64_t>> filas;
    // Index into filas for each register; -1 means no current row.
    std::map<Registro, int> actuales;
    int refrescos = 0;

private:
    ProgramState& state_;
};

// The declaration form and a withholding dialog opened from it, driven as a user does.
struct Dialogo : ::testing::Test {
    SampleDatabase sample;
    ScriptedMessageService mensajes;
    ProgramState state;
    std::unique_ptr<FormularioPrueba> formulario;
    std::unique_ptr<DialogoRetencion> dialogo;
    std::map<Registro, std::shared_ptr<DialogoRetencion::Miembros>> miembros;

    // The database must be open before the parameters load, and the parameters are committed
    // before the work tables are created; gFunciones shares the scripted service so every message
    // the dialogs raise is checked against the test's expectations.
    Dialogo()
    {
        state.gDB = sample.open();
        Transaction t(state.db());
        ParametrosModulo(state.db()).CargaParam();
        t.commit();
        CreaTablas(state.db());
        state.gFunciones = std::make_shared<FuncionesComunes>(mensajes);
        state.gRuc = "20603451288";
        state.gPeriodo = "2005"; // the installed rates: 0.15, 0.30, 0.30, 0.30 and 0.041
        formulario = std::make_unique<FormularioPrueba>(state);
    }

    ~Dialogo() override
    {
        // The dialog goes first so that any message it raises while being destroyed is still
        // counted. The streamed front() is only evaluated when the assertion fails, that is when
        // the list is not empty.
        dialogo.reset();
        EXPECT_TRUE(mensajes.failures().empty()) << mensajes.failures().front();
        EXPECT_EQ(mensajes.pending(), 0u);
    }

    // The form's button: sets the mode and shows the register's dialog.
    void abre(Registro registro, const char* modo)
    {
        // Each register keeps one Miembros object for the whole test, so what a dialog leaves
        // there is still there when the register's dialog opens again; assigning dialogo destroys
        // the previous dialog. A failed ASSERT only returns from abre.
        state.gModoDetalle = modo;
        auto& m = miembros[registro];
        if (!m) m = std::make_shared<DialogoRetencion::Miembros>();
        dialogo = std::make_unique<DialogoRetencion>(Descripcion(registro), state, m, formulario.get());
        dialogo->show();
        ASSERT_TRUE(activate(dialogo.get()));
    }

    template <typename T = QWidget>
    T* control(const char* nombre)
    {
        // A missing control is reported as a failure and comes back as null.
        T* w = dialogo->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }
    QLineEdit* caja(const char* nombre) { return control<QLineEdit>(nombre); }
    std::string texto(const char* nombre) { return caja(nombre)->text().toStdString(); }

    QWidget* foco() { return QApplication::focusWidget(); }
    std::string nombreFoco() { return foco() ? foco()->objectName().toStdString() : "<none>"; }

    void escribe(const char* t)
    {
        // The focus is read again for each character, so a focus move the dialog makes mid-text
        // sends the rest to the new box. Characters outside ASCII, such as Ñ, go as key events
        // carrying only their text.
        for (QChar c : QString::fromUtf8(t)) {
            if (c.unicode() < 128) QTest::keyClick(foco(), c.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, foco(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Enter, then the focus moves it asks for.
    void enter()
    {
        QTest::keyClick(foco(), Qt::Key_Return);
        // Two rounds let a focus change the dialog posts while handling Enter take effect before
        // the test reads the focus.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void pulsa(const char* boton) { QTest::mouseClick(control<QPushButton>(boton), Qt::LeftButton); }
    void elige(const char* lista, const char* inicio)
    {
        auto* combo = control<QComboBox>(lista);
        // Picks the first item whose text begins with the prefix, e.g. "4" for the clause list's
        // code 4, by setCurrentIndex rather than by keyboard.
        const int i = combo->findText(QString::fromUtf8(inicio), Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << inicio;
        combo->setCurrentIndex(i);
    }
    std::string columna(std::int64_t fila, const std::string& nombre)
    {
        // The column name is spliced into the SQL and the rowid is bound; a query that gives no
        // value reads as "<NULL>".
        return state.db().queryText("SELECT " + nombre + " FROM x0747_tmp1 WHERE rowid = ?", fila).value_or("<NULL>");
    }
    std::int64_t inserta(const std::string& valores)
    {
        // valores must give all thirteen columns in this order; the rowid returned is the identity
        // that filas holds and columna reads back.
        state.db().exec("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, NOMBRE_RS, "
                        "DES_APELLIDO_P, DES_APELLIDO_M, DES_NOMBRES, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
                        "MTO_RETENCION_RR, TIP_RENTA) VALUES (" + valores + ")");
        return state.db().lastInsertRowid();
    }
};

