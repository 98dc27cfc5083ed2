#include "core/dm1.h"

#include "core/ayudateclado.h"
#include "core/barraestado.h"
#include "core/basico.h"
#include "core/camposclave.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/serviciosventanas.h"

#include "platform/db/error.h"
#include "platform/db/maintenance.h"

#include <QApplication>
#include <QDir>

#include <stdexcept>

TDM1 *DM1 = nullptr;

namespace {

struct TablaActividad {
    const char *base;
    const char *nombreAMostrar; // in the empty-database alert
};

// In this order; the last one's creation is what PrepararTablasActividad reports.
const TablaActividad TablasActividad[] = {
    {"INGRESO", "FACTURAS DE INGRESOS"},
    {"ALBARAN", "ALBARANES"},
    {"PRESUPU", "PRESUPUESTOS"},
    {"MOSTRAD", "VENTAS EN MOSTRADOR"},
    {"GASTOS", "FACTURAS DE GASTOS"},
    {"PEDIDOS", "PEDIDOS"},
    {"CONTENI", "LAS LÍNEAS DE CONTENIDO DE TODOS LOS DOCUMENTOS"},
    {"PLAZOS", "LOS PLAZOS DE TODOS LOS DOCUMENTOS"},
    {"BIENES", "BIENES DE INVERSIÓN"},
};

void Preparar(db::Table &tabla, const char *fichero, const char *indice)
{
    if (fichero)
        tabla.setTableName(QString::fromLatin1(fichero));
    tabla.setIndexName(QString::fromLatin1(indice));
}

template <typename F>
const F &Requerido(const F &rutina, const char *nombre)
{
    if (!rutina)
        throw std::logic_error(std::string("TDM1: ") + nombre + " is not installed");
    return rutina;
}

// The text of a line's field, or empty when the lines table has no such field.
QString TextoSiExiste(const db::Table &tabla, const QString &campo)
{
    const db::Field *f = tabla.findField(campo);
    return f ? f->asString() : QString();
}

// A PLAZOS of an earlier generation has no FECHA tag, which the collections desk walks: it is
// added from the records, holding the table alone. Held by another workstation, it is left as it
// is; the search that needs the tag says so when it is used.
void AgregarEtiquetaFechaPlazos()
{
    const QString nombre = QStringLiteral("PLAZOS") + DigitoActividad;
    try {
        const db::TableLayout estructura = db::readLayout(DirDatos, nombre);
        for (const db::IndexDef &tag : estructura.indexes)
            if (tag.name.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
                return;
        QList<db::IndexDef> tags = estructura.indexes;
        tags.append({QStringLiteral("FECHA"), QStringLiteral("FECHA")});
        db::rebuildIndex(DirDatos, nombre, tags);
    } catch (const db::EngineError &) {
        // In use elsewhere, or an index to repair first: the table stays usable without the tag.
    }
}

} // namespace

TDM1::TDM1()
{
    Enlace = EnlaceTallasLotes();
    Preparar(TablaEntSal, "ARTICULO.DBF", "CODIGO");
    Preparar(TablaTyC, "TALLASYC.dbf", "CTC");
    Preparar(TablaTrz, "TRAZABIL.DBF", "CODIGO");
    Preparar(TablaCon, nullptr, "RFALIN");
    Preparar(TablaDoc, nullptr, "NUMERO");
    Preparar(TablaPla, nullptr, "REFERENCIA");
    Preparar(TablaCP, nullptr, "NOMBREF");
    Preparar(TablaEmp, "EMPRESA.DBF", "CODIGO");

    TablaCon.addCalculatedField(QStringLiteral("IMPORTE"), db::FieldType::Float, 20, 5);
    TablaCon.addCalculatedField(QStringLiteral("TALLA"), db::FieldType::Character, 20);
    TablaCon.addCalculatedField(QStringLiteral("COLOR"), db::FieldType::Character, 20);
    TablaCon.setOnCalcFields([this](db::Table &t) { TablaConCalcFields(t); });
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        foco_ = QObject::connect(app, &QApplication::focusChanged, app,
                                 [this] { MostrarAyudaTeclado(); });
}

TDM1::~TDM1() { QObject::disconnect(foco_); }

void TDM1::MostrarAyudaTeclado()
{
    QWidget *control = QApplication::focusWidget();
    if (!control)
        return;
    QWidget *forma = FormaDe(control);
    if (!forma || !forma->isVisible())
        return;
    // The form's own bar, not one of a form inside it.
    for (TBarraDeEstado *barra :
         forma->findChildren<TBarraDeEstado *>(QStringLiteral("BarraDeEstado1"))) {
        if (FormaDe(barra) == forma) {
            barra->setTextoAyuda(TextoAyudaTeclado(control));
            return;
        }
    }
}

bool TDM1::PrepararTablasActividad(bool SinAviso)
{
    bool creada = false;
    bool lineasCreadas = false;
    for (const TablaActividad &t : TablasActividad) {
        creada = CrearTablaSiFalta(QString::fromLatin1(t.base) + DigitoActividad, SinAviso,
                                   QString::fromUtf8(t.nombreAMostrar));
        if (qstrcmp(t.base, "CONTENI") == 0)
            lineasCreadas = creada;
        if (qstrcmp(t.base, "PLAZOS") == 0 && !creada)
            AgregarEtiquetaFechaPlazos();
    }
    // A lines table comes from the template without the key fields, whichever the activity: the
    // first activity's too, when its table was lost after the feature was switched on.
    if (lineasCreadas && (UsarTallasOColores || UsarTrazabilidad)) {
        db::Table lineas;
        lineas.setDatabaseName(DirDatos);
        lineas.setTableName(QStringLiteral("CONTENI") + DigitoActividad + QStringLiteral(".DBF"));
        if (UsarTallasOColores)
            Requerido(Enlace.AgregarCampoCTC, "AgregarCampoCTC")(lineas);
        else
            Requerido(Enlace.AgregarCamposLote, "AgregarCamposLote")(lineas);
    }
    return creada;
}

void TDM1::TablaConCalcFields(db::Table &tabla)
{
    db::Field &importe = tabla.fieldByName(QStringLiteral("IMPORTE"));
    db::Field &talla = tabla.fieldByName(QStringLiteral("TALLA"));
    db::Field &color = tabla.fieldByName(QStringLiteral("COLOR"));
    if (tabla.fieldByName(QStringLiteral("COMENTARIO")).asBoolean()) {
        importe.clear();
        talla.clear();
        color.clear();
        return;
    }
    const double cantidad = tabla.fieldByName(QStringLiteral("CANTIDAD")).asFloat();
    const double precio = tabla.fieldByName(QStringLiteral("PRECIO")).asFloat();
    const double descuento = tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat();
    const TMoneda moneda = MonedaDeEuro(tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    importe.setAsFloat(RedondearImporte(moneda, (1 - descuento / 100) * (cantidad * precio)));

    talla.clear();
    color.clear();
    if (UsarTallasOColores) {
        const QString clave =
            Requerido(Enlace.AjustarCTC, "AjustarCTC")(TextoSiExiste(tabla, QStringLiteral("CTC")));
        if (UsarTallas) {
            const QString codigoTalla = clave.mid(14, 4);
            if (codigoTalla != QStringLiteral("####"))
                talla.setAsString(codigoTalla.trimmed());
        }
        if (UsarColores) {
            const QString codigoColor = clave.mid(18, 7);
            if (codigoColor != QStringLiteral("#######"))
                color.setAsString(Requerido(Enlace.NombreColor, "NombreColor")(codigoColor));
        }
    } else if (UsarTrazabilidad) {
        talla.setAsString(TextoSiExiste(tabla, QStringLiteral("LOTE")));
        const db::Field *caducidad = tabla.findField(QStringLiteral("CADUCIDAD"));
        if (caducidad && !caducidad->isNull())
            color.setAsString(FechaATexto(caducidad->asDate()));
    }
}

TPrestamoTabla::TPrestamoTabla(db::Table &tabla)
        : tabla_(tabla), carpeta_(tabla.databaseName()), nombre_(tabla.tableName()),
          indice_(tabla.indexName()), filtro_(tabla.filter()), filtrado_(tabla.filtered()),
          soloLectura_(tabla.isReadOnly()), exclusiva_(tabla.exclusive())
{
    if (tabla.isOpen())
        throw std::logic_error("TPrestamoTabla: the table is already borrowed");
}

TPrestamoTabla::~TPrestamoTabla()
{
    try {
        tabla_.close();
        tabla_.setFiltered(false);
        tabla_.setFilter(filtro_);
        tabla_.setFiltered(filtrado_);
        tabla_.setIndexName(indice_);
        tabla_.setDatabaseName(carpeta_);
        tabla_.setTableName(nombre_);
        tabla_.setReadOnly(soloLectura_);
        tabla_.setExclusive(exclusiva_);
        tabla_.setBeforePost({});
        tabla_.setAfterPost({});
        tabla_.setOnCalcFields({});
    } catch (...) {
        // A closed table takes every one of these; nothing is left to undo.
    }
}
