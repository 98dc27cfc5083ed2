// TDM1's stock: opening and closing the stock tables, the movements of document lines and the
// stock warning before a sales document is stored.
#include "core/dm1.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/writegroup.h"

#include <QStackedWidget>
#include <QTabWidget>

#include <initializer_list>
#include <stdexcept>

namespace {

const QString kCODIGO = QStringLiteral("CODIGO");
const QString kSTOCK = QStringLiteral("STOCK");
const QString kCTC = QStringLiteral("CTC");
const QString kLOTE = QStringLiteral("LOTE");
const QString kCADUCIDAD = QStringLiteral("CADUCIDAD");

// Decimals of the stock fields (N16.3): every figure written to them is rounded alike, so the
// rows always add up to the article's STOCK exactly.
constexpr int kDecimalesStock = 3;

TDecimal Numero(const db::Field &campo) { return TDecimal::DeTexto(campo.asString()); }

void FijarNumero(db::Field &campo, const TDecimal &valor)
{
    campo.setAsFloat(valor.Redondeado(kDecimalesStock).AReal());
}

void Sumar(db::Table &tabla, const QString &campo, const TDecimal &cantidad)
{
    db::Field &f = tabla.fieldByName(campo);
    FijarNumero(f, Numero(f) + cantidad);
}

// Expiry of a batch for its place among the article's rows: no date counts as the generic one.
QDate FechaLote(const QDate &fecha) { return fecha.isValid() ? fecha : FechaMinima(); }

// Leaves every listed cursor out of edit and insert state when a movement fails half-way, so DM1's
// tables are not left holding a change (and a record lock) behind the caller's back.
class TCancelarSiFalla {
public:
    explicit TCancelarSiFalla(std::initializer_list<db::Table *> tablas) : tablas_(tablas) {}
    ~TCancelarSiFalla()
    {
        if (hecho_)
            return;
        for (db::Table *t : tablas_) {
            try {
                if (t->isOpen() && t->state() != db::Table::State::Browse)
                    t->cancel();
            } catch (...) {
            }
        }
    }
    void Hecho() { hecho_ = true; }

private:
    QList<db::Table *> tablas_;
    bool hecho_ = false;
};

void AbrirEn(db::Table &tabla)
{
    if (tabla.isOpen()) {
        if (tabla.databaseName() == DirDatos)
            return;
        tabla.close();
    }
    tabla.setDatabaseName(DirDatos);
    tabla.open();
}

void CerrarSinFallo(db::Table &tabla)
{
    try {
        tabla.close();
    } catch (...) {
    }
}

// Puts the TALLASYC cursor on the article's first row (CTC beginning with the code padded to 14);
// false when the article has none. Codes are compared exactly; the index may hold keys that differ
// only in letter case next to them.
bool IrAPrimeraFilaTyC(db::Table &tyc, const QString &articulo)
{
    tyc.findNearest({articulo});
    for (; !tyc.eof(); tyc.next()) {
        const QString prefijo = AjustarCTC(tyc.fieldByName(kCTC).asString()).left(14);
        if (prefijo == articulo)
            return true;
        if (prefijo.compare(articulo, Qt::CaseInsensitive) != 0)
            return false;
    }
    return false;
}

} // namespace

TLineaStock LeerLineaStock(const db::Table &lineas)
{
    const auto texto = [&](const QString &campo) {
        const db::Field *f = lineas.findField(campo);
        return f ? f->asString() : QString();
    };
    TLineaStock l;
    l.Codigo = texto(kCODIGO);
    l.Cantidad = TDecimal::DeTexto(texto(QStringLiteral("CANTIDAD")));
    l.ValeStock = lineas.fieldByName(QStringLiteral("VALESTOCK")).asBoolean();
    l.CTC = texto(kCTC);
    l.Lote = texto(kLOTE);
    if (const db::Field *f = lineas.findField(kCADUCIDAD))
        l.Caducidad = f->asDate();
    l.Precio = texto(QStringLiteral("PRECIO"));
    l.Descuento = TDecimal::DeTexto(texto(QStringLiteral("DESCUENTO")));
    const db::Field *euro = lineas.findField(QStringLiteral("EURO"));
    l.Euro = euro ? euro->asBoolean() : true;
    l.IVA = TDecimal::DeTexto(texto(QStringLiteral("IVA")));
    return l;
}

