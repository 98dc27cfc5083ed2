// Mailing labels ("Etiquetas de correspondencia") and the list of e-mail recipients
// ("Destinatarios del correo-e"), both on the customer or supplier search of TVEtiquetador2.
//
// TVEtiCorN gathers addresses by name, by range of names, by postal code or from the customers
// of recent documents, and prints them through the label format "Etiqueta de correspondencia".
// TVDirCorE gathers e-mail addresses; PedirDestinatarios shows it and gives them back.
#pragma once

#include "output/etiquetas/etiquetador.h"
#include "output/etiquetas/formatoetiquetas.h"

class QLineEdit;
class QRadioButton;
class TRFecha;

class TVEtiCorN : public TVEtiquetador2 {
    Q_OBJECT
public:
    explicit TVEtiCorN(QWidget *parent = nullptr);
    ~TVEtiCorN() override;

    QLineEdit *EditCiudad;
    QWidget *TabSheet3; // "Código postal"
    QLineEdit *EditCP;
    QPushButton *BtnCP;
    QWidget *TabSheet4; // "Recientes", customers only
    QLineEdit *EditDia;
    TRFecha *RFecha1;
    QGroupBox *RadioGroupDoc;
    QRadioButton *RadioDoc[3]; // "Ingresos", "Albaranes", "Presupuestos"
    QPushButton *BtnRecientes;
    QLineEdit *EditCopias;
    QPushButton *BtnImprimir;
    QPushButton *BtnConfigurar;

    TFormatoEtiquetas Formato;

    // Rows stay sorted by name; the same name again asks whether to add its labels.
    void AgregarFila(const QStringList &valores) override;
    void Limpiar() override;
    // Stores the format choice and frees the loaded format.
    Q_INVOKABLE void ReiniciarFormato() { Formato.Reiniciar(); }

    // "Seleccionar", "&Buscar" of "Código postal" and of "Recientes", "&Imprimir".
    void Seleccionar();
    void BuscarCP();
    void BuscarRecientes();
    void Imprimir();
    void Configurar();

protected:
    QStringList FilaRango(const db::Table &t) const override;
    void NombreElegido() override;
    void SeleccionCambiada() override;
    void FocoEn(QWidget *control) override;
    void AlMostrar() override;

private:
    QString Copias() const;
    void ActualizarSeleccionar();
};

class TVDirCorE : public TVEtiquetador2 {
    Q_OBJECT
public:
    explicit TVDirCorE(QWidget *parent = nullptr);

    QPushButton *BtnEnviar; // "Env&iar"

    // Rows stay sorted by name; the same name again is only reported.
    void AgregarFila(const QStringList &valores) override;
    void Limpiar() override;
    void Seleccionar();
    // The addresses of the selected list, joined with "; ".
    QString Destinatarios() const;

protected:
    QStringList FilaRango(const db::Table &t) const override;
    void NombreElegido() override;
    void SeleccionCambiada() override;
    void FocoEn(QWidget *control) override;

private:
    void ActualizarSeleccionar();
};

// Asks for the recipients of a message: the addresses chosen in "Destinatarios del correo-e"
// joined with "; " in name order, or empty when the user cancels.
QString PedirDestinatarios(QWidget *parent = nullptr);

// Makes the main menu's items "EtiCorN1" and "EtiArt1" open the label dialogs.
void RegistrarEtiquetas();
