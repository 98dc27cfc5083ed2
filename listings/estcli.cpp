/*
 * Adds up a customer's documents over a period: the total, the first and last dates and, on
 * request, the quantity and amount of each article. TContadorDocumentos judges and values the
 * header its caller's cursor stands on and walks that header's lines. TCalculoCliente moves the
 * cursor along one fiscal name, while TPreparacionEstCli moves it along the dates for many names
 * and then writes the result to work tables. Both read the tsIngresos headers before the
 * tsAlbaranes ones and advance by repeated calls to Paso() until it returns false. The free
 * functions before them value lines and compare names, and those between them move a customers
 * cursor.
 */
#include "listings/estcli.h"

#include "core/estado.h"
#include "core/ordenartabla.h"
#include "core/seriesdocumentos.h"
#include "listings/importelinea.h"
#include "listings/listadofilas.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A column that is absent (null pointer) or null reads as 0, and as false in Logico, so the
// optional fields need no test of their own.
double Real(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0.0; }
bool Logico(const db::Field *f) { return f && !f->isNull() && f->asBoolean(); }

// Serves both as the width compared when the grid orders its codes and as the code's part of the
// CLIART column.
constexpr int AnchoCodigo = 14;

// Pads or cuts the name to AnchoNombreCliente, so the code starts at the same column in every key
// and the rows of one customer stay together in the CLIART tag.
QString ClaveDetalle(const QString &nombre, const QString &codigo)
{
    return nombre.leftJustified(AnchoNombreCliente, u' ', true) + codigo;
}

} // namespace

// ---- Line amounts ----

double RecargoDeLinea(const TCabeceraLinea &cabecera, double ivaLinea)
{
    // The first of the header's three rates equal to the line's gives the surcharge: with IVA 21,
    // 10, 4 and RE 5.2, 1.4, 0.5, a line at 10 takes 1.4. A rate the header lacks gives 0.
    for (size_t n = 0; n < 3; ++n)
        if (ImportesIguales(cabecera.IVA[n], ivaLinea))
            return cabecera.RE[n];
    return 0;
}

double ConvertirImporte(bool euro, TMoneda moneda, double importe)
{
    // An amount already in the wanted currency comes back exactly as given; only a converted one
    // is rounded, to the decimals of the target currency.
    const bool destinoEuros = moneda == moEuros;
    if (euro == destinoEuros)
        return importe;
    return RedondearImporte(moneda, ConvertirMoneda(euro, destinoEuros, importe));
}

double ImporteLineaCliente(const TCabeceraLinea &cabecera, double precio, double cantidad,
                           double descuentoLinea, double ivaLinea, bool recargo, TMoneda moneda)
{
    // The statistics' line amount, in the header's currency (the customer's documents carry it).
    TDatosLinea l;
    l.letra = u'F';
    l.precio = precio;
    l.cantidad = cantidad;
    l.descuento = descuentoLinea;
    l.iva = ivaLinea;
    // The price is in the header's currency; the last argument of ImporteLinea says whether the
    // result is wanted in euros.
    l.euro = cabecera.Euro;
    TDatosCabecera c;
    c.descuento = cabecera.Descuento;
    c.ivaIncluido = cabecera.IVAIncluido;
    c.iva = cabecera.IVA;
    c.re = cabecera.RE;
    return ImporteLinea(l, &c, recargo, moneda == moEuros);
}

// ---- Name bounds ----

bool RangoNombresValido(const QString &desde, const QString &hasta)
{
    // Equal bounds are valid and select a single name. The comparison is the one NombreEnRango
    // uses, so both agree on the order.
    return db::compareTextPrimary(desde, hasta) <= 0;
}

bool NombreEnRango(const QString &nombre, const QString &desde, const QString &hasta)
{
    return db::compareTextPrimary(nombre, desde) >= 0 && db::compareTextPrimary(nombre, hasta) <= 0;
}

// ---- Documents ----

void TFigurasCliente::Anotar(double valor, const QDate &fecha)
{
    // Documents may come in any date order: after 5, 2 and 9 March, Primera is the 2nd and Ultima
    // the 9th. An invalid QDate sorts before every real one, so without the isValid test Primera
    // would never be set.
    Total += valor;
    if (!Primera.isValid() || fecha < Primera)
        Primera = fecha;
    if (!Ultima.isValid() || fecha > Ultima)
        Ultima = fecha;
}

