// A test company for the document store: its articles (with sizes and colours, with batches or
// with neither), the activity's document tables, and whole documents stored and deleted the way
// the editors do (header under its network lock, lines, stock and instalments in one group).
// Used by the tests and by the worker processes; needs no test framework.
#pragma once

#include "documents/estructuras.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/ficheros.h"
#include "core/fechas.h"
#include "core/numeracion.h"
#include "core/textos.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace docprueba {

enum Modo { Ninguno, Tallas, Lotes };

inline const char *NombreModo(Modo m)
{
    return m == Tallas ? "tallas" : m == Lotes ? "lotes" : "ninguno";
}

// The company options and the lines grid's columns of the mode.
inline void Configurar(Modo m)
{
    UsarTallas = UsarColores = UsarTallasOColores = m == Tallas;
    UsarTrazabilidad = m == Lotes;
    if (m == Ninguno) {
        ColTallaLote = ColColorCaducidad = -1;
        ColCantidad = 3, ColPrecio = 4, ColDescuento = 5, ColIVA = 6;
    } else {
        ColTallaLote = 3, ColColorCaducidad = 4;
        ColCantidad = 5, ColPrecio = 6, ColDescuento = 7, ColIVA = 8;
    }
}

struct Inicial {
    const char *codigo;
    const char *clave; // size and colour ("M   0FF0000"), or batch
    const char *caducidad;
    double existencias;
};
inline const QList<Inicial> &Iniciales(Modo m)
{
    static const QList<Inicial> tallas = {{"ART1", "M   0FF0000", "", 10},
                                          {"ART1", "L   0FF0000", "", 4},
                                          {"ART2", "XL  00000FF", "", 5}};
    static const QList<Inicial> lotes = {{"ART1", "L1", "01/03/2030", 10},
                                         {"ART1", "L2", "01/06/2030", 4},
                                         {"ART2", "B7", "01/01/2031", 5}};
    static const QList<Inicial> ninguno = {{"ART1", "", "", 14}, {"ART2", "", "", 5}};
    return m == Tallas ? tallas : m == Lotes ? lotes : ninguno;
}

inline void AbrirEn(db::Table &t, const QString &nombre, const QString &indice)
{
    t.setDatabaseName(DirDatos);
    t.setTableName(nombre);
    t.setIndexName(indice);
    t.open();
}

// Articles ART1 and ART2 with their rows, and the activity's document tables.
inline void CrearTablas(Modo m)
{
    Configurar(m);
    for (const char *t : {"ARTICULO", "TALLASYC", "TRAZABIL"})
        CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
    for (const char *codigo : {"ART1", "ART2"}) {
        double total = 0;
        for (const Inicial &i : Iniciales(m))
            if (QString::fromLatin1(i.codigo) == QString::fromLatin1(codigo))
                total += i.existencias;
        db::Table t;
        AbrirEn(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(codigo));
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(total);
        t.post();
    }
    for (const Inicial &i : Iniciales(m)) {
        if (m == Ninguno)
            break;
        db::Table t;
        if (m == Tallas) {
            AbrirEn(t, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
            t.append();
            t.fieldByName(QStringLiteral("CTC"))
                .setAsString(AjustarAncho(QString::fromLatin1(i.codigo), 14) +
                             QString::fromLatin1(i.clave));
        } else {
            AbrirEn(t, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(i.codigo));
            t.fieldByName(QStringLiteral("LOTE")).setAsString(QString::fromLatin1(i.clave));
            t.fieldByName(QStringLiteral("CADUCIDAD"))
                .setAsDate(TextoAFecha(QString::fromLatin1(i.caducidad)));
        }
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(i.existencias);
        t.post();
    }
    for (int tipo = 0; tipo < NumeroTiposDocumento; ++tipo)
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tipo), u'1'));
    db::TableLayout contenido = EstructuraDeActividad(EstructuraCONTENI(), u'1');
    if (m == Lotes)
        contenido.fields += {{QStringLiteral("LOTE"), db::FieldType::Character, 10, 0},
                             {QStringLiteral("CADUCIDAD"), db::FieldType::Date, 8, 0}};
    else if (m == Tallas)
        contenido.fields += {{QStringLiteral("CTC"), db::FieldType::Character, 25, 0}};
    db::createTable(DirDatos, contenido);
    db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), u'1'));
}

