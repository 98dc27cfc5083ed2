/*
 * Moves a company of generation 4.00 by reusing the table steps and record edits of
 * TTraspasador300 with smaller restructures, then carries over its print formats, lists and
 * program settings. Each table method fills a TReestructura and gives it to PasoTabla with the
 * edits for each record; customers and instalments must be converted before the documents that
 * look them up. VivoverozFicheros copies the formats and lists into the destination folder and
 * remembers the copied formats in formatos_. EmpresaEnSuSitio later registers those under the
 * final folder, and FinalizarTraspaso copies the settings that belong to the program. The INI
 * helpers work through origenIni_ and destinoIni_, which point to local objects of the calling
 * method and are set only around those calls.
 */
#include "transfer/traspaso400.h"

#include "core/estado.h"
#include "core/ficheros.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "platform/db/field.h"
#include "platform/text/inifile.h"
#include "transfer/restructurer/reestructurador.h"
#include "treasury/estructuras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr quint16 C = fldDBCHAR, N = fldDBNUM, L = fldDBBOOL, D = fldDBDATE, F = fldDBFLOAT;

const QString kGeneral = QStringLiteral("General");

// The entry of a folder whose name equals nombre in any letter case; empty when none.
QString EntradaSinMayusculas(const QString &carpeta, const QString &nombre)
{
    // An empty name or a dot entry would make the walk stay in the folder or climb out of it, so
    // these count as not found.
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return {};
    // The exact spelling wins where a case-sensitive disk holds several spellings of one name; the
    // listing is searched only when it is missing.
    const QString exacto = QDir(carpeta).filePath(nombre);
    if (QFileInfo::exists(exacto))
        return exacto;
    for (const QString &e :
         QDir(carpeta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return QDir(carpeta).filePath(e);
    return {};
}

// One whole-line replacement in a format file: modo selects the kind of format, leida is the line
// sought and escrita what takes its place. leida must be written in lower case, because
// RenombrarCampos compares it with the lowered line.
struct TCambioCampo {
    int modo;
    QByteArray leida;
    QByteArray escrita;
};

const TCambioCampo kCambiosCampo[] = {
    {1, "campo=dir_cli", "Campo=F>DIRECCIONF"}, {1, "campo=ciu_cli", "Campo=F>CIUDADF"},
    {1, "campo=%ret_doc", "Campo=F>RETENCION"}, {2, "campo=c>direccionf", "Campo=Z>DIRECCIONF"},
    {2, "campo=c>ciudadf", "Campo=Z>CIUDADF"},
};

// A name for the format in the company folder that no other format of this run took.
QString NombreLibre(const QString &nombre, const QStringList &usados)
{
    if (!usados.contains(nombre, Qt::CaseInsensitive))
        return nombre;
    // The number goes before the last extension, counting from 2: with "factura.fmt" taken the
    // result is "factura (2).fmt", and with that taken too, "factura (3).fmt". The comparison
    // ignores case, so two names differing only in case never share a folder.
    const QFileInfo f(nombre);
    const QString base = f.completeBaseName();
    const QString ext = f.suffix().isEmpty() ? QString() : u'.' + f.suffix();
    for (int n = 2;; ++n) {
        const QString otro = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        if (!usados.contains(otro, Qt::CaseInsensitive))
            return otro;
    }
}

} // namespace

// Finds under raiz a file that the old settings name by a path of another machine, ignoring letter
// case. Returns an empty string when nothing matches.
QString BuscarRutaAntigua(const QString &raiz, const QString &rutaAntigua)
{
    // Both kinds of slash separate parts and empty parts vanish, so a leading slash or a network
    // prefix leaves only names. The drive is dropped because the path is looked up again below
    // raiz.
    QStringList partes = QString(rutaAntigua).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (!partes.isEmpty() && partes.first().endsWith(u':'))
        partes.removeFirst();
    // A path with a parent step is refused whole, so the result stays below raiz.
    if (partes.contains(QStringLiteral("..")))
        return {};
    // Tries the longest tail first and drops one leading folder at a time.
    // "C:\Prog\Formatos\a.fmt" is sought as Prog/Formatos/a.fmt, then Formatos/a.fmt, then a.fmt.
    // A tail that ends in a folder does not count, and the search goes on with the next.
    for (int desde = 0; desde < partes.size(); ++desde) {
        QString actual = raiz;
        for (int i = desde; i < partes.size() && !actual.isEmpty(); ++i)
            actual = EntradaSinMayusculas(actual, partes[i]);
        if (!actual.isEmpty() && QFileInfo(actual).isFile())
            return actual;
    }
    return {};
}

// Rewrites field lines of a format as bytes, so text in any single-byte character set passes
// unchanged. A line is replaced only when the whole of it equals a table entry; one with extra
// spaces stays as it is.
QByteArray RenombrarCampos(const QByteArray &texto, int modo)
{
    QByteArray r;
    r.reserve(texto.size());
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fin = texto.indexOf('\n', inicio);
        const bool conSalto = fin >= 0;
        if (!conSalto)
            fin = texto.size();
        QByteArray linea = texto.mid(inicio, fin - inicio);
        QByteArray retorno;
        // The carriage return is set aside for the comparison and put back afterwards, so each
        // line keeps its own ending.
        if (linea.endsWith('\r')) {
            linea.chop(1);
            retorno = "\r";
        }
        for (const TCambioCampo &c : kCambiosCampo)
            if (c.modo == modo && linea.toLower() == c.leida) {
                // Stops at the first match, so a line is replaced at most once.
                linea = c.escrita;
                break;
            }
        r += linea + retorno;
        // A last line without a line break gets none, which keeps the file's ending as it was.
        if (conSalto)
            r += '\n';
        inicio = fin + 1;
    }
    return r;
}

