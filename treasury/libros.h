// Unit Libros: the VAT register books (issued invoices, substitute documents, received
// invoices) and their dialog.
//
// TListLibros lays out the documents TLectorLibro gives (treasury/librosiva.h): one line per VAT
// group, the first carrying date, number, party and total; the "Suma anterior..." row on top of
// each page and the "Acumulado..." row at its foot. TListLibroGastos, the received-invoices book,
// with every heading listed follows each page with a distribution page that repeats the same
// lines as amounts spread over the company's ten expense headings, both pages under one number.
// The documents are read and sorted once per report object: printing from the preview lays the
// same pages out again from the saved previous sums.
#pragma once

#include "output/dialogo2.h"
#include "output/listado.h"
#include "treasury/librosiva.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The choices of a book.
struct TOpcionesLibro {
    TLibroIVA Libro = TLibroIVA::Emitidas;
    bool TodosEpigrafes = true;
    int Epigrafe = 0;
    QDate Inicial, Final, Acumular; // invalid: the open end (carry-over: from the earliest)
    int PrimeraPagina = 1;
    TMoneda Moneda = moEuros;
    bool Resaltar = false;
    QString Serie = QStringLiteral("   ");
    bool NumeroProveedor = false; // received invoices only
    bool MarcarNoDeducibles = false; // received invoices only
    bool EmpresaRE = false; // the company is under the equivalence surcharge
};

class TListLibros : public TListadoAct {
public:
    explicit TListLibros(const TOpcionesLibro &opciones);

    bool Preparar() override;
    bool ListadoBeforePrint() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;
    QString PieHTML() override;

    const TOpcionesLibro &Opciones() const { return o_; }
    // The book lays out distribution pages (received invoices, every heading, not publishing).
    bool ConReparto() const;
    // Sums before the period, as the first page's "Suma anterior..." shows them.
    const TSumasLibro &SumasPrevias() const { return previas_; }

    // ---- Components ----
    TQRLabel *PagLabel, *NombreFiscalLabel, *IVALabel, *QRLabel3, *QRLabel4, *NumeroLabel;
    TQRLabel *SumaAnteriorLabel, *AcumuladoLabel, *ImporteLabel;
    TQRLabel *SImporte, *SIVA, *STotal;
    TQRLabel *Fecha, *Factura, *FraProv, *NombreFiscal, *CIF, *Importe, *Percent, *IVA, *Total;
    TQRLabel *AImporte, *AIVA, *ATotal;
    std::array<TQRLabel *, NumeroEpigrafes> TE{}, SE{}, E{}, AE{}; // distribution pages (Tag 1)

protected:
    struct Linea {
        int documento;
        int grupo;
    };
    // Computes the next line into the detail labels (and the page lists).
    void SiguienteLinea();
    // The next entry of the page lists into the heading columns.
    void AsignarColumnaEpigrafe();
    void EmpezarPagina();
    void HabilitarEtiquetas();
    QString Span() const;

    TOpcionesLibro o_;
    QList<TDocumentoLibro> docs_;
    QList<Linea> lineas_;
    bool leido_ = false;
    TSumasLibro previas_;
    std::array<double, NumeroEpigrafes> epigrafes_{}, epigrafesPagina_{};
    int cursor_ = 0; // next line of the main pages
    int inicioPagina_ = 0, finPagina_ = 0, reparto_ = 0; // distribution page's lines
    bool principal_ = true;
    bool repartoHecho_ = false; // the last main page has had its distribution page
    int paginaFisica_ = 0;
    bool gris_ = false;
    QStringList listaEpigrafe_, listaImporte_; // one entry per line of the main page
    int columnaAnterior_ = -1;
};

// The received-invoices book: the distribution pages and the supplier's invoice number.
class TListLibroGastos : public TListLibros {
public:
    explicit TListLibroGastos(const TOpcionesLibro &opciones);
};

class TVLibros : public TVDialogo2 {
    Q_OBJECT
public:
    explicit TVLibros(QWidget *parent = nullptr);

    std::unique_ptr<TListado> CrearListado() override;
    // The choices as the dialog holds them (dates already validated).
    TOpcionesLibro Opciones() const;

    QButtonGroup *RadioLibro;
    std::array<QRadioButton *, 3> Libros{};
    QComboBox *ComboSerie;
    QLineEdit *EditInicial, *EditFinal, *EditAcumular, *EditNum1;
    QCheckBox *CheckResaltar;
    QGroupBox *GrupoRecibidas; // "Opciones para el libro de facturas recibidas"
    QCheckBox *CheckEpigrafe; // "&Listar sólo el epígrafe"
    QComboBox *EditEpigrafe;
    QCheckBox *CheckNumProveedor, *CheckNoDeducibles;

    void ValidaOpciones();
    void Valida();
    void EditInicialChange();
    void EditNum1Exit();

protected:
    void AlMostrar() override;
    void done(int resultado) override;
};

// Registers "Libros1" with the main menu.
void RegistrarLibros();