// One line as typed: code, description, size or batch, colour or expiry, and the four numbers.
struct Linea {
    QString codigo, concepto, clave, caducidadOColor, cantidad, precio, descuento, iva;
};

inline TFilasTexto Filas(const QList<Linea> &lineas)
{
    TFilasTexto filas;
    for (const Linea &l : lineas) {
        QStringList celdas(ColIVA + 1);
        celdas[1] = l.codigo;
        celdas[2] = l.concepto;
        if (ColTallaLote >= 0) {
            celdas[ColTallaLote] = l.clave;
            celdas[ColColorCaducidad] = l.caducidadOColor;
        }
        celdas[ColCantidad] = l.cantidad;
        celdas[ColPrecio] = l.precio;
        celdas[ColDescuento] = l.descuento;
        celdas[ColIVA] = l.iva;
        filas.append(celdas);
    }
    return filas;
}

// Stores a document of the kind as its editor does: the header (a new one when `anterior` is
// empty, else the stored one, its number changed to `propuesto`), its lines and instalments, in
// one group under the header table's network lock. `antes`, when given, runs inside the group
// after the header's post (a test's chance to fail). Returns the number it was stored under.
inline QString Guardar(int tipo, const QString &propuesto, const QString &anterior,
                       const TFilasTexto &filas, const TFilasPlazos &plazos,
                       const QDate &fecha = QDate(2026, 3, 14),
                       const std::function<void()> &antes = {})
{
    const TTipoDocumento &t = TipoDocumento(tipo);
    TEdTable cab;
    cab.setDatabaseName(DirDatos);
    cab.setTableName(TablaCabecera(tipo));
    cab.setIndexName(QStringLiteral("NUMERO"));
    cab.open();
    FiltrarSerie(cab, propuesto.left(3));
    db::Table lineas, tplazos;
    TGrabacionDocumento grabacion(cab);
    if (anterior.isEmpty()) {
        cab.append();
    } else {
        cab.setFiltered(false);
        if (!cab.findKey({AjustarAncho(anterior, 10)}))
            throw EQuantoria(QStringLiteral("No existe ") + anterior);
        EditarConEspera(cab);
    }
    cab.fieldByName(QStringLiteral("NUMERO")).setAsString(propuesto);
    cab.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    if (db::Field *f = cab.findField(QStringLiteral("NOMBREF")))
        f->setAsString(QStringLiteral("L%1 P%2").arg(filas.size()).arg(plazos.size()));
    cab.post();
    const QString numero = cab.fieldByName(QStringLiteral("NUMERO")).asString();
    if (antes)
        antes();
    GuardarLineasDocumento(lineas, filas, true, fecha, numero, anterior, t.Letra,
                           t.Stock != ssNinguno, true, false);
    if (tipo != tdMostrador)
        GuardarPlazosDocumento(tplazos, plazos, true, numero, anterior, t.Letra);
    grabacion.Confirmar();
    return numero;
}

// Deletes a stored document as its editor does: lines (their stock undone), instalments and
// header in one group under the header table's network lock.
inline void Borrar(int tipo, const QString &numero)
{
    const TTipoDocumento &t = TipoDocumento(tipo);
    db::Table cab, lineas, plazos;
    cab.setDatabaseName(DirDatos);
    cab.setTableName(TablaCabecera(tipo));
    cab.setIndexName(QStringLiteral("NUMERO"));
    cab.open();
    TGrabacionDocumento grabacion(cab);
    if (!cab.findKey({AjustarAncho(numero, 10)}))
        throw EQuantoria(QStringLiteral("No existe ") + numero);
    BorrarLineasDocumento(lineas, t.Letra, numero);
    BorrarPlazosDocumento(plazos, t.Letra, numero);
    BorrarConEspera(cab);
    grabacion.Confirmar();
}

// The folder's files copied over another folder's, whose own files go first (what a killed run
// left, its journal included, goes with them).
inline void CopiarCarpeta(const QString &desde, const QString &hacia)
{
    QDir().mkpath(hacia);
    for (const QFileInfo &f : QDir(hacia).entryInfoList(QDir::Files))
        QFile::remove(f.filePath());
    for (const QFileInfo &f : QDir(desde).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), hacia + u'/' + f.fileName());
}

} // namespace docprueba