// Keeps pointers to the fields of the caller's table, so that table must stay open as long as this
// object is used, and each call refers to the record its cursor is on at that moment.
TContadorDocumentos::TContadorDocumentos(const db::Table &cabeceras, QChar letra,
                                         const QDate &desde, const QDate &hasta, TMoneda moneda,
                                         bool recargo, bool lineas)
        : cabeceras_(cabeceras), letra_(letra), desde_(desde), hasta_(hasta), moneda_(moneda),
          recargo_(recargo), importes_(std::make_unique<TLectorImportes>(cabeceras))
{
    fecha_ = &cabeceras.fieldByName(QStringLiteral("FECHA"));
    numero_ = &cabeceras.fieldByName(QStringLiteral("NUMERO"));
    // These columns are looked up with findField because a header table may lack them; FECHA and
    // NUMERO are required.
    facturado_ = cabeceras.findField(QStringLiteral("FACTURADO"));
    descuento_ = cabeceras.findField(QStringLiteral("DESCUENTO"));
    euro_ = cabeceras.findField(QStringLiteral("EURO"));
    ivaincl_ = cabeceras.findField(QStringLiteral("IVAINCL"));
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        iva_[size_t(i)] = cabeceras.findField(QStringLiteral("IVA") + n);
        re_[size_t(i)] = cabeceras.findField(QStringLiteral("RE") + n);
    }
    // Without line detail the lines table is never opened, and LineasDe returns at once on the
    // null conteni_.
    if (!lineas)
        return;
    conteni_ = std::make_unique<db::Table>();
    conteni_->setReadOnly(true);
    conteni_->open(cabeceras.databaseName(),
                   QStringLiteral("CONTENI") + QString(DigitoActividad) + QStringLiteral(".DBF"),
                   QStringLiteral("RFALIN"));
    const auto campo = [this](const char *n) {
        return &conteni_->fieldByName(QString::fromLatin1(n));
    };
    rfalin_ = campo("RFALIN");
    codigo_ = campo("CODIGO");
    cantidad_ = campo("CANTIDAD");
    precio_ = campo("PRECIO");
    dtoLinea_ = campo("DESCUENTO");
    ivaLinea_ = campo("IVA");
    valestock_ = conteni_->findField(QStringLiteral("VALESTOCK"));
    comentario_ = conteni_->findField(QStringLiteral("COMENTARIO"));
}

TContadorDocumentos::~TContadorDocumentos() = default;

QDate TContadorDocumentos::Fecha() const { return fecha_->asDate(); }

bool TContadorDocumentos::Cuenta() const
{
    const QDate f = Fecha();
    // Both ends of the period count. The date test matters to TCalculoCliente, whose cursor
    // follows names and meets documents of any date. A header marked FACTURADO is left out.
    return f.isValid() && f >= desde_ && f <= hasta_ && !Logico(facturado_);
}

double TContadorDocumentos::Valor() const
{
    // Reads the header under the cursor, so it has to be called before the caller moves on.
    return TotalCabecera(importes_->Leer(), recargo_ ? mtSinRetencion : mtBases, moneda_);
}

void TContadorDocumentos::LineasDe(
    const std::function<void(const QString &, double, double)> &anotar)
{
    if (!conteni_)
        return;
    // The header's discount, rates and currency are the same for all its lines, so they are read
    // once before the loop.
    TCabeceraLinea c;
    c.Descuento = Real(descuento_);
    // A table with no EURO column is taken as being in euros, whereas a null value in an existing
    // column means it is not.
    c.Euro = euro_ ? Logico(euro_) : true;
    c.IVAIncluido = Logico(ivaincl_);
    for (size_t n = 0; n < 3; ++n) {
        c.IVA[n] = Real(iva_[n]);
        c.RE[n] = Real(re_[n]);
    }
    // The number is padded to ten characters so that document 12 does not also match the lines of
    // 123.
    const QString prefijo = QString(letra_) + numero_->asString().leftJustified(10, u' ', true);
    // The search stops at the first key not below the prefix; as the tag keeps a document's lines
    // together, the first key with another prefix ends the walk. A document without lines ends it
    // immediately.
    for (conteni_->findNearest({prefijo}); !conteni_->eof(); conteni_->next()) {
        if (!rfalin_->asString().startsWith(prefijo))
            break;
        // Only lines with VALESTOCK true that are not comments are reported; a missing or null
        // VALESTOCK counts as false.
        if (!Logico(valestock_) || Logico(comentario_))
            continue;
        const QString codigo = codigo_->asString().trimmed();
        if (codigo.isEmpty())
            continue;
        const double cantidad = Real(cantidad_);
        anotar(codigo, cantidad,
               ImporteLineaCliente(c, Real(precio_), cantidad, Real(dtoLinea_), Real(ivaLinea_),
                                   recargo_, moneda_));
    }
}

