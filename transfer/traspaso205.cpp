/*
 * Converts one old company table by table, reading each source record, filling a new target record
 * and posting it through the base engine's open, advance and close calls. VivoverozFicheros fixes
 * the order, because later steps read what earlier ones wrote: invoices look up addresses in the
 * new customer table, and delivery notes and budgets add up their VAT from the new line table. The
 * instalment table stays open across the document steps, while auxiliar_ serves one lookup at a
 * time. Article prices are converted to euros; document and bank amounts are not, and are written
 * with EURO false.
 */
#include "transfer/traspaso205.h"

#include "core/basico.h"
#include "core/ficheros.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>

namespace {

// A flag of the old tables: one character, set when its code is 2.
constexpr int kMarcado = 2;

// The counter of customer and supplier codes: "000001", "000002", ...
QString SiguienteCodigo(QString codigo)
{
    // Adds one with a carry from the right: a 9 becomes 0 and the loop goes on to the left, while
    // another digit goes up by one and ends it. "000199" gives "000200"; "999999" has no digit
    // left to carry into and gives "000000".
    for (qsizetype i = codigo.size() - 1; i >= 0; --i) {
        if (codigo[i] == u'9') {
            codigo[i] = u'0';
            continue;
        }
        codigo[i] = QChar(codigo[i].unicode() + 1);
        break;
    }
    return codigo;
}

} // namespace

// Gives the group of a VAT rate counted from 1, adding a group when the rate is new, so callers
// subtract 1 to index bases and tipos. Rates 16, 4, 16 in turn give 1, 2, 1. Rates are compared
// exactly, and excedido may be null.
int TGruposIVA::Grupo(double tipo, bool *excedido)
{
    if (excedido)
        *excedido = false;
    for (int g = 0; g < cuenta; ++g)
        if (tipos[size_t(g)] == tipo)
            return g + 1;
    // With three groups taken, a fourth rate opens no group: it is sent to group 1, so the caller
    // adds its amount to the first base, and excedido is the only sign that this happened.
    if (cuenta == 3) {
        if (excedido)
            *excedido = true;
        return 1;
    }
    bases[size_t(cuenta)] = 0;
    tipos[size_t(cuenta)] = tipo;
    return ++cuenta;
}

// The surcharge percentage that goes with a VAT rate, matched exactly; a rate outside the four
// listed gives 0, and so adds no surcharge to the document.
double RecargoDeIVA(double tipo)
{
    if (tipo == 4)
        return 0.5;
    if (tipo == 7)
        return 1;
    if (tipo == 16)
        return 4;
    if (tipo == 28)
        return 7;
    return 0;
}

