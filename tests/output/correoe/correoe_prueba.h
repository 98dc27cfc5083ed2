// A company for the e-mail windows' tests: the label tests' company (data root, company folder,
// master and document tables) with its CORRESPO, a program folder and the e-mail module's folder
// named, and the e-mail settings kept as they were.
#pragma once

#include "output/confdorizev.h"
#include "tests/output/etiquetas/etiquetas_prueba.h"

#include <QFile>

class EmpresaCorreo : public EmpresaEtiquetas {
protected:
    EmpresaCorreo()
    {
        CrearTablaSiFalta(QStringLiteral("CORRESPO"), true, QString());
        RutaDorizev = raiz_.raiz() + QStringLiteral("/../Dorizev/");
        QDir().mkpath(RutaDorizev);
        EmpresaNombre = QStringLiteral("Ferretería Ibáñez");
        GuardarConfDorizev();
    }

    // An (empty) format file in the company folder.
    static void Formato(const QString &nombre)
    {
        QFile f(DirDatos + nombre);
        f.open(QIODevice::WriteOnly);
        f.write("[Documento]\r\nFormato=Formato\r\n");
    }

    GuardaConfDorizev guardaConf_;
};
