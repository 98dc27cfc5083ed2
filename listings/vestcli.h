// Unit EstadisticaClientes: TVEstCli, "Estadística de clientes", what each customer bought in a
// period (listings/estcli.h counts it).
//
// The lower half shows one customer (a fiscal name) at a time: its total, its first and last
// purchase and the articles it bought, one row per article in code order, computed a document at
// a time from the event loop (TPasos) while the user keeps typing; any change of the inputs
// restarts it, "Agili&zar" finishes it at once, "&Anterior" and "Sig&uiente" step through the
// fiscal names of CLIENTE, and F5 shows it in the other currency. "&Visualizar", "&Imprimir" and
// "&Publicar" list a range of customers (TLEstCli, listings/lestcli.h): the listing's work tables
// are prepared from the event loop too, with the status bar's progress; "Cerrar" meanwhile stops
// the preparation (the dialog stays) and deletes them. A listing asked while a customer is being
// computed lets that computation finish first. The main menu's "Consumo de &clientes..." opens
// it; the customers browse opens it on one fiscal name (DeUno). GUI thread only.
#pragma once

#include "listings/estcli.h"
#include "listings/radioconedicion.h"
#include "output/dialogo2.h"

#include <QDate>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TPasos;
class TRBase;
class THintStringGrid;

class TVEstCli : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVEstCli(QWidget *parent = nullptr);
    ~TVEstCli() override;

    // "&Desde" chosen and the fiscal name in both bounds (the customers browse).
    Q_INVOKABLE void DeUno(const QString &nombre);

    // Checks the inputs, enables the buttons and (re)starts the computation of the customer.
    void Valida();
    void Siguiente();
    void Anterior();
    // "Agili&zar": the rest of the computation at once.
    void Agilizar();
    bool Calculando() const;
    bool Preparando() const { return preparacion_ != nullptr; }

    // Prepares the listing's work tables from the event loop, then runs the listing; nothing
    // while another listing is being prepared.
    void Listar(bool publicar, bool segundo) override;
    std::unique_ptr<TListado> CrearListado() override;
    // The conditions the inputs give (the listing's and the tests').
    TPreparacionEstCli::Condiciones Condiciones() const;

    QRadioButton *RadioButton1, *RadioButton2; // "&Todos los clientes", "&Desde"
    QLineEdit *Edit1, *Edit2; // the bounds
    TRBase *RBase1, *RBase2;
    QLineEdit *Edit3, *Edit4; // "Fecha i&nicial", "Fecha &final"
    QCheckBox *CheckDetallar, *CheckUno;
    QLabel *LabelCliente, *LabelFacturado, *LabelPrimera, *LabelUltima;
    THintStringGrid *StringGrid1;
    QPushButton *BtnAnterior, *BtnSiguiente, *BtnAgilizar;
    // The fiscal name shown.
    QString ClienteActual;

    // "Cerrar" and Escape: during a preparation it stops it (the dialog stays), else closes.
    void reject() override;

protected:
    void AlMostrar() override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    bool Paso();
    void Arrancar(int paso);
    void CerrarTablas();
    bool LeerPeriodo(QDate &desde, QDate &hasta) const;
    void PasoPreparacion();
    void FinPreparacion(bool publicar, bool segundo);

    int paso_ = 0;
    TPasos *pasos_;
    std::unique_ptr<db::Table> clientes_;
    std::unique_ptr<db::Table> articulos_;
    std::unique_ptr<TCalculoCliente> calculo_;
    TRejillaArticulos rejilla_;
    QString ultimoCliente_;
    QDate ultimaInicial_, ultimaFinal_, desde_, hasta_;
    TMoneda moneda_ = moEuros;

    // The listing being prepared.
    std::unique_ptr<TPreparacionEstCli> preparacion_;
    TPasos *pasosListado_;
    TPreparacionEstCli::Condiciones condicionesListado_;
    bool unoPorHoja_ = false;
    bool publicar_ = false, segundo_ = false;
    bool listadoListo_ = false;
    TPreparacionEstCli *preparada_ = nullptr; // while its listing runs
    // Entering either bound chooses "&Desde".
    TRadiosConEdicion radios_{[this] { Valida(); }};
};

// Registers "EstCli1" with the main menu.
void RegistrarEstadisticaClientes();