// ---- Opening and closing ----

void TDM1::AbrirArticulos(bool ConTallasYLotes)
{
    AbrirEn(TablaEntSal);
    try {
        if (ConTallasYLotes && UsarTallasOColores)
            AbrirTallasYColores();
        if (ConTallasYLotes && UsarTrazabilidad)
            AbrirTrazabilidad();
    } catch (...) {
        if (articulosAbiertos_ == 0) {
            CerrarSinFallo(TablaEntSal);
            CerrarSinFallo(TablaTyC);
            CerrarSinFallo(TablaTrz);
        }
        throw;
    }
    articulosConTallasYLotes_ =
        (articulosAbiertos_ > 0 && articulosConTallasYLotes_) || ConTallasYLotes;
    ++articulosAbiertos_;
}

void TDM1::AbrirTallasYColores() { AbrirEn(TablaTyC); }

void TDM1::AbrirTrazabilidad() { AbrirEn(TablaTrz); }

void TDM1::CerrarArticulos()
{
    if (articulosAbiertos_ > 0)
        --articulosAbiertos_;
    if (articulosAbiertos_ == 0) {
        CerrarSinFallo(TablaEntSal);
        if (articulosConTallasYLotes_) {
            if (UsarTallasOColores)
                CerrarSinFallo(TablaTyC);
            if (UsarTrazabilidad)
                CerrarSinFallo(TablaTrz);
        }
        articulosConTallasYLotes_ = false;
    }
    if (RefrescarArticulos) {
        try {
            RefrescarArticulos();
        } catch (...) {
            // A browse that cannot show the new figures now shows them on its next move.
        }
    }
}

// ---- Movements ----

void TDM1::SalidaStock(const TLineaStock &Linea, bool Forzar)
{
    if (Forzar || Linea.ValeStock)
        MoverStock(Linea, -1, false, false);
}

void TDM1::EntradaStock(const TLineaStock &Linea, bool ModificarPrecios, bool IvaIncluido,
                        bool Forzar)
{
    if (Forzar || Linea.ValeStock)
        MoverStock(Linea, +1, ModificarPrecios, IvaIncluido);
}

void TDM1::MoverStock(const TLineaStock &linea, int signo, bool modificarPrecios, bool ivaIncluido)
{
    if (UsarTallasOColores && !TablaTyC.isOpen())
        throw std::logic_error("TDM1: stock movement with sizes or colours but TablaTyC closed");
    if (UsarTrazabilidad && !TablaTrz.isOpen())
        throw std::logic_error("TDM1: stock movement with batches but TablaTrz closed");
    if (!TablaEntSal.findKey({linea.Codigo}))
        return;
    const TDecimal cantidad = signo < 0 ? -linea.Cantidad : linea.Cantidad;

    db::WriteGroup grupo = db::joinOrBeginGroup(TablaEntSal);
    TCancelarSiFalla cancelar{&TablaEntSal, &TablaTyC, &TablaTrz};
    // The article first: whoever moves this article's rows holds it, so its rows change in turn.
    EditarConEspera(TablaEntSal);
    Sumar(TablaEntSal, kSTOCK, cantidad);
    if (UsarTallasOColores)
        MoverTallaColor(linea, cantidad);
    else if (UsarTrazabilidad)
        MoverLote(linea, cantidad);
    if (modificarPrecios)
        ActualizarPrecios(linea, ivaIncluido);
    TablaEntSal.post();
    cancelar.Hecho();
    if (grupo.isActive())
        grupo.commit();
}

void TDM1::MoverTallaColor(const TLineaStock &linea, const TDecimal &cantidad)
{
    // The article is the line's CODIGO; the combination, the size and colour of its CTC.
    const QString articulo = AjustarAncho(linea.Codigo, 14);
    const QString clave = articulo + AjustarCTC(linea.CTC).mid(14);
    if (!TablaTyC.findKey({clave})) {
        if (!IrAPrimeraFilaTyC(TablaTyC, articulo))
            return; // no rows: STOCK alone holds the article's stock
        const QString plana = articulo + Blancos(11);
        if (!TablaTyC.findKey({plana})) {
            TablaTyC.append();
            TablaTyC.fieldByName(kCTC).setAsString(clave);
            FijarNumero(TablaTyC.fieldByName(kSTOCK), cantidad);
            TablaTyC.post();
            return;
        }
    }
    EditarConEspera(TablaTyC);
    Sumar(TablaTyC, kSTOCK, cantidad);
    TablaTyC.post();
}

