// Unit Traspaso300: the transfer of a Windows installation of generation 3.00.
//
// The old installation keeps its companies table EMPRESA.DBF in its folder and one folder per
// company, named by the company code, whose tables already resemble the current ones. Each table
// is copied whole into the company's scratch folder (CopiarTabla) and restructured there: fields
// widened, given decimals, added and dropped, tags added; then the records are edited where the new
// layout needs values (document numbers with the blank series, wider line and instalment keys,
// article prices in euros, old 23-character accounts as IBAN with their BIC, withholding
// percentages, pending amounts and the instalments of unpaid expenses and orders). Document amounts
// stay in pesetas with EURO false. A last restructure brings every table to the current
// declaration where the old layout still differs, and the log names what it changed.
//
// The old installation is only read; the company takes its place only when all of it went well
// (TTraspasador).
#pragma once

#include "platform/db/layout.h"
#include "platform/db/table.h"
#include "transfer/traspasador.h"

#include <QList>
#include <QStringList>

#include <functional>

// One restructure of a table: a field's width and decimals (0 keeps each), fields dropped, fields
// inserted at positions of the new layout (from 1) and tags added on a field of the new layout.
struct TModificacionCampo {
    QString campo;
    int ancho = 0;
    int decimales = 0;
};
struct TInsercionCampo {
    int posicion;
    QString campo;
    quint16 tipo;
    int ancho;
    int decimales = 0;
};
struct TIndiceNuevo {
    QString nombre;
    int posicion;
};
struct TReestructura {
    bool reestructurar = true; // false: the table is only copied
    int reservaCampos = 0;
    QList<TModificacionCampo> modificaciones;
    QStringList borrados;
    QList<TInsercionCampo> inserciones;
    QList<TIndiceNuevo> indices;
    // Price fields in pesetas given 5 decimals: where their old width cannot hold a value's
    // integer digits at 5 decimals, they take the width of the current declaration instead.
    QStringList precios;
};

// The differences between a table's layout and its declaration, one text each ("CAMPO: C 10 →
// C 100", "CAMPO añadido", "CAMPO quitado", "orden de los campos", "índices"); empty when equal.
QStringList DiferenciasDeEstructura(const db::TableLayout &actual,
                                    const db::TableLayout &declarada);

class TTraspasador300 : public TTraspasador {
public:
    // Opens the bank directory NRBE.DBF of the data root; without it no company can be
    // transferred (ETraspaso).
    explicit TTraspasador300(TAsistenteTraspaso &asistente);
    ~TTraspasador300() override;

    // The spaced IBAN of an old account (IBANDeCuenta) and its bank's BIC from the open bank
    // directory (BICDeCuenta).
    QString IBANDeCCC(const QString &ccc) const;
    QString BICDeCCC(const QString &ccc);

protected:
    void RellenarEmpresa(db::Table &empresa) override;
    void VivoverozFicheros() override;

    // The per-table steps, in their dispatch order; the per-activity ones take the digit.
    virtual void VivoverozBienes(int digito);
    virtual void VivoverozContenido(int digito);
    virtual void VivoverozArticulos();
    virtual void VivoverozClientes();
    virtual void VivoverozProveedores();
    virtual void VivoverozPlazos(int digito);
    virtual void VivoverozIngresos(int digito);
    virtual void VivoverozAlbaranes(int digito);
    virtual void VivoverozPresupuestos(int digito);
    virtual void VivoverozMostrador(int digito);
    virtual void VivoverozGastos(int digito);
    virtual void VivoverozPedidos(int digito);
    virtual void VivoverozBanco(const QString &nombre);
    void VivoverozAgentes();
    void VivoverozBancos();
    // The per-activity steps of one activity, in their order.
    void VivoverozActividad(int digito);

    // One step: the log title (with the activity caption when digito > 0), CopiarTabla of base
    // (+ digit), the restructure, `registro` on every record in table order (each edited and
    // posted), the second restructure when given, and the closing one against the declaration.
    // False when the source table is missing. An engine error aborts the company (ETraspaso).
    bool PasoTabla(const QString &titulo, const QString &base, int digito,
                   const db::TableLayout &declaracion, const TReestructura &primera,
                   const std::function<void(db::Table &)> &registro = {},
                   const TReestructura *segunda = nullptr);

    // Record changes shared with generation 4.00 (on the record being edited).
    void CuentaDeCliente(db::Table &t); // a 23-character CCC to IBAN with its BIC
    void CuentaDeDocumento(db::Table &t); // every CCC to IBAN with its BIC
    void NumeroConSerie(db::Table &t); // three blanks in front of NUMERO
    void FechaOperacion(db::Table &t); // FECHAOPERA := FECHA
    void ClaveConSerie(db::Table &t, const QString &campo, bool siempre);
    void DireccionDeCliente(db::Table &t); // DIRECCIONF and CIUDADF of the customer NOMBREF
    void PendienteDePresupuesto(db::Table &t); // the pending instalments of the quote
    // Prices from pesetas to euros unless the record's EURO says euros; no discount.
    void ArticuloEnEuros(db::Table &t);
    static void ProveedorSinRetencion(db::Table &t); // RETENCION 0, EXENTO false

    // RETENCION of the header being edited from RETENIDO and the bases (with their taxes when the
    // company withholds over the total), amounts rounded in the record's currency; 0 when
    // RETENIDO is 0 or the bases add up to 0.
    void RecalcularRetencion(db::Table &t);
    // The unpaid amount of an old expense or order: for each group whose whole base is not 0, base
    // plus its VAT and surcharge in whole pesetas; less the whole RETENIDO.
    qint64 PendienteDocumento(const db::Table &t) const;
    // The document's own row and its pending instalment, appended to the open instalments table.
    void CrearPlazos(QChar letra, const QString &numero, const QString &palabra, qint64 importe,
                     const QVariant &fecha);

    // Opens a table of the scratch folder for the record changes (on indice, none when empty).
    void AbrirAuxiliar(db::Table &t, const QString &nombre, const QString &indice);

    QString TituloActividad(int digito) const;
    // The customers (on NOMBREF) and instalments tables of the scratch folder that record changes
    // read or append to.
    db::Table &clientesAux() { return clientes_; }
    db::Table &plazosAux() { return plazosAux_; }

private:
    void Restructurar(db::Table &t, const TReestructura &r, const db::TableLayout &declaracion);
    void CerrarEstructura(const QString &nombre, const db::TableLayout &declaracion);
    void RecorrerRegistros(const QString &nombre, const std::function<void(db::Table &)> &registro);
    void Gastos(int digito, bool pedidos);
    void AnotarCuentaVaciada(const db::Table &t, const QString &antigua);

    db::Table nrbe_;
    QString titulo_; // the activity caption: empty with one activity
    QString tablaActual_; // the target table of the step being run
    db::Table clientes_;
    db::Table plazosAux_;
};
