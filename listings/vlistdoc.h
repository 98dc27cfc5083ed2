// Unit VListDoc: TVListDoc, "Listado de documentos", the dialog of the documents listing (TLDoc,
// listings/ldoc.h).
//
// The user picks the kind ("Tipo de documento": income invoices, expenses, delivery notes,
// quotes, orders, counter sales), the parties (all, all summarising, one by name), the date range
// and series, pending/paid/all where the kind has pending amounts, and "only not invoiced" where
// the kind is invoiced. The main menu's "Listado de &documentos..." opens it; the document browses
// open it on their kind, optionally for the current row's party (Preparar). GUI thread only.
#pragma once

#include "documents/tiposdocumento.h"
#include "listings/dialogolistado.h"
#include "listings/radioconedicion.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TEditBase;
class TRBase;

class TVListDoc : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVListDoc(QWidget *parent = nullptr);

    // Presets the dialog as a browse does: the kind (the listing's numbering) and, for a kind
    // with a party and a non-empty name, "De &uno:" checked with that name.
    void Preparar(TElementoListado tipo, const QString &nombre);

    std::unique_ptr<TListado> CrearListado() override;

    QButtonGroup *RadioGroup1; // "Tipo de documento", ids 0..5
    QGroupBox *GroupBox2; // "Clientes" / "Proveedores"
    QRadioButton *RadioButton1; // "De &todos"
    QRadioButton *RadioButton3; // "De t&odos resumiendo"
    QRadioButton *RadioButton2; // "De &uno:"
    TEditBase *Edit3;
    TRBase *RBase1;
    QLineEdit *Edit1, *Edit2; // "&Desde:", "&Hasta:"
    QComboBox *ComboSerie;
    QGroupBox *GrupoPendientes; // "&Pendientes/Pagados"
    QButtonGroup *RadioGroup2; // ids 0 "Pendientes", 1 "Pagados", 2 "Todos"
    QCheckBox *CheckBox1; // "&Considerar sólo los documentos que no estén facturados"

    int Tipo() const;

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    void RadioGroup1Click();
    void LlenarSeriesDelTipo();

    // Entering the name chooses "De &uno:".
    TRadiosConEdicion radios_{[this] { Valida(); }};
};

// Registers "ListDoc1" with the main menu and offers the listing to the document browses
// ("Listado..." and button 0).
void RegistrarListadoDocumentos();