void TDM1::MoverLote(const TLineaStock &linea, const TDecimal &cantidad)
{
    const QString codigo = QuitarBlancosDerecha(linea.Codigo);
    QString lote = QuitarBlancosDerecha(AjustarAncho(linea.Lote, 10));
    QDate caducidad = linea.Caducidad;
    const auto buscar = [&](const QString &buscado, db::Bookmark *plana) {
        db::Bookmark hallada;
        if (!TablaTrz.findKey({codigo}))
            return hallada;
        for (; !TablaTrz.eof() && TablaTrz.fieldByName(kCODIGO).asString() == codigo;
             TablaTrz.next()) {
            const QString loteFila = TablaTrz.fieldByName(kLOTE).asString();
            if (loteFila == buscado && !hallada.isValid())
                hallada = TablaTrz.bookmark();
            if (plana && EnBlanco(loteFila) && !plana->isValid())
                *plana = TablaTrz.bookmark();
        }
        return hallada;
    };
    if (!TablaTrz.findKey({codigo}))
        return; // no rows: STOCK alone holds the article's stock
    db::Bookmark plana;
    db::Bookmark fila = buscar(lote, &plana);
    if (!fila.isValid())
        fila = plana;
    if (!fila.isValid() && EnBlanco(lote)) {
        // A line without batch on an article kept by batches: its stock is the generic batch's.
        lote = LoteGenerico;
        caducidad = FechaMinima();
        fila = buscar(lote, nullptr);
    }
    if (!fila.isValid()) {
        InsertarLote(codigo, lote, caducidad, cantidad);
        return;
    }
    TablaTrz.gotoBookmark(fila);
    EditarConEspera(TablaTrz);
    Sumar(TablaTrz, kSTOCK, cantidad);
    TablaTrz.post();
}

bool TDM1::InsertarLote(const QString &Codigo, const QString &Lote, const QDate &Caducidad,
                        const TDecimal &Cantidad)
{
    const QString codigo = QuitarBlancosDerecha(Codigo);
    if (EnBlanco(codigo) || !TablaTrz.findKey({codigo}) ||
        EnBlanco(TablaTrz.fieldByName(kLOTE).asString()))
        return false;
    db::WriteGroup grupo = db::joinOrBeginGroup(TablaTrz);
    TCancelarSiFalla cancelar{&TablaTrz};
    QString lote = AjustarAncho(Lote, 10);
    QDate caducidad = FechaLote(Caducidad);
    TDecimal stock = Cantidad;
    for (; !TablaTrz.eof() && TablaTrz.fieldByName(kCODIGO).asString() == codigo; TablaTrz.next()) {
        if (FechaLote(TablaTrz.fieldByName(kCADUCIDAD).asDate()) <= caducidad)
            continue;
        EditarConEspera(TablaTrz);
        db::Field &fLote = TablaTrz.fieldByName(kLOTE);
        db::Field &fCaducidad = TablaTrz.fieldByName(kCADUCIDAD);
        db::Field &fStock = TablaTrz.fieldByName(kSTOCK);
        const QString loteFila = fLote.asString();
        const QDate caducidadFila = fCaducidad.asDate();
        const TDecimal stockFila = Numero(fStock);
        fLote.setAsString(lote);
        fCaducidad.setAsDate(caducidad);
        FijarNumero(fStock, stock);
        TablaTrz.post();
        lote = loteFila;
        caducidad = caducidadFila;
        stock = stockFila;
    }
    TablaTrz.append();
    TablaTrz.fieldByName(kCODIGO).setAsString(codigo);
    TablaTrz.fieldByName(kLOTE).setAsString(lote);
    TablaTrz.fieldByName(kCADUCIDAD).setAsDate(caducidad);
    FijarNumero(TablaTrz.fieldByName(kSTOCK), stock);
    TablaTrz.post();
    cancelar.Hecho();
    if (grupo.isActive())
        grupo.commit();
    return true;
}

