// Checks of a test company's document tables as python3-dbfread reads them: each article's stock
// against the stored lines, and every document whole.
#pragma once

#include "dbfread.h"
#include "documentos_prueba.h"

#include "core/tallasycolores.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace docprueba {

inline QJsonArray Tabla(const QString &nombre) { return dbfread::Leer(DirDatos, nombre); }

// The dbfread records of CONTENI1 whose RFALIN begins with the prefix, in record order.
inline QList<QJsonObject> LineasDe(const QJsonArray &conteni, const QString &prefijo)
{
    QList<QJsonObject> r;
    for (const QJsonValue &v : conteni)
        if (v.toObject()[QStringLiteral("RFALIN")].toString().startsWith(prefijo.trimmed()) &&
            AjustarAncho(v.toObject()[QStringLiteral("RFALIN")].toString(), 11) == prefijo)
            r.append(v.toObject());
    return r;
}

inline QList<QJsonObject> PlazosDe(const QJsonArray &plazos, const QString &referencia)
{
    QList<QJsonObject> r;
    for (const QJsonValue &v : plazos)
        if (v.toObject()[QStringLiteral("REFERENCIA")].toString() == referencia)
            r.append(v.toObject());
    return r;
}

// Every article's STOCK, and every size-and-colour or batch row's, is its starting stock moved by
// exactly the stored lines that count for stock (D and G in, the rest out), all read by dbfread.
inline void ComprobarStock(Modo m)
{
    QMap<QString, double> articulos, claves;
    for (const Inicial &i : Iniciales(m)) {
        articulos[QString::fromLatin1(i.codigo)] += i.existencias;
        if (m != Ninguno)
            claves[QString::fromLatin1(i.codigo) + u'|' + QString::fromLatin1(i.clave)] +=
                i.existencias;
    }
    // A line of a code that no article has moves nothing.
    QSet<QString> existentes;
    for (const QJsonValue &v : Tabla(QStringLiteral("ARTICULO")))
        existentes.insert(v.toObject()[QStringLiteral("CODIGO")].toString());
    for (const QJsonValue &v : Tabla(QStringLiteral("CONTENI1"))) {
        const QJsonObject l = v.toObject();
        const QString codigo = l[QStringLiteral("CODIGO")].toString();
        if (!l[QStringLiteral("VALESTOCK")].toBool() || l[QStringLiteral("COMENTARIO")].toBool() ||
            !existentes.contains(codigo))
            continue;
        const QString rfalin = l[QStringLiteral("RFALIN")].toString();
        const double q =
            l[QStringLiteral("CANTIDAD")].toDouble() * (LetraDeEntrada(rfalin.at(0)) ? 1 : -1);
        articulos[codigo] += q;
        if (m == Tallas)
            claves[codigo + u'|' + AjustarCTC(l[QStringLiteral("CTC")].toString()).mid(14)] += q;
        else if (m == Lotes)
            claves[codigo + u'|' + l[QStringLiteral("LOTE")].toString()] += q;
    }
    for (const QJsonValue &v : Tabla(QStringLiteral("ARTICULO"))) {
        const QJsonObject a = v.toObject();
        const QString codigo = a[QStringLiteral("CODIGO")].toString();
        EXPECT_DOUBLE_EQ(a[QStringLiteral("STOCK")].toDouble(), articulos.value(codigo))
            << codigo.toStdString();
    }
    QMap<QString, double> filas;
    if (m == Tallas)
        for (const QJsonValue &v : Tabla(QStringLiteral("TALLASYC"))) {
            const QString ctc = AjustarCTC(v.toObject()[QStringLiteral("CTC")].toString());
            filas[ctc.left(14).trimmed() + u'|' + ctc.mid(14)] +=
                v.toObject()[QStringLiteral("STOCK")].toDouble();
        }
    if (m == Lotes)
        for (const QJsonValue &v : Tabla(QStringLiteral("TRAZABIL")))
            filas[v.toObject()[QStringLiteral("CODIGO")].toString() + u'|' +
                  v.toObject()[QStringLiteral("LOTE")].toString()] +=
                v.toObject()[QStringLiteral("STOCK")].toDouble();
    for (auto it = claves.cbegin(); it != claves.cend(); ++it)
        EXPECT_DOUBLE_EQ(filas.value(it.key()), it.value()) << it.key().toStdString();
}

// Every header's lines and instalments are the ones it was stored with (its NOMBREF says "Ln Pm"),
// and no line or instalment belongs to a header that is not there. Headers of `tipos` only.
inline void ComprobarEnteros(const QList<int> &tipos)
{
    const QJsonArray conteni = Tabla(QStringLiteral("CONTENI1"));
    const QJsonArray plazos = Tabla(QStringLiteral("PLAZOS1"));
    QSet<QString> prefijos, referencias;
    for (int tipo : tipos) {
        const TTipoDocumento &t = TipoDocumento(tipo);
        QSet<QString> numeros;
        for (const QJsonValue &v : Tabla(t.Base + u'1')) {
            const QJsonObject c = v.toObject();
            const QString numero = c[QStringLiteral("NUMERO")].toString();
            EXPECT_FALSE(numeros.contains(numero)) << "two headers " << numero.toStdString();
            numeros.insert(numero);
            const QString esperado = c[QStringLiteral("NOMBREF")].toString();
            const QString prefijo = PrefijoLineas(t.Letra, numero);
            const QString referencia = ReferenciaPlazos(t.Letra, numero);
            prefijos.insert(prefijo);
            referencias.insert(referencia);
            const int l = int(LineasDe(conteni, prefijo).size());
            const int p = int(PlazosDe(plazos, referencia).size());
            EXPECT_EQ(QStringLiteral("L%1 P%2").arg(l).arg(tipo == tdMostrador ? 0 : p), esperado)
                << t.Base.toStdString() << " " << numero.toStdString();
        }
    }
    for (const QJsonValue &v : conteni)
        EXPECT_TRUE(
            prefijos.contains(AjustarAncho(v.toObject()[QStringLiteral("RFALIN")].toString(), 11)))
            << "line without header "
            << v.toObject()[QStringLiteral("RFALIN")].toString().toStdString();
    for (const QJsonValue &v : plazos)
        EXPECT_TRUE(referencias.contains(v.toObject()[QStringLiteral("REFERENCIA")].toString()))
            << "instalment without header "
            << v.toObject()[QStringLiteral("REFERENCIA")].toString().toStdString();
}

} // namespace docprueba
