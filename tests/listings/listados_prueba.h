// A company of the listings' tests: every document table of activity 1, the lines, the articles
// and the agents, written directly; and a reader of a published listing's rows.
#pragma once

#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/listado.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <ostream>

// Readable texts in the tests' failures.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace lpruebas {

class Empresa {
public:
    Empresa()
    {
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraALBARAN(), EstructuraPRESUPU(),
              EstructuraPEDIDOS(), EstructuraMOSTRAD(), EstructuraCONTENI()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
        db::createTable(DirDatos, EstructuraARTICULO());
        db::createTable(DirDatos, EstructuraAGENTE());
    }

    // Appends a row: each value by its type (text, number, logical, date).
    static void Escribir(const QString &tabla, const QVariantMap &campos)
    {
        db::Table t;
        t.open(DirDatos, tabla);
        t.append();
        for (auto i = campos.begin(); i != campos.end(); ++i) {
            db::Field &f = t.fieldByName(i.key());
            switch (i.value().typeId()) {
            case QMetaType::Bool:
                f.setAsBoolean(i.value().toBool());
                break;
            case QMetaType::QDate:
                f.setAsDate(i.value().toDate());
                break;
            case QMetaType::Double:
            case QMetaType::Int:
                f.setAsFloat(i.value().toDouble());
                break;
            default:
                f.setAsString(i.value().toString());
            }
        }
        t.post();
    }
    // A header with one VAT group: the series and number as NUMERO, in euros unless given.
    static void Cabecera(const QString &tabla, const QString &numero, const QDate &fecha,
                         const QString &nombre, double base, double iva, QVariantMap resto = {})
    {
        resto.insert(QStringLiteral("NUMERO"), numero);
        resto.insert(QStringLiteral("FECHA"), fecha);
        if (!tabla.startsWith(QLatin1String("MOSTRAD")))
            resto.insert(QStringLiteral("NOMBREF"), nombre);
        resto.insert(QStringLiteral("BASE1"), base);
        resto.insert(QStringLiteral("IVA1"), iva);
        if (!resto.contains(QStringLiteral("EURO")))
            resto.insert(QStringLiteral("EURO"), true);
        Escribir(tabla, resto);
    }
};

// The rows of a published page's data table, each as its cells' texts (tags removed, "&nbsp;"
// as empty), the first cell the row's ID ("g" for a grey row, "nfam" for a family title) or "".
// The title block is left out.
inline QList<QStringList> Filas(const QStringList &lineas)
{
    QList<QStringList> filas;
    const QString html = lineas.join(QStringLiteral("\n"));
    const qsizetype inicio = html.indexOf(QLatin1String("<HR COLOR=BLACK WIDTH=100% SIZE=4>"));
    static const QRegularExpression fila(QStringLiteral("<TR(?: ID=(\\w+))?>(.*?)</TR>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression celda(QStringLiteral("<T[DH][^>]*>(.*?)</T[DH]>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression etiqueta(QStringLiteral("<[^>]*>"));
    for (auto m = fila.globalMatch(html, inicio); m.hasNext();) {
        const auto f = m.next();
        QStringList celdas{f.captured(1)};
        for (auto c = celda.globalMatch(f.captured(2)); c.hasNext();) {
            QString t = c.next().captured(1);
            t.remove(etiqueta);
            t.replace(QLatin1String("&nbsp;"), QString())
                .replace(QLatin1String("&lt;"), QStringLiteral("<"));
            celdas << t;
        }
        if (celdas.size() > 2) // spacer rows have one empty cell
            filas << celdas;
    }
    return filas;
}

// The listing published: its rows (Filas).
inline QList<QStringList> Publicado(TListado &listado)
{
    QStringList lineas;
    listado.Publicar(lineas);
    return Filas(lineas);
}

} // namespace lpruebas