void TDM1::ActualizarPrecios(const TLineaStock &linea, bool ivaIncluido)
{
    const TDecimal precio = TDecimal::DeTexto(linea.Precio);
    if (linea.Cantidad.Signo() <= 0 || precio.Signo() <= 0)
        return;
    db::Field &compra = TablaEntSal.fieldByName(QStringLiteral("COMPRA"));
    // The price net of its discount as one exact fraction, divided once at the end.
    TDecimal numerador = precio * (TDecimal(100) - linea.Descuento);
    TDecimal denominador(100);
    int decimales;
    if (linea.Euro) {
        decimales = Maximo(2, DecimalesEscritos(linea.Precio));
    } else {
        // The stored price's own text: "1,5" has one decimal whatever the field declares.
        decimales = Maximo(2, DecimalesEscritos(compra.asString()));
        denominador = denominador * TDecimal::DeReal(PesetasPorEuro);
    }
    if (TablaEntSal.fieldByName(QStringLiteral("IVAINCL")).asBoolean() != ivaIncluido) {
        const TDecimal conIVA = TDecimal(100) + linea.IVA;
        if (ivaIncluido) {
            numerador = numerador * TDecimal(100);
            denominador = denominador * conIVA;
        } else {
            numerador = numerador * conIVA;
            denominador = denominador * TDecimal(100);
        }
    }
    const TDecimal coste = numerador.Dividido(denominador, decimales);
    compra.setAsFloat(coste.AReal());
    for (int i = 1; i <= 3; ++i) {
        const TDecimal margen = Numero(TablaEntSal.fieldByName(QStringLiteral("MARGEN%1").arg(i)));
        if (margen.EsCero())
            continue;
        const TDecimal venta =
            (coste * (TDecimal(100) + margen)).Dividido(TDecimal(100), decimales);
        TablaEntSal.fieldByName(QStringLiteral("VENTA%1").arg(i)).setAsFloat(venta.AReal());
    }
}

// ---- Stock warning ----

namespace {

// The quantity the stored document already took out of a key, when it is being modified.
TDecimal CantidadAnterior(const QString &clave, bool modificando)
{
    if (!modificando)
        return TDecimal();
    const QString buscada = clave.left(34);
    for (const TTotalArticulo &t : TotalesArticulo)
        if (t.ClaveArticulo == buscada)
            return TDecimal::DeReal(t.CantidadTotal);
    return TDecimal();
}

QString Cantidad(const TDecimal &valor) { return FormatoImporte(moNinguna, valor.AReal()); }

const QString kPregunta = QStringLiteral(" y sólo dispone de %s.\r\r¿Continuar de todas formas?");

// Closes the table ComprobarExistencias opened, whatever way the check ends.
class TCierre {
public:
    explicit TCierre(std::function<void()> cerrar) : cerrar_(std::move(cerrar)) {}
    ~TCierre() { cerrar_(); }
    TCierre(const TCierre &) = delete;
    TCierre &operator=(const TCierre &) = delete;

private:
    std::function<void()> cerrar_;
};

} // namespace

