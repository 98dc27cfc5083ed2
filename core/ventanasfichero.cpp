#include "core/ventanasfichero.h"

#include "core/estado.h"

#include <array>
#include <optional>

namespace {

std::array<std::optional<TClaseVentanaFichero>, NumeroArchivos> &Registro()
{
    static std::array<std::optional<TClaseVentanaFichero>, NumeroArchivos> registro;
    return registro;
}

bool Valido(TArchivo archivo) { return archivo >= 0 && archivo < NumeroArchivos; }

} // namespace

QString NombreArchivo(TArchivo archivo)
{
    static const char *const nombres[NumeroArchivos] = {
        "AGENTE",   "ARTICULO", "CLIENTE",  "PROVEEDO", "CONCEPTO", "_INGRESO",
        "_ALBARAN", "_PRESUPU", "_MOSTRAD", "_GASTOS",  "_PEDIDOS"};
    return Valido(archivo) ? QString::fromLatin1(nombres[archivo]) : QString();
}

bool ArchivoDeActividad(TArchivo archivo) { return NombreArchivo(archivo).startsWith(u'_'); }

QString FicheroArchivo(TArchivo archivo)
{
    const QString nombre = NombreArchivo(archivo);
    if (nombre.startsWith(u'_'))
        return nombre.mid(1) + DigitoActividad + QStringLiteral(".DBF");
    return nombre + QStringLiteral(".DBF");
}

TClaseVentanaFichero RegistrarVentanaFichero(TArchivo archivo, TClaseVentanaFichero clase)
{
    // The expense concepts have no browse window of their own.
    if (!Valido(archivo) || archivo == arConceptos)
        return {};
    TClaseVentanaFichero anterior = Registro()[archivo].value_or(TClaseVentanaFichero{});
    if (clase.Abrir)
        Registro()[archivo] = std::move(clase);
    else
        Registro()[archivo].reset();
    return anterior;
}

const TClaseVentanaFichero *ClaseVentanaFichero(TArchivo archivo)
{
    if (!Valido(archivo) || !Registro()[archivo])
        return nullptr;
    return &*Registro()[archivo];
}

QString TextoSinVentanaFichero()
{
    return QStringLiteral("No se puede tener acceso a esta clase de ventana.");
}
