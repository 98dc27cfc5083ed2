// Unit ListRec, receipts on paper: the selected receipts printed on the user's receipt format
// ("Recibo.fmt" in the company folder unless formatos.ini names another), one receipt per line of
// the report, and the payment mark that printing puts on each invoice instalment.
//
// The format engine asks for the receipts through a line callback (TImpresionRecibos::ValorLinea)
// and for their values by field code (the 19 codes of CatalogoRecibos). A receipt whose invoice
// was found is noted while its copy is laid out; the notes are marked paid (MarcarImpresos, one
// group) only once every copy's print job was taken, each instalment once however many copies
// there were. A print that fails or is refused marks nothing.
#pragma once

#include "output/imprform.h"
#include "treasury/remesa.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TFormatoEtiquetas;
namespace db {
class Table;
}

// The receipt field catalogue: 19 line fields, positions 0 to 18, "IMP" also numeric and "IML"
// multi-line.
const TCatalogo &CatalogoRecibos();

// The receipt number of a concept: its runs of digits joined by a backslash ("Plazo 2 de 3" gives
// "2\3"); empty when it has no digit.
QString NumeroDeRecibo(const QString &concepto);

// The walk of the selected receipts for the format engine. Opens CLIENTE (index "NOMBREF") and
// the activity's INGRESO (index "NUMERO") read-only for its life; throws what the engine throws.
class TImpresionRecibos {
public:
    explicit TImpresionRecibos(QList<ReciboRemesa> recibos);
    ~TImpresionRecibos();
    TImpresionRecibos(const TImpresionRecibos &) = delete;
    TImpresionRecibos &operator=(const TImpresionRecibos &) = delete;

    // The engine's line callback: request 0 the first receipt, 1 the next, 2 the value of a code
    // of the current receipt cut to `longitudMaxima`.
    void ValorLinea(int peticion, int longitudMaxima, QString &valor, const QString &codigo,
                    bool &sinMasLineas);
    TValorLinea Callback();

    // Makes `fila` the current receipt; false when there is none (past the last).
    bool IrAFilaRecibo(int fila);
    // The value of a field code for the current receipt (empty for an unknown code).
    QString Valor(const QString &codigo) const;

    // The receipts laid out whose invoice was found, in row order, each once.
    QList<ReciboRemesa> Anotados() const;
    // "La factura N no está en el fichero." for each receipt whose invoice is missing, once each.
    const QStringList &FacturasPerdidas() const { return perdidas_; }

private:
    QString CampoFacturaOCliente(const QString &campo) const;
    QString CampoClienteOFactura(const QString &campo) const;
    QString CampoCompuesto(const QString &codigo) const;
    bool BuscarCliente(const ReciboRemesa &r);

    QList<ReciboRemesa> recibos_;
    std::unique_ptr<db::Table> clientes_;
    std::unique_ptr<db::Table> facturas_;
    int fila_ = -1;
    bool hayCliente_ = false;
    bool hayFactura_ = false;
    QString cuenta_; // spaced IBAN
    QString partes_[4]; // bank, branch, check digits, number of the classic account
    QSet<int> anotados_;
    QStringList perdidas_;
};

// What printing the receipts did.
struct TResultadoRecibos {
    bool Impreso = false; // every copy's job was taken
    int Marcados = 0; // instalments marked paid
    QStringList Avisos; // missing invoices and receipts left unmarked, for the user
};

// Prints the receipts on the format (mode 0, the format's copies) and, when every copy's job was
// taken, marks the noted instalments paid. Throws what the engine throws while marking (nothing
// is marked then); a failed print returns Impreso false after the engine's message.
TResultadoRecibos ImprimirRecibos(TFormatoEtiquetas &formato, const QList<ReciboRemesa> &recibos);
