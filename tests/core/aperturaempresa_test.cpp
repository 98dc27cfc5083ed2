// Opening a company makes its tables ready with its own options: the lines tables it recreates,
// of any activity, get the key fields of the sizes, colours or batches it uses, also when the
// company opened before used none.
#include "core/aperturaempresa.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "platform/db/table.h"
#include "raiz_prueba.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Sets the process-wide company state as the companies window does, then opens the company.
void AbrirEmpresa(const QString &raiz, const QString &codigo)
{
    DirDatos = raiz + u'/' + codigo + u'/';
    QDir().mkpath(DirDatos);
    EmpresaCodigo = codigo;
    RaizDePrueba::FijarActividad(0);
    PrepararTablasEmpresa(true);
}

void EscribirEmpresaIni(const QString &raiz, const QString &codigo, const QByteArray &texto)
{
    QDir().mkpath(raiz + u'/' + codigo);
    QFile f(raiz + u'/' + codigo + QStringLiteral("/Empresa.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// The key fields the lines table of an activity of a company has.
QStringList CamposClave(const QString &raiz, const QString &codigo, int actividad)
{
    db::Table t;
    t.setDatabaseName(raiz + u'/' + codigo);
    t.setTableName(QStringLiteral("CONTENI%1").arg(actividad));
    t.open();
    QStringList campos;
    for (const char *campo : {"CTC", "LOTE", "CADUCIDAD"})
        if (t.fieldExists(QString::fromLatin1(campo)))
            campos << QString::fromLatin1(campo);
    return campos;
}

void BorrarLineas(const QString &raiz, const QString &codigo, int actividad)
{
    for (const char *ext : {"DBF", "MDX"})
        ASSERT_TRUE(QFile::remove(QStringLiteral("%1/%2/CONTENI%3.%4")
                                      .arg(raiz, codigo)
                                      .arg(actividad)
                                      .arg(QString::fromLatin1(ext))));
}

} // namespace

TEST(PrepararTablasEmpresa, RecreatedLinesTablesOfEveryActivityGetTheKeyFieldsTheCompanyUses)
{
    RaizDePrueba raiz;
    TDM1 dm;
    DM1 = &dm;
    const QString r = raiz.raiz();
    EscribirEmpresaIni(r, QStringLiteral("00002"),
                       "[Tallas y colores]\r\nUsar tallas=Sí\r\nUsar colores=Sí\r\n");
    EscribirEmpresaIni(r, QStringLiteral("00003"), "[Trazabilidad]\r\nHabilitar=Sí\r\n");
    const struct Caso {
        const char *empresa;
        QStringList campos;
    } casos[] = {
        {"00002", {"CTC"}},
        {"00003", {"LOTE", "CADUCIDAD"}},
    };
    for (const Caso &c : casos) {
        const QString empresa = QString::fromLatin1(c.empresa);
        SCOPED_TRACE(c.empresa);
        // A company without sizes, colours or batches first: its flags must not stay.
        AbrirEmpresa(r, QStringLiteral("00001"));
        EXPECT_FALSE(UsarTallasOColores || UsarTrazabilidad);
        EXPECT_EQ(CamposClave(r, QStringLiteral("00001"), 1), QStringList());

        AbrirEmpresa(r, empresa);
        EXPECT_EQ(CamposClave(r, empresa, 1), c.campos);
        RaizDePrueba::FijarActividad(1); // the second activity's tab
        dm.PrepararTablasActividad(true);
        EXPECT_EQ(CamposClave(r, empresa, 2), c.campos);

        // Both lines tables lost: opened again after the plain company, the company makes them
        // again with their fields.
        BorrarLineas(r, empresa, 1);
        BorrarLineas(r, empresa, 2);
        AbrirEmpresa(r, QStringLiteral("00001"));
        AbrirEmpresa(r, empresa);
        EXPECT_EQ(CamposClave(r, empresa, 1), c.campos);
        RaizDePrueba::FijarActividad(1);
        dm.PrepararTablasActividad(true);
        EXPECT_EQ(CamposClave(r, empresa, 2), c.campos);
        for (const char *maestro : {"ARTICULO", "CLIENTE", "PROVEEDO", "AGENTE", "CORRESPO"})
            EXPECT_TRUE(QFile::exists(r + u'/' + empresa + u'/' + QString::fromLatin1(maestro) +
                                      QStringLiteral(".DBF")))
                << maestro;
    }
}
