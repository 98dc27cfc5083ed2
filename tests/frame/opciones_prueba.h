// The fixture of the options dialog's tests: a data root with the company 00001 in EMPRESA and
// its Empresa.ini read, a program folder of its own for the program INI, this workstation the
// server unless a test says otherwise, and one installed printer ("Tiques").
#pragma once

#include "../core/raiz_prueba.h"
#include "otro_puesto.h"
#include "tests/comun/aplicacion_widgets.h"

#include "core/empresaini.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "core/serviciosventanas.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace opciones {

class Opciones : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        ASSERT_TRUE(programa_.isValid());
        anteriorPrograma_ = FijarDirectorioPrograma(programa_.path());
        DirLocal = DirectorioPrograma();
        FicheroIni = FicheroIniPrograma();
        anteriorServidor_ = FijarEsServidor([this] { return servidor; });
        anteriorImpresoras_ = FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Tiques")}, {}};
        });
        CrearTablaSiFalta(QString(), true, QString());
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Modas Pilar"));
        t.post();
        EmpresaCodigo = QStringLiteral("00001");
        LeerEmpresaIni();
        OpcionesDM.AvisarConfiguracion = false;
    }
    void TearDown() override
    {
        FijarFuenteImpresoras(anteriorImpresoras_);
        FijarEsServidor(anteriorServidor_);
        FijarDirectorioPrograma(anteriorPrograma_);
    }

    QString Empresa(const QString &campo)
    {
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        EXPECT_TRUE(t.findKey({QStringLiteral("00001")}));
        return t.fieldByName(campo).asString().trimmed();
    }

    bool servidor = true;
    RaizDePrueba raiz_;
    QTemporaryDir programa_;
    QString anteriorPrograma_;
    std::function<bool()> anteriorServidor_;
    std::function<TImpresorasSistema()> anteriorImpresoras_;
};

// Whether another process finds the company row locked (its edit refused at once).
inline bool FilaBloqueadaEnOtroPuesto()
{
    const QString raiz = DirRed;
    pruebas::OtroPuesto otro([raiz](const std::function<void()> &esperar) {
        db::Table t;
        t.open(raiz, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.findKey({QStringLiteral("00001")});
        try {
            t.edit();
        } catch (const db::EngineError &e) {
            if (e.code() == db::ErrorCode::RecordLocked)
                esperar();
        }
    });
    return otro.Listo();
}

} // namespace opciones
