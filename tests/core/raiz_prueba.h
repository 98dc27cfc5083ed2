// A data root laid by the installer's function in a temporary folder, with one company folder, set
// as the process-wide folders for the lifetime of the object, and the company options of a company
// without sizes, colours or batches. The whole process-wide state comes back at the end.
#pragma once

#include "core/estado.h"
#include "installer/raizdatos.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RaizDePrueba {
public:
    explicit RaizDePrueba(const QString &empresa = QStringLiteral("00001"))
    {
        EXPECT_TRUE(carpeta_.isValid());
        // The data root is a folder of its own: its parent gets the default formats' folder.
        InstalarRaizDatos(raiz());
        DirRed = raiz() + u'/';
        DirDatos = DirRed + empresa + u'/';
        QDir().mkpath(DirDatos);
        FijarActividad(0);
        UsarTallas = UsarColores = UsarTallasOColores = UsarTrazabilidad = false;
    }
    RaizDePrueba(const RaizDePrueba &) = delete;
    RaizDePrueba &operator=(const RaizDePrueba &) = delete;

    static void FijarActividad(int actividad)
    {
        ActividadActual = actividad;
        DigitoActividad = QChar(u'1' + actividad);
    }

    // The data root and the company folder, without the final "/".
    QString raiz() const { return carpeta_.path() + QStringLiteral("/Datos"); }
    QString empresa() const { return QDir::cleanPath(DirDatos); }

private:
    GuardaEstado estado_; // made first, so it puts the state back after the folder is gone
    QTemporaryDir carpeta_;
};