TTraspasador400::TTraspasador400(TAsistenteTraspaso &asistente) : TTraspasador300(asistente) {}

QString TTraspasador400::IniOrigen(const QString &nombre) const
{
    // BuscarFichero gives the path as it is really spelled; otherwise the plain path is returned,
    // so callers always have a name to open. RaizOrigen is joined without a separator and has to
    // end in one.
    const QString f = BuscarFichero(RaizOrigen(), nombre);
    return f.isEmpty() ? RaizOrigen() + nombre : f;
}

// ---- Tables ----

void TTraspasador400::VivoverozArticulos()
{
    TReestructura r;
    // Equals the number of fields inserted, as in the other steps that insert fields; keep both in
    // step when adding one.
    r.reservaCampos = 3;
    r.inserciones = {{5, QStringLiteral("RFAPROV"), C, 14},
                     {13, QStringLiteral("DESCUENTO"), F, 6, 2},
                     {14, QStringLiteral("SINDTO"), L, 1}};
    // EURO has to survive the first restructure, because ArticuloEnEuros reads it to decide
    // whether the prices still need converting. It is dropped only after the record pass.
    TReestructura segunda;
    segunda.borrados = {QStringLiteral("EURO")};
    segunda.indices = {{QStringLiteral("RFAPROV"), 5}};
    PasoTabla(
        QStringLiteral("ARTÍCULOS"), QStringLiteral("ARTICULO"), 0, EstructuraARTICULO(), r,
        [this](db::Table &t) { ArticuloEnEuros(t); }, &segunda);
}

void TTraspasador400::VivoverozClientes()
{
    TReestructura r;
    r.reservaCampos = 2;
    // 29 is the width of a spaced Spanish IBAN: 24 characters in groups of four, with 5 blanks.
    // The field must be widened before CuentaDeCliente writes to it, and PasoTabla restructures
    // before it visits the records.
    r.modificaciones = {{QStringLiteral("CIF"), 20}, {QStringLiteral("CCC"), 29}};
    r.borrados = {QStringLiteral("EURO")};
    r.inserciones = {{19, QStringLiteral("URL"), C, 40}, {28, QStringLiteral("BIC"), C, 11}};
    PasoTabla(QStringLiteral("CLIENTES"), QStringLiteral("CLIENTE"), 0, EstructuraCLIENTE(), r,
              [this](db::Table &t) { CuentaDeCliente(t); });
}

