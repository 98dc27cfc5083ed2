// Unit EdArt: TEdArt, "Edición de Artículos", the record editor of ARTICULO.DBF.
//
// Made once by the articles browse (TVArticulos), which drives it. It edits the article record
// and its prices: the purchase price, three margins and the three sale tariffs that follow them
// (VentaDesdeMargen, masters/precios.h), the VAT rate as an index into the workstation's VAT
// table shown as a combo kept in step with the field IVA, the choice of VAT-inclusive prices
// (remembered for the next new article in the setting "Iva incluido en A"), the labels that show
// each price with the VAT added or removed, Ctrl+I and Ctrl+D on a price edit, the sales
// discount and "Siempre sin d&to.", the family (the company's "Familias") and the supplier (its
// name, picked through the lookup registry's suppliers window).
//
// A code typed that belongs to another article turns the editor into that article's editor,
// with a beep: a duplicate code is never an error. Aceptar requires the code and the
// description; the description holds no line breaks (Enter in it accepts, Escape closes).
//
// The stock break-down by size, colour or batch (masters/desglose.h) has its place here:
// ModoDesglose and the four operations CargarDesglose, GuardarDesglose, BorrarDesglose and
// HayLoteIncorrecto. This editor runs without the break-down grid (mode 0), where they do
// nothing; the grid's window fills them in.
//
// Everything runs on the GUI thread.
#pragma once

#include "frame/editor.h"

#include <QLineEdit>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class TDBEditNum;
class TRBase;
class TRNumero;
namespace db {
class DataSource;
class DBCheckBox;
class DBEdit;
class DBMemo;
class Field;
} // namespace db

class TEdArt : public TVEditor {
    Q_OBJECT
public:
    // Made by the articles browse (propietario), on ARTICULO.DBF by CODIGO in DirDatos. Throws
    // what opening the table throws.
    explicit TEdArt(QWidget *propietario);
    ~TEdArt() override;

    // New: a record appended with IVA 3 (the fourth rate of the VAT table), IVAINCL the setting
    // "Iva incluido en A" and SINDTO false, the code left blank. Otherwise the browse's current
    // record put in edit state (waiting while another workstation holds it), with the price
    // recalculation suspended. Then the editor is shown (TVEditor::Editar).
    bool Editar(bool nuevo, bool modal) override;

    // The sale price of a margin edit's tariff (VentaDesdeMargen) into its field; only while the
    // record is being edited or inserted, nothing for a margin of 0.
    void CalcularVenta(TDBEditNum *margen, const QString &campoVenta);
    // The label of a price edit: the price with the VAT of the combo's rate added, or removed
    // with "I&VA incluido", less the discount unless sinDescuento.
    void MostrarPrecioImpuesto(TDBEditNum *precio, QLabel *etiqueta, bool sinDescuento);
    // The purchase edit and the margin edits stop (and start again) recomputing sale prices. A
    // change of the purchase price recomputes the three tariffs, a change of a margin its own;
    // showing a record or entering an edit changes no price.
    void SuspenderCalculoPrecios();
    void ReanudarCalculoPrecios();

    // ---- The stock break-down (mode 0: none) ----
    virtual int ModoDesglose() const { return 0; }
    virtual void CargarDesglose() {}
    virtual void GuardarDesglose() {}
    virtual void BorrarDesglose(const QString &codigo) { (void)codigo; }
    virtual bool HayLoteIncorrecto() { return false; }

    // The article's code as it was when the editor was shown or switched to another article.
    const QString &CodigoRecordado() const { return codigoRecordado_; }

    // The texts of the headings.
    static QString TextoPrecios(bool ivaIncluido);
    static inline const QString TextoConDescuento = QStringLiteral("(con descuento)");

    db::DataSource *Fuente;
    db::DBEdit *EditCODIGO;
    db::DBMemo *EditDESCRIPCIO;
    QComboBox *EditFAMILIA;
    db::DBEdit *EditPROVEEDOR;
    TRBase *RBase1;
    db::DBEdit *EditRFAPROV;
    TDBEditNum *EditSTOCK;
    TDBEditNum *EditSTOCKMIN;
    TDBEditNum *EditCOMISION;
    QGroupBox *GroupBoxPrecios;
    QComboBox *EditIVA;
    db::DBEdit *EditIVAReal; // hidden, bound to IVA
    QLabel *LabelIVA;
    db::DBCheckBox *EditIVAINC;
    TDBEditNum *EditDESCUENTO;
    db::DBCheckBox *EditSINDTO;
    TDBEditNum *EditMARGEN1, *EditMARGEN2, *EditMARGEN3;
    TDBEditNum *EditCOMPRA;
    TDBEditNum *EditVENTA, *EditVENTA2, *EditVENTA3;
    QLabel *LabelCOMPRA, *LabelVENTA1, *LabelVENTA2, *LabelVENTA3;
    QLabel *LabelPreciosCompra, *LabelPreciosVenta, *LabelConDescuento;

protected:
    void BtnAceptarClick() override;
    void BtnBorrarClick() override;
    void FormClose() override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();
    void TablaCODIGOChange(db::Field &campo);
    void EditCOMPRAChange();
    void EditMARGENChange(int tarifa);
    void RecordarPrecios();
    void EditVENTAChange(TDBEditNum *venta);
    void EditDESCUENTOChange();
    void EditIVAChange();
    void EditIVARealChange();
    void EditIVAINCClick();
    void EditSINDTOClick();
    bool EditCOMPRAKeyDown(TDBEditNum *edit, QKeyEvent *tecla);
    void MostrarPrecios();
    bool Editando() const;
    double TipoCombo() const;

    // The purchase price and margins the sale prices were last computed from (or the record's
    // when shown): only a change of one of them recomputes.
    double ultimaCompra_ = 0;
    std::array<double, 3> ultimoMargen_{};
    QString codigoRecordado_;
    int suspendido_ = 0;
    bool cambiandoCodigo_ = false;
};
