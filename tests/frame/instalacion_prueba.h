// A per-user installation in a temporary folder: the program folder, the registry store, the data
// root laid by the installer's function and the program INI naming it, as the setup program
// leaves them (this workstation is the server). The single-running-copy lock and socket live in
// the same folder, a printer is installed and the desktop knows no browser, so nothing of the
// user's own reaches the test. Everything is put back at the end.
#pragma once

#include "core/iniprograma.h"
#include "core/serviciosventanas.h"
#include "installer/instalacionpropia.h"
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class InstalacionDePrueba {
public:
    InstalacionDePrueba()
            : runtime_(qgetenv("XDG_RUNTIME_DIR")), tmp_(qgetenv("TMPDIR")),
              directorio_(FijarDirectorioPrograma(Carpeta(QStringLiteral("programa")))),
              impresoras_(FijarFuenteImpresoras([] {
                  return TImpresorasSistema{{QStringLiteral("Impresora de prueba")},
                                            QStringLiteral("Impresora de prueba")};
              })),
              asociacion_(FijarConsultaAsociacion([](const QString &) { return QString(); }))
    {
        EXPECT_TRUE(carpeta_.isValid());
        const QString sesion = Carpeta(QStringLiteral("sesion"));
        QFile::setPermissions(sesion, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", sesion.toLocal8Bit());
        qputenv("TMPDIR", sesion.toLocal8Bit());
        reg::Registry::setStoreFiles(carpeta_.filePath(QStringLiteral("registro.reg")), {});
        raiz_ = carpeta_.filePath(QStringLiteral("datos")) + u'/';
        PrepararInstalacionPropia(raiz_);
    }
    ~InstalacionDePrueba()
    {
        reg::Registry::setStoreFiles({}, {});
        FijarConsultaAsociacion(asociacion_);
        FijarFuenteImpresoras(impresoras_);
        FijarDirectorioPrograma(directorio_);
        Restaurar("XDG_RUNTIME_DIR", runtime_);
        Restaurar("TMPDIR", tmp_);
    }
    InstalacionDePrueba(const InstalacionDePrueba &) = delete;
    InstalacionDePrueba &operator=(const InstalacionDePrueba &) = delete;

    // The data root, with its final "/"; the program INI.
    const QString &Raiz() const { return raiz_; }
    QString Ini() const { return FicheroIniPrograma(); }
    QString Ruta(const QString &nombre) const { return carpeta_.filePath(nombre); }

private:
    QString Carpeta(const QString &nombre)
    {
        const QString ruta = carpeta_.filePath(nombre);
        QDir().mkpath(ruta);
        return ruta;
    }
    static void Restaurar(const char *variable, const QByteArray &valor)
    {
        if (valor.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, valor);
    }

    QTemporaryDir carpeta_;
    QByteArray runtime_, tmp_;
    QString directorio_;
    std::function<TImpresorasSistema()> impresoras_;
    TConsultaAsociacion asociacion_;
    QString raiz_;
};
