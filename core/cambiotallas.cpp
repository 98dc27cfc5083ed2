#include "core/cambiotallas.h"

#include "core/camposclave.h"
#include "core/decimal.h"
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "transfer/restructurer/reestructurador.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString kTallasYC = QStringLiteral("TALLASYC");
const QString kTrazabil = QStringLiteral("TRAZABIL");
const QString kArticulo = QStringLiteral("ARTICULO");

const QString kEnUso = QStringLiteral(
    "Para llevar a cabo la reestructuración es preciso que los ficheros no estén abiertos en otra "
    "aplicación o en otro ordenador.");

// Work folders are hidden folders of the company folder named after this prefix and the process.
const QString kPrefijoTrabajo = QStringLiteral(".qtyc-");

bool EstaEnUso(const db::EngineError &e) { return e.code() == db::ErrorCode::FileInUse; }

QString RutaTabla(const QString &carpeta, const QString &nombre)
{
    return db::findTableFile(carpeta, nombre);
}

// A stored number of a stock field, exactly as a decimal; null counts for nothing.
TDecimal Cantidad(const db::Field &campo)
{
    return campo.isNull() ? TDecimal() : TDecimal::DeReal(campo.asFloat());
}

void CopiarNumero(const db::Field &de, db::Field &a)
{
    if (de.isNull())
        a.clear();
    else
        a.setAsFloat(de.asFloat());
}

// Opens ARTICULO for reading; a company without it has no article to give a row.
bool AbrirArticulos(db::Table &articulos, const QString &carpeta)
{
    if (RutaTabla(carpeta, kArticulo).isEmpty())
        return false;
    articulos.open(carpeta, kArticulo, QString(), db::Table::Access::ReadOnly);
    return true;
}

// The lines tables that have (or lack) the field, each changed on a copy and installed.
void CambiarLineas(TTablasRetenidas &tablas, const QString &campo, bool debeTenerlo,
                   const std::function<void(db::Table &copia)> &cambio)
{
    for (const QString &nombre : tablas.Lineas()) {
        bool loTiene = false;
        for (const db::FieldDef &f : tablas.Estructura(nombre).fields)
            loTiene = loTiene || f.name.compare(campo, Qt::CaseInsensitive) == 0;
        if (loTiene == debeTenerlo)
            continue;
        const QString trabajo = tablas.Copiar(nombre, nombre);
        {
            db::Table copia;
            copia.setDatabaseName(trabajo);
            copia.setTableName(nombre);
            cambio(copia);
        }
        tablas.Instalar(nombre, nombre);
    }
}

// Drops the fields (names in the order given: the later position first) with the restructurer.
void QuitarCampos(db::Table &tabla, const QStringList &campos)
{
    LeerEstructura(tabla, 0, 0);
    QList<const db::Field *> porQuitar;
    for (const QString &c : campos) {
        if (tabla.fieldExists(c))
            porQuitar << &tabla.fieldByName(c);
    }
    std::sort(porQuitar.begin(), porQuitar.end(),
              [](const db::Field *a, const db::Field *b) { return a->fieldNo() > b->fieldNo(); });
    for (const db::Field *f : porQuitar)
        BorrarCampo(*f);
    Reestructurar(tabla);
}

// Creates the stock table from its template when missing and holds it.
void CrearYRetener(TTablasRetenidas &tablas, const QString &nombre)
{
    if (tablas.Retenida(nombre))
        return;
    if (RutaTabla(tablas.Carpeta(), nombre).isEmpty())
        CrearTablaSiFalta(nombre, true, nombre);
    tablas.Retener(nombre);
}

// Adds, on a copy of the held stock table, one row for every article that has none (clave gives
// the article code of a stock row; rellenar fills a new row from the article), then installs it.
void CompletarFilasDeArticulos(TTablasRetenidas &tablas, const QString &nombre,
                               const std::function<QString(const db::Table &)> &clave,
                               const std::function<void(const db::Table &, db::Table &)> &rellenar)
{
    const QString trabajo = tablas.Copiar(nombre, nombre);
    bool anadidas = false;
    {
        db::Table stock;
        stock.open(trabajo, nombre);
        QSet<QString> conFilas;
        for (stock.first(); !stock.eof(); stock.next())
            conFilas.insert(clave(stock));
        db::Table articulos;
        if (AbrirArticulos(articulos, tablas.Carpeta())) {
            for (articulos.first(); !articulos.eof(); articulos.next()) {
                const QString codigo =
                    articulos.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
                if (conFilas.contains(codigo))
                    continue;
                conFilas.insert(codigo);
                stock.append();
                rellenar(articulos, stock);
                stock.post();
                anadidas = true;
            }
        }
    }
    if (anadidas)
        tablas.Instalar(nombre, nombre);
}

