/*
 * Brings the tables of one company from an old installation into its destination folder and gives
 * them the declared layouts. RellenarEmpresa copies the company's own record and sets two values
 * that the later steps depend on: the number of activities and the basis of the withholding.
 * VivoverozFicheros then runs the steps table by table. A step describes its layout changes in a
 * TReestructura and hands them to PasoTabla, which copies the table, restructures it, passes its
 * records through a callback and compares the result with the declaration. The steps share
 * tablaActual_, titulo_ and the auxiliary tables clientes_ and plazosAux_, so their order matters.
 */
#include "transfer/traspaso300.h"

#include "core/basico.h"
#include "core/bancos.h"
#include "core/ficheros.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/restructure.h"
#include "platform/db/writegroup.h"
#include "platform/text/codepage.h"
#include "platform/text/inifile.h"
#include "transfer/restructurer/reestructurador.h"
#include "treasury/estructuras.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Trims the blanks at the end and leaves those at the start, which count: a document number
// without series begins with three of them after NumeroConSerie.
QString Recortado(const db::Field &f)
{
    QString v = f.asString();
    while (v.endsWith(u' '))
        v.chop(1);
    return v;
}

// The type letter, the width and, if there are any, the decimals: type N of width 14 with 2
// decimals gives "N 14.2", type C of width 20 gives "C 20".
QString TextoDeTipo(const db::FieldDef &f)
{
    QString t = QStringLiteral("%1 %2").arg(QChar(char(f.type))).arg(f.width);
    if (f.decimals > 0)
        t += QStringLiteral(".%1").arg(f.decimals);
    return t;
}

// Names match in any case, but a difference of one in width or decimals is enough to make
// CerrarEstructura rebuild the table.
bool MismoCampo(const db::FieldDef &a, const db::FieldDef &b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type &&
           a.width == b.width && a.decimals == b.decimals;
}

bool MismoIndice(const db::IndexDef &a, const db::IndexDef &b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 &&
           a.expression.compare(b.expression, Qt::CaseInsensitive) == 0 && a.unique == b.unique &&
           a.descending == b.descending;
}

