// Unit SuprimirEjercicio: removing one year of documents from the open company.
//
// In every activity whose lines table exists, the documents dated in the year are deleted except
// those still alive: income and expense invoices with an amount pending, and delivery notes,
// quotes, orders and counter sales not yet invoiced. A document goes with its lines and its
// instalments (counter sales have none) in one group of writes on DirDatos, so a failure, a stop
// or a killed process leaves each document whole or gone, never a header without its lines nor
// lines without their header; running again for the same year finishes the rest. Then the loose
// lines of the year (letters "E" and "S", kept from deleted tickets and stock entries) go. Stock
// is not restored: deleting lines moves no stock.
//
// Every delete waits while another workstation holds the record (BorrarConEspera); a cancelled
// wait stops the run with the engine's "record locked" error, the document in hand left whole.
// Everything runs on the GUI thread.
#pragma once

#include "core/dialogo1.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class TAnimacion;
class TEditNum;
class TPasos;

// The year a typed number stands for: below 90, 2000 plus it; 90 to 99, 1900 plus it; otherwise
// as typed (24 gives 2024, 95 gives 1995, 2013 stays).
int AnoDeEjercicio(int tecleado);

// What the caller sees of a run and how it stops it.
struct TSeguimientoSupresion {
    // Called as the run advances: the step done and the number of steps (seven per activity: its
    // six header tables and its loose lines).
    std::function<void(int paso, int pasos)> Avance;
    // Asked before each document and each batch of loose lines: false stops the run there.
    std::function<bool()> Seguir;
};

struct TResultadoSupresion {
    int Documentos = 0; // headers deleted
    int Lineas = 0; // lines deleted, of documents and loose
    int Plazos = 0; // instalment rows deleted
    bool Detenida = false; // Seguir answered false
};

// The deletion of a year in small steps (an activity opened, a header table's year listed, one
// document or one batch of loose lines deleted, an activity closed), for a stepped runner
// (TPasos, core/pasos.h) or SuprimirEjercicio. Each step leaves every document whole; the
// failures are SuprimirEjercicio's, thrown by the step that meets them.
class TSupresionEjercicio {
public:
    TSupresionEjercicio(int ano, int actividades);
    ~TSupresionEjercicio();
    TSupresionEjercicio(const TSupresionEjercicio &) = delete;
    TSupresionEjercicio &operator=(const TSupresionEjercicio &) = delete;

    // Does one step; false when the run is over.
    bool Paso();
    // True when the next step deletes a document or a batch of loose lines: a stop is asked for
    // there.
    bool AntesDeBorrar() const;
    // The steps done and their number (seven per activity).
    int PasoActual() const;
    int Pasos() const;
    const TResultadoSupresion &Resultado() const;
    // The run was stopped before its end.
    void MarcarDetenida();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Deletes the year `ano` (a full year, 2024) from the activities 1..`actividades` of the company
// in DirDatos, as the header says. An activity whose "CONTENI<d>.DBF" (any letter case) is
// missing is skipped, even when its header tables exist; a missing header table is skipped too.
// Throws db::EngineError when a table cannot be opened or a write fails (the document in hand is
// rolled back; those done before stay done), and RecordLocked when a wait is cancelled.
TResultadoSupresion SuprimirEjercicio(int ano, int actividades,
                                      const TSeguimientoSupresion &seguimiento = {});

// The dialog "Suprimir un ejercicio": the year typed, the question, the run in small steps from
// the event loop (TPasos) with its progress in the status bar (a click on the progress bar stops
// it between documents) and the delete-file animation playing.
class TVSuprimir : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVSuprimir(QWidget *parent = nullptr);
    ~TVSuprimir() override;

    TEditNum *Edit1; // the year, whole and non-negative, up to five digits, "0" at first
    TAnimacion *Animate1; // the delete-file animation, playing while a run goes on
    QLabel *Label5; // "pinche aquí.": closes this dialog and opens the deletion of a range

    // The question asked before the run, for the full year.
    static QString Pregunta(int ano);

    // Enables BtnAceptar exactly when the number typed is not 0.
    void Valida();
    // The deletion: asks, then starts the run over the activities of the main window (one when it
    // has none) with the hourglass cursor and Animate1 playing and the controls disabled (all
    // undone at the end, also on failure); the dialog closes when the run ends; a stop or a
    // failure (shown through MostrarFallo) leaves it open. Whatever the end, every open document
    // browse then goes to its first record.
    void BtnAceptarClick();
    // True while a run goes on.
    bool Suprimiendo() const;

    // Escape does not close the dialog while a run goes on (Cancelar is disabled then too).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int Actividades() const;
    void Terminar(bool cerrar);

    TPasos *pasos_;
    std::unique_ptr<TSupresionEjercicio> supresion_;
    std::unique_ptr<class TCursorEspera> espera_;
};

// Registers the item "Suprimir1" of the main menu to open TVSuprimir.
void RegistrarSuprimirEjercicio();
