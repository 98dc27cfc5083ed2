#include "documents/servicioconversion.h"

#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/numeracion.h"

#include <cmath>
#include <stdexcept>

namespace conversion {

double Numero(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f && !f->isNull() ? f->asFloat() : 0;
}

bool Logico(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f && !f->isNull() && f->asBoolean();
}

QString Texto(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f ? f->asString() : QString();
}

// An amount in whole cents (pesetas): the exact value rounded as RedondearImporte rounds.
qint64 Unidades(TMoneda moneda, double valor)
{
    const double r = RedondearImporte(moneda, valor);
    return qint64(std::llround(moneda == moEuros ? r * 100 : r));
}
double Importe(TMoneda moneda, qint64 unidades)
{
    return moneda == moEuros ? double(unidades) / 100 : double(unidades);
}
// A table of the activity on DirDatos, opened on its tag.
void Abrir(db::Table &t, const QString &nombre, const QString &indice)
{
    t.setDatabaseName(DirDatos);
    t.setTableName(nombre);
    t.setIndexName(indice);
    t.open();
}

namespace {

void Cancelar(db::Table &t)
{
    try {
        if (t.isOpen() && t.state() != db::Table::State::Browse)
            t.cancel();
    } catch (...) {
    }
}

} // namespace

TServicioConversion::TServicioConversion(int tipoDestino, const QString &serie)
{
    Abrir(Cabecera, TablaCabecera(tipoDestino), QStringLiteral("NUMERO"));
    FiltrarSerie(Cabecera, serie);
    BloquearEnRed(Cabecera);
    bloqueado_ = true;
    Abrir(Lineas, TablaLineas(), QStringLiteral("RFALIN"));
    Abrir(Plazos, TablaPlazos(), QStringLiteral("REFERENCIA"));
    if (!DM1)
        throw std::logic_error("DM1 does not exist");
    articulos_ = std::make_unique<TArticulosAbiertos>(*DM1, true);
}

TServicioConversion::~TServicioConversion()
{
    articulos_.reset();
    if (bloqueado_)
        DesbloquearRed();
}

QString TServicioConversion::SiguienteNumero() { return SiguienteCodigo(Cabecera, true); }

void TServicioConversion::TrasDescartar(db::Table &origen)
{
    for (db::Table *t : {&Cabecera, &Lineas, &Plazos, &origen}) {
        Cancelar(*t);
        try {
            t->refresh();
        } catch (...) {
        }
    }
}

// Commits the group; a commit that failed past its commit point is stored all the same. Returns
// the failure's text in that case, empty otherwise. Other failures propagate.
QString Confirmar(db::WriteGroup &grupo)
{
    try {
        grupo.commit();
    } catch (...) {
        if (db::commitFailedAfterCommitPoint())
            return TextoFallo(std::current_exception());
        throw;
    }
    return QString();
}

void Avisar(const std::function<void(const QString &)> &aviso, const QStringList &mensajes)
{
    if (aviso)
        for (const QString &m : mensajes)
            aviso(m);
}

void ImprimirSinFallo(const std::function<void(const QString &)> &imprimir, const QString &numero)
{
    if (!imprimir)
        return;
    try {
        imprimir(numero);
    } catch (...) {
        // A print failure never undoes the stored document; the printer showed its own message.
    }
}

// Writes a pending line as line `n` of the destination; returns the texts the totals read.
TLineaTotales EscribirLinea(db::Table &lineas, QChar letra, const QString &numero, int n,
                            const TLinMem &l, const QDate &fecha, bool euro)
{
    lineas.append();
    lineas.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(letra, numero, n));
    lineas.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(l.Codigo);
    lineas.fieldByName(QStringLiteral("CONCEPTO")).setAsString(l.Concepto);
    if (!l.Comentario) {
        if (db::Field *f = lineas.findField(QStringLiteral("CTC")); f && UsarTallasOColores)
            f->setAsString(l.Clave);
        if (UsarTrazabilidad) {
            if (db::Field *f = lineas.findField(QStringLiteral("LOTE")))
                f->setAsString(l.Clave.mid(14, 10).trimmed());
            if (db::Field *f = lineas.findField(QStringLiteral("CADUCIDAD"))) {
                const QDate d = TextoAFecha(l.Clave.mid(24, 10));
                if (d.isValid())
                    f->setAsDate(d);
            }
        }
        lineas.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(l.Cantidad);
        lineas.fieldByName(QStringLiteral("PRECIO")).setAsFloat(l.Precio);
        lineas.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(l.Descuento);
        lineas.fieldByName(QStringLiteral("IVA")).setAsFloat(l.IVA);
    }
    lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(!l.Comentario);
    lineas.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(l.Comentario);
    lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
    lineas.post();
    if (l.Comentario)
        return {};
    return {Texto(lineas, QStringLiteral("CANTIDAD")), Texto(lineas, QStringLiteral("PRECIO")),
            Texto(lineas, QStringLiteral("DESCUENTO")), Texto(lineas, QStringLiteral("IVA"))};
}

} // namespace conversion