// The result points into the layout passed in, so it is valid while that layout lives unchanged;
// null when no field has the name.
const db::FieldDef *CampoDe(const db::TableLayout &e, const QString &nombre)
{
    for (const db::FieldDef &f : e.fields)
        if (f.name.compare(nombre, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

constexpr quint16 C = fldDBCHAR, N = fldDBNUM, L = fldDBBOOL, D = fldDBDATE, F = fldDBFLOAT;

// The withholding and account fields that every sales header gets in 3.00.
TReestructura CabeceraVenta300(int reserva, bool conPendiente)
{
    TReestructura r;
    // Room for the fields to be inserted, passed on to LeerEstructura. In the steps below it
    // equals the number of entries in inserciones, so a new insertion needs a higher reserve.
    r.reservaCampos = reserva;
    // Entries are field, width and decimals. A width of 0 keeps the one the field has, as the
    // bases do here while they gain 2 decimals.
    r.modificaciones = {{QStringLiteral("NUMERO"), 10},  {QStringLiteral("CIF"), 20},
                        {QStringLiteral("BASE1"), 0, 2}, {QStringLiteral("BASE2"), 0, 2},
                        {QStringLiteral("BASE3"), 0, 2}, {QStringLiteral("RETENIDO"), 14, 2},
                        {QStringLiteral("CCC"), 29}};
    // Income and delivery notes already have PENDIENTE, which is resized here; quotes pass false
    // and insert the field themselves.
    if (conPendiente)
        r.modificaciones.append({QStringLiteral("PENDIENTE"), 14, 2});
    return r;
}

// The purchase counterpart of CabeceraVenta300. It has no CCC, and PENDIENTE is left out because
// Gastos inserts it.
TReestructura CabeceraCompra300(int reserva)
{
    TReestructura r;
    r.reservaCampos = reserva;
    r.modificaciones = {{QStringLiteral("NUMERO"), 10},  {QStringLiteral("CIF"), 20},
                        {QStringLiteral("BASE1"), 0, 2}, {QStringLiteral("BASE2"), 0, 2},
                        {QStringLiteral("BASE3"), 0, 2}, {QStringLiteral("RETENIDO"), 14, 2}};
    return r;
}

} // namespace

// Compares by name and returns one text per difference, such as "CIF: C 12 → C 20", for the log of
// CerrarEstructura. An empty list means that the table needs no further work.
QStringList DiferenciasDeEstructura(const db::TableLayout &actual, const db::TableLayout &declarada)
{
    QStringList r;
    for (const db::FieldDef &d : declarada.fields) {
        const db::FieldDef *a = CampoDe(actual, d.name);
        if (!a)
            r << QStringLiteral("%1 añadido").arg(d.name);
        else if (!MismoCampo(*a, d))
            r << QStringLiteral("%1: %2 → %3").arg(d.name, TextoDeTipo(*a), TextoDeTipo(d));
    }
    for (const db::FieldDef &a : actual.fields)
        if (!CampoDe(declarada, a.name))
            r << QStringLiteral("%1 quitado").arg(a.name.toUpper());
    // Order is compared once nothing else differs: an added or dropped field would shift the
    // positions behind it and report the same change twice.
    if (r.isEmpty()) {
        // The equal count also keeps the index of the loop within both lists.
        bool orden = actual.fields.size() == declarada.fields.size();
        for (int i = 0; orden && i < actual.fields.size(); ++i)
            orden =
                actual.fields[i].name.compare(declarada.fields[i].name, Qt::CaseInsensitive) == 0;
        if (!orden)
            r << QStringLiteral("orden de los campos");
    }
    // Indexes are compared place by place, so the same indexes in another order count as a
    // difference.
    bool indices = actual.indexes.size() == declarada.indexes.size();
    for (int i = 0; indices && i < actual.indexes.size(); ++i)
        indices = MismoIndice(actual.indexes[i], declarada.indexes[i]);
    if (!indices)
        r << QStringLiteral("índices");
    return r;
}

// Opens the bank directory once for the whole transfer, since BICDeCCC looks up accounts in it
// record after record. If it cannot be opened the constructor throws, before a table has been
// copied.
TTraspasador300::TTraspasador300(TAsistenteTraspaso &asistente) : TTraspasador(asistente)
{
    try {
        nrbe_.open(CarpetaPrograma(), QStringLiteral("NRBE.DBF"), QStringLiteral("NRBE"),
                   db::Table::Access::ReadOnly);
    } catch (const db::EngineError &e) {
        throw ETraspaso(QStringLiteral("No se puede abrir el directorio de bancos \"%1\", que "
                                       "el traspaso necesita para los BIC de las cuentas.\r\r%2")
                            .arg(CarpetaPrograma() + QStringLiteral("NRBE.DBF"), e.message()));
    }
}

TTraspasador300::~TTraspasador300() = default;

// Callers take an empty result as the sign that the account could not be converted, and log it.
QString TTraspasador300::IBANDeCCC(const QString &ccc) const { return IBANDeCuenta(ccc); }

QString TTraspasador300::BICDeCCC(const QString &ccc) { return BICDeCuenta(ccc, nrbe_); }

// With three activities, digit 2 gives " (2ª actividad)". With a single activity the title would
// tell the user nothing, so it is empty.
QString TTraspasador300::TituloActividad(int digito) const
{
    return numActividades_ > 1 && digito > 0 ? QStringLiteral(" (%1ª actividad)").arg(digito)
                                             : QString();
}

// Fills the record of the company from the old company table and its settings file from the old
// flags. It must run before VivoverozFicheros, which uses the numActividades_ and
// retencionSobreTotal_ set here.
void TTraspasador300::RellenarEmpresa(db::Table &empresa)
{
    // Read from a copy: opening the installation's own table could write into it.
    const TCopiaDeOrigen copia(RaizOrigen(), QStringLiteral("EMPRESA.DBF"));
    db::Table origen;
    origen.setCodePage(text::CodePage::Windows1252);
    origen.open(copia.Carpeta(), QStringLiteral("EMPRESA.DBF"), {}, db::Table::Access::ReadOnly);
    origen.first();
    // A plain walk from the first record that needs no index; the stored code loses its trailing
    // blanks before the comparison.
    while (!origen.eof() &&
           Recortado(origen.fieldByName(QStringLiteral("CODIGO"))) != CodigoOrigen())
        origen.next();
    if (origen.eof())
        throw ETraspaso(QStringLiteral("La empresa %1 no figura en el fichero de empresas \"%2\".")
                            .arg(CodigoOrigen(), RaizOrigen() + QStringLiteral("EMPRESA.DBF")));
    // A field that the old table lacks reads as empty text, so tables with fewer fields pass
    // through the same code.
    const auto texto = [&](const QString &campo) {
        const db::Field *f = origen.findField(campo);
        return f ? Recortado(*f) : QString();
    };
    // A missing or null flag counts as not set.
    const auto marca = [&](const QString &campo) {
        const db::Field *f = origen.findField(campo);
        return f && !f->isNull() && f->asBoolean();
    };
    for (const char *campo : {"NOMBRE", "DIRECCION", "CIUDAD", "CIF", "ACTIVIDAD1", "ACTIVIDAD2",
                              "ACTIVIDAD3", "CLAVE"})
        empresa.fieldByName(QLatin1String(campo)).setAsString(texto(QLatin1String(campo)));
    for (int i = 1; i <= 10; ++i) {
        const QString campo = QStringLiteral("EPIGRAFE%1").arg(i);
        empresa.fieldByName(campo).setAsString(texto(campo));
    }
    // Takes the number of the last activity with a text, not how many there are: with ACTIVIDAD1
    // and ACTIVIDAD3 filled and ACTIVIDAD2 empty it is 3, so the tables numbered 3 are still
    // reached.
    numActividades_ = 0;
    for (int i = 1; i <= 3; ++i)
        if (!texto(QStringLiteral("ACTIVIDAD%1").arg(i)).isEmpty())
            numActividades_ = i;
    if (const db::Field *f = origen.findField(QStringLiteral("RETENCION")))
        empresa.fieldByName(QStringLiteral("RETENCION")).setValue(f->value());
    // Kept in the object as well as in the record, because RecalcularRetencion needs it for the
    // documents.
    retencionSobreTotal_ = marca(QStringLiteral("TIPORET"));
    empresa.fieldByName(QStringLiteral("TIPORET")).setAsBoolean(retencionSobreTotal_);
    empresa.fieldByName(QStringLiteral("RE")).setAsBoolean(marca(QStringLiteral("RE")));
    // Both the IBAN and the BIC are derived from the old account number, so that number is read
    // once and kept.
    const QString ccc = texto(QStringLiteral("CCC"));
    empresa.fieldByName(QStringLiteral("CCC")).setAsString(IBANDeCCC(ccc));
    empresa.fieldByName(QStringLiteral("BIC")).setAsString(BICDeCCC(ccc));
    // A company that had no account is not worth a line; one whose account is lost in the
    // conversion is logged with the old value.
    if (!ccc.isEmpty() && IBANDeCCC(ccc).isEmpty())
        Log(QStringLiteral("Cuenta vaciada en EMPRESA, empresa %1: \"%2\" no tiene 20 dígitos.")
                .arg(CodigoOrigen(), ccc));

    // The folder may not exist yet, and the settings file is written into it.
    QDir().mkpath(CarpetaDestino());
    // An existing settings file is updated under the name found; a new one gets the standard name.
    QString fichero = BuscarFichero(CarpetaDestino(), QStringLiteral("Empresa.ini"));
    if (fichero.isEmpty())
        fichero = CarpetaDestino() + QStringLiteral("Empresa.ini");
    text::IniFile ini(fichero);
    const QString seccion = QStringLiteral("Funcionamiento");
    ini.writeBool(seccion, QStringLiteral("Sin cabeceras"), marca(QStringLiteral("CABECERAS")));
    ini.writeBool(seccion, QStringLiteral("Descuento en líneas"), marca(QStringLiteral("TIPODTO")));
    ini.writeBool(seccion, QStringLiteral("Aviso existencias"),
                  marca(QStringLiteral("AVISOSTOCK")));
    // The values reach the disk here, so a failed write stops the transfer with the reason given
    // by the file object.
    if (!ini.updateFile())
        throw ETraspaso(ini.errorString());
}

// Customers go before the activities because VivoverozIngresos looks up addresses in the
// transferred customer table. The title is set for the activity steps and cleared again before the
// banks, which belong to no activity.
void TTraspasador300::VivoverozFicheros()
{
    Log(QString());
    titulo_.clear();
    VivoverozArticulos();
    VivoverozClientes();
    VivoverozProveedores();
    VivoverozAgentes();
    for (int d = 1; d <= numActividades_; ++d) {
        titulo_ = TituloActividad(d);
        VivoverozActividad(d);
    }
    titulo_.clear();
    VivoverozBancos();
}

// The instalments must come before quotes, expenses and orders: quotes add up their pending amount
// from the transferred table, and the other two append rows that already have the new reference
// form. Transferred later, those rows would get the series blanks twice.
void TTraspasador300::VivoverozActividad(int d)
{
    VivoverozContenido(d);
    VivoverozPlazos(d);
    VivoverozIngresos(d);
    VivoverozAlbaranes(d);
    VivoverozPresupuestos(d);
    VivoverozMostrador(d);
    VivoverozGastos(d);
    VivoverozPedidos(d);
    VivoverozBienes(d);
}

// ---- The frame of a step ----

bool TTraspasador300::PasoTabla(const QString &titulo, const QString &base, int digito,
                                const db::TableLayout &declaracion, const TReestructura &primera,
                                const std::function<void(db::Table &)> &registro,
                                const TReestructura *segunda)
{
    // The frame shared by the table steps. With digito 0 the table belongs to the whole company
    // and has no activity title.
    Log(QStringLiteral("Traspasando el fichero ") + titulo + (digito > 0 ? titulo_ : QString()));
    // The activity digit is part of the table name: "CONTENI" with digit 2 is "CONTENI2".
    const QString nombre = base + (digito > 0 ? QString::number(digito) : QString());
    ComprobarCancelado();
    // When CopiarTabla reports that nothing was copied, the step ends without an error and the
    // transfer goes on with the next one.
    if (!CopiarTabla(nombre))
        return false;
    // Restructurar and AnotarCuentaVaciada read this name, so it must be set before either can
    // run.
    tablaActual_ = nombre.toUpper();
    // Turns the wait cursor off in its destructor, so it is restored also when an exception leaves
    // the step.
    struct Espera {
        TAsistenteTraspaso &a;
        explicit Espera(TAsistenteTraspaso &asistente) : a(asistente) { a.CursorDeEspera(true); }
        ~Espera() { a.CursorDeEspera(false); }
    } espera(asistente_);
    try {
        db::Table t;
        t.setDatabaseName(CarpetaDestino());
        t.setTableName(tablaActual_ + QStringLiteral(".DBF"));
        // Comes before the walk, because the callbacks write into the fields that are inserted or
        // widened here.
        if (primera.reestructurar)
            Restructurar(t, primera, declaracion);
        if (registro)
            RecorrerRegistros(tablaActual_, registro);
        // Comes after the walk, for changes that have to wait for it, such as dropping PAGADO,
        // which the callback of Gastos still reads.
        if (segunda)
            Restructurar(t, *segunda, declaracion);
        // The last check against the declaration, which makes up for old tables that differ from
        // what the step expected.
        CerrarEstructura(tablaActual_, declaracion);
    } catch (const db::EngineError &e) {
        // Engine errors become an ETraspaso that names the source file, since that is the one the
        // user can look at.
        throw ETraspaso(QStringLiteral("No se pudo traspasar el fichero %1 (\"%2\"):\r\r%3")
                            .arg(tablaActual_,
                                 QDir::toNativeSeparators(IncluirBarra(CarpetaOrigen()) + nombre +
                                                          QStringLiteral(".dbf")),
                                 e.message()));
    }
    return true;
}

// Gathers the changes to widths, drops, insertions and indexes between LeerEstructura and the
// final Reestructurar, which carries them out together. Fields are looked up by name, and a change
// to a field that the table lacks is skipped.
void TTraspasador300::Restructurar(db::Table &t, const TReestructura &r,
                                   const db::TableLayout &declaracion)
{
    LeerEstructura(t, quint16(r.reservaCampos), quint16(r.indices.size()));
    // Follows the number of fields through the drops and insertions below, which t itself does not
    // show until the table is rebuilt.
    int campos = t.fieldCount();
    for (const TModificacionCampo &m : r.modificaciones) {
        const db::Field *f = t.findField(m.campo);
        if (!f)
            continue;
        int ancho = m.ancho;
        if (r.precios.contains(m.campo) && m.decimales > f->decimals()) {
            // A price in pesetas that its old width cannot hold at the new decimals keeps every
            // digit: the field takes the width of the current declaration.
            int cifras = 0;
            // Reads the whole table to find the longest whole part among the prices; nulls count
            // as 0.
            for (t.first(); !t.eof(); t.next()) {
                const double v = f->isNull() ? 0 : f->asFloat();
                // Whole digits plus one for a minus sign: 1500 takes 4 places, -1500 takes 5 and
                // 0.75 takes 1.
                const int c =
                    int(QString::number(qint64(std::trunc(std::fabs(v)))).size()) + (v < 0 ? 1 : 0);
                cifras = std::max(cifras, c);
            }
            // A requested width of 0 stands for the width the field has now.
            const int anchoFinal = ancho ? ancho : f->size();
            // Digits, decimal point and decimals must fit. In a field of width 12 going to 5
            // decimals, 123456 needs 6 + 1 + 5 = 12 and fits, while 1234567 needs 13, so the
            // declared width is taken.
            if (cifras + 1 + m.decimales > anchoFinal)
                if (const db::FieldDef *d = CampoDe(declaracion, m.campo))
                    ancho = d->width;
        }
        ModificarCampo(*f, QString(), 0, quint16(ancho), quint8(m.decimales));
    }
    // Of two fields to drop, the later first: the descriptors behind one move up.
    QList<const db::Field *> borrar;
    for (const QString &b : r.borrados)
        if (const db::Field *f = t.findField(b))
            borrar << f;
    // Sorting by field number makes the order of r.borrados irrelevant.
    std::sort(borrar.begin(), borrar.end(),
              [](const db::Field *a, const db::Field *b) { return a->fieldNo() > b->fieldNo(); });
    for (const db::Field *f : borrar) {
        BorrarCampo(*f);
        --campos;
    }
    // Positions count from 1 and include the fields inserted before, so the lists are written in
    // ascending order. In a table of 12 fields, position 15 becomes 13, and the next insertion can
    // then go no further than 14.
    for (const TInsercionCampo &i : r.inserciones) {
        if (t.findField(i.campo))
            continue; // already there in this table
        // A table with fewer fields than the old program wrote takes the field at its end.
        const int posicion = std::min(i.posicion, campos + 1);
        InsertarCampo(quint16(posicion), i.campo, i.tipo, quint16(i.ancho), quint8(i.decimales));
        ++campos;
    }
    const QString mdx = CarpetaDestino() + tablaActual_ + QStringLiteral(".MDX");
    // x.posicion is the number of the indexed field in the table, not a place in the list of
    // indexes.
    for (const TIndiceNuevo &x : r.indices)
        AgregarIndice(mdx, x.nombre, quint16(x.posicion), fldDBCHAR);
    Reestructurar(t);
}

// Compares the table as it now is with the declaration and rebuilds it if they differ, so the
// field positions given in the steps need not be exact for every old table. The log says what was
// adjusted.
void TTraspasador300::CerrarEstructura(const QString &nombre, const db::TableLayout &declaracion)
{
    const db::TableLayout actual = db::readLayout(CarpetaDestino(), nombre);
    const QStringList diferencias = DiferenciasDeEstructura(actual, declaracion);
    if (diferencias.isEmpty())
        return;
    QList<db::FieldChange> campos;
    // Goes through the declared fields in their order and pairs them by name with the present
    // ones. An empty old name marks a field without a source; a field that is not declared is left
    // out of the list.
    for (const db::FieldDef &d : declaracion.fields) {
        const db::FieldDef *a = CampoDe(actual, d.name);
        campos.append(db::FieldChange{a ? a->name : QString(), d});
    }
    db::restructureTable(CarpetaDestino(), nombre, campos, declaracion.indexes);
    Log(QStringLiteral("Ajustada la estructura de %1 a la actual: %2.")
            .arg(nombre, diferencias.join(QStringLiteral("; "))));
}

// Edits and posts the records one by one through the callback, inside a write group. An exception,
// from the callback or elsewhere, leaves before the commit.
void TTraspasador300::RecorrerRegistros(const QString &nombre,
                                        const std::function<void(db::Table &)> &registro)
{
    db::Table t;
    // Opened without naming an index, so that changing a key such as NUMERO does not move the
    // record within the walk.
    t.open(CarpetaDestino(), nombre + QStringLiteral(".DBF"));
    db::WriteGroup grupo(CarpetaDestino());
    const qint64 total = t.recordCount();
    qint64 hechos = 0;
    int ultimo = -1;
    // An empty table gets its 100% here, because the loop that updates the percentage does not
    // run.
    Log(total == 0 ? QStringLiteral("Completado el 100% (no hay registros en este fichero)")
                   : QStringLiteral("Completado el 0%"));
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        registro(t);
        t.post();
        ++hechos;
        const int porcentaje = int(RedondearEntero(double(hechos) / double(total) * 100));
        // The line changes when the whole percentage does: with 1000 records it is rewritten about
        // a hundred times, not a thousand. The initial -1 lets the first record write it too.
        if (porcentaje != ultimo) {
            ultimo = porcentaje;
            asistente_.CambiarUltimaLinea(QStringLiteral("Completado el %1%").arg(porcentaje));
        }
        ComprobarCancelado();
    }
    // Reached once the last record is posted.
    grupo.commit();
}

// Closes first because the same object serves one activity after another. It opens the destination
// table, so the step that transfers that table must have run; an empty indice asks for no index.
void TTraspasador300::AbrirAuxiliar(db::Table &t, const QString &nombre, const QString &indice)
{
    t.close();
    t.open(CarpetaDestino(), nombre + QStringLiteral(".DBF"), indice);
}

// ---- Record changes ----

void TTraspasador300::AnotarCuentaVaciada(const db::Table &t, const QString &antigua)
{
    // The old number is a parameter because the field has already been overwritten; the record
    // number lets the user find the entry and type the account again.
    Mensaje(QStringLiteral("Cuenta vaciada en %1, registro %2: \"%3\" no tiene 20 dígitos.")
                .arg(tablaActual_)
                .arg(t.recNo())
                .arg(antigua));
}

// Converts accounts of exactly 23 characters, the length of 20 digits with three separators.
// Anything else, such as an incomplete account, stays in the customer's record as it was, without
// a note.
void TTraspasador300::CuentaDeCliente(db::Table &t)
{
    const QString antigua = Recortado(t.fieldByName(QStringLiteral("CCC")));
    if (antigua.size() != 23)
        return;
    t.fieldByName(QStringLiteral("BIC")).setAsString(BICDeCCC(antigua));
    const QString iban = IBANDeCCC(antigua);
    t.fieldByName(QStringLiteral("CCC")).setAsString(iban);
    if (iban.isEmpty())
        AnotarCuentaVaciada(t, antigua);
}

// Unlike CuentaDeCliente, converts whatever the field holds: an account that gives no IBAN is
// emptied and noted, and one that was already empty passes without a note.
void TTraspasador300::CuentaDeDocumento(db::Table &t)
{
    const QString antigua = Recortado(t.fieldByName(QStringLiteral("CCC")));
    t.fieldByName(QStringLiteral("BIC")).setAsString(BICDeCCC(antigua));
    const QString iban = IBANDeCCC(antigua);
    t.fieldByName(QStringLiteral("CCC")).setAsString(iban);
    if (iban.isEmpty() && !antigua.isEmpty())
        AnotarCuentaVaciada(t, antigua);
}

// Puts three blanks in the place of the series: "123" becomes "   123". It must run once per
// record, as a second call would add three more.
void TTraspasador300::NumeroConSerie(db::Table &t)
{
    db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
    numero.setAsString(QStringLiteral("   ") + Recortado(numero));
}

// The old tables have no operation date, so the new field starts with the date of the document.
void TTraspasador300::FechaOperacion(db::Table &t)
{
    t.fieldByName(QStringLiteral("FECHAOPERA"))
        .setValue(t.fieldByName(QStringLiteral("FECHA")).value());
}

// Opens the same three places between the letter and the number of a key, so that it matches the
// numbers of NumeroConSerie: "P123" becomes "P   123". With siempre false, a key of one character
// or none stays as it is.
void TTraspasador300::ClaveConSerie(db::Table &t, const QString &campo, bool siempre)
{
    db::Field &f = t.fieldByName(campo);
    const QString v = Recortado(f);
    if (siempre || v.size() > 1)
        f.setAsString(v.left(1) + QStringLiteral("   ") + v.mid(1));
}

// Finds the customer by name through the index with which VivoverozIngresos opened clientes_. With
// an empty or unknown name the document keeps its address fields untouched.
void TTraspasador300::DireccionDeCliente(db::Table &t)
{
    const QString nombre = Recortado(t.fieldByName(QStringLiteral("NOMBREF")));
    if (nombre.isEmpty() || !clientes_.findKey({nombre}))
        return;
    for (const char *campo : {"DIRECCIONF", "CIUDADF"})
        t.fieldByName(QLatin1String(campo))
            .setAsString(Recortado(clientes_.fieldByName(QLatin1String(campo))));
}

// Adds up the instalments of the quote whose TIPO is empty: with rows of "1" for -1000 and empty
// ones for 400 and 300, the result is 700. NUMERO must already have its series blanks, or the key
// would not match the transferred references. Without instalments it is 0.
void TTraspasador300::PendienteDePresupuesto(db::Table &t)
{
    const QString clave = QStringLiteral("P") + Recortado(t.fieldByName(QStringLiteral("NUMERO")));
    double pendiente = 0;
    // Rows with the same reference lie together in the index of plazosAux_, so the loop ends at
    // the first different one.
    if (plazosAux_.findKey({clave}))
        for (; !plazosAux_.eof() &&
               Recortado(plazosAux_.fieldByName(QStringLiteral("REFERENCIA"))) == clave;
             plazosAux_.next())
            if (Recortado(plazosAux_.fieldByName(QStringLiteral("TIPO"))).isEmpty())
                pendiente += plazosAux_.fieldByName(QStringLiteral("IMPORTE")).asFloat();
    t.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(pendiente);
}

// Derives the percentage from the amount withheld. With a base of 1000, 16% VAT and 150 withheld
// it gives 150 / 1000 = 15%; if the company withholds over the total, 150 / 1160 = 12.93%.
void TTraspasador300::RecalcularRetencion(db::Table &t)
{
    const auto valor = [&](const QString &campo) {
        const db::Field *f = t.findField(campo);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    db::Field &retencion = t.fieldByName(QStringLiteral("RETENCION"));
    const double retenido = valor(QStringLiteral("RETENIDO"));
    // Without an amount withheld the rate is 0, whatever the bases are.
    if (retenido == 0) {
        retencion.setAsFloat(0);
        return;
    }
    const db::Field *euro = t.findField(QStringLiteral("EURO"));
    // A missing, null or false EURO means pesetas; the currency decides how the tax amounts below
    // are rounded.
    const TMoneda moneda = euro && !euro->isNull() && euro->asBoolean() ? moEuros : moPesetas;
    double suma = 0;
    for (int k = 1; k <= 3; ++k) {
        const double base = valor(QStringLiteral("BASE%1").arg(k));
        suma += base;
        // VAT and surcharge are rounded separately for each rate before they are added, not on the
        // final sum.
        if (retencionSobreTotal_)
            suma += RedondearImporte(moneda, base * valor(QStringLiteral("IVA%1").arg(k)) / 100) +
                    RedondearImporte(moneda, base * valor(QStringLiteral("RE%1").arg(k)) / 100);
    }
    // Bases that add up to 0 leave no percentage to compute: none is withheld.
    retencion.setAsFloat(suma == 0 ? 0 : RedondearPorcentaje(retenido / suma * 100));
}

// The document total in whole pesetas less the amount withheld: a base of 10000 with 16% VAT, a 4%
// surcharge and 1500 withheld gives 10000 + 1600 + 400 - 1500 = 10500.
qint64 TTraspasador300::PendienteDocumento(const db::Table &t) const
{
    const auto valor = [&](const QString &campo) {
        const db::Field *f = t.findField(campo);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    double suma = 0;
    for (int k = 1; k <= 3; ++k) {
        const double base = valor(QStringLiteral("BASE%1").arg(k));
        // A base below one peseta in size is skipped together with its taxes.
        if (std::trunc(base) == 0)
            continue;
        suma += base + double(RedondearEntero(valor(QStringLiteral("IVA%1").arg(k)) * base / 100)) +
                double(RedondearEntero(valor(QStringLiteral("RE%1").arg(k)) * base / 100));
    }
    return RedondearEntero(suma) - qint64(std::trunc(valor(QStringLiteral("RETENIDO"))));
}

// Writes two rows that cancel out: for expense 45 of 10500, "Importe de la fra. 45" with TIPO "1"
// and -10500, and "Plazo nº 1 de la fra. 45" with an empty TIPO and 10500. numero comes without
// series blanks, because the reference adds them: "G   45". plazosAux_ must be open.
void TTraspasador300::CrearPlazos(QChar letra, const QString &numero, const QString &palabra,
                                  qint64 importe, const QVariant &fecha)
{
    const QString referencia = letra + QStringLiteral("   ") + numero;
    for (int fila = 0; fila < 2; ++fila) {
        plazosAux_.append();
        plazosAux_.fieldByName(QStringLiteral("REFERENCIA")).setAsString(referencia);
        plazosAux_.fieldByName(QStringLiteral("TIPO"))
            .setAsString(fila == 0 ? QStringLiteral("1") : QString());
        plazosAux_.fieldByName(QStringLiteral("FECHA")).setValue(fecha);
        plazosAux_.fieldByName(QStringLiteral("CONCEPTO"))
            .setAsString((fila == 0 ? QStringLiteral("Importe ") : QStringLiteral("Plazo nº 1 ")) +
                         palabra + u' ' + numero);
        plazosAux_.fieldByName(QStringLiteral("IMPORTE"))
            .setAsFloat(fila == 0 ? -double(importe) : double(importe));
        plazosAux_.post();
    }
}

// Converts the four prices unless the record is marked as being in euros already; a null price
// stays null. The discount fields are new, so they get a definite value here.
void TTraspasador300::ArticuloEnEuros(db::Table &t)
{
    const db::Field *euro = t.findField(QStringLiteral("EURO"));
    if (!euro || euro->isNull() || !euro->asBoolean())
        for (const char *p : {"COMPRA", "VENTA1", "VENTA2", "VENTA3"}) {
            db::Field &f = t.fieldByName(QLatin1String(p));
            if (!f.isNull())
                f.setAsFloat(PesetasAEuros(f));
        }
    t.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(0);
    t.fieldByName(QStringLiteral("SINDTO")).setAsBoolean(false);
}

// Gives the new withholding fields a definite value. It uses nothing of the object and is passed
// to PasoTabla directly, without a lambda.
void TTraspasador300::ProveedorSinRetencion(db::Table &t)
{
    t.fieldByName(QStringLiteral("RETENCION")).setAsFloat(0);
    t.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false);
}

// ---- The steps of 3.00 ----

void TTraspasador300::VivoverozArticulos()
{
    TReestructura r;
    r.reservaCampos = 3;
    // Listed in precios too, so that Restructurar measures the stored prices before giving them 5
    // decimals.
    for (const char *p : {"COMPRA", "VENTA1", "VENTA2", "VENTA3"}) {
        r.modificaciones.append({QLatin1String(p), 0, 5});
        r.precios << QLatin1String(p);
    }
    r.inserciones = {{5, QStringLiteral("RFAPROV"), C, 14},
                     {13, QStringLiteral("DESCUENTO"), F, 6, 2},
                     {14, QStringLiteral("SINDTO"), L, 1}};
    // The index is added in a pass of its own, when RFAPROV already exists as field 5, the
    // position it is inserted at above.
    TReestructura segunda;
    segunda.indices = {{QStringLiteral("RFAPROV"), 5}};
    PasoTabla(
        QStringLiteral("ARTÍCULOS"), QStringLiteral("ARTICULO"), 0, EstructuraARTICULO(), r,
        [this](db::Table &t) { ArticuloEnEuros(t); }, &segunda);
}

// CCC is resized and BIC inserted before the walk, so that CuentaDeCliente can write both.
void TTraspasador300::VivoverozClientes()
{
    TReestructura r;
    r.reservaCampos = 4;
    r.modificaciones = {{QStringLiteral("CIF"), 20}, {QStringLiteral("CCC"), 29}};
    r.inserciones = {{15, QStringLiteral("MOVIL"), C, 14},
                     {17, QStringLiteral("DORIZEV"), C, 40},
                     {18, QStringLiteral("URL"), C, 40},
                     {27, QStringLiteral("BIC"), C, 11}};
    PasoTabla(QStringLiteral("CLIENTES"), QStringLiteral("CLIENTE"), 0, EstructuraCLIENTE(), r,
              [this](db::Table &t) { CuentaDeCliente(t); });
}

void TTraspasador300::VivoverozProveedores()
{
    TReestructura r;
    r.reservaCampos = 8;
    r.modificaciones = {{QStringLiteral("CIF"), 20}};
    r.inserciones = {
        {10, QStringLiteral("MOVIL"), C, 14},       {12, QStringLiteral("DORIZEV"), C, 40},
        {13, QStringLiteral("URL"), C, 40},         {15, QStringLiteral("EPIGRAFE"), N, 1},
        {16, QStringLiteral("RETENCION"), N, 5, 2}, {17, QStringLiteral("EXENTO"), L, 1},
        {18, QStringLiteral("FORMAPAGO"), C, 20},   {19, QStringLiteral("DIASPAGO"), C, 10}};
    PasoTabla(QStringLiteral("PROVEEDORES"), QStringLiteral("PROVEEDO"), 0, EstructuraPROVEEDO(), r,
              &TTraspasador300::ProveedorSinRetencion);
}

void TTraspasador300::VivoverozAgentes()
{
    TReestructura r;
    r.reservaCampos = 8;
    r.inserciones = {{4, QStringLiteral("CLAVE"), C, 10}};
    // The seven fields take positions 5 to 11 in the order of the list, right behind CLAVE.
    int posicion = 5;
    for (const char *p :
         {"MOSTRADOR", "INGRESO", "ALBARAN", "PRESUPUEST", "ARTICULO", "CLIENTE", "PROVEEDOR"})
        r.inserciones.append({posicion++, QLatin1String(p), N, 1});
    PasoTabla(QStringLiteral("AGENTES"), QStringLiteral("AGENTE"), 0, EstructuraAGENTE(), r);
}

// RFALIN is resized to hold the three blanks that ClaveConSerie adds; false leaves keys of a
// single character or none alone.
void TTraspasador300::VivoverozContenido(int d)
{
    TReestructura r;
    r.reservaCampos = 1;
    r.modificaciones = {{QStringLiteral("RFALIN"), 15}, {QStringLiteral("PRECIO"), 0, 5}};
    r.precios = {QStringLiteral("PRECIO")};
    r.inserciones = {{11, QStringLiteral("EURO"), L, 1}};
    PasoTabla(QStringLiteral("CONTENIDO"), QStringLiteral("CONTENI"), d, EstructuraCONTENI(), r,
              [this](db::Table &t) { ClaveConSerie(t, QStringLiteral("RFALIN"), false); });
}

// REFERENCIA takes 11 characters: the letter and the 10 of NUMERO in the document headers. All
// references get the series blanks, since quotes are matched against them.
void TTraspasador300::VivoverozPlazos(int d)
{
    TReestructura r;
    r.reservaCampos = 1;
    r.modificaciones = {{QStringLiteral("REFERENCIA"), 11}, {QStringLiteral("IMPORTE"), 14, 2}};
    r.inserciones = {{6, QStringLiteral("EURO"), L, 1}};
    PasoTabla(QStringLiteral("PLAZOS"), QStringLiteral("PLAZOS"), d, EstructuraPLAZOS(), r,
              [this](db::Table &t) { ClaveConSerie(t, QStringLiteral("REFERENCIA"), true); });
}

void TTraspasador300::VivoverozIngresos(int d)
{
    TReestructura r = CabeceraVenta300(6, true);
    r.inserciones = {
        {4, QStringLiteral("DIRECCIONF"), C, 40},   {5, QStringLiteral("CIUDADF"), C, 40},
        {19, QStringLiteral("RETENCION"), N, 5, 2}, {22, QStringLiteral("FECHAOPERA"), D, 8},
        {29, QStringLiteral("BIC"), C, 11},         {30, QStringLiteral("EURO"), L, 1}};
    // DireccionDeCliente searches by name, hence this index; the table stays open for the whole
    // walk.
    AbrirAuxiliar(clientes_, QStringLiteral("CLIENTE"), QStringLiteral("NOMBREF"));
    PasoTabla(QStringLiteral("INGRESOS"), QStringLiteral("INGRESO"), d, EstructuraINGRESO(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  DireccionDeCliente(t);
                  t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
                  CuentaDeDocumento(t);
              });
    clientes_.close();
}

void TTraspasador300::VivoverozAlbaranes(int d)
{
    // The same header changes as for income, but without inserting or filling an address.
    TReestructura r = CabeceraVenta300(4, true);
    r.inserciones = {{19, QStringLiteral("RETENCION"), N, 5, 2},
                     {22, QStringLiteral("FECHAOPERA"), D, 8},
                     {29, QStringLiteral("BIC"), C, 11},
                     {31, QStringLiteral("EURO"), L, 1}};
    PasoTabla(QStringLiteral("ALBARANES"), QStringLiteral("ALBARAN"), d, EstructuraALBARAN(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
                  CuentaDeDocumento(t);
              });
}

void TTraspasador300::VivoverozPresupuestos(int d)
{
    // PENDIENTE is inserted below rather than resized, and its value comes from the instalments.
    TReestructura r = CabeceraVenta300(5, false);
    r.inserciones = {{19, QStringLiteral("RETENCION"), N, 5, 2},
                     {21, QStringLiteral("PENDIENTE"), N, 14, 2},
                     {22, QStringLiteral("FECHAOPERA"), D, 8},
                     {29, QStringLiteral("BIC"), C, 11},
                     {31, QStringLiteral("EURO"), L, 1}};
    AbrirAuxiliar(plazosAux_, QStringLiteral("PLAZOS%1").arg(d), QStringLiteral("REFERENCIA"));
    PasoTabla(QStringLiteral("PRESUPUESTOS"), QStringLiteral("PRESUPU"), d, EstructuraPRESUPU(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
                  // Comes after NumeroConSerie because it builds its key from the number with the
                  // series blanks.
                  PendienteDePresupuesto(t);
                  CuentaDeDocumento(t);
              });
    plazosAux_.close();
}

void TTraspasador300::VivoverozMostrador(int d)
{
    TReestructura r;
    r.reservaCampos = 2;
    r.modificaciones = {{QStringLiteral("NUMERO"), 10},
                        {QStringLiteral("BASE1"), 0, 2},
                        {QStringLiteral("BASE2"), 0, 2},
                        {QStringLiteral("BASE3"), 0, 2}};
    r.inserciones = {{14, QStringLiteral("AGENTE"), C, 20}, {15, QStringLiteral("EURO"), L, 1}};
    // Counter sales need just the new form of the number; they get no withholding, account or
    // operation date here.
    PasoTabla(QStringLiteral("VENTAS EN MOSTRADOR"), QStringLiteral("MOSTRAD"), d,
              EstructuraMOSTRAD(), r, [this](db::Table &t) { NumeroConSerie(t); });
}

// Expenses and orders share this step: they differ in table, letter, wording and the RECIBIDO
// field. Unpaid documents get a pending amount and a pair of instalments.
void TTraspasador300::Gastos(int d, bool pedidos)
{
    TReestructura r = CabeceraCompra300(pedidos ? 7 : 6);
    r.inserciones = {{17, QStringLiteral("RETENCION"), N, 5, 2},
                     {20, QStringLiteral("PENDIENTE"), N, 14, 2},
                     {21, QStringLiteral("FECHAOPERA"), D, 8}};
    // Added here, between 21 and 26, to keep the positions in ascending order.
    if (pedidos)
        r.inserciones.append({25, QStringLiteral("RECIBIDO"), L, 1});
    r.inserciones += {{26, QStringLiteral("FORMAPAGO"), C, 20},
                      {27, QStringLiteral("DIASPAGO"), C, 10},
                      {28, QStringLiteral("EURO"), L, 1}};
    TReestructura segunda;
    // Dropped after the walk, which still needs it to tell paid documents from unpaid ones.
    segunda.borrados = {QStringLiteral("PAGADO")};
    // No index is named because this step just appends rows.
    AbrirAuxiliar(plazosAux_, QStringLiteral("PLAZOS%1").arg(d), QString());
    const QChar letra = pedidos ? u'D' : u'G';
    const QString palabra = pedidos ? QStringLiteral("del ped.") : QStringLiteral("de la fra.");
    PasoTabla(
        pedidos ? QStringLiteral("PEDIDOS") : QStringLiteral("GASTOS"),
        pedidos ? QStringLiteral("PEDIDOS") : QStringLiteral("GASTOS"), d,
        pedidos ? EstructuraPEDIDOS() : EstructuraGASTOS(), r,
        [&](db::Table &t) {
            const db::Field *pagado = t.findField(QStringLiteral("PAGADO"));
            db::Field &pendiente = t.fieldByName(QStringLiteral("PENDIENTE"));
            // A paid document owes nothing and gets no instalments; a missing or null PAGADO
            // counts as unpaid.
            if (pagado && !pagado->isNull() && pagado->asBoolean()) {
                pendiente.setAsFloat(0);
            } else {
                const qint64 importe = PendienteDocumento(t);
                pendiente.setAsFloat(double(importe));
                CrearPlazos(letra, Recortado(t.fieldByName(QStringLiteral("NUMERO"))), palabra,
                            importe, t.fieldByName(QStringLiteral("FECHA")).value());
            }
            // Must follow CrearPlazos, which adds the series blanks to the reference itself; the
            // other way round they would appear twice.
            NumeroConSerie(t);
            FechaOperacion(t);
            // Set before RecalcularRetencion, which reads it to round the taxes in pesetas.
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
            if (pedidos)
                t.fieldByName(QStringLiteral("RECIBIDO")).setAsBoolean(false);
            RecalcularRetencion(t);
        },
        &segunda);
    plazosAux_.close();
}

void TTraspasador300::VivoverozGastos(int d) { Gastos(d, false); }

void TTraspasador300::VivoverozPedidos(int d) { Gastos(d, true); }

void TTraspasador300::VivoverozBienes(int) {}

// The bank's table keeps its own name, which also goes into the title; digito is 0 because banks
// are not split by activity.
void TTraspasador300::VivoverozBanco(const QString &nombre)
{
    TReestructura r;
    r.reservaCampos = 1;
    r.modificaciones = {{QStringLiteral("IMPORTE"), 14, 2}};
    r.inserciones = {{4, QStringLiteral("EURO"), L, 1}};
    PasoTabla(QStringLiteral("BANCOS (%1)").arg(nombre), nombre, 0, EstructuraBANCOS(), r);
}

// Finds the bank tables by their file names in the source folder, a leading underscore and the
// extension .dbf in any case, since no list of them is read.
void TTraspasador300::VivoverozBancos()
{
    QStringList vistos;
    for (const QString &f : QDir(CarpetaOrigen()).entryList(QDir::Files, QDir::Name)) {
        if (!f.startsWith(u'_') || !f.toLower().endsWith(QStringLiteral(".dbf")))
            continue;
        const QString nombre = f.section(u'.', 0, 0);
        // Names that differ in case alone, such as "_CAJA.DBF" and "_caja.dbf", would end up as
        // the same upper-case table, so the first one found is taken.
        if (vistos.contains(nombre, Qt::CaseInsensitive))
            continue;
        vistos << nombre;
        VivoverozBanco(nombre);
    }
}
