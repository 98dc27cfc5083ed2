#include "core/aperturaempresa.h"

#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/ficheros.h"

#include <stdexcept>

void PrepararTablasEmpresa(bool EmpresaNueva, const TProgresoTablas &progreso)
{
    if (!DM1)
        throw std::logic_error("PrepararTablasEmpresa: the data module does not exist");
    // The options first: creating the lines tables depends on them.
    LeerEmpresaIni();
    const struct {
        const char *nombre;
        const char *nombreAMostrar;
    } maestros[] = {
        {"ARTICULO", "ARTÍCULOS"},
        {"CLIENTE", "CLIENTES"},
        {"PROVEEDO", "PROVEEDORES"},
        {"AGENTE", "AGENTES"},
    };
    for (const auto &m : maestros)
        CrearTablaSiFalta(QString::fromLatin1(m.nombre), EmpresaNueva,
                          QString::fromUtf8(m.nombreAMostrar));
    CrearTablaSiFalta(QStringLiteral("CORRESPO"), true, QString());
    DM1->PrepararTablasActividad(EmpresaNueva);
    // Tables that lost their index (missing or emptied files, an empty one copied beside a full
    // table) get it back from their layouts, so no search meets a table without its tags.
    RepararIndicesEmpresa(progreso);
}
