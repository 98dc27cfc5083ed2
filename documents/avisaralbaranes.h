// Unit AvisarAlbaranes: the warning, on opening a company, about the customers whose delivery
// notes will soon have to be invoiced.
//
// A delivery note is due when it is not invoiced (FACTURADO false) and is dated inside the window
// that starts one calendar month before today and lasts the company's warning days ("Días aviso
// alb", DiasAvisoAlbaranes; 0 turns the warning off): on 20 March with 7 days, 20 to 26 February.
// Only the window's notes are read, through the FECHA tag, so years of notes cost nothing. The
// customers are listed once per activity each, in the order their first due note comes, with their
// code found by name in "cliente.dbf"; with more than one activity a heading row precedes each
// activity that has any. A missing delivery-note table is skipped; one that cannot be read is
// named in a message, and the other activities are still looked at.
#pragma once

#include "core/dialogo0.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class THintStringGrid;

// One row of the warning: a customer (code, empty when no customer has that name, and name) or an
// activity heading (Codigo "*", Nombre "Actividad N").
struct TFilaAvisoAlbaranes {
    QString Codigo;
    QString Nombre;
    bool Cabecera() const { return Codigo == QStringLiteral("*"); }
    friend bool operator==(const TFilaAvisoAlbaranes &, const TFilaAvisoAlbaranes &) = default;
};

struct TAvisoAlbaranes {
    QList<TFilaAvisoAlbaranes> Filas;
    // The delivery-note tables that exist but could not be read, each with the engine's text.
    QStringList Ilegibles;
};

// The first day of the window and the day after its last (days = the warning days).
QDate InicioAvisoAlbaranes(const QDate &hoy);

// The rows for DirDatos's activities 1..actividades on the day `hoy` with `dias` warning days;
// none when dias is 0. Throws db::EngineError only when the customers table cannot be read.
TAvisoAlbaranes BuscarAlbaranesPendientes(const QDate &hoy, int dias, int actividades);

// TVInfAlb, "Clientes con albaranes que requieren ser facturados": the rows, display only.
class TVInfAlb : public TVDialogo0 {
    Q_OBJECT
public:
    // `dias` goes into the explanation.
    TVInfAlb(QWidget *parent, int dias);

    QLabel *Label1;
    THintStringGrid *Grid1;
    QPushButton *BitBtn1; // "Salir"

    // Appends a row; the first fills the empty row the grid starts with.
    void AnadirFila(const TFilaAvisoAlbaranes &fila);
};

// With DiasAvisoAlbaranes not 0: the search for the open company on today (Hoy), over the main
// window's activities, and TVInfAlb shown modally when there is a row. An unreadable table is
// named in an error message first. Never throws: a failure shows its message.
void AvisarAlbaranesPendientes();

// The warning as the link the companies window calls after opening another company.
void RegistrarAvisoAlbaranes();