bool TDM1::ComprobarExistencias(const TFilasTexto &Rejilla, bool Modificando,
                                qsizetype *filaRechazada)
{
    if (!AvisoExistencias)
        return false;
    std::function<void()> cerrar;
    if (UsarTallasOColores) {
        AbrirTallasYColores();
        cerrar = [this] { CerrarSinFallo(TablaTyC); };
    } else if (UsarTrazabilidad) {
        AbrirTrazabilidad();
        cerrar = [this] { CerrarSinFallo(TablaTrz); };
    } else {
        AbrirArticulos(false);
        cerrar = [this] { CerrarArticulos(); };
    }
    TCierre cierre(std::move(cerrar));

    for (qsizetype fila = 0; fila < Rejilla.size(); ++fila) {
        const QString codigo = CeldaDe(Rejilla, fila, 1);
        const QString textoCantidad = CeldaDe(Rejilla, fila, ColCantidad);
        const TDecimal cantidad = TDecimal::DeTexto(textoCantidad);
        if (EnBlanco(codigo) || cantidad.Signo() <= 0)
            continue;
        bool seguir = true;
        if (UsarTallasOColores) {
            const QString clave = ClaveArticuloFila(Rejilla, fila);
            const QString ctc = ComponerCTC(codigo, CeldaDe(Rejilla, fila, ColTallaLote),
                                            CeldaDe(Rejilla, fila, ColColorCaducidad));
            if (!TablaTyC.findKey({ctc}))
                continue;
            const TDecimal disponible =
                Numero(TablaTyC.fieldByName(kSTOCK)) + CantidadAnterior(clave, Modificando);
            if (disponible >= cantidad)
                continue;
            const QString talla = ctc.mid(14, 4);
            const QString color = ctc.mid(18, 7);
            QString parteTalla, union_, parteColor;
            if (!EnBlanco(talla) && !EnBlanco(color)) {
                if (UsarTallas)
                    parteTalla =
                        QStringLiteral(" en la talla ") +
                        (talla == TallaGenerica ? QStringLiteral("(Genérica)") : talla.trimmed());
                if (UsarTallas && UsarColores)
                    union_ = QStringLiteral(" y");
                if (UsarColores)
                    parteColor = QStringLiteral(" en el color ") + NombreColor(color);
            }
            seguir = ConfirmarFmt(
                QStringLiteral("Del artículo %s salen %s unidad(es)%s%s%s") + kPregunta,
                {codigo, Cantidad(cantidad), parteTalla, union_, parteColor, Cantidad(disponible)});
        } else if (UsarTrazabilidad) {
            const QString celdaLote = CeldaDe(Rejilla, fila, ColTallaLote);
            const QString lote = QuitarBlancosDerecha(AjustarAncho(celdaLote, 10));
            const QString buscado = QuitarBlancosDerecha(codigo);
            if (!TablaTrz.findKey({buscado}))
                continue;
            bool hallado = false;
            for (; !TablaTrz.eof() && TablaTrz.fieldByName(kCODIGO).asString() == buscado;
                 TablaTrz.next())
                if (TablaTrz.fieldByName(kLOTE).asString() == lote) {
                    hallado = true;
                    break;
                }
            if (!hallado)
                continue;
            const QString clave =
                RellenarBlancos(TablaTrz.fieldByName(kCODIGO).asString(), 14) +
                RellenarBlancos(TablaTrz.fieldByName(kLOTE).asString(), 10) +
                RellenarBlancos(FechaATexto(TablaTrz.fieldByName(kCADUCIDAD).asDate()), 10);
            const TDecimal disponible =
                Numero(TablaTrz.fieldByName(kSTOCK)) + CantidadAnterior(clave, Modificando);
            if (disponible >= cantidad)
                continue;
            seguir =
                ConfirmarFmt(QStringLiteral("Del artículo %s salen %s unidad(es)%s%s") + kPregunta,
                             {codigo, Cantidad(cantidad),
                              EnBlanco(celdaLote) ? QString() : QStringLiteral(" del lote "),
                              celdaLote, Cantidad(disponible)});
        } else {
            if (!TablaEntSal.findKey({codigo}))
                continue;
            const TDecimal disponible =
                Numero(TablaEntSal.fieldByName(kSTOCK)) +
                CantidadAnterior(ClaveArticuloFila(Rejilla, fila), Modificando);
            if (disponible >= cantidad)
                continue;
            seguir = Confirmar(
                QStringLiteral("Del artículo ") + codigo + QStringLiteral(" salen ") +
                Cantidad(cantidad) + QStringLiteral(" unidad(es) y sólo dispone de ") +
                Cantidad(disponible) + QStringLiteral(".\r\r¿Continuar de todas formas?"));
        }
        if (!seguir) {
            if (filaRechazada)
                *filaRechazada = fila;
            return true;
        }
    }
    return false;
}

bool TDM1::ComprobarExistencias(THintStringGrid &Rejilla, bool Modificando)
{
    TFilasTexto filas;
    for (int fila = Rejilla.FixedRows(); fila < Rejilla.RowCount(); ++fila)
        filas.append(Rejilla.Rows(fila));
    qsizetype rechazada = -1;
    if (!ComprobarExistencias(filas, Modificando, &rechazada))
        return false;
    // Every page holding the grid, from the innermost out, so that the grid can be seen.
    for (QWidget *w = &Rejilla; w && w->parentWidget(); w = w->parentWidget()) {
        auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *pestanas = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr;
        if (pestanas && pestanas->indexOf(w) >= 0)
            pestanas->setCurrentWidget(w);
    }
    Rejilla.setRow(int(rechazada) + Rejilla.FixedRows());
    Rejilla.setCol(ColCantidad);
    Rejilla.setFocus();
    return true;
}
