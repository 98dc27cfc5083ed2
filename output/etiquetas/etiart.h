// Article labels ("Etiquetas de artículos"): articles with the price of one of the three sale
// tariffs, optionally with size, colour or batch, and a number of labels each, printed through
// the label format "Etiqueta de articulo".
//
// Articles come one by one, by a range of codes (optionally of a family or a supplier) or from
// the recent lines of expense invoices and supplier orders. The columns follow the company's
// options (TColumnasArticulo) and are laid out again when those change.
#pragma once

#include "output/etiquetas/etiquetador.h"
#include "output/etiquetas/formatoetiquetas.h"
#include "output/etiquetas/lineasetiquetas.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TComboColor;
class TRFecha;

class TVEtiArt : public TVEtiquetador {
    Q_OBJECT
public:
    explicit TVEtiArt(QWidget *parent = nullptr);
    ~TVEtiArt() override;

    QGroupBox *RadioGroupTarifa;
    QRadioButton *RadioTarifa[3];
    QLineEdit *EditCodigo;
    TRBase *RBaseCodigo;
    QLineEdit *EditDescripcion;
    TRBase *RBaseDescripcion;
    QLineEdit *EditPVP;
    QLabel *LabelTalla;
    QComboBox *ComboTalla; // sizes, or batches
    QLabel *LabelColor;
    TComboColor *ComboColor;
    QLineEdit *EditCopias1;
    QPushButton *BtnSeleccionar;
    QLineEdit *EditDesde;
    QLineEdit *EditHasta;
    QComboBox *EditFamilia;
    QLineEdit *EditProveedor;
    TRBase *RBaseProveedor;
    QLineEdit *EditCopias2;
    QPushButton *BtnRango;
    QWidget *TabSheet3; // "Recientes"
    QLineEdit *EditDia;
    TRFecha *RFecha1;
    QGroupBox *RadioGroupDoc;
    QRadioButton *RadioDoc[3]; // "&Gastos", "&Pedidos", "Amb&os"
    QPushButton *BtnRecientes;
    QPushButton *BtnImprimir;
    QPushButton *BtnConfigurar;

    TFormatoEtiquetas Formato;

    // The columns now laid out.
    const TColumnasArticulo &ColumnasEnUso() const { return columnas_; }
    int Tarifa() const;

    // Sorted by code, then size or batch, then colour; the same row again asks whether to add
    // its labels.
    void AgregarFila(const QStringList &valores) override;
    // "ARTICULO.DBF" of the company on DESCRIPCIO.
    void AbrirTabla() override;
    void Limpiar() override;
    Q_INVOKABLE void ReiniciarFormato() { Formato.Reiniciar(); }

    // The article found by a lookup of code (or description) fills the "Uno" page.
    void ArticuloElegido(bool porCodigo);
    void Seleccionar();
    void BuscarRango();
    void BuscarRecientes();
    void Imprimir();
    void Configurar();

protected:
    void SeleccionCambiada() override;
    void FocoEn(QWidget *control) override;
    void AlMostrar() override;

private:
    // Lays out both lists for the company's options when they changed since the last time.
    void Disponer();
    // The size (or batch) and colour lists of the article in EditCodigo.
    void RefrescarListas();
    QString Precio(const db::Table &articulos) const;
    void ActualizarSeleccionar();
    QString Detalle(const QStringList &fila) const;

    TColumnasArticulo columnas_;
    bool dispuesto_ = false;
    QString listasDe_; // the article whose lists are shown
};
