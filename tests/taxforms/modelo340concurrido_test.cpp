// Form 340 of a busy year, every month and quarter with tickets on and off and the capital goods
// in the last quarter and month, against the records computed apart by a script over
// python3-dbfread in whole cents.
#include "core/basico.h"
#include "core/series.h"
#include "taxforms/common/comun.h"
#include "taxforms/zareroz/modelo340.h"
#include "tests/taxforms/empresa340.h"
#include "tests/treasury/ano_concurrido.h"

#include <QJsonArray>

#include <cmath>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The numbers and tax numbers the generator leaves blank: series and general numbers, Spanish,
// EU and counter-sale parties.
void CompletarNumeros()
{
    const QStringList nifs = {QStringLiteral("B12345678"), QStringLiteral("12345678Z"),
                              QStringLiteral("FR12345678901"), QStringLiteral("-"),
                              QStringLiteral("DE 123.456.789")};
    for (const char *nombre : {"INGRESO1", "GASTOS1", "MOSTRAD1"}) {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(nombre));
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n) {
            t.edit();
            t.fieldByName(QStringLiteral("NUMERO"))
                .setAsString((n % 3 == 0 ? QStringLiteral("A  ") : QStringLiteral("   ")) +
                             RellenarCeros(QString::number(n + 1), 7));
            if (t.fieldExists(QStringLiteral("CIF")))
                t.fieldByName(QStringLiteral("CIF")).setAsString(nifs[n % nifs.size()]);
            if (t.fieldExists(QStringLiteral("FECHAOPERA")) && n % 2 == 0)
                t.fieldByName(QStringLiteral("FECHAOPERA"))
                    .setAsDate(t.fieldByName(QStringLiteral("FECHA")).asDate().addDays(-1));
            t.post();
        }
    }
}

// The goods' invoices (the general series as a bare number, another series as "A/" and the
// number) and their schedules in both stored forms, some without an entry for the year, some in
// pesetas, some disposed of in the year; the generator leaves them blank.
void CompletarBienes(int ano)
{
    QStringList numeros;
    {
        db::Table g;
        g.open(DirDatos, QStringLiteral("GASTOS1"), QString(), db::Table::Access::ReadOnly);
        for (g.first(); !g.eof(); g.next())
            numeros << g.fieldByName(QStringLiteral("NUMERO")).asString();
    }
    db::Table b;
    b.open(DirDatos, QStringLiteral("BIENES1"));
    int n = 0;
    for (b.first(); !b.eof(); b.next(), ++n) {
        const bool euro = n % 5 != 4;
        const QString a = QString::number(ano);
        const QString ant = QString::number(ano - 1);
        QString linea;
        switch (n % 4) {
        case 0: // "#" form, the year inside the second group
            linea = ant + QStringLiteral("#1/100/12,5/3/80/") +
                    (euro ? QStringLiteral("101,37/") : QStringLiteral("16866/"));
            break;
        case 1: // plain form with the year
            linea = ant + QStringLiteral("/90/3/") + a + QStringLiteral("/75/") +
                    (euro ? QStringLiteral("-40,05/") : QStringLiteral("-6664/")) +
                    QString::number(ano + 1) + QStringLiteral("/75/1/");
            break;
        case 2: // no entry for the year
            linea = QString::number(ano + 1) + QStringLiteral("#2/100/7/");
            break;
        default: // "#" form starting in the year
            linea = a + QStringLiteral("#4/60/0,01/");
            break;
        }
        b.edit();
        b.fieldByName(QStringLiteral("FACTURA"))
            .setAsString(NumeroConSerie(numeros[(7 * n + 2) % numeros.size()]).trimmed());
        b.fieldByName(QStringLiteral("DESCRIPCIO"))
            .setAsString(QStringLiteral("Bien %1").arg(n + 1));
        b.fieldByName(QStringLiteral("LINEA")).setAsString(linea);
        b.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        if (!euro)
            b.fieldByName(QStringLiteral("BASE"))
                .setAsFloat(std::round(b.fieldByName(QStringLiteral("BASE")).asFloat() * 100));
        if (n % 3 == 0) {
            b.fieldByName(QStringLiteral("FBAJA")).setAsDate(QDate(n % 2 ? ano : ano + 1, 6, 30));
            b.fieldByName(QStringLiteral("VARPATRI")).setAsFloat(euro ? -1234.56 : 98765);
        }
        b.post();
    }
    ASSERT_GT(n, 0);
}

