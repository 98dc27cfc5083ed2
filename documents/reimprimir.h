// Unit ReimprimirDocumentos: TVReimprimir ("Reimprimir documentos"), which prints again a range of
// numbers of one series of one document kind through the document printers (output/impresor.h),
// stamped as the first print, a copy or a duplicate; and the prints of the document browses that
// go through those printers (RegistrarReimpresion).
//
// Kinds, by "Tipo de documento": 0 income invoices, 1 delivery notes, 2 quotes (TImpresorFAP of
// that index), 3 counter sales (TImpresorM), 4 orders to suppliers (TImpresorD, no stamp). The
// range is series + "&Desde el nº" .. series + "&hasta el" on the kind's header table by NUMERO.
// A run prints one document per turn of the event loop, so "Cancelar" during a run stops it after
// the document in course and keeps the dialog open; with no run in course it closes the dialog.
// A finished run (or an empty range, after its message) closes it. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include "platform/db/table.h"

#include <QString>

#include <memory>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TRBase;

// The table, lookup file, series kind and printer kind of a "Tipo de documento" index (0..4).
struct TTipoReimpresion {
    const char *Tabla; // base name, + DigitoActividad + ".DBF"
    int Archivo; // TArchivo (core/ventanasfichero.h)
    int Serie; // series kind
    int Impresor; // printer kind
    bool Sello; // the stamp can be chosen
};
const TTipoReimpresion &TipoReimpresion(int indice);

class TVReimprimir : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVReimprimir(QWidget *parent = nullptr);
    ~TVReimprimir() override;

    QGroupBox *RadioGroup1; // "Tipo de documento"
    QRadioButton *Tipos[5];
    QComboBox *ComboSerie;
    QLineEdit *Edit1, *Edit2;
    TRBase *RBase1, *RBase2;
    QSpinBox *EditNum1; // "&Nº de copias:"
    QGroupBox *RadioGroup2; // the stamp
    QList<QRadioButton *> Sellos; // its items as they stand

    int Indice() const; // the kind chosen
    // The stamp chosen: 0 first print ("&Original", "&Original y copias"), 1 "&Copia",
    // 2 "D&uplicado".
    int Sello() const;
    bool Ejecutando() const { return ejecutando_; }

    // "&Imprimir": the run starts (or the empty range's message; the dialog then closes).
    void Imprimir();
    // The hint of "&Imprimir": "Imprimir con \"F\"" with the kind's format.
    void MostrarFormato();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void CambiarTipo();
    void Validar();
    void PonerSellos(bool unaCopia);
    void Siguiente();
    void Terminar(bool cerrar);

    bool unaCopia_ = true;
    bool ejecutando_ = false;
    std::unique_ptr<db::Table> tabla_;
    int copias_ = 1, sello_ = 1, indice_ = 0;
};

// The reprint window of the main menu's "Reimprimir1"; the browses' "Imprimir duplicado" (button
// 1), the stamp menu of button 1 for the windows 6 to 9 (EnlacesPrincipal().ImprimirConSello) and
// the printer members of TServiciosDocumentos ("Guardar como PDF...", "Configurar...", the
// printer menu and the format's name).
void RegistrarReimpresion();