void TTraspasador400::VivoverozProveedores()
{
    TReestructura r;
    r.reservaCampos = 6;
    r.modificaciones = {{QStringLiteral("CIF"), 20}};
    r.inserciones = {
        {13, QStringLiteral("URL"), C, 40},         {15, QStringLiteral("EPIGRAFE"), N, 1},
        {16, QStringLiteral("RETENCION"), N, 5, 2}, {17, QStringLiteral("EXENTO"), L, 1},
        {18, QStringLiteral("FORMAPAGO"), C, 20},   {19, QStringLiteral("DIASPAGO"), C, 10}};
    PasoTabla(QStringLiteral("PROVEEDORES"), QStringLiteral("PROVEEDO"), 0, EstructuraPROVEEDO(), r,
              &TTraspasador300::ProveedorSinRetencion);
}

void TTraspasador400::VivoverozContenido(int d)
{
    TReestructura r;
    r.modificaciones = {{QStringLiteral("RFALIN"), 15}};
    PasoTabla(QStringLiteral("CONTENIDO"), QStringLiteral("CONTENI"), d, EstructuraCONTENI(), r,
              [this](db::Table &t) { ClaveConSerie(t, QStringLiteral("RFALIN"), false); });
}

// Must run before VivoverozPresupuestos of the same activity, which reads this converted table
// through its REFERENCIA tag.
void TTraspasador400::VivoverozPlazos(int d)
{
    TReestructura r;
    r.modificaciones = {{QStringLiteral("REFERENCIA"), 11}};
    PasoTabla(QStringLiteral("PLAZOS"), QStringLiteral("PLAZOS"), d, EstructuraPLAZOS(), r,
              [this](db::Table &t) { ClaveConSerie(t, QStringLiteral("REFERENCIA"), true); });
}

namespace {

// The part shared by the headers of income, delivery notes and quotes. Each caller adds its own
// insertions and passes their number as reserva. NUMERO at 10 holds the three blanks that
// NumeroConSerie puts in front plus seven characters of number.
TReestructura CabeceraVenta400(int reserva)
{
    TReestructura r;
    r.reservaCampos = reserva;
    r.modificaciones = {
        {QStringLiteral("NUMERO"), 10}, {QStringLiteral("CIF"), 20}, {QStringLiteral("CCC"), 29}};
    return r;
}

} // namespace

void TTraspasador400::VivoverozIngresos(int d)
{
    TReestructura r = CabeceraVenta400(5);
    // Positions are those of the finished layout: RETENCION lands at 19 with DIRECCIONF and
    // CIUDADF already counted at 4 and 5.
    r.inserciones = {{4, QStringLiteral("DIRECCIONF"), C, 40},
                     {5, QStringLiteral("CIUDADF"), C, 40},
                     {19, QStringLiteral("RETENCION"), N, 5, 2},
                     {22, QStringLiteral("FECHAOPERA"), D, 8},
                     {29, QStringLiteral("BIC"), C, 11}};
    // DireccionDeCliente looks the customer up by NOMBREF in this table, so it is opened before
    // the record pass and needs the customers step to have run.
    AbrirAuxiliar(clientesAux(), QStringLiteral("CLIENTE"), QStringLiteral("NOMBREF"));
    PasoTabla(QStringLiteral("INGRESOS"), QStringLiteral("INGRESO"), d, EstructuraINGRESO(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  DireccionDeCliente(t);
                  CuentaDeDocumento(t);
              });
    clientesAux().close();
}

void TTraspasador400::VivoverozAlbaranes(int d)
{
    TReestructura r = CabeceraVenta400(3);
    r.inserciones = {{19, QStringLiteral("RETENCION"), N, 5, 2},
                     {22, QStringLiteral("FECHAOPERA"), D, 8},
                     {29, QStringLiteral("BIC"), C, 11}};
    PasoTabla(QStringLiteral("ALBARANES"), QStringLiteral("ALBARAN"), d, EstructuraALBARAN(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  CuentaDeDocumento(t);
              });
}

