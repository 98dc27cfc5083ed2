// A company for the label dialogs' tests: the data root with its company folder, the data module,
// the master and document tables from their templates, and records put in by field name.
#pragma once

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/formatoscb.h"
#include "core/mensajes.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QDate>
#include <QVariant>

#include <gtest/gtest.h>

#include <utility>

// The environment is built in the constructor, so it is ready before the SetUp of a derived
// fixture runs. Tests then add records with the static helpers, which all go through Registro, and
// open their dialogs on those tables.
class EmpresaEtiquetas : public ::testing::Test {
protected:
    EmpresaEtiquetas()
    {
        // Qt needs the application object before any widget is created, and the tests create
        // dialogs.
        AplicacionDeWidgets();
        // The global points at a member of this fixture, so it is valid only while the test lives;
        // the destructor takes it back.
        DM1 = &dm_;
        EmpresaCodigo = QStringLiteral("00001");
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        DirLocal = raiz_.raiz() + QStringLiteral("/../local/");
        QDir().mkpath(DirLocal);
        for (const char *t :
             {"CLIENTE", "PROVEEDO", "AGENTE", "ARTICULO", "TALLASYC", "TRAZABIL", "INGRESO1",
              "ALBARAN1", "PRESUPU1", "GASTOS1", "PEDIDOS1", "CONTENI1"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        FormatosCB().Cargar(text::IniFile::fromText(QString()));
        // Each entry is a seven-character colour code followed directly by the name: "0FF0000Azul"
        // is code 0FF0000, name Azul. Rows and bar codes use the code part alone.
        ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
    }
    ~EmpresaEtiquetas() override
    {
        // Cleared only if it is still ours, so a data module set by someone else in the meantime
        // is left in place.
        if (DM1 == &dm_)
            DM1 = nullptr;
    }

    // A record of a company table, by field name.
    static void Registro(const QString &tabla, const QList<std::pair<const char *, QVariant>> &v)
    {
        // The table is opened anew for each record, and post() comes after all the values are set.
        // Fields that v does not name keep what append() gave them.
        db::Table t;
        t.open(DirDatos, tabla);
        t.append();
        for (const auto &[campo, valor] : v)
            t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        t.post();
    }

    static void Cliente(const char *codigo, const QString &nombre, const QString &ciudad = {},
                        const QString &ruta = {}, const char *agente = "",
                        const QString &contacto = {}, const QString &correo = {})
    {
        // Address and telephone are derived, so that each customer can be told apart in a list:
        // code 000031 gets the telephone "958 000031". The e-mail goes into the field DORIZEV.
        Registro(QStringLiteral("CLIENTE"),
                 {{"CODIGO", QString::fromLatin1(codigo)},
                  {"NOMBRE", nombre},
                  {"DIRECCION", QStringLiteral("Calle de ") + nombre},
                  {"CIUDAD", ciudad},
                  {"RUTA", ruta},
                  {"AGENTE", QString::fromLatin1(agente)},
                  {"CONTACTO", contacto},
                  {"DORIZEV", correo},
                  {"TELEFONO", QStringLiteral("958 ") + QString::fromLatin1(codigo)}});
    }
    static void Proveedor(const char *codigo, const QString &nombre, const QString &ciudad = {},
                          const QString &contacto = {}, const QString &correo = {})
    {
        // Same scheme as Cliente but with other prefixes, so a supplier is not mistaken for a
        // customer of the same name and code.
        Registro(QStringLiteral("PROVEEDO"),
                 {{"CODIGO", QString::fromLatin1(codigo)},
                  {"NOMBRE", nombre},
                  {"DIRECCION", QStringLiteral("Polígono de ") + nombre},
                  {"CIUDAD", ciudad},
                  {"CONTACTO", contacto},
                  {"DORIZEV", correo},
                  {"TELEFONO", QStringLiteral("91 ") + QString::fromLatin1(codigo)}});
    }
    static void Articulo(const QString &codigo, const QString &descripcion, double venta1,
                         double venta2 = 0, bool ivaIncluido = true, int iva = 3,
                         const QString &familia = {}, const QString &proveedor = {})
    {
        // VENTA3 repeats venta1: an article made with just the price 20 has 20, 0 and 20. A test
        // that needs to tell the first and third prices apart cannot do it with this helper.
        Registro(QStringLiteral("ARTICULO"), {{"CODIGO", codigo},
                                              {"DESCRIPCIO", descripcion},
                                              {"VENTA1", venta1},
                                              {"VENTA2", venta2},
                                              {"VENTA3", venta1},
                                              {"IVAINCL", ivaIncluido},
                                              {"IVA", iva},
                                              {"FAMILIA", familia},
                                              {"PROVEEDOR", proveedor}});
    }

    // Members are built in this order and destroyed in reverse, so the data root exists before the
    // constructor body asks for its path and outlasts dm_.
    RaizDePrueba raiz_;
    TDM1 dm_;
    // A box nobody expected fails the test instead of waiting for a user.
    pruebas::CapturaMensajes inesperados_{[](const PeticionMensaje &p) {
        // The failure is not fatal: mrOk lets the code that asked continue, and the test ends as
        // failed with the text of the message.
        ADD_FAILURE() << "unexpected message: " << p.texto.toStdString();
        return mrOk;
    }};
};
