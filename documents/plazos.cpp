/*
 * Keeps a document's instalment rows and the amount owed in step with its total, currency and paid
 * state. Iniciar sets the state, RecuperaPlazos loads stored rows or works out new ones, and later
 * changes pass through NuevoTotal, ConmutaPago or CambiarMoneda to a recalculation. While
 * habilitado_ is false the rows are not recalculated and the debt counts as 0. The global
 * BorrarPlazos setting decides whether paying a document deletes its rows or keeps them marked.
 */
#include "documents/plazos.h"

#include "core/decimal.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/textos.h"

#include <stdexcept>

namespace {

constexpr int kColumnaFecha = 1;
constexpr int kColumnaImporte = 3;

} // namespace

TPlazosDocumento::TPlazosDocumento(int tipoDocumento, TAlmacenPlazos *almacen)
        : clase_(ClaseDocumento(tipoDocumento)), almacen_(almacen)
{
}

// The store may be null at construction: calculations work without it, and only loading, saving
// and deleting throw.
TAlmacenPlazos &TPlazosDocumento::Almacen() const
{
    if (!almacen_)
        throw std::logic_error("TPlazosDocumento sin almacén de plazos");
    return *almacen_;
}

TDatosPlazos TPlazosDocumento::Datos() const
{
    TDatosPlazos d;
    d.Moneda = Moneda;
    d.FormaPago = FormaPago;
    d.DiasPago = DiasPago;
    d.Numero = Numero;
    d.Fecha = Fecha;
    d.PalabraTipo = clase_.PalabraPlazos;
    // A negative format means none. Without the test it would turn into a huge index when
    // converted to size_t.
    if (clase_.FormatoPlazos >= 0)
        d.FormatoPlazo = FormatosPlazos[size_t(clase_.FormatoPlazos)];
    d.Total = total_;
    return d;
}

void TPlazosDocumento::FijarCelda(qsizetype fila, int columna)
{
    fila_ = fila;
    columna_ = columna;
}

void TPlazosDocumento::Iniciar(bool pagado, double adeudado, bool habilitado)
{
    pagado_ = pagado;
    adeudado_ = adeudado;
    habilitado_ = habilitado;
    // From 0, the first nonzero total given to NuevoTotal triggers a calculation; a total of 0
    // counts as no change.
    total_ = 0;
}

bool TPlazosDocumento::NuevoTotal(double total)
{
    if (total == total_)
        return false;
    total_ = total;
    CalcPlazos();
    return true;
}

void TPlazosDocumento::CalcPlazos()
{
    if (!FormularioVisible || !habilitado_) {
        CalcAdeudado();
        return;
    }
    // The callback gives CalcularPlazos the debt of the rows as they stand at that moment. It also
    // sorts filas_, so rows can change place during the call.
    CalcularPlazos(Datos(), pagado_, filas_, [this] { return CalcAdeudado(); });
    FijarCelda(0, kColumnaFecha);
}

double TPlazosDocumento::CalcAdeudado()
{
    adeudado_ = 0;
    if (habilitado_) {
        OrdenaPlazos();
        adeudado_ = AdeudadoDeFilas(filas_, Moneda);
    }
    return adeudado_;
}

void TPlazosDocumento::OrdenaPlazos()
{
    if (habilitado_)
        OrdenarPlazos(filas_);
}

void TPlazosDocumento::ConmutaPago(qsizetype fila)
{
    if (fila < 0 || fila >= filas_.size())
        return;
    if (MarcaDe(filas_[fila]) == MarcaDocumento) {
        AvisoLineaImporte();
        return;
    }
    filas_[fila].Marca = MarcaDe(filas_[fila]).isEmpty() ? MarcaPagado : QString();
    // Sorting may move the row; follow it so that a refusal clears the right one.
    if (habilitado_)
        OrdenarPlazos(filas_, &fila);
    CalcAdeudado();
    if (!ImportesIguales(adeudado_, 0)) {
        pagado_ = false;
        return;
    }
    // The question is asked only when paying will delete the rows; with the setting off, the
    // document becomes paid at once.
    if (!::BorrarPlazos ||
        Confirmar(QStringLiteral(
            "Ahora el total adeudado es cero.\r\rEl documento quedará marcado como pagado y "
            "los asientos que reflejan los pagos se borrarán."))) {
        CambiarPagado(true);
        return;
    }
    // Refused: the mark just set is undone and the debt counted again. With 60 paid and 40 just
    // marked, the debt goes from 0 back to 40.
    filas_[fila].Marca.clear();
    CalcAdeudado();
}

void TPlazosDocumento::CambiarPagado(bool pagado)
{
    pagado_ = pagado;
    if (pagado)
        InhabilitaPlazos();
    else
        HabilitaPlazos();
}