// ---- The articles grid ----

int TRejillaArticulos::Lugar(const QString &codigo, bool &existe) const
{
    // Binary search, which relies on filas_ staying ordered by compareTextKeys. When the code is
    // absent the result is the place where it must be inserted, which may be the end.
    const auto i =
        std::lower_bound(filas_.begin(), filas_.end(), codigo, [](const Fila &f, const QString &c) {
            return db::compareTextKeys(f.Codigo, c, AnchoCodigo) < 0;
        });
    existe = i != filas_.end() && i->Codigo == codigo;
    return int(i - filas_.begin());
}

void TRejillaArticulos::Anotar(const QString &codigo, double cantidad, double importe,
                               TMoneda moneda,
                               const std::function<QString(const QString &)> &descripcion)
{
    bool existe = false;
    const int i = Lugar(codigo, existe);
    if (existe) {
        Fila &f = filas_[size_t(i)];
        // The sums are held as the cells' text: each is parsed, increased and formatted again, so
        // TextoAReal must understand what FormatoCantidad and FormatoImporte write.
        f.Cantidad = FormatoCantidad(TextoAReal(f.Cantidad) + cantidad);
        f.Importe = FormatoImporte(moneda, TextoAReal(f.Importe) + importe);
        return;
    }
    // Inserting at the place Lugar found keeps the order its search depends on. The description is
    // asked for only here, once per new row, and is empty when no callback is given.
    filas_.insert(filas_.begin() + i,
                  Fila{codigo, descripcion ? descripcion(codigo) : QString(),
                       FormatoCantidad(cantidad), FormatoImporte(moneda, importe)});
}

// ---- One customer ----

TCalculoCliente::TCalculoCliente(const QString &nombre, const QDate &desde, const QDate &hasta,
                                 TMoneda moneda, bool recargo, bool detalle)
        : nombre_(nombre), desde_(desde), hasta_(hasta), moneda_(moneda), recargo_(recargo),
          detalle_(detalle)
{
    tabla_ = 0;
    // The result can be ignored: Paso checks for the end of the table itself and moves on to the
    // next one.
    Abrir(tsIngresos);
}

TCalculoCliente::~TCalculoCliente() = default;

bool TCalculoCliente::Abrir(int tipo)
{
    // The counter points into the old table's fields, so it goes before the table is replaced.
    contador_.reset();
    cabeceras_ = std::make_unique<db::Table>();
    cabeceras_->setReadOnly(true);
    cabeceras_->open(DirDatos, FicheroDocumento(tipo), QStringLiteral("NOMBREF"));
    nombref_ = &cabeceras_->fieldByName(QStringLiteral("NOMBREF"));
    contador_ = std::make_unique<TContadorDocumentos>(*cabeceras_, tipo == tsIngresos ? u'F' : u'A',
                                                      desde_, hasta_, moneda_, recargo_, detalle_);
    // May stop on a later name when this customer has no documents, so a true result does not mean
    // that any exist; Paso compares the name.
    cabeceras_->findNearest({nombre_});
    return !cabeceras_->eof();
}

// Handles one header per call and returns true while there may be more. Two F headers and one A
// header take five calls: two reads, the change of table, one read, and the final false.
bool TCalculoCliente::Paso()
{
    if (tabla_ > 1)
        return false;
    // The tag's keys of one fiscal name are together; the first key of another name ends it.
    if (cabeceras_->eof() || nombref_->asString() != nombre_) {
        if (tabla_ == 0) {
            tabla_ = 1;
            Abrir(tsAlbaranes);
            return true;
        }
        tabla_ = 2;
        // Same order as in Abrir: the counter first, then the table it points into. With tabla_ at
        // 2, later calls return false before touching either.
        contador_.reset();
        cabeceras_.reset();
        return false;
    }
    if (contador_->Cuenta()) {
        figuras_.Anotar(contador_->Valor(), contador_->Fecha());
        if (detalle_)
            contador_->LineasDe([this](const QString &codigo, double cantidad, double importe) {
                if (AlAnotar)
                    AlAnotar(codigo, cantidad, importe);
            });
    }
    // Headers that do not count are also stepped over, otherwise the next call would meet the same
    // one again.
    cabeceras_->next();
    return true;
}

// ---- Customers ----

bool SituarCliente(db::Table &clientes, const QString &nombre)
{
    // An empty name means the first customer. Otherwise the cursor stops on the name or the next
    // one after it; false means there is none, and the cursor is at the end.
    if (nombre.isEmpty())
        clientes.first();
    else
        clientes.findNearest({nombre});
    return !clientes.eof();
}

