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
// Below the prices, when the company uses sizes, colours or batches, the article's stock
// break-down (masters/desglose.h) in its grid GridTyC (masters/rejillatyc.h), in the mode of the
// company's switches taken each time the editor is shown: 1 sizes, 2 colours, 3 both, 4 batches
// (0: none, the grid and its check box hidden). The grid is loaded when an article is shown (or
// the editor switches to another by code), from the stock tables or, while the browse pastes an
// article (Pegado), from the clipboard's lines. Its check box CheckTyC (or F8) says whether the
// break-down is used: ticked, STOCK (and in modes 1 to 3 STOCKMIN) follow the grid's totals and
// cannot be typed. Aceptar refuses a blank or repeated batch and stores the rows with the article
// in one group of writes, so the article's STOCK is always the sum of its rows, whatever stops;
// Borrar deletes the article with its rows the same way. Sizes and colours come from the dialogs
// of "C&onfigurar" and "Com&binaciones" (EnviarTallasYColores, AplicarTallasYColores).
//
// Everything runs on the GUI thread.
#pragma once

#include "frame/editor.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TBitBtnMenu;
class TDBEditNum;
class TDesgloseArticulo;
class THintStringGrid;
class TRejillaTyC;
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

    // ---- The stock break-down ----

    // The mode laid out when the editor was last shown (0 before, and without break-down).
    int ModoDesglose() const { return modoDesglose_; }
    // Loads the grid for the article held (or the pasted lines) and ticks the check box as the
    // rows say. Throws db::EngineError when a table cannot be read.
    virtual void CargarDesglose();
    // The grid's rows (or the plain row) under the article's code, replacing those of the code it
    // was loaded with; inside a group of writes the caller holds (Aceptar makes one with the
    // article's post).
    virtual void GuardarDesglose();
    // Every stock row of the article code.
    virtual void BorrarDesglose(const QString &codigo);
    // Mode 4, ticked: a blank or repeated batch shown as an error with its cell current: true.
    virtual bool HayLoteIncorrecto();
    // The check box, clicked or by F8: the grid shown and driving STOCK (and STOCKMIN in modes 1
    // to 3), or hidden with both typed again.
    void CheckTyCClick();
    // The extra height of the size rows in mode 3: (row height + 1) times as many rows, up to 4,
    // as the screen's work area has room for below the editor. Computed once.
    int AlturaExtra();
    // The grid's sizes and colour codes, in grid order, for the sizes-and-colours and
    // combinations dialogs; and those the dialogs chose made the grid's (AplicarTallas and
    // AplicarColores, each only when sizes or colours are in use), the first data cell current
    // and the stock totalled again.
    void EnviarTallasYColores(QStringList &tallas, QStringList &colores) const;
    void AplicarTallasYColores(const QStringList &tallas, const QStringList &colores);
    // The break-down and its grid controller: null in mode 0.
    TDesgloseArticulo *Desglose() const { return desglose_.get(); }
    TRejillaTyC *RejillaTyC() const { return rejillaTyC_.get(); }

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
    QLabel *LabelSTOCK, *LabelSTOCKMIN;
    TRNumero *RNumeroSTOCK;

    QCheckBox *CheckTyC;
    QGroupBox *GroupTyC;
    THintStringGrid *GridTyC;
    QPushButton *BtnConfigurar; // "C&onfigurar"
    TBitBtnMenu *BtnCombinaciones; // "Com&binaciones", with "Usar" and "Guardar combinación..."
    QPushButton *BtnInsLote; // "Nuev&o"
    QPushButton *BtnSupLote; // "Eliminar"

protected:
    // "C&onfigurar" and "Com&binaciones": the sizes-and-colours and combinations dialogs, which
    // take the grid's sizes and colours (EnviarTallasYColores) and give theirs back
    // (AplicarTallasYColores).
    virtual void BtnConfigurarClick();
    virtual void Usarcombinacin1Click();
    virtual void Guardarcombinacin1Click();

    void BtnAceptarClick() override;
    void BtnBorrarClick() override;
    void FormClose() override;
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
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
    // The break-down for the company's switches now: made (or dropped in mode 0) and laid out.
    void PrepararDesglose();
    void DisponerDesglose(int modo);
    void AlturaPanel();
    // Room for the captions that the machine's fonts make wider than their design (the stock row's
    // and the prices' column): what lies right of them moves over, and the panel widens.
    void SitioParaEtiquetas(QLabel *labelComision, const QList<QLabel *> &columnaPrecios);
    void ExistenciasSegunDesglose();
    // F8 pressed in the grid (enRejilla) or elsewhere; true when it was used.
    bool TeclaF8(bool enRejilla);

    // The purchase price and margins the sale prices were last computed from (or the record's
    // when shown): only a change of one of them recomputes.
    double ultimaCompra_ = 0;
    std::array<double, 3> ultimoMargen_{};
    QString codigoRecordado_;
    int suspendido_ = 0;
    bool cambiandoCodigo_ = false;
    int modoDesglose_ = 0;
    int alturaExtra_ = -1; // not yet computed
    std::unique_ptr<TDesgloseArticulo> desglose_;
    std::unique_ptr<TRejillaTyC> rejillaTyC_; // after desglose_: goes first
};