TSoltarTablasTyC &HookSoltar()
{
    static TSoltarTablasTyC hook;
    return hook;
}

} // namespace

TSoltarTablasTyC FijarSoltarTablasTyC(TSoltarTablasTyC soltar)
{
    return std::exchange(HookSoltar(), std::move(soltar));
}

// ---- TTablasRetenidas ----

TTablasRetenidas::TTablasRetenidas(const QString &carpeta) : carpeta_(QDir::cleanPath(carpeta))
{
    for (int digito = 1; digito <= 9; ++digito) {
        const QString nombre = QStringLiteral("CONTENI%1").arg(digito);
        if (RutaTabla(carpeta_, nombre).isEmpty())
            break;
        lineas_ << nombre;
    }
    QStringList nombres = lineas_;
    for (const QString &nombre : {kTallasYC, kTrazabil}) {
        if (!RutaTabla(carpeta_, nombre).isEmpty())
            nombres << nombre;
    }
    if (HookSoltar())
        HookSoltar()(nombres);
    for (const QString &nombre : nombres)
        Tomar(nombre);
    // Work left by a run that was cut short: nobody else can be using it now that every table
    // of the switch is held.
    const QDir dir(carpeta_);
    for (const QString &resto :
         dir.entryList({kPrefijoTrabajo + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dir.filePath(resto)).removeRecursively();
}

TTablasRetenidas::~TTablasRetenidas()
{
    usos_.clear();
    if (!trabajo_.isEmpty())
        QDir(trabajo_).removeRecursively();
}

void TTablasRetenidas::Tomar(const QString &nombre)
{
    const QString ruta = RutaTabla(carpeta_, nombre);
    if (ruta.isEmpty())
        throw db::EngineError(
            db::ErrorCode::TableNotFound,
            QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(nombre, carpeta_));
    try {
        usos_.insert(nombre.toUpper(), std::make_shared<db::ExclusiveUse>(ruta));
    } catch (const db::EngineError &e) {
        if (!EstaEnUso(e))
            throw;
        usos_.clear();
        throw EQuantoria(kEnUso, e.code());
    }
}

bool TTablasRetenidas::Retenida(const QString &nombre) const
{
    return usos_.contains(nombre.toUpper());
}

void TTablasRetenidas::Retener(const QString &nombre)
{
    if (!Retenida(nombre))
        Tomar(nombre);
}

db::TableLayout TTablasRetenidas::Estructura(const QString &nombre) const
{
    // This process's own open of a held table shares the held file.
    return db::readLayout(carpeta_, nombre);
}

QString TTablasRetenidas::CarpetaTrabajo()
{
    if (trabajo_.isEmpty()) {
        const QString ruta = QDir(carpeta_).filePath(
            kPrefijoTrabajo + QString::number(QCoreApplication::applicationPid()));
        QDir(ruta).removeRecursively();
        if (!QDir().mkpath(ruta))
            throw EInOutError(
                QStringLiteral("No se puede crear la carpeta de trabajo %1.").arg(ruta));
        trabajo_ = ruta;
    }
    return trabajo_;
}

QString TTablasRetenidas::RutaTrabajo(const QString &nombreCopia) const
{
    return QDir(trabajo_).filePath(nombreCopia.toUpper() + QStringLiteral(".DBF"));
}

QString TTablasRetenidas::CrearVacia(const QString &nombre, const QString &nombreCopia)
{
    const QString trabajo = CarpetaTrabajo();
    db::TableLayout estructura = Estructura(nombre);
    estructura.name = nombreCopia.toUpper();
    db::createTable(trabajo, estructura, {.overwrite = true});
    return trabajo;
}

QString TTablasRetenidas::Copiar(const QString &nombre, const QString &nombreCopia)
{
    const QString trabajo = CrearVacia(nombre, nombreCopia);
    // The engine reads the held file through this process's own hold and writes a new file.
    db::appendRecords(carpeta_, nombre, trabajo, nombreCopia);
    return trabajo;
}

void TTablasRetenidas::Instalar(const QString &nombre, const QString &nombreCopia)
{
    {
        const auto uso = usos_.value(nombre.toUpper());
        if (!uso)
            throw db::EngineError(db::ErrorCode::InvalidParameter,
                                  QStringLiteral("La tabla \"%1\" no está retenida.").arg(nombre));
        db::installTable(*uso, RutaTrabajo(nombreCopia));
    }
    // The hold was on the file that has just been replaced: it is taken again on the new one at
    // once (the old file's hold must go first, as the engine keeps one open file per path).
    usos_.remove(nombre.toUpper());
    Tomar(nombre);
    db::deleteTable(trabajo_, nombreCopia);
}

void TTablasRetenidas::Borrar(const QString &nombre)
{
    {
        const auto uso = usos_.value(nombre.toUpper());
        if (!uso)
            return;
        db::dropTable(*uso);
    }
    usos_.remove(nombre.toUpper());
}

// ---- The switches ----

void CrearTallasYColores(TTablasRetenidas &tablas)
{
    CambiarLineas(tablas, QStringLiteral("CTC"), true,
                  [](db::Table &copia) { AgregarCampoCTC(copia); });
    CrearYRetener(tablas, kTallasYC);
    CompletarFilasDeArticulos(
        tablas, kTallasYC,
        [](const db::Table &t) {
            return t.fieldByName(QStringLiteral("CTC")).asString().left(14).trimmed();
        },
        [](const db::Table &articulo, db::Table &fila) {
            fila.fieldByName(QStringLiteral("CTC"))
                .setAsString(
                    AjustarAncho(articulo.fieldByName(QStringLiteral("CODIGO")).asString(), 14) +
                    TallaGenerica + ColorGenerico);
            CopiarNumero(articulo.fieldByName(QStringLiteral("STOCK")),
                         fila.fieldByName(QStringLiteral("STOCK")));
            CopiarNumero(articulo.fieldByName(QStringLiteral("STOCKMIN")),
                         fila.fieldByName(QStringLiteral("STOCKMIN")));
        });
}

void QuitarTallasYColores(TTablasRetenidas &tablas)
{
    CambiarLineas(tablas, QStringLiteral("CTC"), false,
                  [](db::Table &copia) { QuitarCampos(copia, {QStringLiteral("CTC")}); });
    tablas.Borrar(kTallasYC);
}

void ReducirTallasYColores(TTablasRetenidas &tablas, int primera, int ultima)
{
    if (!tablas.Retenida(kTallasYC))
        return;
    const QString kTemporal = QStringLiteral("TYCTEMP");
    const QString trabajo = tablas.Copiar(kTallasYC, kTemporal);
    tablas.CrearVacia(kTallasYC, kTallasYC);
    bool cambia = false;
    {
        db::Table viejo;
        viejo.open(trabajo, kTemporal);
        // The merged rows, kept in the old table's order of first appearance.
        struct TFila {
            QString ctc;
            TDecimal stock, minimo;
            bool stockNulo = true, minimoNulo = true;
        };
        QList<TFila> filas;
        QHash<QString, qsizetype> posicion;
        for (viejo.first(); !viejo.eof(); viejo.next()) {
            const QString guardada = viejo.fieldByName(QStringLiteral("CTC")).asString();
            QString clave = AjustarCTC(guardada);
            if (guardada.trimmed().size() > 14) {
                for (int i = primera; i <= ultima && i <= clave.size(); ++i)
                    clave[i - 1] = u'#';
            }
            cambia = cambia || clave != AjustarCTC(guardada);
            auto it = posicion.find(clave);
            if (it == posicion.end()) {
                it = posicion.insert(clave, filas.size());
                filas.append(TFila{clave, {}, {}, true, true});
            } else {
                cambia = true;
            }
            TFila &f = filas[*it];
            const db::Field &stock = viejo.fieldByName(QStringLiteral("STOCK"));
            const db::Field &minimo = viejo.fieldByName(QStringLiteral("STOCKMIN"));
            if (!stock.isNull()) {
                f.stock += Cantidad(stock);
                f.stockNulo = false;
            }
            if (!minimo.isNull()) {
                f.minimo += Cantidad(minimo);
                f.minimoNulo = false;
            }
        }
        viejo.close();
        if (cambia) {
            db::Table nuevo;
            nuevo.open(trabajo, kTallasYC);
            for (const TFila &f : filas) {
                nuevo.append();
                nuevo.fieldByName(QStringLiteral("CTC")).setAsString(f.ctc);
                if (!f.stockNulo)
                    nuevo.fieldByName(QStringLiteral("STOCK")).setAsFloat(f.stock.AReal());
                if (!f.minimoNulo)
                    nuevo.fieldByName(QStringLiteral("STOCKMIN")).setAsFloat(f.minimo.AReal());
                nuevo.post();
            }
        }
    }
    db::deleteTable(trabajo, kTemporal);
    if (cambia)
        tablas.Instalar(kTallasYC, kTallasYC);
    else
        db::deleteTable(trabajo, kTallasYC);
}

void CrearTrazabilidad(TTablasRetenidas &tablas)
{
    CambiarLineas(tablas, QStringLiteral("LOTE"), true,
                  [](db::Table &copia) { AgregarCamposLote(copia); });
    CrearYRetener(tablas, kTrazabil);
    CompletarFilasDeArticulos(
        tablas, kTrazabil,
        [](const db::Table &t) {
            return t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
        },
        [](const db::Table &articulo, db::Table &fila) {
            fila.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(articulo.fieldByName(QStringLiteral("CODIGO")).asString());
            fila.fieldByName(QStringLiteral("LOTE")).setAsString(LoteGenerico);
            fila.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(QDate(1000, 1, 1));
            CopiarNumero(articulo.fieldByName(QStringLiteral("STOCK")),
                         fila.fieldByName(QStringLiteral("STOCK")));
        });
}

void QuitarTrazabilidad(TTablasRetenidas &tablas)
{
    CambiarLineas(tablas, QStringLiteral("LOTE"), false, [](db::Table &copia) {
        QuitarCampos(copia, {QStringLiteral("LOTE"), QStringLiteral("CADUCIDAD")});
    });
    tablas.Borrar(kTrazabil);
}

// ---- The whole switch ----

namespace {

const QString kCierrePregunta = QStringLiteral(
    ". Sería recomendable que antes de llevar a cabo esta operación realizase una <C navy><B>copia "
    "de seguridad</B></C> de la empresa.<BR><BR>"
    "Es <B><C navy>imprescindible</C></B> que el resto de los puestos cierren Quantoria mientras "
    "se lleva a cabo esta operación.<BR><BR>"
    "¿Está seguro de querer continuar?");

QString Verbo(bool antes)
{
    return antes ? QStringLiteral("dejar de") : QStringLiteral("comenzar a");
}

} // namespace

QString PreguntaTallasYColores(const TCambioTallas &c)
{
    if (!c.CambianTallas() && !c.CambianColores())
        return QString();
    QString texto = QStringLiteral("Ha elegido ");
    if (c.CambianTallas())
        texto += QStringLiteral("<B><C navy>%1 usar tallas</C></B>").arg(Verbo(c.tallasAntes));
    if (c.CambianTallas() && c.CambianColores())
        texto += QStringLiteral(" y ");
    if (c.CambianColores()) {
        texto += QStringLiteral("<B><C navy>");
        if (!(c.CambianTallas() && c.tallasAntes == c.coloresAntes))
            texto += QStringLiteral("%1 usar ").arg(Verbo(c.coloresAntes));
        texto += QStringLiteral("colores</C></B>");
    }
    return texto + kCierrePregunta;
}

QString PreguntaTrazabilidad(const TCambioTallas &c)
{
    if (!c.CambiaTrazabilidad())
        return QString();
    return QStringLiteral("Ha elegido <B><C navy>%1 la trazabilidad</C></B>")
               .arg(c.trazabilidadAntes ? QStringLiteral("inhabilitar")
                                        : QStringLiteral("habilitar")) +
           kCierrePregunta;
}

void EjecutarCambioTallas(TTablasRetenidas &tablas, const TCambioTallas &c)
{
    const bool antes = c.tallasAntes || c.coloresAntes;
    const bool despues = c.tallas || c.colores;
    if (c.CambianTallas() || c.CambianColores()) {
        if (!antes) {
            CrearTallasYColores(tablas);
        } else if (!despues) {
            QuitarTallasYColores(tablas);
        } else {
            if (c.tallasAntes && c.CambianTallas())
                ReducirTallasYColores(tablas, 15, 18);
            if (c.coloresAntes && c.CambianColores())
                ReducirTallasYColores(tablas, 19, 25);
        }
    }
    if (c.CambiaTrazabilidad()) {
        if (c.trazabilidadAntes)
            QuitarTrazabilidad(tablas);
        else
            CrearTrazabilidad(tablas);
    }
    UsarTallas = c.tallas;
    UsarColores = c.colores;
    UsarTallasOColores = UsarTallas || UsarColores;
    UsarTrazabilidad = c.trazabilidad;
    if (c.Cambia()) {
        // The switch is done: the file says so at once, not only at the close that follows, so a
        // program that dies before it never finds tables that disagree with its options.
        const bool leido = EmpresaIniLeido;
        if (GuardarEmpresaIni())
            EmpresaIniLeido = leido;
    }
}
