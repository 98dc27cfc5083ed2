// Unit AlertaBDVacia: the empty-database alert.
//
// Before a missing company table is started empty the user is warned that a database is about
// to start empty, since a missing table may also mean a network or disk fault, and chooses to go
// on ("Continuar") or to stop ("Abortar", the default). The program installs ConfirmarBDVacia as
// the hook of CrearTablaSiFalta (core/ficheros.h) with InstalarAlertaBDVacia.
#pragma once

#include "core/labelhtml.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The alert window "Alerta": orange, the title "ALERTA", the explanation and the two buttons.
class TVAlerta : public QDialog {
    Q_OBJECT
public:
    explicit TVAlerta(QWidget *parent = nullptr);

    // Puts the name shown for the data, the activity word of ActividadActual ("PRIMERA",
    // "SEGUNDA", "TERCERA") and EmpresaNombre into the explanation.
    void Preparar(const QString &nombreAMostrar);

    // The explanation's template: three "%s", for the data, the activity word and the company.
    static QString Plantilla();

    QLabel *Titulo;
    TLabelHTML *LabelHTML1;
    QPushButton *BtnContinuar;
    QPushButton *BtnAbortar;
};

// Shows the alert for the data of that name ("FACTURAS DE INGRESOS"). True when the user chose
// to stop: "Abortar" or closing the window, after which "Póngase en contacto con el servicio
// técnico de Verozera." is shown; false for "Continuar".
bool ConfirmarBDVacia(const QString &nombreAMostrar);

// Makes ConfirmarBDVacia the alert that CrearTablaSiFalta asks (FijarConfirmarBDVacia).
void InstalarAlertaBDVacia();
