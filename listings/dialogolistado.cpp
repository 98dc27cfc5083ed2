/*
 * Gives the listing dialogs their common behaviour: the shared check box and euro status bar, kept
 * in step with the program-wide options, and output buttons that follow the inputs. A derived
 * dialog builds its date rows with FilaFecha; a change in one reaches Valida, which asks the
 * derived Completo and passes the answer to HabilitarBotones.
 */
#include "listings/dialogolistado.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/rapidos.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TVDialogoListado::TVDialogoListado(QWidget *parent, const QString &textoLineas) : TVDialogo2(parent)
{
    CheckLineas = new QCheckBox(textoLineas, Cuerpo);
    CheckLineas->setObjectName(QStringLiteral("CheckLineas"));
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setConvierte(true);
    BarraDeEstado1->setEuros(true);
}

TMoneda TVDialogoListado::MonedaListado() const { return BarraDeEstado1->MonedaActual(); }

void TVDialogoListado::Valida() { HabilitarBotones(Completo()); }

bool TVDialogoListado::LeerFecha(const QLineEdit *edit, const QString &porOmision, QDate &fecha)
{
    return LeerFechaOpcional(fecha, edit->text(), porOmision);
}

QLineEdit *TVDialogoListado::FilaFecha(QGridLayout *rejilla, int fila, const QString &rotulo)
{
    auto *edit = new QLineEdit(rejilla->parentWidget());
    auto *etiqueta = new QLabel(rotulo, rejilla->parentWidget());
    etiqueta->setBuddy(edit);
    auto *boton = new TRFecha(rejilla->parentWidget());
    boton->setCampoEdit(edit);
    rejilla->addWidget(etiqueta, fila, 0);
    rejilla->addWidget(edit, fila, 1);
    rejilla->addWidget(boton, fila, 2);
    // textChanged also fires for text set by code, so a date put in before the derived dialog has
    // built its other inputs would run its Completo too early.
    connect(edit, &QLineEdit::textChanged, this, &TVDialogoListado::Valida);
    return edit;
}

void TVDialogoListado::showEvent(QShowEvent *evento)
{
    CheckLineas->setChecked(OpcionesDM.ResaltarLineas);
    TVDialogo2::showEvent(evento);
}

void TVDialogoListado::done(int resultado)
{
    // accept and reject both end here, so the choice is kept even when the dialog is cancelled.
    OpcionesDM.ResaltarLineas = CheckLineas->isChecked();
    TVDialogo2::done(resultado);
}

void TVDialogoListado::keyPressEvent(QKeyEvent *evento)
{
    if (FormKeyDown(evento->key()))
        return;
    TVDialogo2::keyPressEvent(evento);
}
