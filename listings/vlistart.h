// Unit VListArt: TVListArt, "Listado de artículos", the one dialog behind the three article
// listings of the main menu: page 0 "Tarifas" (price list, TLTar), 1 "Existencias" (stock against
// minimum, TLSto), 2 "Inventario" (stock valued, TLInv).
//
// The main menu's "&Tarifas de precios...", "Listado de exi&stencias..." and "&Inventario..."
// show it on the page of their position; afterwards the main window records the item of the page
// last active for "Repetir la última opción" (TVQN::RepetirEnArticulos). The articles browse
// shows it too, after filling the active page's ranges from its current article (Preparar).
// "Líneas resaltadas" and, while sizes or colours are in use, the break-down combo ("Desglose",
// pages 1 and 2) move onto the active page. The output buttons are enabled while the active
// page's choices are complete (Completo). GUI thread only.
#pragma once

#include "listings/dialogolistado.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TRBase;

// What the articles browse hands over of its current article.
struct TArticuloDeListado {
    QString Codigo, Descripcion, Familia, Proveedor;
};

class TVListArt : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVListArt(QWidget *parent = nullptr);

    std::unique_ptr<TListado> CrearListado() override;

    // Fills the active page's ranges from the article, as the articles browse does: page 0
    // "&Desde" from the code, description or family (by the order) to "ZZZ"; page 1 the code
    // range (code to "ZZZ"), the family and the supplier, "&Desde" instead of "&Todos los
    // artículos"; page 2 "&Sólo uno:" with the supplier and "Sólo &una:" with the family.
    void Preparar(const TArticuloDeListado &articulo);

    // ---- Page "Tarifas" ----
    QTabWidget *PageControl1;
    QRadioButton *RadioTTodos, *RadioTDesde;
    QLineEdit *EditTDesde, *EditTHasta;
    TRBase *RBase1, *RBase2;
    QButtonGroup *GroupTTarifa, *GroupTOrden;
    QGroupBox *CajaTTarifa, *CajaTOrden;
    QCheckBox *CheckBox1; // "Tarifa d&ual (Ptas/Euros)"
    // ---- Page "Existencias" ----
    QRadioButton *RadioSTodos, *RadioSDesde, *RadioSFamilia, *RadioSProveedor;
    QLineEdit *EditSDesde, *EditSHasta, *EditSProveedor;
    TRBase *RBase3, *RBase4, *RBase5;
    QComboBox *EditSFamilia;
    QRadioButton *RadioSCodigo1, *RadioSConcepto1, *RadioSCodigo2, *RadioSConcepto2;
    QButtonGroup *GroupSListar; // 0 "Toda&s", 1 "&Bajo mínimos"
    QCheckBox *CheckSIgnorar;
    QComboBox *ComboTyC;
    QLabel *LabelDesglose;
    // ---- Page "Inventario" ----
    QRadioButton *RadioITodosPro, *RadioIProveedor, *RadioITodasFam, *RadioIFamilia;
    QLineEdit *EditIProveedor;
    TRBase *RBase6;
    QComboBox *EditIFamilia;
    QCheckBox *CheckIIncluir;

protected:
    bool Completo() const override;
    void AlMostrar() override;
    void done(int resultado) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void PageControl1Change();
    void BarraDeEstado1CambiaMoneda();
    void GroupTOrdenClick();
    void Habilitar();
    void Vigilar(QWidget *control, QRadioButton *radio);

    QHBoxLayout *pies_[3] = {}; // the bottom row of each page
    QList<QPair<QWidget *, QRadioButton *>> entradas_; // entering the control checks its radio
};

// Registers "Tarifas1", "Existencias1" and "Inventario1" with the main menu (each opening the
// dialog on its page, the page last active recorded afterwards) and offers the dialog to the
// articles browse ("Listado...", button 0 and a row dropped on it).
void RegistrarListadoArticulos();
