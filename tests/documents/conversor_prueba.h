// Source documents for the conversion tests, stored as their editors store them (header, lines
// with their stock, instalments in one group), then given the party, terms and figures a case
// needs; and readers of what a conversion wrote.
#pragma once

#include "documentos_prueba.h"

#include "documents/comundoc.h"
#include "documents/conversor.h"
#include "documents/tiposdocumento.h"
#include "documents/totales.h"

#include "core/comun.h"
#include "core/errores.h"

#include "platform/db/table.h"

#include <QDate>
#include <QString>

namespace convprueba {

using docprueba::Linea;

struct Fuente {
    int tipo = tdAlbaranes;
    QString numero;
    QString nombre = QStringLiteral("Cliente Uno");
    QList<Linea> lineas;
    QString formaPago = {};
    bool euro = true;
    QDate fecha = QDate(2026, 3, 10);
    double descuento = 0;
    bool ivaIncluido = false;
    double retencion = 0;
    // PENDIENTE: the document's total when negative.
    double pendiente = -1;
    bool facturado = false;
};

inline Linea L(const char *codigo, const char *cantidad, const char *precio, const char *iva = "21",
               const char *concepto = nullptr)
{
    return {QString::fromLatin1(codigo),
            concepto ? QString::fromUtf8(concepto)
                     : QStringLiteral("Artículo ") + QString::fromLatin1(codigo),
            {},
            {},
            QString::fromLatin1(cantidad),
            QString::fromLatin1(precio),
            QStringLiteral("0"),
            QString::fromLatin1(iva)};
}
inline Linea Comentario(const char *texto)
{
    return {QString(), QString::fromUtf8(texto), {}, {}, {}, {}, {}, {}};
}

// Stores the source and gives its header the case's fields; returns its NUMERO.
inline QString Crear(const Fuente &f)
{
    const QString numero =
        docprueba::Guardar(f.tipo, f.numero, QString(), docprueba::Filas(f.lineas), {}, f.fecha);
    db::Table c;
    c.open(DirDatos, TablaCabecera(f.tipo), QStringLiteral("NUMERO"));
    if (!c.findKey({AjustarAncho(numero, 10)}))
        throw EQuantoria(QStringLiteral("No existe ") + numero);
    TOpcionesTotales o;
    o.Moneda = f.euro ? moEuros : moPesetas;
    o.Descuento = f.descuento;
    o.IVAIncluido = f.ivaIncluido;
    o.Retiene = f.retencion != 0;
    o.Retencion = f.retencion;
    QList<TLineaTotales> lineas;
    for (const Linea &l : f.lineas)
        lineas.append({l.cantidad, l.precio, l.descuento, l.iva});
    TCalculoTotales calculo;
    calculo.Opciones = o;
    // A source needing a fourth rate cannot be computed: its header keeps no figures.
    const bool calculable = CalcularTotales(lineas, o).Almacenable();
    const double total = calculable ? calculo.Calcula(lineas).Total : 0;
    c.edit();
    c.fieldByName(QStringLiteral("NOMBREF")).setAsString(f.nombre);
    c.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(f.formaPago);
    c.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(f.descuento);
    c.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(f.ivaIncluido);
    c.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false);
    c.fieldByName(QStringLiteral("RETENCION")).setAsFloat(f.retencion);
    c.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(f.fecha);
    if (db::Field *campo = c.findField(QStringLiteral("FACTURADO")))
        campo->setAsBoolean(f.facturado);
    if (calculable)
        calculo.GuardarDatosContables(c, f.pendiente < 0 ? total : f.pendiente);
    c.post();
    return numero;
}

// A header's field as text (asString), the record found by NUMERO.
inline QString Campo(int tipo, const QString &numero, const char *campo)
{
    db::Table c;
    c.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    if (!c.findKey({AjustarAncho(numero, 10)}))
        return QStringLiteral("<sin documento>");
    return c.fieldByName(QString::fromLatin1(campo)).asString();
}

inline bool Facturado(int tipo, const QString &numero)
{
    return Campo(tipo, numero, "FACTURADO") == QStringLiteral("True");
}

inline QList<TLineaDocumento> LineasDe(int tipo, const QString &numero)
{
    db::Table l;
    l.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    return LeerLineas(l, TipoDocumento(tipo).Letra, numero);
}

// The lines as "CODIGO|CONCEPTO|CANTIDAD|PRECIO|IVA|VALESTOCK".
inline QStringList Resumen(const QList<TLineaDocumento> &lineas)
{
    QStringList r;
    for (const TLineaDocumento &l : lineas)
        r << QStringList{l.Codigo,   l.Concepto,
                         l.Cantidad, l.Precio,
                         l.IVA,      l.ValeStock ? QStringLiteral("S") : QStringLiteral("N")}
                 .join(u'|');
    return r;
}

// The instalments as "TIPO|dd/mm/yyyy|CONCEPTO|IMPORTE".
inline QStringList Plazos(int tipo, const QString &numero)
{
    db::Table p;
    p.open(DirDatos, TablaPlazos(), QStringLiteral("REFERENCIA"), db::Table::Access::ReadOnly);
    QStringList r;
    for (const TFilaPlazo &f : CargarPlazosDocumento(p, TipoDocumento(tipo).Letra, numero))
        r << QStringList{f.Marca.trimmed(), f.Fecha, f.Concepto.trimmed(), f.Importe}.join(u'|');
    return r;
}

// Every NUMERO of a header table.
inline QStringList Numeros(int tipo)
{
    db::Table c;
    c.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    QStringList r;
    for (c.first(); !c.eof(); c.next())
        r << c.fieldByName(QStringLiteral("NUMERO")).asString();
    return r;
}

} // namespace convprueba
