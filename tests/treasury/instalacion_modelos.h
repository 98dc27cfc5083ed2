// The tax-form test libraries installed in a registered folder of their own, for the lifetime of
// the object: the registry points at a temporary store, and the libraries write their calls into
// a file of the object (Lineas).
#pragma once

#include "core/claves.h"
#include "platform/registry/registry.h"
#include "treasury/enlacezareroz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pruebas {

// A registered folder for the libraries (optional), the registry pointed at a temporary store
// and the calls' record file, for the lifetime of the object.
class Instalacion {
public:
    explicit Instalacion(const QString &variante = QStringLiteral("completa"),
                         bool registrar = true, bool barraFinal = false)
    {
        registro_ = reg_.filePath(QStringLiteral("registro.reg"));
        reg::Registry::setStoreFiles(registro_);
        if (registrar) {
            reg::Registry r(reg::RootKey::LocalMachine);
            EXPECT_TRUE(r.openKey(ClaveAEAT, true));
            r.writeString(QStringLiteral("Directorio"),
                          carpeta_.path() + (barraFinal ? QStringLiteral("/") : QString()));
        }
        if (!variante.isEmpty())
            Copiar(QStringLiteral(MODELOS_PRUEBA_DIR "/") + variante, carpeta_.path());
        qputenv("QN_REGISTRO_MODELOS", QFile::encodeName(Registro()));
        BuscarTodasLibreriasZareroz();
    }
    ~Instalacion()
    {
        qunsetenv("QN_REGISTRO_MODELOS");
        reg::Registry::setStoreFiles({});
        BuscarTodasLibreriasZareroz();
    }

    static void Copiar(const QString &origen, const QString &destino)
    {
        for (const QString &f : QDir(origen).entryList({QStringLiteral("*.so")}, QDir::Files))
            EXPECT_TRUE(QFile::copy(origen + u'/' + f, destino + u'/' + f));
    }

    QString Carpeta() const { return carpeta_.path(); }
    QString Registro() const { return reg_.filePath(QStringLiteral("llamadas.txt")); }
    // The lines written by the libraries since the last reading.
    QStringList Lineas()
    {
        QFile f(Registro());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        f.close();
        f.remove();
        return lineas;
    }

private:
    QTemporaryDir reg_, carpeta_;
    QString registro_;
};

} // namespace pruebas