bool ClienteSiguiente(db::Table &clientes, const QString &actual)
{
    const db::Field &nombref = clientes.fieldByName(QStringLiteral("NOMBREF"));
    clientes.findNearest({actual});
    // Several records may share a fiscal name, so all of them are passed: from the first of Ana,
    // Ana, Luis it lands on Luis. If the name no longer exists, findNearest is already on the
    // following one and the loop does nothing.
    while (!clientes.eof() && nombref.asString() == actual)
        clientes.next();
    return !clientes.eof();
}

bool ClienteAnterior(db::Table &clientes, const QString &actual)
{
    clientes.findNearest({actual});
    // No key is at or after the name, so the last record is the one before it; an empty table
    // gives false.
    if (clientes.eof()) {
        clientes.last();
        return !clientes.eof() && !clientes.isEmpty();
    }
    // findNearest stops on the first record with the name, so one step back already reaches a
    // different name, however many records share this one.
    clientes.prior();
    return !clientes.bof();
}

// ---- The listing's preparation ----

TPreparacionEstCli::TPreparacionEstCli(const Condiciones &condiciones, const QString &carpeta)
        : c_(condiciones), carpeta_(carpeta)
{
    try {
        // The documents of the period, for the progress.
        for (int tipo : {tsIngresos, tsAlbaranes}) {
            db::Table t;
            t.setReadOnly(true);
            t.open(DirDatos, FicheroDocumento(tipo), QStringLiteral("FECHA"));
            t.setRange({c_.FechaInicial}, {c_.FechaFinal});
            total_ += t.recordCount();
        }
        tabla_ = 0;
        AbrirTabla(0);
    } catch (...) {
        Borrar();
        throw;
    }
}

TPreparacionEstCli::~TPreparacionEstCli() { Borrar(); }

bool TPreparacionEstCli::AbrirTabla(int cual)
{
    contador_.reset();
    cabeceras_ = std::make_unique<db::Table>();
    cabeceras_->setReadOnly(true);
    cabeceras_->open(DirDatos, FicheroDocumento(cual == 0 ? tsIngresos : tsAlbaranes),
                     QStringLiteral("FECHA"));
    nombref_ = &cabeceras_->fieldByName(QStringLiteral("NOMBREF"));
    contador_ =
        std::make_unique<TContadorDocumentos>(*cabeceras_, cual == 0 ? u'F' : u'A', c_.FechaInicial,
                                              c_.FechaFinal, c_.Moneda, c_.Recargo, c_.Detallar);
    // The range leaves only the period's headers, in date order, so the names arrive mixed and
    // have to be gathered in nombres_.
    cabeceras_->setRange({c_.FechaInicial}, {c_.FechaFinal});
    cabeceras_->first();
    return !cabeceras_->eof();
}

// tabla_ is the stage: 0 and 1 read one header per call, 2 writes everything in a single longer
// call that returns false, and 3 is finished. An exception also leaves it at 3, so a later call
// does nothing.
bool TPreparacionEstCli::Paso()
{
    try {
        if (tabla_ == 0 || tabla_ == 1) {
            if (cabeceras_->eof()) {
                if (tabla_ == 0) {
                    tabla_ = 1;
                    AbrirTabla(1);
                } else {
                    tabla_ = 2;
                    contador_.reset();
                    cabeceras_.reset();
                }
                return true;
            }
            // Counted before the name and date filters, as total_ is, so the two can be compared
            // for the progress.
            ++leidos_;
            const QString nombre = nombref_->asString();
            if ((c_.Todos || NombreEnRango(nombre, c_.Desde, c_.Hasta)) && contador_->Cuenta()) {
                Acumulado &a = nombres_[nombre];
                a.figuras.Anotar(contador_->Valor(), contador_->Fecha());
                if (c_.Detallar)
                    contador_->LineasDe(
                        [&a](const QString &codigo, double cantidad, double importe) {
                            // An article seen for the first time starts at zero for both quantity
                            // and amount.
                            auto &[q, i] = a.articulos[codigo];
                            q += cantidad;
                            i += importe;
                        });
            }
            cabeceras_->next();
            return true;
        }
        if (tabla_ == 2) {
            Escribir();
            tabla_ = 3;
        }
        return false;
    } catch (...) {
        // The cursors are closed before the work tables are deleted, and the exception still
        // reaches the caller.
        contador_.reset();
        cabeceras_.reset();
        Borrar();
        tabla_ = 3;
        throw;
    }
}

