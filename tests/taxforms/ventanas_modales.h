// Driving the modal windows of a wizard or a library from a test: each step answers the window
// on top as it appears, and small helpers find, fill and press what is in it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pruebas {

// What the test does with each modal window, in order.
using Paso = std::function<void(QWidget *)>;

// Runs the request while the steps answer the modal windows as they appear, in order; the texts
// of the message boxes seen are returned.
inline QStringList Conducir(const std::function<void()> &peticion, QList<Paso> pasos)
{
    QStringList textos;
    QWidget *ultima = nullptr;
    // A window already answered that comes back on top is answered again only once it stays
    // there: it may be on top for a moment only, between a box and the window its answer opens,
    // or before it has taken in the answer of the box it showed.
    QList<QWidget *> vistas;
    QWidget *candidata = nullptr;
    int espera = 0;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == ultima || !w->isVisible() || pasos.isEmpty())
            return;
        if (vistas.contains(w)) {
            if (w != candidata) {
                candidata = w;
                espera = 0;
            }
            if (++espera < 10)
                return;
        }
        candidata = nullptr;
        vistas.append(w);
        ultima = w;
        if (auto *m = qobject_cast<QMessageBox *>(w))
            textos << m->text();
        const Paso p = pasos.takeFirst();
        p(w);
        ultima = QApplication::activeModalWidget() == w ? w : nullptr;
    });
    t.start();
    peticion();
    t.stop();
    EXPECT_TRUE(pasos.isEmpty()) << pasos.size() << " steps not reached";
    return textos;
}

template <typename T>
T *Hijo(QWidget *w, const char *nombre)
{
    T *h = w->findChild<T *>(QString::fromLatin1(nombre));
    EXPECT_NE(h, nullptr) << nombre;
    return h;
}

// Presses the button once the step has returned.
inline void Pulsar(QWidget *w, const char *nombre)
{
    QAbstractButton *b = Hijo<QAbstractButton>(w, nombre);
    ASSERT_TRUE(b);
    QTimer::singleShot(0, b, &QAbstractButton::click);
}

// Answers a message box with that button, or with its first when it has no such button.
inline void Responder(QWidget *w, QMessageBox::StandardButton boton)
{
    auto *m = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(m, nullptr);
    QAbstractButton *b = m->button(boton);
    if (!b && !m->buttons().isEmpty())
        b = m->buttons().first();
    ASSERT_NE(b, nullptr);
    QTimer::singleShot(0, b, &QAbstractButton::click);
}

// Answers a message box yes ("&Sí" of a question, "OK" of the others).
inline void Aceptar(QWidget *w)
{
    auto *m = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->buttons().isEmpty());
    QAbstractButton *b = m->buttons().first();
    for (QAbstractButton *x : m->buttons())
        if (m->buttonRole(x) == QMessageBox::YesRole || m->buttonRole(x) == QMessageBox::AcceptRole)
            b = x;
    QTimer::singleShot(0, b, &QAbstractButton::click);
}

// The wizard's page shown.
inline int Pagina(QWidget *w) { return Hijo<QStackedWidget>(w, "Notebook1")->currentIndex(); }

// The rows of the grid of names.
inline QStringList Filas(QWidget *w)
{
    auto *g = Hijo<QTableWidget>(w, "StringGrid1");
    QStringList r;
    for (int i = 0; i < g->rowCount(); ++i)
        r << (g->item(i, 0) ? g->item(i, 0)->text() : QString());
    return r;
}

inline void Siguiente(QWidget *w)
{
    auto *b = Hijo<QPushButton>(w, "BtnSiguiente");
    ASSERT_TRUE(b->isEnabled());
    b->click();
}

// Chooses the item as a user does, the combo's activation included.
inline void Elegir(QWidget *w, const char *combo, const QString &texto)
{
    auto *c = Hijo<QComboBox>(w, combo);
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Replaces the box's text as an edit does (its filter sees the text inserted).
inline void Escribir(QWidget *w, const char *edit, const QString &texto)
{
    auto *e = Hijo<QLineEdit>(w, edit);
    e->selectAll();
    e->del();
    e->insert(texto);
}

} // namespace pruebas
