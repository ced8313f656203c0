// The withholdings of the work table computed again when the form's exercise changes: what
// changes, what is kept as typed, and what is left alone.
#include "BaseRegistros.h"
#include "RecalculoRetenciones.h"

#include <gtest/gtest.h>

namespace {

struct Fila {
    int tipRetencion;
    int tipPersona;
    int tipRenta;
    const char* pagado;
    const char* retencion;
    const char* pagadoRR;   // nullptr: NULL
    const char* retencionRR;
};

struct Caso {
    const char* nombre;
    const char* antes;
    const char* despues;
    Fila fila;
    const char* retencion;   // MTO_RETENCION afterwards
    const char* retencionRR; // MTO_RETENCION_RR afterwards ("<NULL>")
    int cambiadas;           // rows counted as changed
    int conservadas;         // withholdings kept as typed
};

const Caso kCasos[] = {
    // Second category: income type 1 (90 % x rate 21), type 2 (rate 22), a natural person
    // not domiciled (rate 23), a legal person's clause (its own rate: left alone).
    {"2da tipo 1", "2008", "2009", {1, 1, 1, "12500", "1687.50", nullptr, nullptr}, "562.50", "<NULL>", 1, 0},
    {"2da tipo 2", "2008", "2009", {1, 1, 2, "8300.5", "2490.15", nullptr, nullptr}, "415.03", "<NULL>", 1, 0},
    {"2da no domiciliado", "2009", "2010", {2, 1, 3, "4200", "1260.00", nullptr, nullptr}, "1050.00", "<NULL>", 1, 0},
    {"2da clausula", "2008", "2009", {2, 2, 1, "15000", "748.50", nullptr, nullptr}, "748.50", "<NULL>", 0, 0},
    // No dialog takes a typed second-category or dividend withholding: any is computed again.
    {"2da fuera de tasa", "2008", "2009", {1, 1, 1, "1000", "80", nullptr, nullptr}, "45.00", "<NULL>", 1, 0},
    {"dividendo", "2009", "2010", {4, 1, 0, "15000", "615.00", nullptr, nullptr}, "675.00", "<NULL>", 1, 0},
    // Third category: both pairs computed again; one typed (not the former rate's) is kept.
    {"3ra calculada", "2011", "2012", {6, 2, 0, "10000", "3000.00", "500", "150.00"}, "2800.00", "140.00", 1, 0},
    {"3ra de vuelta", "2012", "2011", {6, 2, 0, "10000", "2800", "0", "0"}, "3000.00", "0", 1, 0},
    {"3ra tecleada", "2011", "2012", {6, 2, 0, "5000", "1000.00", "0", "0.00"}, "1000.00", "0.00", 0, 1},
    {"3ra rescatada tecleada", "2011", "2012", {7, 1, 0, "10000", "3000", "500", "100"}, "2800.00", "100", 1, 1},
    // An amount that is not a number, and a withholding whose rate both exercises share.
    {"3ra ilegible", "2011", "2012", {6, 2, 0, "12x", "3000.00", nullptr, nullptr}, "3000.00", "<NULL>", 0, 0},
    {"dividendo misma tasa", "2010", "2012", {4, 1, 0, "1000", "80", nullptr, nullptr}, "80", "<NULL>", 0, 0},
    {"mismo ejercicio", "2011", "2011", {6, 2, 0, "10000", "1.00", "0", "0"}, "1.00", "0", 0, 0},
};

} // namespace

TEST(RecalculoRetenciones, EachWithholdingIsComputedAgainKeptOrLeftAlone)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        BaseRegistros base;
        base.db.execute("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, TIP_RENTA, "
                        "NOMBRE_RS, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, MTO_RETENCION_RR) "
                        "VALUES (?1, ?2, 6, '20100000009', ?3, 'TRANSPORTES ANDINOS SAC', ?4, ?5, ?6, ?7)",
                        c.fila.tipRetencion, c.fila.tipPersona, c.fila.tipRenta, c.fila.pagado, c.fila.retencion,
                        c.fila.pagadoRR ? std::optional<std::string>(c.fila.pagadoRR) : std::nullopt,
                        c.fila.retencionRR ? std::optional<std::string>(c.fila.retencionRR) : std::nullopt);
        const RecalculoRetenciones r = RecalculaRetenciones(base.db, c.antes, c.despues);
        EXPECT_EQ(base.columna(1, "MTO_RETENCION"), c.retencion);
        EXPECT_EQ(base.columna(1, "MTO_RETENCION_RR"), c.retencionRR);
        int cambiadas = 0;
        for (int n : r.filas) cambiadas += n;
        EXPECT_EQ(cambiadas, c.cambiadas);
        EXPECT_EQ(static_cast<int>(r.conservadas.size()), c.conservadas);
        // What was kept is named by the check while the row holds it.
        EXPECT_EQ(SiguenConservadas(base.db, c.despues, r.conservadas).size(), r.conservadas.size());
    }
}

// Many rows change in one transaction through one statement, and a kept withholding no
// longer held as kept (changed since) is no longer named.
TEST(RecalculoRetenciones, ManyRowsAndKeptOnesThatChangedSince)
{
    BaseRegistros base;
    {
        Transaction t(base.db);
        Statement s = base.db.prepare("INSERT INTO x0747_tmp1 (TIP_RETENCION, TIP_PERSONA, TIP_DOC_R, NUM_DOC_R, "
                                      "TIP_RENTA, NOMBRE_RS, MTO_PAGADO, MTO_RETENCION, MTO_PAGADO_RR, "
                                      "MTO_RETENCION_RR) VALUES (6, 2, 6, ?1, 0, 'EMPRESA', '1000', ?2, '0', '0')");
        for (int i = 0; i < 5000; ++i) {
            s.reset();
            s.bindAll(std::to_string(20000000000LL + i), i % 1000 == 0 ? "1.00" : "300.00");
            s.run();
        }
        t.commit();
    }
    const RecalculoRetenciones r = RecalculaRetenciones(base.db, "2011", "2012");
    EXPECT_EQ(r.filas[1], 4995);
    ASSERT_EQ(r.conservadas.size(), 5u);
    EXPECT_EQ(base.db.queryInt("SELECT count(*) FROM x0747_tmp1 WHERE MTO_RETENCION = '280.00'"), 4995);
    EXPECT_EQ(SiguenConservadas(base.db, "2012", r.conservadas).size(), 5u);
    base.db.execute("UPDATE x0747_tmp1 SET MTO_RETENCION = '280.00' WHERE NUM_DOC_R = ?1", r.conservadas[0].documento);
    EXPECT_EQ(SiguenConservadas(base.db, "2012", r.conservadas).size(), 4u);
    EXPECT_NE(AvisoRecalculo(base.db, "2012", r).find("Ret. 3ra. Categoria: 4,995 registro(s) cambiado(s)"),
              std::string::npos);
}
