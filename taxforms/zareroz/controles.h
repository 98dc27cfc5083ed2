// Builders of the quarterly forms' controls and the key filters the pages share (the window's
// own files only).
#pragma once

#include "core/basico.h"

#include <QChar>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;
class TDLLNum;

// A text box of up to `largo` characters, upper case unless told.
QLineEdit *Texto(QWidget *padre, const QString &nombre, int largo, bool mayusculas = true);
// An amount box in euros; `entero` rounds it to cents.
TDLLNum *Importe(QWidget *padre, const QString &nombre, bool entero);
// A count box: whole units, no currency, no sign.
TDLLNum *Cantidad(QWidget *padre, const QString &nombre);
// A computed figure.
QLabel *Calculado(QWidget *padre, const QString &nombre);
// Only what the pattern allows can be typed (letters of either case: the box makes them upper).
void Filtrar(QLineEdit *e, const QString &patron);
// A character class of the pattern for the given characters.
QString Clase(const QString &caracteres);
// A date box: "-" to "9" typed, "H" puts today's date, the date normalised on leaving.
QLineEdit *CajaFecha(QWidget *padre, const QString &nombre);
// An account box: the mask of a spaced account, checked on leaving.
QLineEdit *CajaCuenta(QWidget *padre, const QString &nombre);

// What a key does in a cell of the forms' grids.
enum class TTeclaRejilla {
    Pasar, // typed as it is
    Anular, // refused
    Decimal, // the decimal comma goes in instead
    Signo, // the cell's sign toggles, nothing typed
};
// The key `tecla` in column `columna` of a grid cell holding `texto`; `editando` with the caret
// at `cursor`. The minus key is refused in column 1 (a grid's rate or deductible quota).
TTeclaRejilla ClasificarTeclaRejilla(QChar tecla, int columna, const QString &texto, bool editando,
                                     int cursor);
// The grid's cells typed through that filter, also while a cell is edited.
void FiltrarTeclasRejilla(QTableWidget *rejilla);
// The text with its leading "-" removed, or one put in front.
QString CambiarSignoTexto(const QString &texto);
