// Unit LibroBienes: the yearly book of capital goods ("Libro de bienes de inversión").
//
// For a chosen year, one line per good of the activity's BIENES that started to be used by the
// end of that year: its acquisition value and VAT, its start of use, what was amortised before
// the year, the year's percentage and amount, the accumulated amount and, when it happened by
// that year, its disposal. The schedule is read from LINEA through LeerLinea
// (treasury/amortizacion.h). Goods are grouped by start year, a blank line between groups; a
// good amortised in full before the year is listed with 0 for the year, or left out with
// "Sólo amortizaciones".
#pragma once

#include "output/dialogo2.h"
#include "output/listado.h"

#include <QDate>
#include <QList>

#include <array>

class QCheckBox;
class QLineEdit;

// One line of the book: a good as listed for the year, in the listing's currency.
struct TLineaBien {
    QString Descripcion;
    QDate Comienzo;
    double Base = 0, Iva = 0;
    double Anterior = 0, Porcentaje = 0, Cuota = 0;
    QDate Baja; // invalid: no disposal by the year
    QString Motivo;
};

class TLBienes : public TListadoAct {
public:
    TLBienes(int ano, bool soloAmortizaciones, bool resaltar, TMoneda moneda);

    bool Preparar() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    // The goods listed, in order (filled by Preparar).
    const QList<TLineaBien> &Lineas() const { return lineas_; }

    TQRLabel *QRLabel4, *TituloAno;
    TQRLabel *CNum, *CDescripcion, *CBase, *CIva, *CComienzo, *CAnterior, *CPct, *CCuota,
        *CAcumulado, *CBaja, *CMotivo;
    TQRLabel *ABase, *AIva, *AAnterior, *ACuota, *AAcumulado;

private:
    void Linea();
    // The line's shade, alternating from grey at the first line of each page.
    void Sombrear();
    void Sumar();
    QList<TQRLabel *> Detalle() const;

    int ano_;
    bool solo_, resaltar_;
    QList<TLineaBien> lineas_;
    int cursor_ = 0, numero_ = 0, grupo_ = 0;
    bool blanco_ = false, gris_ = false;
    std::array<double, 4> pendiente_{}; // the amounts of the line last read, not yet summed
};

class TVLibroBienes : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVLibroBienes(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    // Sets the year shown (the goods' browse, for a dropped good).
    void PonerAno(int ano);
    int Ano() const;

    QLineEdit *EditNum1;
    QCheckBox *CheckSolo, *CheckLineas;
    void EditNum1Change();
    void EditNum1Exit();

protected:
    void AlMostrar() override;
    void done(int resultado) override;
};

// Registers "LibroBienes1" with the main menu and lets the goods' browse open it on a year.
void RegistrarLibroBienes();
