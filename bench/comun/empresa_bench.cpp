#include "bench/comun/empresa_bench.h"

#include "core/estado.h"
#include "installer/raizdatos.h"

#include <QDir>

void PrepararEmpresaDeBench(const QString &carpeta)
{
    const QString raiz = carpeta + QStringLiteral("/Datos");
    QDir().mkpath(raiz);
    InstalarRaizDatos(raiz);
    DirRed = raiz + u'/';
    DirDatos = DirRed + QStringLiteral("00001/");
    QDir().mkpath(DirDatos);
    EmpresaCodigo = QStringLiteral("00001");
    FicheroIni = carpeta + QStringLiteral("/Quantoria.ini");
}