QString Recortar(QString t)
{
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}
QString Cifras(const QString &t) { return QString::number(t.toLongLong()); }
QString Importe(const QString &t)
{
    const qint64 v = t.mid(1).toLongLong();
    return QString::number(t.at(0) == u'N' ? -v : v);
}

// The fields the script computes, read at their positions.
QString Campos(const QString &r)
{
    const QChar libro = r.at(98);
    QStringList c = {QString(libro),          Recortar(r.mid(99, 1)),  r.mid(100, 8),
                     r.mid(108, 8),           Cifras(r.mid(116, 5)),   Importe(r.mid(121, 14)),
                     Importe(r.mid(135, 14)), Importe(r.mid(149, 14)), Recortar(r.mid(177, 40)),
                     Recortar(r.mid(17, 9)),  Recortar(r.mid(78, 17))};
    if (libro == u'R')
        c << Importe(r.mid(335, 14));
    else if (libro == u'I')
        c << Cifras(r.mid(235, 3)) << Importe(r.mid(238, 14)) << Importe(r.mid(292, 14))
          << Recortar(r.mid(314, 17));
    else
        c << Cifras(r.mid(365, 5)) << Importe(r.mid(370, 14));
    return c.join(u'|');
}

TEST(Modelo340Concurrido, EveryPeriodMatchesTheComputationApart)
{
    RaizDePrueba raiz;
    pruebas340::Empresa340 e;
    pruebas::AnoConcurrido(2012, 2012u);
    CompletarNumeros();
    CompletarBienes(2012);
    TDatos340 d;
    d.Carpeta = DirDatos;
    d.Actividad = QStringLiteral("1");
    d.Cif = QStringLiteral("B12345678");
    d.Apellidos = QStringLiteral("Tienda");
    d.Ano = 2012;
    d.Epigrafes[4] = d.Epigrafes[7] = true;
    for (int periodo = 0; periodo < 16; ++periodo)
        for (bool tiques : {false, true}) {
            d.Periodo = periodo;
            d.Tiques = tiques;
            // The goods go in the last quarter and the last month.
            d.Bienes = periodo == 3 || periodo == 15;
            QByteArray b;
            QString error;
            ASSERT_TRUE(Escribir340(d, &b, nullptr, &error)) << error.toStdString();
            const QString f = QString::fromLatin1(b);
            ASSERT_EQ(f.size() % 500, 0);
            QStringList obtenidos;
            qint64 base = 0, cuota = 0, bienes = 0;
            for (qsizetype p = 500; p < f.size(); p += 500) {
                const QString r = f.mid(p, 500);
                obtenidos << Campos(r);
                bienes += r.at(98) == u'I';
                base += Importe(r.mid(121, 14)).toLongLong();
                cuota += Importe(r.mid(135, 14)).toLongLong();
                if (r.at(98) == u'E')
                    cuota += Importe(r.mid(370, 14)).toLongLong();
            }
            EXPECT_EQ(f.mid(137, 9).toLongLong(), obtenidos.size());
            if (d.Bienes)
                EXPECT_GT(bienes, 0) << "period " << periodo;
            else
                EXPECT_EQ(bienes, 0);
            EXPECT_EQ(Importe(f.mid(146, 18)).toLongLong(), base);
            EXPECT_EQ(Importe(f.mid(164, 18)).toLongLong(), cuota);
            EXPECT_EQ(Importe(f.mid(182, 18)).toLongLong(), base + cuota);

            QProcess p;
            p.start(
                QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/taxforms/modelo340_independiente.py"),
                 QDir::cleanPath(DirDatos), QStringLiteral("2012"), QString::number(periodo),
                 tiques ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("4,7"),
                 d.Bienes ? QStringLiteral("1") : QStringLiteral("0")});
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            QStringList esperados;
            for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
                esperados << v.toString();
            ASSERT_GT(esperados.size(), 0);
            // The same records; rows of one day may come in another order.
            obtenidos.sort();
            esperados.sort();
            EXPECT_EQ(obtenidos, esperados) << "period " << periodo << " tickets " << tiques;
        }
}

} // namespace
