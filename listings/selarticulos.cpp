#include "listings/selarticulos.h"

#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

namespace {

constexpr int kAnchoFamilia = 14;
constexpr int kAnchoCodigo = 14;

QString SinBlancosFinales(QString texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ')
        --n;
    texto.truncate(n);
    return texto;
}

QString CampoDeEtiqueta(TSeleccionArticulos::TIndice indice)
{
    switch (indice) {
    case TSeleccionArticulos::siDescripcion:
        return QStringLiteral("DESCRIPCIO");
    case TSeleccionArticulos::siFamilia:
        return QStringLiteral("FAMILIA");
    case TSeleccionArticulos::siProveedor:
        return QStringLiteral("PROVEEDOR");
    case TSeleccionArticulos::siCodigo:
        break;
    }
    return QStringLiteral("CODIGO");
}

} // namespace

QString EtiquetaSeleccion(TSeleccionArticulos::TIndice indice) { return CampoDeEtiqueta(indice); }

QString FamiliaSeleccion(const QString &texto) { return texto.left(kAnchoFamilia); }

bool LimitesEnOrden(const QString &desde, const QString &hasta)
{
    return hasta.isEmpty() || db::compareTextPrimary(desde, hasta) <= 0;
}

TSelArticulos::TSelArticulos(db::Table &articulos, TSeleccionArticulos seleccion)
        : tabla_(articulos), seleccion_(std::move(seleccion))
{
    campo_ = CampoDeEtiqueta(seleccion_.Indice);
    if (seleccion_.Indice == TSeleccionArticulos::siProveedor && !seleccion_.Familia.isEmpty())
        familia_ = NormalizarBusqueda(SinBlancosFinales(FamiliaSeleccion(seleccion_.Familia)));
    PonerRango();
}

bool TSelArticulos::Compuesta() const
{
    return seleccion_.Indice == TSeleccionArticulos::siFamilia ||
           seleccion_.Indice == TSeleccionArticulos::siProveedor;
}

void TSelArticulos::PonerRango()
{
    tabla_.setIndexName(EtiquetaSeleccion(seleccion_.Indice));
    if (seleccion_.Todos)
        return;
    const int ancho = tabla_.fieldByName(campo_).size();
    const QString desde = SinBlancosFinales(seleccion_.Desde.left(ancho));
    const QString hasta = SinBlancosFinales(seleccion_.Hasta.left(ancho));
    // Both ends are found before the range is set: the searches walk the whole tag.
    const QString inicio = Inicio(desde);
    if (seleccion_.Hasta.isEmpty())
        tabla_.setRange({inicio}, {});
    else
        tabla_.setRange({inicio}, {Final(hasta)});
}

// The lowest key equal to `desde` but for case and accents: those keys sort before `desde` when
// their bytes are lower ("FRUTAS" before "frutas"), and the range must take them in.
QString TSelArticulos::Inicio(const QString &desde)
{
    const db::Field &campo = tabla_.fieldByName(campo_);
    QString inicio = desde;
    tabla_.findNearest({desde});
    for (;;) {
        if (tabla_.eof()) {
            if (tabla_.bof())
                break; // no record at all
            // findNearest past every key stands on the last record
        } else {
            tabla_.prior();
            if (tabla_.bof())
                break;
        }
        const QString valor = SinBlancosFinales(campo.asString());
        if (db::compareTextPrimary(valor, desde) != 0)
            break;
        inicio = valor;
        tabla_.findNearest({valor}); // the first key of that group
    }
    return inicio;
}

// The highest key equal to `hasta` but for case and accents; under a family or supplier tag the
// range then ends on it alone, taking every code it has.
QString TSelArticulos::Final(const QString &hasta)
{
    const db::Field &campo = tabla_.fieldByName(campo_);
    QString fin = hasta;
    tabla_.findNearest({hasta});
    while (!tabla_.eof()) {
        const QString valor = SinBlancosFinales(campo.asString());
        if (db::compareTextPrimary(valor, hasta) != 0)
            break;
        fin = valor;
        TrasGrupo(valor);
    }
    return fin;
}

// To the first record after every key whose first field is `valor`.
void TSelArticulos::TrasGrupo(const QString &valor)
{
    if (Compuesta()) {
        // Byte FF (ÿ) sorts after every other, so this stands after the group's last code.
        tabla_.findNearest({valor, QString(kAnchoCodigo, QChar(0xFF))});
        return;
    }
    const db::Field &campo = tabla_.fieldByName(campo_);
    tabla_.findNearest({valor});
    while (!tabla_.eof() && SinBlancosFinales(campo.asString()) == valor)
        tabla_.next();
}

bool TSelArticulos::Saltar()
{
    if (!familia_.isEmpty()) {
        const db::Field &familia = tabla_.fieldByName(QStringLiteral("FAMILIA"));
        while (!tabla_.eof() &&
               NormalizarBusqueda(SinBlancosFinales(familia.asString())) != familia_)
            tabla_.next();
    }
    return !tabla_.eof();
}

bool TSelArticulos::Primero()
{
    tabla_.first();
    return Saltar();
}

bool TSelArticulos::Siguiente()
{
    if (tabla_.eof())
        return false;
    tabla_.next();
    return Saltar();
}

bool TSelArticulos::Fin() const { return tabla_.eof(); }

qint64 RecorrerArticulos(const QString &carpeta, const TSeleccionArticulos &seleccion,
                         const std::function<bool(const db::Table &)> &visita)
{
    db::Table tabla;
    tabla.open(carpeta, QStringLiteral("articulo.dbf"), {}, db::Table::Access::ReadOnly);
    TSelArticulos sel(tabla, seleccion);
    qint64 n = 0;
    for (bool hay = sel.Primero(); hay; hay = sel.Siguiente()) {
        ++n;
        if (!visita(tabla))
            break;
    }
    return n;
}