void TTraspasador400::VivoverozPresupuestos(int d)
{
    TReestructura r = CabeceraVenta400(4);
    r.inserciones = {{19, QStringLiteral("RETENCION"), N, 5, 2},
                     {21, QStringLiteral("PENDIENTE"), N, 14, 2},
                     {22, QStringLiteral("FECHAOPERA"), D, 8},
                     {29, QStringLiteral("BIC"), C, 11}};
    // The instalments come from the scratch folder, already converted by VivoverozPlazos for the
    // same digit.
    AbrirAuxiliar(plazosAux(), QStringLiteral("PLAZOS%1").arg(d), QStringLiteral("REFERENCIA"));
    PasoTabla(QStringLiteral("PRESUPUESTOS"), QStringLiteral("PRESUPU"), d, EstructuraPRESUPU(), r,
              [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
                  // Runs after NumeroConSerie, so the quote already carries its blank series when
                  // its instalments are added up.
                  PendienteDePresupuesto(t);
                  CuentaDeDocumento(t);
              });
    plazosAux().close();
}

void TTraspasador400::VivoverozMostrador(int d)
{
    TReestructura r;
    r.reservaCampos = 1;
    r.modificaciones = {{QStringLiteral("NUMERO"), 10}};
    r.inserciones = {{14, QStringLiteral("AGENTE"), C, 20}};
    PasoTabla(QStringLiteral("VENTAS EN MOSTRADOR"), QStringLiteral("MOSTRAD"), d,
              EstructuraMOSTRAD(), r, [this](db::Table &t) { NumeroConSerie(t); });
}

// Shared by expenses and orders, whose changes are the same and differ only in table, title and
// declaration. The Gastos of TTraspasador300 is not virtual, so this one is reached only through
// the two overrides below. It edits the header alone and adds no instalments.
void TTraspasador400::Gastos(int d, bool pedidos)
{
    TReestructura r;
    r.reservaCampos = 2;
    r.modificaciones = {{QStringLiteral("NUMERO"), 10}, {QStringLiteral("CIF"), 20}};
    r.inserciones = {{17, QStringLiteral("RETENCION"), N, 5, 2},
                     {20, QStringLiteral("FECHAOPERA"), D, 8}};
    PasoTabla(pedidos ? QStringLiteral("PEDIDOS") : QStringLiteral("GASTOS"),
              pedidos ? QStringLiteral("PEDIDOS") : QStringLiteral("GASTOS"), d,
              pedidos ? EstructuraPEDIDOS() : EstructuraGASTOS(), r, [this](db::Table &t) {
                  NumeroConSerie(t);
                  FechaOperacion(t);
                  RecalcularRetencion(t);
              });
}

void TTraspasador400::VivoverozGastos(int d) { Gastos(d, false); }

void TTraspasador400::VivoverozPedidos(int d) { Gastos(d, true); }

void TTraspasador400::VivoverozBienes(int d)
{
    TReestructura r;
    r.reservaCampos = 1;
    // No record edit is passed, so FACTURA keeps the value the insertion gives it. With no second
    // restructure, its tag is added in the first one.
    r.inserciones = {{1, QStringLiteral("FACTURA"), C, 11}};
    r.indices = {{QStringLiteral("FACTURA"), 1}};
    PasoTabla(QStringLiteral("BIENES DE INVERSION"), QStringLiteral("BIENES"), d,
              EstructuraBIENES(), r);
}

void TTraspasador400::VivoverozBanco(const QString &nombre)
{
    TReestructura r;
    // Leaves the copy and the closing comparison with the declaration. The digit 0 means that
    // nombre is already the full table name.
    r.reestructurar = false;
    PasoTabla(QStringLiteral("BANCOS (%1)").arg(nombre), nombre, 0, EstructuraBANCOS(), r);
}

// ---- Formats, lists and settings ----

