// Unit BorBlo: deleting a range of documents of one kind and one series of the current activity,
// and its dialog TVBorBlo ("Borrar un rango de documentos").
//
// A document goes whole: its lines (the stock they moved put back or taken out again), its
// instalments (paid ones too) and its header. Documents are deleted in groups of writes of several
// documents each (TGrabacionDocumento: the header table's network lock and one group), the stock of
// a group undone in article-code order, so a failure, a cancelled wait for a locked record or a
// killed process leaves every document whole or gone, its stock with it; running the range again
// deletes the rest. Stock rule by kind: invoices, delivery notes and tickets put it back, expenses
// and orders take it out again, quotes leave it; lines without VALESTOCK move nothing.
//
// Tables: the kind's header table, CONTENI and PLAZOS + DigitoActividad in DirDatos; the stock
// through DM1 (core/dm1.h), which must exist. Everything runs on the GUI thread.
#pragma once

#include "core/dialogo1.h"

#include <QString>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class TAnimacion;
class TPasos;
class TRBase;

// The letters of the kinds 0..5 in RFALIN and REFERENCIA.
inline const QString LetrasBorBlo = QStringLiteral("FAPMGD");

// The headers whose NUMERO lies from serie + desde to serie + hasta, compared as texts
// blank-padded to ten characters (an end "5" takes in every number beginning 0 to 4 and none
// beginning 5 or more); the series blank-padded or cut to three, blank the general series.
struct TRangoDocumentos {
    int Tipo = 0; // 0..5, as the series kinds
    QString Serie, Desde, Hasta;

    QString Inicio() const;
    QString Fin() const;
    // Whether a NUMERO lies in the range.
    bool Contiene(const QString &numero) const;
};

// Number of headers in the range. Throws db::EngineError when the table cannot be read.
int ContarRango(const TRangoDocumentos &rango);

// The deletion in steps of one group of documents each, for a stepped runner (TPasos) or
// BorrarRango. Each step takes the first headers still in the range (documents added to it by
// another workstation meanwhile go too) and deletes them with their lines, stock and instalments
// in one group. A step that fails throws (db::EngineError; RecordLocked when a wait was cancelled)
// with its group rolled back; the groups before stay done.
class TBorradoRango {
public:
    // Documents per group: a month of a busy shop costs tens of syncs, not thousands.
    static constexpr int DocumentosPorGrupo = 100;

    explicit TBorradoRango(const TRangoDocumentos &rango, int porGrupo = DocumentosPorGrupo);
    ~TBorradoRango();
    TBorradoRango(const TBorradoRango &) = delete;
    TBorradoRango &operator=(const TBorradoRango &) = delete;

    // Deletes the next group; false, deleting nothing, when no header is left in the range.
    bool Paso();
    // Documents deleted so far.
    int Borrados() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Deletes every document of the range; returns how many.
int BorrarRango(const TRangoDocumentos &rango);

class TVBorBlo : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVBorBlo(QWidget *parent = nullptr);
    ~TVBorBlo() override;

    QLabel *Label3; // "Esta operación repone las existencias (si procede)."
    QLabel *Label5; // "pinche aquí.": the deletion of a whole year
    QButtonGroup *RadioGroup1; // "Documentos", ids 0..5
    QLineEdit *EditDesde, *EditHasta; // the number part, at most 7, upper case
    TRBase *RBase1, *RBase2;
    QComboBox *ComboSerie;
    TAnimacion *Animate1;

    // The range the controls describe.
    TRangoDocumentos Rango() const;
    // The question asked before deleting n documents of the series.
    static QString Pregunta(int n, const QString &serie);

    // "&Borrar" enabled when both edits hold text and Desde is not greater than Hasta as text.
    void Valida();
    void RadioGroup1Click();
    void ComboSerieChange();
    // Closes the dialog and opens "Suprimir un ejercicio".
    void Label5Click();
    // Counts the range, asks, and runs the deletion in steps with the animation playing; the dialog
    // closes when the run ends; a failure (shown) or a stop leaves it open. Either way the open
    // browse of the kind goes to its first record.
    void BtnAceptarClick();
    bool Borrando() const;

    void reject() override;

protected:
    void AlMostrar() override;

private:
    void LlenarSeriesDelTipo();
    void Terminar(bool cerrar);

    TPasos *pasos_;
    std::unique_ptr<TBorradoRango> borrado_;
    std::unique_ptr<class TCursorEspera> espera_;
    int total_ = 0;
};

// Registers "BorBlo1" with the main menu.
void RegistrarBorBlo();
