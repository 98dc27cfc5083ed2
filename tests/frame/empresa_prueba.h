// A per-user installation with the companies table, the data module and the main window, for the
// tests of opening companies and of their editor; rows of EMPRESA written directly; the browse
// side of the companies editor. The empty-database alerts are counted and let through, and the
// notice about sizes and colours is off unless a test turns it on.
#pragma once

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "frame/editor.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "instalacion_prueba.h"
#include "tests/comun/aplicacion_widgets.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QStringList>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include <memory>

// Runs the action once the window is up (it may open after a window still closing).
inline void CuandoVisible(QWidget *ventana, std::function<void()> accion, int intentos = 1000)
{
    QTimer::singleShot(10, ventana, [=] {
        if (ventana->isVisible())
            accion();
        else if (intentos > 0)
            CuandoVisible(ventana, accion, intentos - 1);
    });
}

// Runs the action on the modal window of the class once it is up.
template <class T>
void CuandoModal(std::function<void(T &)> accion, int intentos = 1000)
{
    QTimer::singleShot(10, [=] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible())
            accion(*w);
        else if (intentos > 0)
            CuandoModal<T>(accion, intentos - 1);
    });
}

// The browse side of an editor: its own cursor on the same file.
class FicheroDeEmpresas : public TFicheroDeEditor {
public:
    db::Table tabla;
    db::Table &TablaFichero() override { return tabla; }
    bool ModificarHabilitado() const override { return true; }
    bool BorrarHabilitado() const override { return true; }
    void ActualizaBotones() override {}
    void Activar() override {}
};

struct DatosEmpresa {
    QString codigo, nombre;
    QStringList actividades;
    QString clave = QString();
    bool re = false;
};

class ConEmpresas : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // Opening a company moves into the data root, which goes at the end of the test.
        carpetaActual_ = QDir::currentPath();
        InicializarComun();
        InicializarBasico();
        CrearTablaSiFalta(QString(), true, QString());
        DM1 = dm_.get();
        OpcionesDM.AvisarTallasYColores = false;
        alertaAnterior_ = FijarConfirmarBDVacia([this](const QString &tabla) {
            alertas << tabla;
            return false;
        });
        vqn = std::make_unique<TVQN>();
        vqn->setEnabled(true);
        fichero.tabla.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    }
    void TearDown() override
    {
        fichero.tabla.close();
        vqn.reset();
        FijarConfirmarBDVacia(alertaAnterior_);
        DM1 = nullptr;
        QDir::setCurrent(carpetaActual_);
    }

    static void Escribir(db::Table &t, const DatosEmpresa &d)
    {
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(d.codigo);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(d.nombre);
        t.fieldByName(QStringLiteral("DIRECCION")).setAsString(QStringLiteral("Calle Mayor 1"));
        t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("50001 Zaragoza"));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B12345674"));
        for (int i = 0; i < 3; ++i)
            t.fieldByName(QStringLiteral("ACTIVIDAD%1").arg(i + 1))
                .setAsString(d.actividades.value(i));
        t.fieldByName(QStringLiteral("CLAVE")).setAsString(d.clave);
        t.fieldByName(QStringLiteral("RE")).setAsBoolean(d.re);
        t.fieldByName(QStringLiteral("TIPORET")).setAsBoolean(false);
    }
    // Appends the row and leaves the browse's cursor on it.
    void Empresa(const DatosEmpresa &d)
    {
        fichero.tabla.append();
        Escribir(fichero.tabla, d);
        fichero.tabla.post();
    }
    void IrA(const QString &codigo)
    {
        fichero.tabla.refresh();
        ASSERT_TRUE(fichero.tabla.findKey({codigo})) << codigo.toStdString();
    }
    // CODIGO=NOMBRE of every row, in code order.
    QStringList Filas()
    {
        QStringList r;
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            r << t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed() + u'=' +
                     t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed();
        return r;
    }

    InstalacionDePrueba instalacion;
    GuardaLanzadores lanzadores;
    FicheroDeEmpresas fichero;
    std::unique_ptr<TVQN> vqn;
    QStringList alertas;
    QString carpetaActual_;

private:
    std::unique_ptr<TDM1> dm_ = std::make_unique<TDM1>();
    TConfirmarBDVacia alertaAnterior_;
};
