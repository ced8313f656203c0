// Fuzz target of the report mark-up reader: any bytes are indexed and every page read.
#include "PaginasReporte.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PaginasReporte paginas(std::string(reinterpret_cast<const char*>(data), size), "fuzz.PRN");
    // The first page alone, as the preview opens, then the whole file.
    paginas.pagina(0);
    const int total = paginas.totalPaginas();
    for (int n = 0; n < total && n < 4096; ++n) {
        const PaginaReporte pagina = paginas.pagina(n);
        if (pagina.numero != n) __builtin_trap();
    }
    paginas.pagina(total);
    return 0;
}
