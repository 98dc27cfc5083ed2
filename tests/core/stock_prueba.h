// Stock tables of a test company: articles with their size-and-colour or batch rows put in and
// read back, and the check that every article's rows add up to its STOCK.
#pragma once

#include "core/decimal.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/mensajes.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "tests/comun/captura_mensajes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace stock {

// The company's stock break-down as its options set it: 1 sizes, 2 colours, 4 batches (summed);
// two colours listed, blue and red.
inline void FijarModo(int modo)
{
    UsarTallas = modo & 1;
    UsarColores = modo & 2;
    UsarTallasOColores = UsarTallas || UsarColores;
    UsarTrazabilidad = modo & 4;
    ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
}

// Creates ARTICULO, TALLASYC and TRAZABIL in DirDatos from the templates.
inline void CrearTablas()
{
    for (const char *t : {"ARTICULO", "TALLASYC", "TRAZABIL"})
        CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
}

inline void Abrir(db::Table &t, const QString &nombre, const QString &indice)
{
    t.setDatabaseName(DirDatos);
    t.setTableName(nombre);
    t.setIndexName(indice);
    t.open();
}

struct Precios {
    double compra = 0, margen1 = 0, venta1 = 0, margen2 = 0, venta2 = 0, margen3 = 0, venta3 = 0;
    bool ivaIncluido = false;
};

inline void Articulo(const QString &codigo, double existencias, const Precios &p = {})
{
    db::Table t;
    Abrir(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
    t.fieldByName(QStringLiteral("STOCK")).setAsFloat(existencias);
    t.fieldByName(QStringLiteral("COMPRA")).setAsFloat(p.compra);
    t.fieldByName(QStringLiteral("MARGEN1")).setAsFloat(p.margen1);
    t.fieldByName(QStringLiteral("VENTA1")).setAsFloat(p.venta1);
    t.fieldByName(QStringLiteral("MARGEN2")).setAsFloat(p.margen2);
    t.fieldByName(QStringLiteral("VENTA2")).setAsFloat(p.venta2);
    t.fieldByName(QStringLiteral("MARGEN3")).setAsFloat(p.margen3);
    t.fieldByName(QStringLiteral("VENTA3")).setAsFloat(p.venta3);
    t.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(p.ivaIncluido);
    t.post();
}

// A TALLASYC row of the article: size and colour as 11 characters ("M   0FF0000"; blank: plain).
inline void FilaTyC(const QString &codigo, const QString &tallaColor, double existencias,
                    double minimo = 0)
{
    db::Table t;
    Abrir(t, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    t.append();
    t.fieldByName(QStringLiteral("CTC")).setAsString(AjustarAncho(codigo, 14) + tallaColor);
    t.fieldByName(QStringLiteral("STOCK")).setAsFloat(existencias);
    t.fieldByName(QStringLiteral("STOCKMIN")).setAsFloat(minimo);
    t.post();
}

inline void FilaTrz(const QString &codigo, const QString &lote, const QDate &caducidad,
                    double existencias)
{
    db::Table t;
    Abrir(t, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
    t.fieldByName(QStringLiteral("LOTE")).setAsString(lote);
    t.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(caducidad);
    t.fieldByName(QStringLiteral("STOCK")).setAsFloat(existencias);
    t.post();
}

// Sets an existing article's stock (only the article's field).
inline void FijarExistencias(const QString &codigo, double existencias)
{
    db::Table t;
    Abrir(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    if (!t.findKey({codigo}))
        return;
    t.edit();
    t.fieldByName(QStringLiteral("STOCK")).setAsFloat(existencias);
    t.post();
}

inline QString Campo(const QString &codigo, const QString &campo)
{
    db::Table t;
    Abrir(t, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    if (!t.findKey({codigo}))
        return QStringLiteral("(no existe)");
    return t.fieldByName(campo).asString();
}

inline QString Existencias(const QString &codigo) { return Campo(codigo, QStringLiteral("STOCK")); }

// The article's TALLASYC rows in key order, each "size+colour=stock" ("M   0FF0000=5").
inline QStringList FilasTyC(const QString &codigo)
{
    QStringList filas;
    db::Table t;
    Abrir(t, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    const QString articulo = AjustarAncho(codigo, 14);
    for (t.findNearest({articulo}); !t.eof(); t.next()) {
        const QString ctc = AjustarCTC(t.fieldByName(QStringLiteral("CTC")).asString());
        if (ctc.left(14) != articulo)
            break;
        filas.append(ctc.mid(14) + u'=' + t.fieldByName(QStringLiteral("STOCK")).asString());
    }
    return filas;
}

// The article's TRAZABIL rows in index order, each "batch dd/mm/yyyy=stock".
inline QStringList FilasTrz(const QString &codigo)
{
    QStringList filas;
    db::Table t;
    Abrir(t, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
    if (!t.findKey({codigo}))
        return filas;
    for (; !t.eof() && t.fieldByName(QStringLiteral("CODIGO")).asString() == codigo; t.next())
        filas.append(t.fieldByName(QStringLiteral("LOTE")).asString() + u' ' +
                     t.fieldByName(QStringLiteral("CADUCIDAD")).asString() + u'=' +
                     t.fieldByName(QStringLiteral("STOCK")).asString());
    return filas;
}

// Every article whose rows (in TALLASYC or TRAZABIL) do not add up to its STOCK, as
// "CODE: STOCK x, rows y"; empty when all do (an article without rows counts as adding up).
inline QStringList FilasQueNoSuman()
{
    QStringList malas;
    db::Table art, tyc, trz;
    Abrir(art, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    Abrir(tyc, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    Abrir(trz, QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"));
    for (art.first(); !art.eof(); art.next()) {
        const QString codigo = art.fieldByName(QStringLiteral("CODIGO")).asString();
        const TDecimal existencias =
            TDecimal::DeTexto(art.fieldByName(QStringLiteral("STOCK")).asString());
        TDecimal suma;
        int filas = 0;
        const QString articulo = AjustarAncho(codigo, 14);
        for (tyc.findNearest({articulo}); !tyc.eof(); tyc.next()) {
            if (AjustarCTC(tyc.fieldByName(QStringLiteral("CTC")).asString()).left(14) != articulo)
                break;
            suma += TDecimal::DeTexto(tyc.fieldByName(QStringLiteral("STOCK")).asString());
            ++filas;
        }
        if (trz.findKey({codigo}))
            for (; !trz.eof() && trz.fieldByName(QStringLiteral("CODIGO")).asString() == codigo;
                 trz.next()) {
                suma += TDecimal::DeTexto(trz.fieldByName(QStringLiteral("STOCK")).asString());
                ++filas;
            }
        if (filas > 0 && suma != existencias)
            malas.append(QStringLiteral("%1: STOCK %2, rows %3")
                             .arg(codigo, existencias.Texto(), suma.Texto()));
    }
    return malas;
}

// Answers every question with "&Sí" or "&No" as told and every other box with "Aceptar", and
// keeps the boxes.
class CapturaPreguntas : public pruebas::CapturaMensajes {
public:
    explicit CapturaPreguntas(bool si) : CapturaPreguntas([si] { return si; }) {}
    explicit CapturaPreguntas(std::function<bool()> si)
            : pruebas::CapturaMensajes([si](const PeticionMensaje &p) {
                  return p.tipo == mtConfirmation ? (si() ? mrYes : mrNo) : mrOk;
              })
    {
    }
};

} // namespace stock
