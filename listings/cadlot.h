// Unit CadLot: "Caducidad de lotes", the batches in stock that expire within some days.
//
// TLCad reads the company's batch stock TRAZABIL through its CADUCIDAD tag up to the limit date
// (a batch without an expiry date sorts first and is listed with an empty date), keeps the rows
// with a batch and stock above 0 and, with a family filter, those whose article (looked up by
// its CODIGO tag; a batch whose article is gone is left out) is of a chosen family, the families
// compared without regard to case and to the accents of á é í ó ú ü. TVCadLot is its dialog, from
// the main menu's "Caducidad de lotes...". GUI thread only for the dialog.
#pragma once

#include "listings/dialogolistado.h"
#include "listings/listadofilas.h"

#include <QDate>

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class TEditNum;

class TLCad : public TListadoFilas {
public:
    TLCad();

    QDate FechaLimite; // included
    bool TodasFamilias = true;
    QStringList FamiliasElegidas; // folded (NormalizarBusqueda), without TodasFamilias

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    TQRLabel *QRLabel5, *QRLabel6, *QRLabel7, *QRLabel8; // column headers
    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4; // expiry, code, batch, stock

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;

private:
    void SaltarLotes();
    db::Table *lotes_ = nullptr;
    db::Table *articulos_ = nullptr;
    const db::Field *codigo_ = nullptr, *lote_ = nullptr, *caducidad_ = nullptr, *stock_ = nullptr;
};

class TVCadLot : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVCadLot(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    // The limit date of the days typed: today + days.
    QDate FechaLimite() const;
    // "todas" / "ninguna".
    void Label3Click();
    void Label4Click();

    TEditNum *EditNum1; // "&Lotes que caducan en", "días"
    QSpinBox *UpDown1;
    QLabel *Label5; // "(El %s o antes)"
    QRadioButton *RadioButton1, *RadioButton2;
    QListWidget *CheckListBox1;
    QLabel *Label3, *Label4;

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    void EditNum1Change();
    void RadioButtonClick();
};

// Registers "CadLot1" with the main menu.
void RegistrarCaducidadLotes();
