#pragma once

#include "Clock.h"
#include "DatosFormulario.h"
#include "DeclarationFixture.h"
#include "ProgramState.h"
#include "ScriptedMessageService.h"
#include "TempDir.h"

// A declaration form's values that pass every rule, over the sample database, with the
// program state of a new declaration and a clock fixed on 5 March 2012.
class FormularioTest : public DeclarationTest {
protected:
    void SetUp() override
    {
        DeclarationTest::SetUp();
        estado.gFormulario = "0747";
        estado.gSysPath = carpeta.path().string() + "/";
        estado.gOperacion = 1;
        datos.cmbruc = "20501234011  ADMINISTRADORA DE FONDOS ZORBA S.A.";
        datos.txtNumRuc = "20501234011"; // shown once the declaration exists
        datos.TxtRazon = "ADMINISTRADORA DE FONDOS ZORBA S.A.";
        datos.mkeperiodo = "2010";
        datos.txtTelefono = "4567890";
        datos.cboTipDocRepLegal = "01  -  DOC. NACIONAL DE IDENTIDAD";
        datos.txtvalor = {{225, "01"}, {226, "12345678"}, {209, "26"}, {521, "300"}, {523, "300"}, {524, "300"}};
        datos.formapago = "E";
        datos.banco = "XX";
        datos.importe = "300";
    }

    // One row per register in the work table (codes 1, 6, 4 and 8), and the
    // third-category boxes 356 and 359 that agree with them.
    void unaFilaPorRegistro()
    {
        datos.txtvalor[356] = "1,000";
        datos.txtvalor[359] = "300";
        const char* sql = "INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                          "NOMBRE_RS, DES_APELLIDO_P, MTO_PAGADO, MTO_RETENCION) VALUES (?, 2, 6, ?, 0, ?, ' ', '1000', '300')";
        db.execute(sql, 1, "20603451288", "FIDUCIARIA DEL PACIFICO");
        db.execute(sql, 6, "20102998767", "NANDU INVERSIONES");
        db.execute(sql, 4, "20603451288", "FIDUCIARIA DEL PACIFICO");
        db.execute(sql, 8, "20102998767", "NANDU INVERSIONES");
    }

    TempDir carpeta;
    ProgramState estado;
    FixedClock reloj{LocalDateTime{2012, 3, 5, 10, 0, 0}};
    ScriptedMessageService mensajes;
    DatosFormulario datos;
};
