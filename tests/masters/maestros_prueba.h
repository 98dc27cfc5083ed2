// The fixture of the master windows' tests: a data root with a company whose customers, suppliers
// and agents tables exist, the main window, the master windows registered as the program
// registers them, and what a user does in an editor that a browse window opened.
#pragma once

#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "masters/agentes.h"
#include "masters/clientes.h"
#include "masters/proveedores.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/dialogo_contado.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/table.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace maestros {

using pruebas::DialogoContado;

class Maestros : public ::testing::Test {
protected:
    Maestros()
    {
        AplicacionDeWidgets();
        DM1 = &dm_; // the data module serves the lookup buttons
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        for (const char *t : {"CLIENTE", "PROVEEDO", "AGENTE"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarClientes();
        RegistrarProveedores();
        RegistrarAgentes();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~Maestros() override
    {
        vqn_.reset();
        FijarTerminarPrograma(anteriorFin_);
        if (DM1 == &dm_)
            DM1 = nullptr;
    }

    // Opens the window of a "Fichero" item through its launcher, as the menu does.
    template <class T>
    T *Abrir(const QString &item)
    {
        const TLanzador lanzador = Lanzador(item);
        EXPECT_TRUE(lanzador.Accion) << item.toStdString();
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        for (TFicheros *f : VentanasFicheroAbiertas())
            if (auto *v = qobject_cast<T *>(f))
                return v;
        return nullptr;
    }

    // What the user does once the editor is up; the editor is closed with Cancelar when the
    // action left it open.
    template <class E>
    static void AlMostrarse(E *editor, std::function<void(E &)> accion)
    {
        QTimer::singleShot(0, editor, [editor, accion] {
            ASSERT_TRUE(editor->isVisible());
            // The editor is the active window, as for a user, so the focus moves in it.
            editor->activateWindow();
            (void)QTest::qWaitForWindowActive(editor);
            accion(*editor);
            if (editor->isVisible())
                editor->reject();
        });
    }

    // A record of a company table, by field name.
    static void Registro(const QString &tabla, const QList<std::pair<const char *, QVariant>> &v)
    {
        db::Table t;
        t.open(DirDatos, tabla);
        t.append();
        for (const auto &[campo, valor] : v)
            t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        t.post();
    }
    // The rows of a table by code, each the listed fields joined by "|".
    static QStringList Filas(const QString &tabla, const QStringList &campos)
    {
        db::Table t;
        t.open(DirDatos, tabla, QStringLiteral("CODIGO"), db::Table::Access::ReadOnly);
        QStringList filas;
        for (t.first(); !t.eof(); t.next()) {
            QStringList v;
            for (const QString &c : campos)
                v.append(t.fieldByName(c).asString());
            filas.append(v.join(u'|'));
        }
        return filas;
    }

    // The user enters the edit (click or Tab), types the text over what it holds, and leaves it.
    static void Escribir(QLineEdit *edit, const QString &texto)
    {
        Entrar(edit);
        edit->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        Teclear(edit, texto);
        Salir(edit);
    }
    // Typing into the edit that has the focus already, without leaving it.
    static void Anadir(QLineEdit *edit, const QString &texto) { Teclear(edit, texto); }
    // The focus comes into the control and goes out of it, as the window's focus moves would.
    static void Entrar(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        if (!control->hasFocus()) {
            QFocusEvent entrar(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(control, &entrar);
        }
    }
    static void Salir(QWidget *control)
    {
        QFocusEvent salir(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &salir);
    }

    RaizDePrueba raiz_;
    TDM1 dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
};

} // namespace maestros
