// Unit NuevaSerie: TVNueSer ("Nueva serie"), the dialog that asks for the code of a new document
// series. The series combos of the document browses ("nueva serie...") and the rectifying-series
// combo of the credit notes ("nueva...") open it. A series is the first three characters of
// NUMERO: digits and the capitals A-Z only.
//
// Its edit holds at most three of those characters whatever way they come (typed, pasted,
// dropped): lower-case letters are raised, anything else (ñ, accents, "-", blanks) is dropped.
// Aceptar is enabled while the edit is not empty. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include <QString>

class QLineEdit;

class TVNueSer : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVNueSer(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    // The series asked for: three characters after PedirSerie returned true, empty otherwise.
    QString Serie;

    // Shows the dialog modally. On Aceptar, Serie is the edit's text blank-padded to three
    // characters (AjustarAncho) and the result true; otherwise Serie is empty and the result
    // false.
    bool PedirSerie();
};

// What may be held as a typed series: the text raised to capitals, its digits and A-Z kept,
// cut to three. "a-b" gives "AB", "ñ1 " gives "1".
QString FiltrarTextoSerie(const QString &texto);

// A new series asked with a TVNueSer over the parent; false when cancelled (serie untouched).
bool PedirNuevaSerie(QWidget *parent, QString &serie);

// "nueva serie..." of the document browses' series combos asks with TVNueSer.
void RegistrarNuevaSerie();
