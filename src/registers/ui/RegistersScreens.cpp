#include "RegistersScreens.h"

#include "DialogoRetencion.h"
#include "ScreenRegistry.h"

namespace RegistersScreens {

void registerIn(ScreenRegistry& registry, ProgramState& state)
{
    for (Registro registro : kRegistros) {
        const DescripcionRegistro& descripcion = Descripcion(registro);
        auto miembros = std::make_shared<DialogoRetencion::Miembros>();
        registry.add(descripcion.pantalla, [&state, &descripcion, miembros](QWidget* owner) {
            return std::make_unique<DialogoRetencion>(descripcion, state, miembros, owner);
        });
    }
}

} // namespace RegistersScreens
