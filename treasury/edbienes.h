// Unit EdBie: TEdBie, "Edición de Bienes de inversión", the record editor of the capital goods.
//
// One good of BIENES + activity digit: its source expense invoice (looked up in the expenses,
// which must mark it "Sólo el IVA"; typing it fills the start of use, base and rate from the
// invoice), the start of use, the description, the acquisition value and VAT rate, the yearly
// depreciation schedule and the disposal (sale, other reason) with its variation of wealth.
// The schedule is computed by CalcularAmortizacion (treasury/amortizacion.h) whenever one of its
// inputs changes; only its percentages are typed, in the grid. Aceptar checks the good and
// stores the schedule in LINEA (EscribirLinea) with the variation in VARPATRI.
// The editor is made once by TVBienes and reused: the last computation's inputs persist, so a
// good whose inputs equal them keeps the grid read from its LINEA. GUI thread only.
#pragma once

#include "frame/editor.h"
#include "treasury/amortizacion.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStyledItemDelegate>

#include <optional>

class QLabel;
class QRadioButton;
class QTableView;
class TDBEditNum;
class TRBase;
class TRFecha;
class TRNumero;
namespace db {
class DataSource;
class DBEdit;
} // namespace db

// The schedule grid's rows: year, percentage text, amount; only the percentage can be edited.
// Disabled, every cell reads "???".
class TModeloAmortizacion : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloAmortizacion(QObject *parent = nullptr);

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int rol) override;

    // The rows as the last computation or the stored text left them.
    void Fijar(const QList<TFilaAmortizacion> &filas, const QStringList &porcentajes,
               TMoneda moneda);
    // One row with the percentage given and no year nor amount.
    void Reiniciar(const QString &porcentaje);
    QStringList Porcentajes() const { return porcentajes_; }
    // The rows with the percentages and amounts as the grid shows them.
    QList<TFilaAmortizacion> Filas() const;
    bool Activo() const { return activo_; }
    void setActivo(bool activo);
    void setMoneda(TMoneda moneda);
    TMoneda Moneda() const { return moneda_; }

signals:
    // A percentage was typed (already corrected and copied to the following rows).
    void porcentajeEditado();

private:
    QList<TFilaAmortizacion> filas_;
    QStringList porcentajes_;
    TMoneda moneda_ = moEuros;
    bool activo_ = true;
};

// Draws the grid's cells: the currency's triangle in the amounts' lower right corner; the typed
// percentage takes digits and one decimal comma (a point is taken as the comma).
class TDelegadoAmortizacion : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *lienzo, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &opcion,
                          const QModelIndex &indice) const override;
};

// What the source invoice lookup found.
struct TFacturaBien {
    QDate Fecha;
    double Base = 0, IVA = 0;
    int Deducible = 0;
    bool Euro = true;
};

class TEdBie : public TVEditor {
    Q_OBJECT
public:
    // Made once by the goods window (propietario, may be null in tests), on BIENES of the
    // activity by FCOMIENZO in DirDatos. Throws what opening the table throws.
    explicit TEdBie(QWidget *propietario);
    ~TEdBie() override;

    // New: a good appended in euros with the fourth VAT rate and one row at 10 %; existing: the
    // browse's current good in edit mode, the status bar in its currency. Then the base shows it.
    bool Editar(bool nuevo, bool modal) override;
    void Borrar() override;

    // The expense of that number as typed ("A/2400001", "2400001"): the general series first, then
    // the series before a "/" at position 2 to 4. Nothing when there is none. Throws the engine's
    // errors.
    static std::optional<TFacturaBien> BuscarFactura(const QString &texto);

    // The schedule recomputed from the controls (edit or insert only).
    void Amortizar();
    void CalcVarPatrimonio();
    // Reason 0 total amortisation, 1 sale, 2 other.
    void RadioButtonClick(int motivo);
    int Motivo() const;
    // The grid and the variation from the stored LINEA, VARPATRI and VENTA.
    void EditLINEAChange();

    db::DataSource *Fuente;
    db::DBEdit *EditFACTURA, *EditFCOMIENZO, *EditDESCRIPCIO, *EditFBAJA, *EditOTRO;
    TDBEditNum *EditBASE, *EditIVA, *EditVENTA;
    TRBase *RBase1;
    TRFecha *RFecha1, *RFecha2;
    TRNumero *RNumero1;
    QLabel *LabelIVA, *LabelPATRIMONIO, *EtiquetaIVA;
    QTableView *Grid;
    TModeloAmortizacion *Modelo;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    double Pendiente = 0; // value not depreciated at the disposal

protected:
    void BtnAceptarClick() override;
    void showEvent(QShowEvent *evento) override;

private:
    struct Calculo {
        QDate Comienzo, Baja;
        double Valor = 0;
        int Motivo = 0;
        bool operator==(const Calculo &) const = default;
    };
    void AnularCalendario();
    void HabilitarEdicion(QWidget *control, bool habilitado);
    void EditFACTURAChange();
    void EditBASEIVAChange();
    void RBase1Selecciona();
    bool Editando() const;
    void EditMOTIVOChange();
    std::optional<Calculo> ultimo_;
    int cargando_ = 0; // the controls are being filled by the editor
};

// The message of a source invoice that is not there, and of one not marked "Sólo el IVA".
extern const QString TextoFacturaNoEncontrada;
extern const QString TextoFacturaNoSoloIVA;
