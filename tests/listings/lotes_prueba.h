// A company with batches in use for the listings' tests: the lines of activity 1 with LOTE and
// CADUCIDAD, the batch stock TRAZABIL, customers, suppliers and agents beside the documents of
// lpruebas::Empresa; a program folder of its own (DirLocal) for work tables; and the runner of an
// independent reader (python3-dbfread).
#pragma once

#include "tests/listings/listados_prueba.h"

#include "core/estado.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lpruebas {

class EmpresaConLotes : public Empresa {
public:
    EmpresaConLotes()
    {
        db::TableLayout lineas = EstructuraDeActividad(EstructuraCONTENI(), u'1');
        lineas.fields << db::FieldDef{QStringLiteral("LOTE"), db::FieldType::Character, 10, 0}
                      << db::FieldDef{QStringLiteral("CADUCIDAD"), db::FieldType::Date, 8, 0};
        db::CreateOptions reemplazar;
        reemplazar.overwrite = true;
        db::createTable(DirDatos, lineas, reemplazar);
        db::createTable(DirDatos, EstructuraTRAZABIL());
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraPROVEEDO());
        UsarTrazabilidad = true;
        EXPECT_TRUE(local_.isValid());
        DirLocal = local_.path() + u'/';
    }

    // A line: letter + NUMERO + line number as RFALIN.
    static void Linea(QChar letra, const QString &numero, int n, const QDate &fecha,
                      const QString &codigo, double cantidad, bool valeStock,
                      const QString &lote = {})
    {
        Escribir(QStringLiteral("CONTENI1"),
                 {{QStringLiteral("RFALIN"),
                   letra + numero + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))},
                  {QStringLiteral("FECHA"), fecha},
                  {QStringLiteral("CODIGO"), codigo},
                  {QStringLiteral("CANTIDAD"), cantidad},
                  {QStringLiteral("VALESTOCK"), valeStock},
                  {QStringLiteral("LOTE"), lote}});
    }

    // The work tables left in the program folder (eight-digit names).
    static QStringList TablasDeTrabajo()
    {
        return QDir(DirLocal).entryList(
            {QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9].*")}, QDir::Files);
    }

private:
    QTemporaryDir local_;
};

// Runs an independent reader of this folder (tests/listings/<script>) with the arguments; its
// output lines.
inline QStringList Independiente(const QString &script, const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/listings/") + script,
                        QDir::cleanPath(DirDatos)} +
                argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace lpruebas
