// A data root laid by the installer's function in a temporary folder, with one company folder, set
// as the process-wide folders for the lifetime of the object (the previous ones come back at the
// end), and the company options of a company without sizes, colours or batches.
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
        : dirRed_(DirRed), dirDatos_(DirDatos), actividad_(ActividadActual), digito_(DigitoActividad)
    {
        EXPECT_TRUE(carpeta_.isValid());
        InstalarRaizDatos(carpeta_.path());
        DirRed = carpeta_.path() + u'/';
        DirDatos = DirRed + empresa + u'/';
        QDir().mkpath(DirDatos);
        FijarActividad(0);
        UsarTallas = UsarColores = UsarTallasOColores = UsarTrazabilidad = false;
    }
    ~RaizDePrueba()
    {
        DirRed = dirRed_;
        DirDatos = dirDatos_;
        ActividadActual = actividad_;
        DigitoActividad = digito_;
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
    QString raiz() const { return carpeta_.path(); }
    QString empresa() const { return QDir::cleanPath(DirDatos); }

private:
    QTemporaryDir carpeta_;
    QString dirRed_, dirDatos_;
    int actividad_;
    QChar digito_;
};