void TTraspasador400::VivoverozFicheros()
{
    TTraspasador300::VivoverozFicheros();

    // Starts each company afresh, so formats of an earlier one are neither counted nor registered
    // under this one.
    formatos_.clear();
    contador_ = 0;
    text::IniFile origen(IniOrigen(QStringLiteral("Formatos.ini")));
    origenIni_ = &origen;
    struct Formato {
        const char *nombre;
        const char *nuevo;
        int modo;
    };
    // Each row gives the key in the old Formatos.ini, the key for the new formatos.ini and the
    // mode: 0 copies the file as it is, 1 and 2 choose the replacements of RenombrarCampos. Only
    // "Ticket" changes its key, to "Tique".
    static const Formato formatos[] = {
        {"factura", "factura", 1},
        {"albaran", "albaran", 1},
        {"presupuesto", "presupuesto", 1},
        {"Ticket", "Tique", 0},
        {"Pedido", "Pedido", 0},
        {"Recibo", "Recibo", 2},
        {"Etiqueta de articulo", "Etiqueta de articulo", 0},
        {"Etiqueta de correspondencia", "Etiqueta de correspondencia", 0},
        {"Modelo 110", "Modelo 110", 0},
        {"Modelo 115", "Modelo 115", 0},
        {"Modelo 130", "Modelo 130", 0},
        {"Modelo 300", "Modelo 300", 0},
    };
    for (const Formato &f : formatos)
        VivoverozFormato(QString::fromUtf8(f.nombre), QString::fromUtf8(f.nuevo), f.modo);
    origenIni_ = nullptr;
    if (contador_ > 0) {
        Log(QString());
        Log(QStringLiteral("Traspasado(s) %1 fichero(s) de formato").arg(contador_));
    }

    text::IniFile programa(IniOrigen(QStringLiteral("Quantoria.ini")));
    QString empresaIni = BuscarFichero(CarpetaDestino(), QStringLiteral("Empresa.ini"));
    if (empresaIni.isEmpty())
        empresaIni = CarpetaDestino() + QStringLiteral("Empresa.ini");
    text::IniFile empresa(empresaIni);
    origenIni_ = &programa;
    destinoIni_ = &empresa;
    for (const char *clave : {"Familias", "Formas de pago", "Rutas", "Conceptos"})
        VivoverozLista(QString::fromUtf8(clave));
    origenIni_ = nullptr;
    destinoIni_ = nullptr;
    // The lists belong to the company, so a failed write aborts its transfer, unlike the program
    // settings in FinalizarTraspaso, which only mark a problem.
    if (!empresa.updateFile())
        throw ETraspaso(empresa.errorString());
    Log(QString());
    Log(QStringLiteral("Traspasada la configuración de la empresa"));
}

void TTraspasador400::VivoverozFormato(const QString &nombre, const QString &nuevoNombre, int modo)
{
    // The old file has one section per company code, with the path of each format under its name.
    // A format with no path, or whose file cannot be found, is passed over without a message.
    const QString ruta = origenIni_->readString(CodigoOrigen(), nombre);
    if (ruta.isEmpty())
        return;
    const QString fichero = BuscarRutaAntigua(RaizOrigen(), ruta);
    if (fichero.isEmpty())
        return;
    ++contador_;
    // A second format of the same file name from another folder takes a free name.
    QStringList usados;
    QString destino;
    for (const TFormatoCopiado &f : formatos_) {
        usados << f.fichero;
        // Two formats that used the same source file go on sharing one copy: the name given the
        // first time is taken again instead of a numbered one.
        if (f.origen == fichero)
            destino = f.fichero;
    }
    if (destino.isEmpty())
        destino = NombreLibre(QFileInfo(fichero).fileName(), usados);
    const QString rutaDestino = CarpetaDestino() + destino;
    // QFile::copy refuses to overwrite, hence the removal before it. A failure returns before the
    // format is added to formatos_, so no entry will point to a file that was not copied.
    if (modo == 0) {
        // A plain copy that fails is left out.
        QFile::remove(rutaDestino);
        if (!QFile::copy(fichero, rutaDestino))
            return;
    } else {
        QFile entrada(fichero);
        if (!entrada.open(QIODevice::ReadOnly))
            throw ETraspaso(QStringLiteral("No se pudo leer el fichero de formato \"%1\": %2")
                                .arg(QDir::toNativeSeparators(fichero), entrada.errorString()));
        const QByteArray texto = RenombrarCampos(entrada.readAll(), modo);
        QFile salida(rutaDestino);
        // Flushing here brings out errors of buffered data while they can still be reported,
        // before the format is noted as copied.
        if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            salida.write(texto) != texto.size() || !salida.flush())
            throw ETraspaso(QStringLiteral("No se pudo escribir el fichero de formato \"%1\": %2")
                                .arg(QDir::toNativeSeparators(rutaDestino), salida.errorString()));
    }
    // Reached only once the file is written; EmpresaEnSuSitio takes its entries from this list.
    formatos_.append({nuevoNombre, destino, fichero});
}

