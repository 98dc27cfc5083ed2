// Unit LibCont: the books for the accountant.
//
// A compact version of the three invoice books: one line per document (invoiced tickets left
// out) with its amounts spread over columns built from the documents of the period: "Bases", one
// per VAT rate and one per surcharge rate actually used (ascending), "Ret." when any document
// withholds, and "Total". The figures come from TLectorLibro (treasury/librosiva.h).
#pragma once

#include "output/dialogo2.h"
#include "output/listado.h"
#include "treasury/librosiva.h"

#include <QDate>
#include <QHash>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The error of a period needing more columns than a page holds.
extern const QString TextoDemasiadasColumnas;

class TLCont : public TListadoAct {
public:
    // The book kind, the period (invalid: open end), the currency, shaded lines and the series.
    TLCont(TLibroIVA libro, const QDate &inicial, const QDate &final_, TMoneda moneda,
           bool resaltar, const QString &serie);

    bool Preparar() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    // The columns' captions, left to right (built at the first preparation).
    const QStringList &Columnas() const { return titulos_; }
    // The amounts of a document by column (the line's figures).
    QList<double> Importes(const TDocumentoLibro &d) const;

    TQRLabel *QRLabel3, *CNumero, *CFecha, *CCliente, *QRLabel6;
    QList<TQRLabel *> Detalle, Pie; // one per column

private:
    bool CrearColumnas();
    // The current document's captions; its amounts wait in pendientes_ until Sumar.
    void Linea();
    // Adds the line laid out to the page's sums and shades it.
    void Sumar();

    TLibroIVA libro_;
    QDate inicial_, final_;
    bool resaltar_;
    QString serie_;
    QList<TDocumentoLibro> docs_;
    bool leido_ = false, construidas_ = false, fallo_ = false;
    QList<double> tiposIVA_, tiposRE_;
    bool conRetencion_ = false;
    QStringList titulos_;
    QStringList celdasTitulo_;
    QHash<QString, QString> codigos_; // fiscal name -> party code
    int cursor_ = 0, actual_ = -1;
    QList<double> pendientes_; // the amounts of the line not yet laid out
    bool gris_ = false;
};

class TVLibCont : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVLibCont(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    QButtonGroup *RadioLibro;
    std::array<QRadioButton *, 3> Libros{};
    QComboBox *ComboSerie;
    QLineEdit *EditInicial, *EditFinal;
    QCheckBox *CheckResaltar;
    void Valida();
    void RadioLibroClick();

protected:
    void AlMostrar() override;
    void done(int resultado) override;
};

// Registers "LibCont1" with the main menu.
void RegistrarLibrosContable();
