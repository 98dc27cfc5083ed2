// Windows that stand in for those of other units in the main window's tests: an option window that
// closes itself each time it is shown (counting the showings) and a browse window that records
// what the main window asks of it.
#pragma once

#include "frame/operacionesficheros.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QMenu>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class DialogoQueSeCierra : public QDialog {
    Q_OBJECT
public:
    explicit DialogoQueSeCierra(QWidget *padre, int *mostrado = nullptr)
            : QDialog(padre), mostrado_(mostrado)
    {
    }
    int vaciado = 0;
    Q_INVOKABLE void Vaciar() { ++vaciado; }

protected:
    void showEvent(QShowEvent *evento) override
    {
        QDialog::showEvent(evento);
        if (mostrado_)
            ++*mostrado_;
        QTimer::singleShot(0, this, &QDialog::reject); // the user's Cancelar
    }

private:
    int *mostrado_;
};

class FicheroDePrueba : public QWidget, public TOperacionesFicheros {
    Q_OBJECT
public:
    explicit FicheroDePrueba(const QString &titulo)
    {
        setWindowTitle(titulo);
        menu_.addAction(QStringLiteral("&Buscar..."));
        menu_.addAction(QStringLiteral("Listado..."));
        connect(&menu_, &QMenu::aboutToShow, this, [this] { llamadas << QStringLiteral("menu"); });
    }
    QStringList llamadas;
    bool vacia = false;
    bool copia = true; // the window offers copy and paste

    void BotonPrincipal(int indice) override { llamadas << QStringLiteral("boton %1").arg(indice); }
    bool AceptaArrastre(const QMimeData *, int) override { return false; }
    void SoltarEnBoton(const QMimeData *, int) override {}
    bool PuedeCopiar() const override { return copia; }
    bool PuedePegar() const override { return copia; }
    void Copiar() override { llamadas << QStringLiteral("copiar"); }
    void Borrar(bool preguntar) override
    {
        llamadas << (preguntar ? QStringLiteral("borrar preguntando") : QStringLiteral("borrar"));
    }
    void Pegar(bool abrirEditor) override
    {
        llamadas << (abrirEditor ? QStringLiteral("pegar y editar") : QStringLiteral("pegar"));
    }
    bool TablaVacia() const override { return vacia; }
    QMenu *MenuContextual() const override { return const_cast<QMenu *>(&menu_); }
    void ReubicarActividad() override { llamadas << QStringLiteral("reubicar"); }

private:
    QMenu menu_;
};

// F3 pressed on the main window once it is the active window again (the offscreen platform does
// not give the activation back when a modal window closes, as a desktop does).
inline void PulsarF3(QWidget *ventana)
{
    QApplication::setActiveWindow(ventana);
    QTest::keyClick(ventana, Qt::Key_F3);
}
