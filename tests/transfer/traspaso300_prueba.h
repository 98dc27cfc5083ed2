// What the tests of generations 3.00 and 4.00 share: a data root laid by the installer (DirRed),
// this user's program folder (DirLocal), and an old installation of either generation beside them.
#pragma once

#include "instalacion205.h"
#include "instalacion300.h"
#include "dbfread.h"
#include "traspaso_prueba.h"

#include "core/estado.h"
#include "installer/raizdatos.h"
#include "platform/db/maintenance.h"
#include "transfer/traspaso400.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class RaizTraspaso300 {
public:
    explicit RaizTraspaso300(char generacion) : generacion_(generacion)
    {
        EXPECT_TRUE(carpeta_.isValid());
        InstalarRaizDatos(raiz());
        DirRed = raiz() + u'/';
        DirLocal = carpeta_.path() + QStringLiteral("/Local/");
        QDir().mkpath(DirLocal);
        FicheroIni = DirLocal + QStringLiteral("Quantoria.ini");
        antigua300::EscribirInstalacion(origen(), generacion);
    }
    QString raiz() const { return carpeta_.path() + QStringLiteral("/Datos"); }
    QString origen() const
    {
        return carpeta_.path() +
               (generacion_ == '3' ? QStringLiteral("/QN300") : QStringLiteral("/QN400"));
    }
    QString empresa(const QString &codigo = QStringLiteral("00001")) const
    {
        return raiz() + u'/' + codigo;
    }

    std::unique_ptr<TTraspasador300> Motor(AsistentePrueba &a) const
    {
        if (generacion_ == '3')
            return std::make_unique<TTraspasador300>(a);
        return std::make_unique<TTraspasador400>(a);
    }
    // One company of the old installation into the data root, as the wizard runs it.
    void Traspasar(AsistentePrueba &a, const QString &codigo = QStringLiteral("00001")) const
    {
        Motor(a)->VivoverozEmpresa(origen(), codigo, QChar(generacion_));
    }

private:
    QTemporaryDir carpeta_;
    char generacion_;
};

// A table of the data root as a list of rows by CODIGO-free field name.
inline QJsonObject FilaDe(const QJsonArray &filas, const char *campo, const QString &valor)
{
    for (const QJsonValue &v : filas)
        if (v.toObject()[QLatin1String(campo)].toString() == valor)
            return v.toObject();
    ADD_FAILURE() << "no row with " << campo << " = " << valor.toStdString();
    return {};
}

// Every table of a company folder against its current declaration: fields, order, widths, tags.
inline QStringList DiferenciasConLaDeclaracion(const QString &carpeta)
{
    QStringList r;
    for (const QString &f : QDir(carpeta).entryList({QStringLiteral("*.DBF")}, QDir::Files)) {
        const QString base = QFileInfo(f).completeBaseName().toUpper();
        QString tipo = base;
        if (tipo.back().isDigit())
            tipo.chop(1);
        const db::TableLayout &declarada = tipo == u"ARTICULO"   ? EstructuraARTICULO()
                                           : tipo == u"CLIENTE"  ? EstructuraCLIENTE()
                                           : tipo == u"PROVEEDO" ? EstructuraPROVEEDO()
                                           : tipo == u"AGENTE"   ? EstructuraAGENTE()
                                           : tipo == u"CONTENI"  ? EstructuraCONTENI()
                                           : tipo == u"PLAZOS"   ? EstructuraPLAZOS()
                                           : tipo == u"INGRESO"  ? EstructuraINGRESO()
                                           : tipo == u"ALBARAN"  ? EstructuraALBARAN()
                                           : tipo == u"PRESUPU"  ? EstructuraPRESUPU()
                                           : tipo == u"MOSTRAD"  ? EstructuraMOSTRAD()
                                           : tipo == u"GASTOS"   ? EstructuraGASTOS()
                                           : tipo == u"PEDIDOS"  ? EstructuraPEDIDOS()
                                           : tipo == u"BIENES"   ? EstructuraBIENES()
                                                                 : EstructuraBANCOS();
        const db::TableLayout leida = db::readLayout(carpeta, base);
        for (const QString &d : DiferenciasDeEstructura(leida, declarada))
            r << base + QStringLiteral(": ") + d;
    }
    return r;
}

// The IBANs that python3-stdnum does not accept or writes otherwise.
inline QStringList IBANRechazados(const QStringList &ibanes)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys\nfrom stdnum import iban\n"
                                       "for n in sys.argv[1:]:\n"
                                       "    print(iban.format(iban.validate(n)))\n")} +
                ibanes);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QString::fromUtf8(p.readAllStandardError())};
    const QStringList salida = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    QStringList r;
    for (int i = 0; i < ibanes.size(); ++i)
        if (salida.value(i) != ibanes[i])
            r << ibanes[i];
    return r;
}

// Every table of a folder read by python3-dbfread in one run: base name (upper case) → rows, as
// dbfread::LeerTabla gives them. A table dbfread cannot read fails the test.
inline QMap<QString, QJsonArray> LeerCarpetaConDbfread(const QString &carpeta)
{
    static const char *kGuion = R"(
import sys, json, datetime, os, dbfread
def valor(v):
    if isinstance(v, datetime.date):
        return v.strftime('%d/%m/%Y')
    return v
r = {}
for f in sorted(os.listdir(sys.argv[1])):
    if f.upper().endswith('.DBF'):
        t = dbfread.DBF(os.path.join(sys.argv[1], f), encoding='cp1252', char_decode_errors='strict')
        r[f.upper()[:-4]] = [{k: valor(v) for k, v in x.items()} for x in t]
print(json.dumps(r))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kGuion), carpeta});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QMap<QString, QJsonArray> r;
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        r.insert(it.key(), it.value().toArray());
    return r;
}
