// What the conversions share (documents/conversor.h: ConvertirDocumentos and FacturarTiques),
// inside the documents folder only: the run's hold on the destination table (its network lock,
// its series numbering and the lines, instalments and stock tables), the commit of a destination's
// group, the writing of its lines, and the reading of header fields.
#pragma once

#include "documents/conversor.h"
#include "documents/totales.h"

#include "core/dm1.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace conversion {

// A header or line field: 0, false or empty when the table lacks it or it is blank.
double Numero(const db::Table &t, const QString &campo);
bool Logico(const db::Table &t, const QString &campo);
QString Texto(const db::Table &t, const QString &campo);

// An amount in whole cents (whole pesetas): the value rounded as RedondearImporte rounds; and back.
qint64 Unidades(TMoneda moneda, double valor);
double Importe(TMoneda moneda, qint64 unidades);

// A table of the activity on DirDatos, opened on its tag.
void Abrir(db::Table &t, const QString &nombre, const QString &indice);

// What a run holds from its start to its end: the destination table (filtered by the series,
// which numbers the new documents) with its network lock, the lines and instalments tables and the
// stock tables. Throws as opening, BloquearEnRed (a cancelled wait) and TDM1::AbrirArticulos;
// std::logic_error without DM1.
class TServicioConversion {
public:
    TServicioConversion(int tipoDestino, const QString &serie);
    ~TServicioConversion();
    TServicioConversion(const TServicioConversion &) = delete;
    TServicioConversion &operator=(const TServicioConversion &) = delete;

    // The next number of the series (SiguienteCodigo); the lock keeps it free until stored.
    QString SiguienteNumero();
    // After a group rolled back: no cursor keeps a change the group dropped.
    void TrasDescartar(db::Table &origen);

    db::Table Cabecera, Lineas, Plazos;

private:
    bool bloqueado_ = false;
    std::unique_ptr<TArticulosAbiertos> articulos_;
};

// Commits the group; a commit that failed past its commit point is stored all the same. Returns
// the failure's text in that case, empty otherwise. Other failures propagate.
QString Confirmar(db::WriteGroup &grupo);

// A destination that could not be written for a reason the user is told after the rollback.
struct TDestinoRechazado {
    QString Mensaje;
    // Every source of the destination is done with (left unmarked); otherwise those not marked
    // nor told about wait for a destination of their own.
    bool Todas = true;
};

// Each message through the callback, when there is one.
void Avisar(const std::function<void(const QString &)> &aviso, const QStringList &mensajes);
// Prints a stored destination; a failure never undoes it (the printer showed its own message).
void ImprimirSinFallo(const std::function<void(const QString &)> &imprimir, const QString &numero);

// Writes a pending line as line `n` of the destination (VALESTOCK = not a comment); returns the
// texts of its stored numbers, which the totals read (empty for a comment).
TLineaTotales EscribirLinea(db::Table &lineas, QChar letra, const QString &numero, int n,
                            const TLinMem &l, const QDate &fecha, bool euro);

} // namespace conversion