// Tells whether withholding percentages are worked out over the document total (true) or over the
// sum of its bases (false). A missing or unreadable settings file counts as false.
bool LeerModoRetencion(const QString &carpetaOrigen)
{
    QFile cfg(BuscarFichero(carpetaOrigen, QStringLiteral("qn.cfg")));
    if (cfg.fileName().isEmpty() || !cfg.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = cfg.readAll();
    const qsizetype at = bytes.indexOf("CF_RETMODE");
    // The setting is the single byte 32 positions after the start of its name in the raw file. The
    // size is tested first, so a file cut short before that byte gives false instead of a read
    // past the end.
    return at >= 0 && at + 32 < bytes.size() && quint8(bytes[at + 32]) == kMarcado;
}

TTraspasador205::TTraspasador205(TAsistenteTraspaso &asistente) : TTraspasador(asistente) {}

// Nothing is read from the source here: the row gets fixed texts. The count of one activity
// matters beyond the row, as the base copies the per-activity templates for 1 up to this count,
// and the steps below write to tables ending in 1, such as INGRESO1 and CONTENI1.
void TTraspasador205::RellenarEmpresa(db::Table &empresa)
{
    empresa.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Empresa traspasada"));
    empresa.fieldByName(QStringLiteral("ACTIVIDAD1")).setAsString(QStringLiteral("Actividad 1"));
    numActividades_ = 1;
}

// Keep this order. The withholding mode must be known before the invoices, customers must exist
// before income looks up their addresses, income must run before expenses because it sets
// gruposOrigen_ for both, and the document lines must be renumbered before delivery notes and
// budgets add them up.
void TTraspasador205::VivoverozFicheros()
{
    retencionSobreTotal_ = LeerModoRetencion(CarpetaOrigen());
    VivoverozArticulos();
    VivoverozClientes(true);
    VivoverozClientes(false);
    plazos_.open(CarpetaDestino(), QStringLiteral("plazos1.dbf"));
    // Closes the instalment table when a step throws, for example on a cancel inside a record
    // loop, so that it is not left open while the error travels up.
    struct Cierre {
        db::Table &t;
        ~Cierre() { t.close(); }
    } cierre{plazos_};
    VivoverozIngresos(true);
    VivoverozIngresos(false);
    VivoverozContenido();
    VivoverozAlbaranes(true);
    VivoverozAlbaranes(false);
    plazos_.close();
    VivoverozBancos();
}

void TTraspasador205::Iniciar(const QString &nombreLog)
{
    Log(QString());
    Log(QStringLiteral("Iniciando traspaso del fichero ") + nombreLog);
}

// Reached only when the table was opened and its loop ended. A table that could not be opened
// leaves its starting line in the log without this one.
void TTraspasador205::Finalizar(const QString &nombreLog)
{
    Log(QStringLiteral("Final del traspaso del fichero ") + nombreLog);
}

// Reads a one-byte code and gives -1 when it is blank (0 or a space), after logging it. The value
// primero goes only into the message: the caller must turn -1 into its own default, and the two
// should agree.
int TTraspasador205::Codigo(const QString &campo, int primero)
{
    const int codigo = ByteDeCodigo(campo);
    if (codigo != 0 && codigo != ' ')
        return codigo;
    Mensaje(QStringLiteral("En el registro %1 de %2 el campo %3 está vacío: se toma el valor %4.")
                .arg(origen_->recNo())
                .arg(origen_->tableName().toUpper(), campo)
                .arg(primero));
    return -1;
}

// Goes straight to the byte and not through Codigo, so a blank flag reads as not set and logs
// nothing.
bool TTraspasador205::Marcado(const QString &campo) { return ByteDeCodigo(campo) == kMarcado; }

// Several source columns are taken by position instead of by name (6 to 8 for the sale prices, 9
// for the VAT code, 10 and 11 for stock), so this step depends on the column order of the old
// table.
void TTraspasador205::VivoverozArticulos()
{
    const QString log = QStringLiteral("ARTÍCULOS");
    Iniciar(log);
    if (!AbrirFicheros(QStringLiteral("ARTICULO"), QStringLiteral("ARTICULO")))
        return;
    while (!origen_->eof()) {
        destino_->append();
        CopiarCampo(QStringLiteral("CODIGO"));
        // The two concept columns become one sentence. TextoDOS leaves the first character as it
        // was, so that of the second part is lowered here: "TORNILLO" and "ACERO INOX" give
        // "Tornillo acero inox". The test for empty guards the access to the first character.
        QString segundo = TextoDOS(LeerTextoOrigen(QStringLiteral("CONCEPTO2")), true);
        if (!segundo.isEmpty())
            segundo[0] = segundo[0].toLower();
        CampoDestino(QStringLiteral("DESCRIPCIO"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CONCEPTO1")), true) + u' ' +
                         segundo);
        CopiarCampo(QStringLiteral("FAMILIA"));
        CampoDestino(QStringLiteral("PROVEEDOR"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("PROVEEDOR")), false));
        CampoDestino(QStringLiteral("COMPRA"))
            .setAsFloat(PesetasAEuros(CampoOrigen(QStringLiteral("PRECIO_COM"))));
        for (int i = 0; i < 3; ++i)
            CampoDestino(QStringLiteral("VENTA%1").arg(i + 1))
                .setAsFloat(PesetasAEuros(origen_->field(6 + i)));
        for (int i = 1; i <= 3; ++i)
            CampoDestino(QStringLiteral("MARGEN%1").arg(i)).setAsFloat(0);
        CampoDestino(QStringLiteral("COMISION")).setAsFloat(0);
        CampoDestino(QStringLiteral("IVAINCL")).setAsBoolean(false);
        // Codes 1 to 4 are stored as 0 to 3. Anything else, including the -1 of a blank code, is
        // stored as 3 and logged with the article's code.
        const int iva = Codigo(origen_->field(9).name(), 3);
        if (iva >= 1 && iva <= 4) {
            CampoDestino(QStringLiteral("IVA")).setAsInteger(iva - 1);
        } else {
            CampoDestino(QStringLiteral("IVA")).setAsInteger(3);
            Mensaje(QStringLiteral("En el artículo %1 el IVA \"incrementado\" ha sido convertido a "
                                   "general.")
                        .arg(LeerTextoOrigen(QStringLiteral("CODIGO"))));
        }
        CampoDestino(QStringLiteral("STOCK")).setAsFloat(origen_->field(10).asFloat());
        CampoDestino(QStringLiteral("STOCKMIN")).setAsFloat(origen_->field(11).asFloat());
        CampoDestino(QStringLiteral("DESCUENTO")).setAsFloat(0);
        CampoDestino(QStringLiteral("SINDTO")).setAsBoolean(false);
        destino_->post();
        SiguienteRegistro();
    }
    CerrarFicheros();
    Finalizar(log);
}

// Customers and suppliers share one loop and differ in a few columns. The source order decides the
// new codes: the first record becomes "000001", and the counter starts again for each of the two
// tables.
void TTraspasador205::VivoverozClientes(bool clientes)
{
    const QString log = clientes ? QStringLiteral("CLIENTES") : QStringLiteral("PROVEEDORES");
    const QString tabla = clientes ? QStringLiteral("CLIENTE") : QStringLiteral("PROVEEDO");
    Iniciar(log);
    if (!AbrirFicheros(tabla, tabla))
        return;
    QString contador = QStringLiteral("000000");
    // Column positions counted from 1, different in the two tables; 1 is taken off where they are
    // used. The three free texts are consecutive columns starting at libre.
    const int telefono = clientes ? 9 : 5;
    const int libre = clientes ? 12 : 8;
    while (!origen_->eof()) {
        destino_->append();
        contador = SiguienteCodigo(contador);
        CampoDestino(QStringLiteral("CODIGO")).setAsString(contador);
        const QString nombre = TextoDOS(LeerTextoOrigen(QStringLiteral("NOMBRE")), false);
        const QString direccion = TextoDOS(LeerTextoOrigen(QStringLiteral("DIRECCION")), false);
        const QString ciudad = TextoDOS(LeerTextoOrigen(QStringLiteral("CP_CIUDAD")), false);
        // The same name and address fill both the plain fields and those ending in F. The income
        // step later searches this table by NOMBREF, so the name must go through the same TextoDOS
        // call in both places or the search would miss.
        for (const QString &sufijo : {QString(), QStringLiteral("F")}) {
            CampoDestino(QStringLiteral("NOMBRE") + sufijo).setAsString(nombre);
            CampoDestino(QStringLiteral("DIRECCION") + sufijo).setAsString(direccion);
            CampoDestino(QStringLiteral("CIUDAD") + sufijo).setAsString(ciudad);
        }
        CopiarCampo(QStringLiteral("CIF"));
        if (clientes) {
            const int tarifa = Codigo(QStringLiteral("TARIFA"), 1);
            // A blank price list comes back as -1 and becomes 1, the value named in the logged
            // message.
            CampoDestino(QStringLiteral("TARIFA")).setAsInteger(tarifa < 0 ? 1 : tarifa);
            CopiarCampo(QStringLiteral("DESCUENTO"));
            CampoDestino(QStringLiteral("RECARGO"))
                .setAsBoolean(Marcado(QStringLiteral("RECARGO_EQ")));
            CampoDestino(QStringLiteral("RETIENE"))
                .setAsBoolean(Marcado(QStringLiteral("RETIENE")));
            CampoDestino(QStringLiteral("COMISION")).setAsFloat(0);
        } else {
            CampoDestino(QStringLiteral("RETENCION")).setAsFloat(0);
        }
        CampoDestino(QStringLiteral("TELEFONO"))
            .setAsString(LeerTextoOrigen(origen_->field(telefono - 1).name()));
        CopiarCampo(QStringLiteral("FAX"));
        CampoDestino(QStringLiteral("CONTACTO"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CONTACTO")), false));
        for (int i = 0; i < 3; ++i)
            CampoDestino(QStringLiteral("LIBRE%1").arg(i + 1))
                .setAsString(TextoDOS(LeerTextoOrigen(origen_->field(libre - 1 + i).name()), true));
        CampoDestino(QStringLiteral("EXENTO")).setAsBoolean(false);
        destino_->post();
        SiguienteRegistro();
    }
    CerrarFicheros();
    Finalizar(log);
}

// Works the percentage back from the amount withheld, to one decimal. 15000 withheld over a base
// of 100000 gives 15; over a total of 116000 it gives 12.93, stored as 12.9. The caller chooses
// which of the two to pass.
void TTraspasador205::AsignarRetencion(double base, double retenido)
{
    // A withholding over no base has no percentage to give.
    const double retencion =
        retenido != 0 && base != 0 ? RedondearPorcentaje(retenido / base * 100) : 0;
    CampoDestino(QStringLiteral("RETENCION")).setAsFloat(retencion);
}

// Writes a pair of rows that cancel out: the first with TIPO "1" and the amount negated, the
// second with the amount itself and TIPO not set. For letter F and number 123 both carry the
// reference "F   123". The instalment table must already be open, which VivoverozFicheros sees to.
void TTraspasador205::CrearPlazos(QChar letra, const QString &numero, const QString &palabra,
                                  qint64 importe, const QString &fecha)
{
    const QString referencia = letra + QStringLiteral("   ") + numero;
    for (int fila = 0; fila < 2; ++fila) {
        plazos_.append();
        plazos_.fieldByName(QStringLiteral("REFERENCIA")).setAsString(referencia);
        if (fila == 0)
            plazos_.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("1"));
        plazos_.fieldByName(QStringLiteral("FECHA")).setAsString(fecha);
        plazos_.fieldByName(QStringLiteral("CONCEPTO"))
            .setAsString((fila == 0 ? QStringLiteral("Importe ") : QStringLiteral("Plazo nº 1 ")) +
                         palabra + u' ' + numero);
        plazos_.fieldByName(QStringLiteral("IMPORTE"))
            .setAsFloat(double(fila == 0 ? -importe : importe));
        plazos_.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
        plazos_.post();
    }
}

// Income invoices (ingresos) and expenses: the VAT groups as stored, pending amounts as
// instalments when the document is marked paid.
void TTraspasador205::VivoverozIngresos(bool ingresos)
{
    const QString log = ingresos ? QStringLiteral("INGRESOS") : QStringLiteral("GASTOS");
    Iniciar(log);
    if (!AbrirFicheros(ingresos ? QStringLiteral("FACTING") : QStringLiteral("FACTGAS"),
                       ingresos ? QStringLiteral("INGRESO1") : QStringLiteral("GASTOS1"))) {
        // Expenses reuse this count, so it is reset when the income table cannot be opened. With
        // 0, the expense loop copies no VAT groups, its total and bases stay 0, and its
        // withholding percentage is 0 too.
        if (ingresos)
            gruposOrigen_ = 0;
        return;
    }
    if (ingresos) {
        // The income table has six fixed columns plus three (base, VAT rate, surcharge rate) for
        // each VAT group: 12 columns mean 2 groups, 15 mean 3. The target has room for three, so
        // the count is capped below.
        gruposOrigen_ = (origen_->fieldCount() - 6) / 3;
        if (gruposOrigen_ > 3) {
            Log(QStringLiteral("El número máximo de IVAS en Zidividir 5 es de tres. La versión "
                               "antigua tiene %1: el resto se ignorarán.")
                    .arg(gruposOrigen_));
            gruposOrigen_ = 3;
        }
        auxiliar_->open(CarpetaDestino(), QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBREF"));
    }
    const QString marca = ingresos ? QStringLiteral("COBRADO") : QStringLiteral("PAGADO");
    const QString tercero = ingresos ? QStringLiteral("CLIENTE") : QStringLiteral("PROVEEDOR");
    while (!origen_->eof()) {
        destino_->append();
        const QString numero = LeerTextoOrigen(QStringLiteral("NUMERO"));
        const QString fecha = LeerTextoOrigen(QStringLiteral("FECHA"));
        CampoDestino(QStringLiteral("FECHA")).setAsString(fecha);
        // Copies the value the target field already holds instead of setting the text again, so
        // both dates are the same even where the source date was unreadable and a substitute was
        // used.
        CampoDestino(QStringLiteral("FECHAOPERA"))
            .setValue(CampoDestino(QStringLiteral("FECHA")).value());
        const QString nombre = TextoDOS(LeerTextoOrigen(tercero), false);
        CampoDestino(QStringLiteral("NOMBREF")).setAsString(nombre);
        CopiarCampo(QStringLiteral("CIF"));
        qint64 total = 0;
        double bases = 0;
        for (int k = 1; k <= gruposOrigen_; ++k) {
            const qint64 base =
                RedondearEntero(CampoOrigen(QStringLiteral("BASE%1").arg(k)).asFloat());
            const double iva = CampoOrigen(QStringLiteral("%IVA%1").arg(k)).asFloat();
            const double re = CampoOrigen(QStringLiteral("%RE%1").arg(k)).asFloat();
            CampoDestino(QStringLiteral("BASE%1").arg(k)).setAsFloat(double(base));
            CampoDestino(QStringLiteral("IVA%1").arg(k)).setAsFloat(iva);
            CampoDestino(QStringLiteral("RE%1").arg(k)).setAsFloat(re);
            // The base and each tax are rounded to whole units separately, before being added. A
            // base of 1001 at 16% VAT and 4% surcharge adds 1001 + 160 + 40 = 1201.
            total += base + RedondearEntero(base * iva / 100) + RedondearEntero(base * re / 100);
            bases += double(base);
        }
        const qint64 retenido = RedondearEntero(CampoOrigen(QStringLiteral("RETENIDO")).asFloat());
        CampoDestino(QStringLiteral("RETENIDO")).setAsFloat(double(retenido));
        const bool pagado = Marcado(marca);
        if (pagado)
            CampoDestino(QStringLiteral("PENDIENTE")).setAsFloat(double(total - retenido));
        for (const char *f : {"EURO", "EXENTO", "IVAINCL"})
            CampoDestino(QString::fromLatin1(f)).setAsBoolean(false);
        CampoDestino(QStringLiteral("DESCUENTO")).setAsFloat(0);
        AsignarRetencion(retencionSobreTotal_ ? double(total) : bases, double(retenido));
        if (ingresos) {
            CampoDestino(QStringLiteral("COMISION")).setAsFloat(0);
            // The old invoice holds only the customer's name, so the address comes from the
            // customer table just built. When no customer has that name, the address fields are
            // not written.
            if (auxiliar_->findKey({nombre})) {
                CampoDestino(QStringLiteral("DIRECCIONF"))
                    .setValue(auxiliar_->fieldByName(QStringLiteral("DIRECCIONF")).value());
                CampoDestino(QStringLiteral("CIUDADF"))
                    .setValue(auxiliar_->fieldByName(QStringLiteral("CIUDADF")).value());
            }
        } else {
            CampoDestino(QStringLiteral("SINCONT")).setAsBoolean(true);
            const int apartado = Codigo(QStringLiteral("APARTADO"), 0);
            // The old codes count from 1 and the new ones from 0, so 1 is taken off; a blank code
            // gives 0. DEDUCIBLE below follows the same rule.
            CampoDestino(QStringLiteral("EPIGRAFE")).setAsInteger(apartado < 0 ? 0 : apartado - 1);
            const int deducible = Codigo(QStringLiteral("DEDUCIBLE"), 0);
            CampoDestino(QStringLiteral("DEDUCIBLE"))
                .setAsInteger(deducible < 0 ? 0 : deducible - 1);
            // Counted from the end of the record, so the position does not depend on how many
            // columns come before it.
            CampoDestino(QStringLiteral("NUMFACTURA"))
                .setAsString(LeerTextoOrigen(origen_->field(origen_->fieldCount() - 4).name()));
        }
        CampoDestino(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   ") + numero);
        destino_->post();
        if (pagado)
            CrearPlazos(ingresos ? u'F' : u'G', numero, QStringLiteral("de la fra."),
                        total - retenido, fecha);
        SiguienteRegistro();
    }
    if (ingresos)
        auxiliar_->close();
    CerrarFicheros();
    Finalizar(log);
}

// Runs in two passes: the first copies the lines with a temporary line number, the second gives
// the lines of each document their numbers from 1. The delivery note and budget step relies on the
// key layout built here.
void TTraspasador205::VivoverozContenido()
{
    const QString log = QStringLiteral("CONTENIDO");
    Iniciar(log);
    if (!AbrirFicheros(QStringLiteral("CONTENID"), QStringLiteral("CONTENI1")))
        return;
    while (!origen_->eof()) {
        destino_->append();
        const QString referencia = LeerTextoOrigen(QStringLiteral("REFERENCIA"));
        // The key is the document letter, three blanks, the number padded or cut to seven
        // characters, and four digits for the line. "A123" gives "A   123    9999"; the first 11
        // characters name the document, and 9999 holds the place until the second pass.
        CampoDestino(QStringLiteral("RFALIN"))
            .setAsString(referencia.left(1) + QStringLiteral("   ") +
                         referencia.mid(1).leftJustified(7, u' ', true) + QStringLiteral("9999"));
        CopiarTexto(QStringLiteral("FECHA"));
        CopiarCampo(QStringLiteral("CODIGO"));
        CampoDestino(QStringLiteral("CONCEPTO"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CONCEPTO")), true));
        const double precio = CampoOrigen(QStringLiteral("PRECIO")).asFloat();
        const double cantidad = CampoOrigen(QStringLiteral("CANTIDAD")).asFloat();
        // A negative price passes its sign to the quantity: -500 by 2 becomes 500 by -2, so the
        // product is unchanged and the stored price is never negative.
        const double signo = precio < 0 ? -1 : 1;
        CampoDestino(QStringLiteral("PRECIO")).setAsFloat(signo * precio);
        CampoDestino(QStringLiteral("CANTIDAD")).setAsFloat(signo * cantidad);
        CopiarCampo(QStringLiteral("DESCUENTO"));
        CopiarCampo(QStringLiteral("IVA"));
        // Budget lines, whose reference starts with P, are marked as not counting for stock. A
        // line with price 0 is marked as a comment, and SumarLineas leaves such lines out of the
        // totals.
        CampoDestino(QStringLiteral("VALESTOCK")).setAsBoolean(!referencia.startsWith(u'P'));
        CampoDestino(QStringLiteral("COMENTARIO")).setAsBoolean(precio == 0);
        CampoDestino(QStringLiteral("EURO")).setAsBoolean(false);
        destino_->post();
        SiguienteRegistro();
    }
    Mensaje(QStringLiteral("Adaptando el contenido al nuevo sistema de líneas..."));
    // The lines of one document share their key; they are numbered in the tag's order, which
    // keeps the source order among equal keys.
    destino_->setIndexName(QStringLiteral("RFALIN"));
    // Record numbers and keys are gathered before anything is written. Rewriting RFALIN while
    // walking along its own index would move the record within that index, and the walk could skip
    // lines or meet them twice.
    QList<QPair<quint32, QString>> orden;
    for (destino_->first(); !destino_->eof(); destino_->next())
        orden.append({destino_->recNo(),
                      destino_->fieldByName(QStringLiteral("RFALIN")).asString().left(11)});
    destino_->setIndexName(QString());
    QString anterior;
    int linea = 0;
    for (const auto &[registro, clave] : orden) {
        // The number starts again at 1 when the document part of the key changes: two lines of
        // A123 and one of A124 get 0001, 0002 and 0001.
        linea = clave == anterior ? linea + 1 : 1;
        anterior = clave;
        destino_->setRecNo(registro);
        destino_->edit();
        destino_->fieldByName(QStringLiteral("RFALIN"))
            .setAsString(clave.leftJustified(11, u' ') +
                         QStringLiteral("%1").arg(linea, 4, 10, QLatin1Char('0')));
        destino_->post();
    }
    CerrarFicheros();
    Finalizar(log);
}

// Fills grupos_ with the bases of the document at the current source record. It needs auxiliar_
// open on the line table with the RFALIN index, where the lines of one document are next to each
// other: it goes to the first key not below the document's and reads on until the first 11
// characters change.
void TTraspasador205::SumarLineas(QChar letra, const QString &palabra)
{
    grupos_ = TGruposIVA();
    const QString numero = LeerTextoOrigen(QStringLiteral("NUMERO"));
    const QString clave = letra + QStringLiteral("   ") + numero.leftJustified(7, u' ', true);
    auxiliar_->findNearest({clave});
    while (!auxiliar_->eof() &&
           auxiliar_->fieldByName(QStringLiteral("RFALIN")).asString().left(11) == clave) {
        const double precio = auxiliar_->fieldByName(QStringLiteral("PRECIO")).asFloat();
        // Comment lines are skipped before their rate is looked at, as they would otherwise take
        // up one of the three VAT groups with no amount.
        if (precio != 0) {
            bool excedido = false;
            const int g =
                grupos_.Grupo(auxiliar_->fieldByName(QStringLiteral("IVA")).asFloat(), &excedido);
            if (excedido)
                Mensaje(QStringLiteral("El %1 nº %2 tiene más de 3 tipos de IVA.")
                            .arg(palabra, numero));
            const double descuento = auxiliar_->fieldByName(QStringLiteral("DESCUENTO")).asFloat();
            const double cantidad = auxiliar_->fieldByName(QStringLiteral("CANTIDAD")).asFloat();
            // Each line is rounded after its discount, and the rounded amounts are added: 3 units
            // at 250 with 10% off add 675.
            grupos_.bases[size_t(g - 1)] +=
                RedondearEntero((1 - descuento / 100) * (cantidad * precio));
        }
        auxiliar_->next();
    }
}

// The VAT groups are not taken from the old document but worked out from its lines, so the table
// of lines must be complete before this runs. The two kinds differ in tables, key letter and
// texts.
void TTraspasador205::VivoverozAlbaranes(bool albaranes)
{
    const QString log = albaranes ? QStringLiteral("ALBARANES") : QStringLiteral("PRESUPUESTOS");
    Iniciar(log);
    if (!AbrirFicheros(albaranes ? QStringLiteral("ALBARAN") : QStringLiteral("PRESUPUE"),
                       albaranes ? QStringLiteral("ALBARAN1") : QStringLiteral("PRESUPU1")))
        return;
    auxiliar_->open(CarpetaDestino(), QStringLiteral("CONTENI1.DBF"), QStringLiteral("RFALIN"));
    const QChar letra = albaranes ? u'A' : u'P';
    const QString palabra = albaranes ? QStringLiteral("albarán") : QStringLiteral("presupuesto");
    while (!origen_->eof()) {
        destino_->append();
        const QString numero = LeerTextoOrigen(QStringLiteral("NUMERO"));
        const QString fecha = LeerTextoOrigen(QStringLiteral("FECHA"));
        CampoDestino(QStringLiteral("FECHA")).setAsString(fecha);
        CampoDestino(QStringLiteral("FECHAOPERA"))
            .setValue(CampoDestino(QStringLiteral("FECHA")).value());
        CampoDestino(QStringLiteral("NOMBREF"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CLIENTE")), false));
        CampoDestino(QStringLiteral("DIRECCIONF"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("DIRECCION")), false));
        CampoDestino(QStringLiteral("CIUDADF"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CP_CIUDAD")), false));
        CopiarCampo(QStringLiteral("CIF"));
        SumarLineas(letra, palabra);
        const bool recargo = Marcado(QStringLiteral("RECARGO_EQ"));
        qint64 total = 0;
        for (int k = 1; k <= grupos_.cuenta; ++k) {
            const qint64 base = grupos_.bases[size_t(k - 1)];
            const double iva = grupos_.tipos[size_t(k - 1)];
            // The surcharge rate is derived from the VAT rate, and only for documents with the
            // flag set. A base of 1000 at 16% then totals 1000 + 160 + 40 = 1200.
            const double re = recargo ? RecargoDeIVA(iva) : 0;
            CampoDestino(QStringLiteral("BASE%1").arg(k)).setAsFloat(double(base));
            CampoDestino(QStringLiteral("IVA%1").arg(k)).setAsFloat(iva);
            CampoDestino(QStringLiteral("RE%1").arg(k)).setAsFloat(re);
            total += base + RedondearEntero(base * iva / 100) + RedondearEntero(re * base / 100);
        }
        CampoDestino(QStringLiteral("RETENIDO")).setAsFloat(0);
        // Budgets are treated as marked without reading the flag, so each gets its PENDIENTE
        // amount and its pair of instalment rows.
        const bool cobrado = !albaranes || Marcado(QStringLiteral("COBRADO"));
        if (cobrado)
            CampoDestino(QStringLiteral("PENDIENTE")).setAsFloat(double(total));
        for (const char *f : {"EURO", "EXENTO", "IVAINCL", "FACTURADO"})
            CampoDestino(QString::fromLatin1(f)).setAsBoolean(false);
        for (const char *f : {"DESCUENTO", "COMISION", "RETENCION"})
            CampoDestino(QString::fromLatin1(f)).setAsFloat(0);
        // The stored total serves only as a check. When it differs from the sum of the lines, the
        // difference is logged and the worked-out amounts are kept.
        if (total != RedondearEntero(CampoOrigen(QStringLiteral("TOTAL")).asFloat()))
            Mensaje((albaranes ? QStringLiteral("En el albarán nº ")
                               : QStringLiteral("En el presupuesto nº ")) +
                    numero + QStringLiteral(" el total no se corresponde con el contenido."));
        CampoDestino(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   ") + numero);
        destino_->post();
        if (cobrado)
            CrearPlazos(letra, numero,
                        albaranes ? QStringLiteral("del alb.") : QStringLiteral("del pre."), total,
                        fecha);
        SiguienteRegistro();
    }
    auxiliar_->close();
    CerrarFicheros();
    Finalizar(log);
}

// The number of bank tables is not fixed, so they are found by listing the source folder. Each one
// gets a fresh table made from the bank template under a passing name, then renamed before its
// records are copied.
void TTraspasador205::VivoverozBancos()
{
    const QStringList ficheros =
        QDir(CarpetaOrigen())
            .entryList({QStringLiteral("b*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &fichero : ficheros) {
        // A cancel seen between two banks ends the list with a plain return; inside a bank's
        // records it is SiguienteRegistro that raises ECancelado.
        if (Cancelado())
            return;
        // Takes what lies between the leading b and the first dot: "b001.dbf" gives "001", and the
        // target table is "_001".
        const QString nombre = fichero.mid(1, fichero.indexOf(u'.') - 1).toUpper();
        const QString tabla = u'_' + nombre;
        // A table of the same name from before (an overwritten company) is replaced by the new one.
        if (!BuscarFichero(CarpetaDestino(), tabla + QStringLiteral(".DBF")).isEmpty())
            db::deleteTable(CarpetaDestino(), tabla);
        try {
            CopiarFichero(BuscarFichero(CarpetaPrograma(), QStringLiteral("bancos._bf")),
                          CarpetaDestino() + QStringLiteral("BANCOS.DBF"));
            CopiarFichero(BuscarFichero(CarpetaPrograma(), QStringLiteral("bancos._dx")),
                          CarpetaDestino() + QStringLiteral("BANCOS.MDX"));
        } catch (const EInOutError &) {
        }
        db::renameTable(CarpetaDestino(), QStringLiteral("BANCOS"), tabla);
        VivoverozBanco(nombre);
    }
}

// Expects the empty target table to be in place already, under an underscore and the name; the
// source is B and the same name.
void TTraspasador205::VivoverozBanco(const QString &nombre)
{
    const QString log = QStringLiteral("BANCO ") + nombre;
    Iniciar(log);
    if (!AbrirFicheros(u'B' + nombre, u'_' + nombre))
        return;
    while (!origen_->eof()) {
        destino_->append();
        CopiarTexto(QStringLiteral("FECHA"));
        CampoDestino(QStringLiteral("CONCEPTO"))
            .setAsString(TextoDOS(LeerTextoOrigen(QStringLiteral("CONCEPTO")), true));
        const double importe = CampoOrigen(QStringLiteral("IMPORTE")).asFloat();
        // The old table keeps the sign in a column of its own. 5000 with "-" becomes -5000; with
        // any other content, or none, the amount is stored as it was read.
        CampoDestino(QStringLiteral("IMPORTE"))
            .setAsFloat(LeerTextoOrigen(QStringLiteral("SIGNO")).startsWith(u'-') ? -importe
                                                                                  : importe);
        CampoDestino(QStringLiteral("EURO")).setAsBoolean(false);
        destino_->post();
        SiguienteRegistro();
    }
    CerrarFicheros();
    Finalizar(log);
}