void TTraspasador400::EmpresaEnSuSitio()
{
    if (formatos_.isEmpty())
        return;
    text::IniFile ini(IncluirBarra(DirLocal) + QStringLiteral("formatos.ini"));
    // Records CarpetaFinal and not the folder the files were copied to, since the formats move
    // with the company. That is why this waits until the company is in its place.
    for (const TFormatoCopiado &f : formatos_)
        ini.writeString(CodigoDestinoActual(), f.clave, CarpetaFinal() + f.fichero);
    // The company is already installed at this point, so a failure is logged and marked instead of
    // thrown.
    if (!ini.updateFile()) {
        Log(ini.errorString());
        MarcarProblemas();
    }
    formatos_.clear();
}

void TTraspasador400::VivoverozLista(const QString &clave)
{
    const QString valor = origenIni_->readString(kGeneral, clave);
    // The value moves from the General section to "Listas". An empty one is not written, so it
    // cannot erase what the destination already has.
    if (!valor.isEmpty())
        destinoIni_->writeString(QStringLiteral("Listas"), clave, valor);
}

// Copies one General setting, under nuevaClave when given and under its own name otherwise. An
// absent or empty value leaves the destination setting alone.
void TTraspasador400::VivoverozClaveIni(const QString &clave, const QString &nuevaClave)
{
    const QString valor = origenIni_->readString(kGeneral, clave);
    if (!valor.isEmpty())
        destinoIni_->writeString(kGeneral, nuevaClave.isEmpty() ? clave : nuevaClave, valor);
}

void TTraspasador400::VivoverozSeccionIni(const QString &seccion)
{
    // Copies every key of the section, empty values included, over those of the same name. Keys
    // that exist only in the destination remain.
    for (const QString &clave : origenIni_->readSection(seccion))
        destinoIni_->writeString(seccion, clave, origenIni_->readString(seccion, clave));
}

void TTraspasador400::FinalizarTraspaso()
{
    // Without a source folder there are no old settings to read.
    if (RaizOrigen().isEmpty())
        return;
    text::IniFile origen(IniOrigen(QStringLiteral("Quantoria.ini")));
    // FicheroIni, when set, names the settings file to update; otherwise it is the one in the
    // local folder.
    text::IniFile destino(FicheroIni.isEmpty()
                              ? IncluirBarra(DirLocal) + QStringLiteral("Quantoria.ini")
                              : FicheroIni);
    origenIni_ = &origen;
    destinoIni_ = &destino;
    // The second text is the new key, empty where the name stays the same. "Gastos pagados por
    // defecto", for example, is written as "Gastos pagados por omisión".
    static const std::pair<const char *, const char *> claves[] = {
        {"Sugerencias largo", ""},
        {"Sugerencias moneda", ""},
        {"Sugerencias fichero", ""},
        {"Impresora", ""},
        {"Margen extra inferior", ""},
        {"IVA y RE", ""},
        {"Ingresos pagados por defecto", "Ingresos pagados por omisión"},
        {"Albaranes pagados por defecto", "Albaranes pagados por omisión"},
        {"Gastos pagados por defecto", "Gastos pagados por omisión"},
        {"Pedidos pagados por defecto", "Pedidos pagados por omisión"},
        {"Resaltar líneas", ""},
        {"Detenerse en campo libre", ""},
        {"Velocidad del lector de CB", ""},
        {"Avisar formatos", ""},
    };
    for (const auto &[clave, nueva] : claves)
        VivoverozClaveIni(QString::fromUtf8(clave), QString::fromUtf8(nueva));
    VivoverozSeccionIni(QStringLiteral("Visor de cliente"));
    VivoverozSeccionIni(QStringLiteral("Ficheros"));
    origenIni_ = nullptr;
    destinoIni_ = nullptr;
    // Nothing reaches the disk reliably until updateFile succeeds, so a failure returns before the
    // line that announces the settings as transferred.
    if (!destino.updateFile()) {
        Log(destino.errorString());
        MarcarProblemas();
        return;
    }
    Log(QString());
    Log(QStringLiteral("Traspasada la configuración de Quantoria"));
}
