#pragma once

#include "../declaration_form_core/ChoosersFixture.h"

#include "BarradeEstadoZEL.h"
#include "FuncionesComunes.h"
#include "ProgramState.h"
#include "RegisterHost.h"
#include "SampleDatabase.h"
#include "ScreenFactory.h"
#include "ScriptedMessageService.h"

#include "../controls/GridShowsWhole.h"

#include <QMainWindow>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Every row of the declarations' tables (CAB, DET, F747ZORBATE2) with its identity,
// byte for byte (NULL apart).
inline std::vector<std::string> guardado(Database& db)
{
    std::vector<std::string> filas;
    for (const char* tabla : {"CAB", "DET", "F747ZORBATE2"}) {
        Statement s = db.prepare(std::string("SELECT rowid, * FROM ") + tabla + " ORDER BY rowid");
        while (s.step()) {
            std::string f = tabla;
            for (int i = 0; i < s.columnCount(); ++i) {
                const auto v = s.getText(i);
                f += v ? "|'" + *v + "'" : "|NULL";
            }
            filas.push_back(std::move(f));
        }
    }
    return filas;
}

// A screen factory that records what it was asked, with the program state at that
// moment, and lets a test play the screen (`onShow`).
class RecordingScreens final : public ScreenFactory {
public:
    struct Request {
        std::string screen;
        bool fresh;
        ProgramState state; // without the database
    };

    explicit RecordingScreens(ProgramState& state) : state_(state) {}

    std::optional<int> show(const std::string& screen, bool fresh, QWidget* owner) override
    {
        Request r{screen, fresh, {}};
        r.state.gRuc = state_.gRuc;
        r.state.gNombre = state_.gNombre;
        r.state.gPeriodo = state_.gPeriodo;
        r.state.gCorrel = state_.gCorrel;
        r.state.gControl = state_.gControl;
        r.state.gNorden = state_.gNorden;
        r.state.gOperacion = state_.gOperacion;
        r.state.gRegistraOrden = state_.gRegistraOrden;
        r.state.gFormCargado = state_.gFormCargado;
        r.state.gTipoImporta = state_.gTipoImporta;
        r.state.gModoDetalle = state_.gModoDetalle;
        requests.push_back(std::move(r));
        if (onShow) return onShow(screen, owner);
        return std::nullopt;
    }

    std::vector<Request> requests;
    std::function<std::optional<int>(const std::string&, QWidget*)> onShow;

private:
    ProgramState& state_;
};

// The program state of QV747 on the sample database with its declarations, the main
// window's status bar, scripted message boxes and a recording screen factory.
struct ScreensFixture {
    SampleDatabase sample;
    ProgramState state;
    ScriptedMessageService messages;
    RecordingScreens screens{state};
    QMainWindow mainWindow;
    BarradeEstadoZEL* barra = new BarradeEstadoZEL(&mainWindow);

    explicit ScreensFixture(const std::string& usuario = "JPEREZ")
    {
        state.gDB.emplace(sample.open());
        installSampleDeclarations(*state.gDB);
        state.gUsuario = usuario;
        state.gFormulario = "0747";
        state.gSysPath = sample.folder().string() + "/";
        state.gFunciones = std::make_shared<FuncionesComunes>(messages);
        barra->setObjectName("BarradeEstadoZEL1");
        mainWindow.setStatusBar(barra);
    }

    // The state in which the declaration form opens the sample's saved declaration of
    // 20501234011 for 2010 to modify it.
    void modificaDeclaracion2010()
    {
        state.gOperacion = 2;
        state.gRuc = "20501234011";
        state.gPeriodo = "2010";
        state.gNombre = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
    }

    // The third-category dialog played as frm3raCateg plays it: one row of a juridical
    // person added to the work table with the amounts as the dialog stores them, and the
    // register rebound on the form that opened it.
    void dialogoTerceraAgregaFila(const char* pagado, const char* retencion)
    {
        screens.onShow = [this, pagado, retencion](const std::string& screen, QWidget* owner) -> std::optional<int> {
            if (screen != "frm3raCateg") return std::nullopt;
            state.db().execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, DES_PERSONA, TIP_DOC_R, DES_DOC_R, "
                               "NUM_DOC_R, TIP_RENTA, NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION, "
                               "MTO_PAGADO_RR, MTO_RETENCION_RR) VALUES (6, 2, 'PERSONA JURIDICA', 6, 'RUC', "
                               "'20437819026', 0, 'SOCIEDAD TITULIZADORA DEL SUR S.A.', ' ', ?1, ?2, '0', '0')",
                               pagado, retencion);
            dynamic_cast<RegisterHost*>(owner)->refreshRegister(Registro::Tercera);
            return 0;
        };
    }

    // The state in which the declaration form opens the sample's sent declaration of
    // 20102998767 for 2009 (correl "001", no order number yet) to register its order number.
    void vistaEnviada2009()
    {
        state.gOperacion = 2;
        state.gRegistraOrden = true;
        state.gEnviadas = true;
        state.gRuc = "20102998767";
        state.gPeriodo = "2009";
        state.gNombre = "ÑANDÚ INVERSIONES SAF S.A.C.";
        state.gCorrel = "001";
        state.gControl = "12345678";
    }
};
