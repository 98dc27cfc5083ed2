/*
 * Prints a remittance's receipts through a label format and then marks the invoices behind them.
 * ImprimirRecibos hands the format a callback, through which the format asks for the first row,
 * the next row or the value of a code. Moving to a row places the customer and invoice tables on
 * its records, and the values are then read from wherever those cursors stand, so a row must be
 * entered before its values are asked for. Rows whose invoice was found are remembered during
 * printing and go to MarcarImpresos only if the print succeeded.
 */
#include "treasury/imprec.h"

#include "core/bancos.h"
#include "core/basico.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"
#include "output/etiquetas/formatoetiquetas.h"
#include "treasury/letras.h"
#include "treasury/recibos.h"

#include "platform/db/table.h"

#include <QRegularExpression>

namespace {

// Serves both as the index on which CLIENTE is opened and as the field compared in BuscarCliente;
// the search by name relies on the two matching.
const QString kNOMBREF = QStringLiteral("NOMBREF");

// A field's value as a report prints it: dates as dd/mm/yyyy, texts without trailing blanks.
QString ValorDeCampo(const db::Table &t, const QString &campo)
{
    // A field the table lacks and a null one both print as nothing, so a format naming an unknown
    // field does not fail.
    const db::Field *f = t.findField(campo);
    if (!f || f->isNull())
        return QString();
    if (f->type() == db::FieldType::Date)
        return FechaATexto(f->asDate());
    QString s = f->asString();
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// Built on the first call and shared afterwards. Codes with ">" are resolved by CampoCompuesto
// from their letter; a new plain code also needs its own branch in Valor, or it prints empty.
const TCatalogo &CatalogoRecibos()
{
    static const TCatalogo catalogo = [] {
        const struct {
            const char *codigo;
            const char *descripcion;
        } entradas[] = {
            {"NRE", "Nº Recibo"},
            {"VTO", "Fecha vto."},
            {"EMI", "Fecha emi."},
            {"F>FECHA", "Fecha fra."},
            {"IMP", "Importe"},
            {"IML", "Importe en letra"},
            {"CON", "Concepto"},
            {"CLI", "Nombre cliente"},
            {"Z>DIRECCIONF", "Dirección cliente"},
            {"Z>CIUDADF", "CP y población clie."},
            {"Y>CIF", "CIF/NIF cliente"},
            {"Y>DOMICILIA", "Domiciliación"},
            {"CCC", "IBAN cliente"},
            {"BIC", "BIC cliente"},
            {"X>1", "Banco"},
            {"X>2", "Sucursal"},
            {"X>3", "D.C."},
            {"X>4", "Cuenta"},
            {"EMP", "Nombre empresa"},
        };
        TCatalogo c;
        for (const auto &e : entradas) {
            TEntradaCatalogo entrada;
            entrada.Codigo = QString::fromUtf8(e.codigo);
            entrada.Descripcion = QString::fromUtf8(e.descripcion);
            entrada.Linea = true;
            entrada.Numerico = entrada.Codigo == u"IMP";
            entrada.Multilinea = entrada.Codigo == u"IML";
            c.append(entrada);
        }
        return c;
    }();
    return catalogo;
}

// Joins every run of digits in the concept with backslashes: "Fra. 12/345 vto. 2" gives 12\345\2.
// A concept without digits gives an empty number.
QString NumeroDeRecibo(const QString &concepto)
{
    static const QRegularExpression digitos(QStringLiteral("[0-9]+"));
    QStringList partes;
    for (auto it = digitos.globalMatch(concepto); it.hasNext();)
        partes.append(it.next().captured());
    return partes.join(u'\\');
}

// Each table is opened on the index that its later findKey needs: customers by name, invoices by
// number. The invoice table is that of the activity current at this moment.
TImpresionRecibos::TImpresionRecibos(QList<ReciboRemesa> recibos)
        : recibos_(std::move(recibos)), clientes_(std::make_unique<db::Table>()),
          facturas_(std::make_unique<db::Table>())
{
    clientes_->open(DirDatos, QStringLiteral("CLIENTE"), kNOMBREF, db::Table::Access::ReadOnly);
    facturas_->open(DirDatos, QStringLiteral("INGRESO") + DigitoActividad, QStringLiteral("NUMERO"),
                    db::Table::Access::ReadOnly);
}

// Defined here, where db::Table is a complete type, as the unique_ptr members need in order to
// delete their tables.
TImpresionRecibos::~TImpresionRecibos() = default;

// Leaves the customer table on the chosen record, which the value methods then read. Among
// namesakes the one with the receipt's tax id wins; if none has it, the first namesake is taken.
// False means nobody has that name.
bool TImpresionRecibos::BuscarCliente(const ReciboRemesa &r)
{
    // This reference follows the cursor: after each next() it gives the name of the new record,
    // which is what ends the loop below.
    const db::Field &nombre = clientes_->fieldByName(kNOMBREF);
    if (!clientes_->findKey({AjustarAncho(r.nombre, nombre.size())}))
        return false;
    // Namesakes sit together; a receipt typed by hand names its customer's tax id too.
    bool primero = false;
    std::optional<db::Bookmark> marca;
    for (; !clientes_->eof() && nombre.asString().trimmed() == r.nombre.trimmed();
         clientes_->next()) {
        if (!primero) {
            primero = true;
            marca = clientes_->bookmark();
        }
        // Without a tax id on the receipt nothing can tell namesakes apart, so the first one is
        // accepted at once.
        if (r.cif.trimmed().isEmpty() ||
            ValorDeCampo(*clientes_, QStringLiteral("CIF")).trimmed() == r.cif.trimmed())
            return true;
    }
    // The loop has run past the namesakes by now, so the cursor must go back to the first before
    // the record is read.
    if (marca)
        clientes_->gotoBookmark(*marca);
    return primero;
}

// Clears all that belongs to the previous row before looking anything up, so a receipt without
// customer or invoice cannot show its neighbour's data. A row outside the list returns false,
// which is also how an empty list ends at once.
bool TImpresionRecibos::IrAFilaRecibo(int fila)
{
    fila_ = fila;
    hayCliente_ = hayFactura_ = false;
    cuenta_.clear();
    for (QString &p : partes_)
        p.clear();
    if (fila < 0 || fila >= recibos_.size())
        return false;
    const ReciboRemesa &r = recibos_[fila];
    hayCliente_ = BuscarCliente(r);
    const quint32 registro = RegistroDeEnlace(r.enlacePlazo);
    // Zero means the receipt is not linked to an invoice: no search, no warning and nothing to
    // mark later. For the others the invoice is found by its number, not by this record number.
    if (registro != 0) {
        const QString numero = NumeroDeEnlace(r.enlacePlazo);
        hayFactura_ = facturas_->findKey({AjustarAncho(numero, 10)});
        if (hayFactura_) {
            anotados_.insert(fila);
        } else {
            const QString aviso = QStringLiteral("La factura ") + NumeroConSerie(numero) +
                                  QStringLiteral(" no está en el fichero.");
            // Several instalments of one lost invoice, or a second pass for another copy, give a
            // single warning.
            if (!perdidas_.contains(aviso))
                perdidas_.append(aviso);
        }
    }
    // Has to come after both searches, since the choice of table depends on their results. A
    // spaced Spanish IBAN takes 29 characters: 24 plus 5 blanks.
    cuenta_ = CampoFacturaOCliente(QStringLiteral("CCC")).left(29);
    const QString clasica = CCCDeIBAN(cuenta_);
    if (!clasica.isEmpty()) {
        const QStringList p = clasica.split(u' ', Qt::SkipEmptyParts);
        for (int i = 0; i < 4 && i < p.size(); ++i)
            partes_[i] = p[i];
    }
    return true;
}

// The choice is made by record, not by field: once the invoice is found its value is used even
// when empty, and the customer's is not consulted.
QString TImpresionRecibos::CampoFacturaOCliente(const QString &campo) const
{
    if (hayFactura_)
        return ValorDeCampo(*facturas_, campo);
    if (hayCliente_)
        return ValorDeCampo(*clientes_, campo);
    return QString();
}

QString TImpresionRecibos::CampoClienteOFactura(const QString &campo) const
{
    if (hayCliente_)
        return ValorDeCampo(*clientes_, campo);
    if (hayFactura_)
        return ValorDeCampo(*facturas_, campo);
    return QString();
}

// Valor calls this only for codes with ">" in second place, so both the letter and the rest can be
// taken without checks. "Y>CIF" reads CIF from the invoice first, "Z>CIUDADF" reads from the
// customer first, and "F>FECHA" from the invoice alone.
QString TImpresionRecibos::CampoCompuesto(const QString &codigo) const
{
    const QChar letra = codigo.at(0);
    const QString resto = codigo.mid(2);
    if (letra == u'X') {
        // Accepts a single digit from 1 to 4: "X>3" gives partes_[2]. Anything else prints empty.
        const int n = resto.size() == 1 ? resto.at(0).digitValue() : -1;
        return n >= 1 && n <= 4 ? partes_[n - 1] : QString();
    }
    if (letra == u'Y')
        return CampoFacturaOCliente(resto);
    if (letra == u'Z')
        return CampoClienteOFactura(resto);
    if (letra == u'F')
        return hayFactura_ ? ValorDeCampo(*facturas_, resto) : QString();
    return QString();
}

QString TImpresionRecibos::Valor(const QString &codigo) const
{
    if (fila_ < 0 || fila_ >= recibos_.size())
        return QString();
    const ReciboRemesa &r = recibos_[fila_];
    if (codigo == u"NRE")
        return NumeroDeRecibo(r.concepto);
    if (codigo == u"VTO")
        return FechaATexto(r.vencimiento);
    if (codigo == u"EMI")
        return FechaATexto(Hoy());
    if (codigo == u"IMP")
        return r.importe;
    if (codigo == u"IML") {
        // The currency is told by the length of what follows the first blank: "150,25 Euros"
        // leaves 5 characters and means euros, while 4 means pesetas. Any other length, or no
        // blank, gives moNinguna.
        const qsizetype blanco = r.importe.indexOf(u' ');
        const qsizetype largo = blanco < 0 ? -1 : r.importe.size() - blanco - 1;
        const TMoneda moneda = largo == 4 ? moPesetas : largo == 5 ? moEuros : moNinguna;
        QString texto;
        ImporteEnLetra(moneda, texto, TextoAReal(r.importe), OpcionesDM.IdiomaLetras);
        return texto;
    }
    if (codigo == u"CON")
        return r.concepto;
    if (codigo == u"CLI")
        return r.nombre;
    if (codigo == u"CCC")
        return cuenta_;
    if (codigo == u"BIC")
        return CampoFacturaOCliente(QStringLiteral("BIC"));
    if (codigo == u"EMP")
        return EmpresaNombre;
    if (codigo.size() >= 2 && codigo.at(1) == u'>')
        return CampoCompuesto(codigo);
    return QString();
}

// The format drives the rows with three requests: 0 goes to the first receipt, 1 to the next, 2
// asks for a value. Only the moves set sinMasLineas, true once the list is exhausted.
void TImpresionRecibos::ValorLinea(int peticion, int longitudMaxima, QString &valor,
                                   const QString &codigo, bool &sinMasLineas)
{
    switch (peticion) {
    case 0:
        sinMasLineas = !IrAFilaRecibo(0);
        break;
    case 1:
        sinMasLineas = !IrAFilaRecibo(fila_ + 1);
        break;
    case 2:
        valor = Valor(codigo);
        // A maximum of zero or less means no limit.
        if (longitudMaxima > 0)
            valor.truncate(longitudMaxima);
        break;
    default:
        break;
    }
}

TValorLinea TImpresionRecibos::Callback()
{
    // Captures this, so the object must outlive every use of the returned function.
    return [this](TQRLabel *, int peticion, int longitudMaxima, QString &valor,
                  const QString &codigo, bool &sinMasLineas) {
        ValorLinea(peticion, longitudMaxima, valor, codigo, sinMasLineas);
    };
}

// Walks the receipts, not the set, so the result keeps the order of the remittance.
QList<ReciboRemesa> TImpresionRecibos::Anotados() const
{
    QList<ReciboRemesa> r;
    for (int i = 0; i < recibos_.size(); ++i)
        if (anotados_.contains(i))
            r.append(recibos_[i]);
    return r;
}

TResultadoRecibos ImprimirRecibos(TFormatoEtiquetas &formato, const QList<ReciboRemesa> &recibos)
{
    TResultadoRecibos resultado;
    TImpresionRecibos impresion(recibos);
    const TResultadoFormato hecho = formato.ImprimirResultado(impresion.Callback());
    resultado.Avisos = impresion.FacturasPerdidas();
    // Graphic formats say what each copy's job became; a text format, how many copies it wrote.
    resultado.Impreso =
        hecho.Cargado && hecho.Copias > 0 &&
        (hecho.Trabajos.isEmpty() ? !formato.Grafico() : hecho.Trabajos.size() == hecho.Copias);
    // A failed print marks nothing but still returns the warnings about lost invoices. With a
    // graphic format, 2 copies and a single job count as failed.
    if (!resultado.Impreso)
        return resultado;
    QStringList omitidos;
    // Receipts that could not be marked come back as texts in omitidos and are added to the same
    // warnings; the print still counts as done.
    resultado.Marcados = MarcarImpresos(impresion.Anotados(), omitidos);
    for (const QString &o : std::as_const(omitidos))
        resultado.Avisos.append(o + QStringLiteral(" No se ha marcado como pagado."));
    return resultado;
}