void TPlazosDocumento::InhabilitaPlazos()
{
    if (::BorrarPlazos) {
        filas_.clear();
        habilitado_ = false;
    } else {
        TDecimal suma;
        for (const TFilaPlazo &f : filas_)
            suma += TDecimal::DeTexto(f.Importe);
        // The rows are expected to cancel out, as 60, 40 and -100 do. Any other sum discards them
        // and calculates anew.
        if (!ImportesIguales(suma.AReal(), 0)) {
            MostrarInformacion(QStringLiteral(
                "La suma de los plazos no coincide con el total.\rSerán recalculados "
                "prescindiendo de los actuales."));
            filas_.clear();
            // Must come before CalcPlazos, which leaves the rows alone while they are disabled.
            habilitado_ = true;
            CalcPlazos();
        }
        // Only unmarked rows get this mark, so those already paid one by one keep their own.
        for (TFilaPlazo &f : filas_)
            if (MarcaDe(f).isEmpty())
                f.Marca = MarcaCreadoPagado;
        if (!filas_.isEmpty())
            FijarCelda(0, kColumnaFecha);
        habilitado_ = true;
    }
    adeudado_ = 0;
}

void TPlazosDocumento::HabilitaPlazos()
{
    habilitado_ = true;
    if (!FormularioVisible)
        return;
    // With this setting InhabilitaPlazos kept the rows and marked them, so they are dropped here
    // before new ones are calculated.
    if (!::BorrarPlazos)
        filas_.clear();
    CalcPlazos();
    FijarCelda(0, kColumnaFecha);
}

void TPlazosDocumento::RecuperaPlazos(bool alMostrar, bool pegado)
{
    const TFilasPlazos guardadas = Almacen().CargarPlazosDocumento(clase_.Letra, Numero);
    if (!guardadas.isEmpty()) {
        filas_ = guardadas;
        FijarCelda(0, kColumnaFecha);
        habilitado_ = true;
    } else {
        // The 1 is no real debt, just a nonzero value that makes the test below calculate;
        // CalcAdeudado replaces it at the end.
        if (!alMostrar || pegado)
            adeudado_ = pagado_ ? 0 : 1;
        else
            filas_.clear();
        if (!ImportesIguales(adeudado_, 0) || !::BorrarPlazos)
            CalcPlazos();
    }
    OrdenaPlazos();
    CalcAdeudado();
}

void TPlazosDocumento::VaciaPlazo(qsizetype fila)
{
    if (fila < 0 || fila >= filas_.size())
        return;
    filas_[fila] = {QString(), FechaATexto(Hoy()), QString(), QString()};
}

void TPlazosDocumento::InsertarPlazo(qsizetype fila)
{
    fila = qBound<qsizetype>(0, fila, filas_.size());
    filas_.insert(fila, TFilaPlazo());
    VaciaPlazo(fila);
    OrdenaPlazos();
    // Sorting may have moved the new row, so fila no longer points to it. It is found again as the
    // first row with neither concept nor amount.
    for (qsizetype i = 0; i < filas_.size(); ++i)
        if (filas_[i].Concepto.isEmpty() && filas_[i].Importe.isEmpty()) {
            FijarCelda(i, kColumnaFecha);
            break;
        }
}

void TPlazosDocumento::SalirDeFecha(qsizetype fila)
{
    if (fila >= 0 && fila < filas_.size()) {
        QString fecha = NormalizarFecha(filas_[fila].Fecha, !EnBlanco(filas_[fila].Fecha));
        // A date that cannot be normalised becomes today's. The recount that follows also sorts
        // the rows again.
        filas_[fila].Fecha = fecha.isEmpty() ? FechaATexto(Hoy()) : fecha;
    }
    CalcAdeudado();
}

void TPlazosDocumento::PulsarTitulo(int columna)
{
    if (columna != kColumnaFecha && columna != kColumnaImporte)
        return;
    if (fila_ >= 0 && fila_ < filas_.size() && MarcaDe(filas_[fila_]) == MarcaDocumento) {
        AvisoLineaImporte();
        return;
    }
    const TSelectorEnCelda &selector =
        columna == kColumnaFecha ? Selectores.CalendarioEnCelda : Selectores.CalculadoraEnCelda;
    if (selector)
        selector(fila_, columna);
}

void TPlazosDocumento::CambiarMoneda(TMoneda nueva, double nuevoTotal)
{
    ConvertirPlazosPagados(filas_, nueva);
    Moneda = nueva;
    // Assigned directly because NuevoTotal would skip the calculation if the figure happened to be
    // the same in both currencies.
    total_ = nuevoTotal;
    CalcPlazos();
}

void TPlazosDocumento::GuardarPlazos(const QString &numeroAnterior)
{
    Almacen().GuardarPlazosDocumento(filas_, Moneda == moEuros, Numero, numeroAnterior,
                                     clase_.Letra);
}

// Removes the stored rows and leaves filas_ as it is. Inside the class the plain name means this
// method, so the global setting is written ::BorrarPlazos.
void TPlazosDocumento::BorrarPlazos() { Almacen().BorrarPlazosDocumento(clase_.Letra, Numero); }