void TPreparacionEstCli::Escribir()
{
    using db::FieldType;
    db::TableLayout clientes;
    clientes.fields = {{QStringLiteral("CLIENTE"), FieldType::Character, AnchoNombreCliente, 0},
                       {QStringLiteral("ACUMULADO"), FieldType::Float, 20, 4},
                       {QStringLiteral("PRIMERA"), FieldType::Date, 8, 0},
                       {QStringLiteral("ULTIMA"), FieldType::Date, 8, 0}};
    const QList<db::IndexDef> tagClientes = {
        {QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE")}};
    db::TableLayout detalle;
    detalle.fields = {
        {QStringLiteral("CLIART"), FieldType::Character, AnchoNombreCliente + AnchoCodigo, 0},
        {QStringLiteral("CANTIDAD"), FieldType::Float, 20, 4},
        {QStringLiteral("IMPORTE"), FieldType::Float, 20, 4}};
    const QList<db::IndexDef> tagDetalle = {{QStringLiteral("CLIART"), QStringLiteral("CLIART")}};
    // Created without their tags, filled in one group, then each tag built in one pass: the
    // rows of a year's customers are not sorted into a tag one at a time.
    const auto crear = [this](db::TableLayout layout) {
        // The layout is this lambda's own copy, and its name is set again for each candidate name
        // tried.
        return CrearConNombreLibre(carpeta_, [this, &layout](const QString &nombre) {
            layout.name = nombre;
            return db::createTable(carpeta_, layout);
        });
    };
    // Each path is stored as soon as its table exists, so Borrar can remove it if a later step
    // throws.
    rutaClientes_ = crear(clientes);
    if (c_.Detallar)
        rutaDetalle_ = crear(detalle);
    {
        // The block closes the group and both tables before the tags are built below.
        db::WriteGroup grupo(carpeta_);
        db::Table tc, td;
        tc.open(carpeta_, QFileInfo(rutaClientes_).fileName());
        db::Field &cliente = tc.fieldByName(QStringLiteral("CLIENTE"));
        db::Field &acumulado = tc.fieldByName(QStringLiteral("ACUMULADO"));
        db::Field &primera = tc.fieldByName(QStringLiteral("PRIMERA"));
        db::Field &ultima = tc.fieldByName(QStringLiteral("ULTIMA"));
        db::Field *cliart = nullptr, *cantidad = nullptr, *importe = nullptr;
        if (c_.Detallar) {
            td.open(carpeta_, QFileInfo(rutaDetalle_).fileName());
            cliart = &td.fieldByName(QStringLiteral("CLIART"));
            cantidad = &td.fieldByName(QStringLiteral("CANTIDAD"));
            importe = &td.fieldByName(QStringLiteral("IMPORTE"));
        }
        for (const auto &[nombre, a] : nombres_) {
            tc.append();
            cliente.setAsString(nombre);
            acumulado.setAsFloat(a.figuras.Total);
            primera.setAsDate(a.figuras.Primera);
            ultima.setAsDate(a.figuras.Ultima);
            tc.post();
            ++clientes_;
            if (!c_.Detallar)
                continue;
            for (const auto &[codigo, v] : a.articulos) {
                td.append();
                // Detail rows carry no separate customer column: the customer is the first
                // AnchoNombreCliente characters of the key.
                cliart->setAsString(ClaveDetalle(nombre, codigo));
                cantidad->setAsFloat(v.first);
                importe->setAsFloat(v.second);
                td.post();
            }
        }
        grupo.commit();
    }
    // The figures are now on disk, so their memory is released before the tags are built.
    nombres_.clear();
    db::rebuildIndex(carpeta_, QFileInfo(rutaClientes_).fileName(), tagClientes);
    if (c_.Detallar)
        db::rebuildIndex(carpeta_, QFileInfo(rutaDetalle_).fileName(), tagDetalle);
}

// Called from both the error paths and the destructor; a cleared path makes a second call do
// nothing.
void TPreparacionEstCli::Borrar()
{
    for (QString *ruta : {&rutaClientes_, &rutaDetalle_}) {
        if (ruta->isEmpty())
            continue;
        const QFileInfo f(*ruta);
        try {
            if (f.exists())
                db::deleteTable(f.absolutePath(), f.fileName());
        } catch (const db::EngineError &) {
            // A work table still open elsewhere in this process stays; its name is free again
            // only once it is gone, so the next listing takes another.
        }
        // Cleared even when the deletion failed, so it is not tried again.
        ruta->clear();
    }
}
