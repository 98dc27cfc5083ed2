// Units ConversorAPD and ConversorVentas: the conversion windows of the main menu.
//
// TVConversorAPD lists delivery notes ("Facturación de albaranes", TVConAlb), quotes
// ("Facturación de presupuestos", TVConPre, into invoices or, with "&2. Albaranes", delivery
// notes) or orders to suppliers ("Facturación de pedidos", TVConPed) by series, dates and party,
// and converts the selection (ConvertirDocumentos, documents/conversor.h). TVConVen ("Facturación
// de ventas en mostrador") gathers counter-sale tickets into one invoice (FacturarTiques). After a
// run the series are announced, the open views refreshed and the browses placed on the documents
// (AnunciarConversion), and the window emptied. Each window is made once and kept
// (InstanciaConversor), whether the main menu or a browse opens it first. GUI thread only.
#pragma once

#include "documents/conversordoc.h"

class QCheckBox;
class QMenu;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class TBitBtnMenu;
class TImpresorFAP;

class TVConversorAPD : public TVConversorDoc {
    Q_OBJECT
public:
    // `clase`: 0 delivery notes, 1 quotes, 2 orders.
    TVConversorAPD(QWidget *parent, int clase);

    const int Clase;
    QRadioButton *RadioButton1; // every party; RadioButton2 and Edit1 (the base's): one party
    QCheckBox *CheckBox1; // "&Usar cabeceras como separadores"
    QCheckBox *CheckBox2; // "Resumir artículos coi&ncidentes (suprimiendo comentarios)"
    QCheckBox *CheckSoloPagados = nullptr;

    int TipoSerie() const override;
    // The kind the selection turns into: 0 invoices, 1 delivery notes (quotes with "&2.
    // Albaranes"), 4 expenses.
    virtual int TipoDestino() const;
    // The whole conversion of the selection; with `imprimir` each destination printed after it
    // is stored. Messages as the engine gives them.
    void Convertir(bool imprimir);
    // Prepares the window with the one document (its row in the selection, its party chosen) for
    // its next show.
    void Precargar(const QString &numero);

protected:
    void Buscar() override;
    void Aceptar() override { Convertir(false); }
    void TrasMostrar() override;
    virtual TImpresorFAP *Impresor() const { return nullptr; }
    virtual int Copias() const { return 0; }

private:
    QString precarga_;
};

// The print plumbing of TVConAlb and TVConPre: "Co&pias:", "&Imprimir", "C&onfig.".
class TVConversorImpreso : public TVConversorAPD {
    Q_OBJECT
public:
    TVConversorImpreso(QWidget *parent, int clase);
    QSpinBox *Copias1;
    QPushButton *BotonImprimir;
    TBitBtnMenu *BtnConfig;
    QMenu *MenuConfig, *MenuImpresora;
    // The hints "Imprimir con \"F\"" and "Configurar \"F\"" of the printer in use.
    void MostrarFormato();

protected:
    int Copias() const override;
    // The printer kind in use (0 invoices, 1 delivery notes).
    virtual int TipoImpresor() const { return 0; }
    TImpresorFAP *Impresor() const override;
};

class TVConAlb : public TVConversorImpreso {
    Q_OBJECT
public:
    explicit TVConAlb(QWidget *parent = nullptr);
};

class TVConPre : public TVConversorImpreso {
    Q_OBJECT
public:
    explicit TVConPre(QWidget *parent = nullptr);
    QGroupBox *RadioGroup1; // "Convertir a"
    QRadioButton *Facturas1, *Albaranes1;
    int TipoDestino() const override;

protected:
    int TipoImpresor() const override;
};

class TVConPed : public TVConversorAPD {
    Q_OBJECT
public:
    explicit TVConPed(QWidget *parent = nullptr);
};

class TVConVen : public TVConversorDoc {
    Q_OBJECT
public:
    explicit TVConVen(QWidget *parent = nullptr);
    QSpinBox *Copias1;
    QPushButton *BotonImprimir;
    TBitBtnMenu *BtnConfig;
    int TipoSerie() const override { return 3; }
    void Facturar(bool imprimir);
    void Precargar(const QString &numero);

protected:
    void Buscar() override;
    void Aceptar() override { Facturar(false); }
    void TrasMostrar() override;

private:
    QString precarga_;
};

// The kept window of a conversion item ("ConAlb1", "ConPre1", "ConPed1", "ConVen1"), made on first
// use as a child of the main window.
TVConversorDoc *InstanciaConversor(const QString &item);

// "Facturar..." on one document (1 delivery notes, 2 quotes, 5 orders): the kept conversion
// window prepared with that document alone, shown modally, and its main-menu item recorded as the
// last option. The orders window calls it for its "Facturar..." and for a row dropped on Convertir.
void FacturarDocumento(int tipo, const QString &numero);

// The four main-menu items, and "Facturar..." of the delivery-note and quote browses.
void RegistrarConversiones();
