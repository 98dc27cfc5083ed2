/*
 * Brings the tables of a data root and its company folders to the current structure, one table and
 * one change at a time, and clears outdated window layouts from the program INI. ActualizarDatos
 * converts the root table first, reads the company codes from it and then runs the steps over each
 * company folder. A step hands Paso a test for the old structure and a change to apply. Paso holds
 * the table, lets the change work on a copy in a hidden work folder and installs the copy over the
 * original, so an exception before the installation leaves the original untouched. The structure
 * itself marks a step as done, which matters because the value rewrites must not run twice.
 */
#include "installer/actualizaciondatos.h"

#include "core/bancos.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/exclusiveuse.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "transfer/restructurer/reestructurador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <optional>

// The message names no table; the file name travels apart in tabla_ for whoever catches the error.
ErrorTablaEnUso::ErrorTablaEnUso(const QString &tabla)
        : EQuantoria(QStringLiteral("La instalación no puede reestructurar sus bases de datos.\r"
                                    "Cierre cualquier %1 que se esté ejecutando y repita la "
                                    "instalación.")
                         .arg(QStringLiteral("Zidividir 5")),
                     int(db::ErrorCode::FileInUse)),
          tabla_(tabla)
{
}

namespace {

// Work folders are hidden folders beside the tables named after this prefix and the process.
const QString kPrefijoTrabajo = QStringLiteral(".actualizando-");

// Removes what a killed run left in the folder: nobody else may be upgrading now (every table is
// taken for exclusive use before it is touched, and the installer runs alone).
void QuitarRestos(const QString &carpeta)
{
    const QDir dir(carpeta);
    // QDir::Hidden is needed because the names begin with a dot. The pattern matches the work
    // folder of any process number, not just this one.
    for (const QString &resto :
         dir.entryList({kPrefijoTrabajo + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dir.filePath(resto)).removeRecursively();
}

// One table held for exclusive use while its upgraded copy is made and installed.
class TablaRetenida {
public:
    TablaRetenida(const QString &carpeta, const QString &ruta) : carpeta_(carpeta)
    {
        // Only FileInUse becomes the error that asks the user to close the program; other engine
        // errors pass unchanged. When this throws, the destructor does not run, but no work folder
        // exists yet.
        try {
            uso_ = std::make_unique<db::ExclusiveUse>(ruta);
        } catch (const db::EngineError &e) {
            if (e.code() == db::ErrorCode::FileInUse)
                throw ErrorTablaEnUso(QFileInfo(ruta).fileName());
            throw;
        }
        // The name comes from the file found, not from the caller's text, and is used from here on
        // for both the original and the copy.
        nombre_ = QFileInfo(ruta).completeBaseName();
    }
    ~TablaRetenida()
    {
        // Ends the hold before the work folder is removed; left to member destruction it would end
        // after it. This also runs when a step throws, so a failed change leaves no copy behind.
        uso_.reset();
        if (!trabajo_.isEmpty())
            QDir(trabajo_).removeRecursively();
    }

    // A copy of the held table (its live rows, its tags) in the work folder; returns the folder.
    QString Copiar()
    {
        // Process 4321, for example, works in ".actualizando-4321". Successive tables of one run
        // reuse the same name.
        trabajo_ = QDir(carpeta_).filePath(kPrefijoTrabajo +
                                           QString::number(QCoreApplication::applicationPid()));
        // A killed process may have had the same number, and its files must not mix with the new
        // copy.
        QDir(trabajo_).removeRecursively();
        if (!QDir().mkpath(trabajo_))
            throw db::EngineError(
                db::ErrorCode::WriteError,
                QStringLiteral("No se puede crear la carpeta de trabajo %1.").arg(trabajo_));
        // The empty copy gets the structure of the held table, still the old one; the step changes
        // it afterwards.
        db::TableLayout estructura = db::readLayout(carpeta_, nombre_);
        estructura.name = nombre_.toUpper();
        db::createTable(trabajo_, estructura, {.overwrite = true});
        db::appendRecords(carpeta_, nombre_, trabajo_, nombre_);
        return trabajo_;
    }

    const QString &Nombre() const { return nombre_; }

    // Replaces the held table with the copy, together or not at all.
    void Instalar() { db::installTable(*uso_, db::findTableFile(trabajo_, nombre_)); }

private:
    QString carpeta_;
    QString nombre_;
    // Empty until Copiar runs, which tells the destructor that there is nothing to remove.
    QString trabajo_;
    // Held from the constructor to the destructor, so the original cannot change between the copy
    // and the installation.
    std::unique_ptr<db::ExclusiveUse> uso_;
};

// Looks a field up without regard to case and returns a copy of its definition, or nothing when it
// is missing, so the tests can check presence and width in one call.
std::optional<db::FieldDef> Campo(const db::TableLayout &estructura, const QString &nombre)
{
    for (const db::FieldDef &f : estructura.fields)
        if (f.name.compare(nombre, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

// The common frame of the steps: nothing for a missing table; the structure read; when the test
// says it is old, the table is held, copied, changed on the copy by `cambio` and installed.
bool Paso(const QString &carpeta, const QString &tabla, const TAvisosActualizacion &avisos,
          const std::function<bool(const db::TableLayout &)> &esVieja,
          const std::function<void(db::Table &copia)> &cambio,
          const std::function<void(const QString &nombreCopia)> &antesDeInstalar = {})
{
    const QString ruta = db::findTableFile(carpeta, tabla);
    if (ruta.isEmpty())
        return false;
    // The hold comes before the test, so the structure tested is the one copied. It also means
    // that a table open elsewhere stops the run even if it is already current.
    TablaRetenida retenida(carpeta, ruta);
    if (!esVieja(db::readLayout(carpeta, retenida.Nombre())))
        return false;
    // Called for each table changed; ActualizarDatos passes a wrapper that lets only the first
    // call through.
    if (avisos.empiezaCambio)
        avisos.empiezaCambio();
    const QString trabajo = retenida.Copiar();
    {
        // The block closes the copy before it is installed. The table is only named here; the step
        // reads its structure and restructures it.
        db::Table copia;
        copia.setDatabaseName(trabajo);
        copia.setTableName(retenida.Nombre());
        cambio(copia);
    }
    // The copy is complete and the original still in place: if this throws, the installation is
    // not reached.
    if (antesDeInstalar)
        antesDeInstalar(trabajo);
    retenida.Instalar();
    return true;
}

// Rewrites every record of the table in physical order (no tag, so a changed key moves nothing).
void Reescribir(const QString &carpeta, const QString &tabla, const TAvisosActualizacion &avisos,
                const std::function<void(db::Table &)> &cambio)
{
    db::Table t;
    t.open(carpeta, tabla);
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        cambio(t);
        // The record is posted and reported even when the change left it as it was, so the notice
        // counts records visited, not values altered.
        t.post();
        if (avisos.registro)
            avisos.registro();
    }
}

QString Texto(const db::Table &t, const QString &campo)
{
    QString v = t.fieldByName(campo).asString();
    // Only trailing blanks go, because leading ones can be part of a value: a widened number such
    // as "   0000123" must keep its three.
    while (v.endsWith(u' '))
        v.chop(1);
    return v;
}

// Leaves the session's pending restructure as the restructurer expects: modify before insert.
void Ensanchar(db::Table &t, const QString &campo, int ancho)
{
    // Only a width is passed; the rewrites that follow still find the field by its old name.
    ModificarCampo(t.fieldByName(campo), QString(), 0, quint16(ancho), 0);
}

} // namespace

bool AmpliarClave(int tipo, const QString &carpeta, const QString &tabla,
                  const TAvisosActualizacion &avisos)
{
    // Any kind other than 1 or 2 is handled as an instalments table here and in the width below.
    const QString campo = tipo == 1   ? QStringLiteral("NUMERO")
                          : tipo == 2 ? QStringLiteral("RFALIN")
                                      : QStringLiteral("REFERENCIA");
    const int ancho = tipo == 1 ? 10 : tipo == 2 ? 15 : 11;
    return Paso(
        carpeta, tabla, avisos,
        [&](const db::TableLayout &e) {
            const std::optional<db::FieldDef> f = Campo(e, campo);
            // A table without the key field counts as current and is left alone.
            if (!f)
                return false;
            // Two widths count as current for REFERENCIA, so a 12-wide field is not cut to 11.
            if (tipo == 3)
                return f->width != 11 && f->width != 12;
            return f->width != ancho;
        },
        [&](db::Table &copia) {
            // The field must be widened before the values are rewritten, or the three extra
            // characters might not fit. The blanks would be added again on a second pass; the new
            // width, installed together with the new values, is what prevents it.
            LeerEstructura(copia, 0, 0);
            Ensanchar(copia, campo, ancho);
            Reestructurar(copia);
            Reescribir(copia.databaseName(), copia.tableName(), avisos, [&](db::Table &t) {
                // Kind 1 turns "0000123" into "   0000123"; the other kinds turn "A123" into "A
                // 123". A lone "A" stays as it is in a lines table but becomes "A   " in an
                // instalments table.
                const QString v = Texto(t, campo);
                if (tipo == 1)
                    t.fieldByName(campo).setAsString(QStringLiteral("   ") + v);
                else if (tipo == 3 || v.size() > 1)
                    t.fieldByName(campo).setAsString(v.left(1) + QStringLiteral("   ") + v.mid(1));
            });
        });
}

bool AnadirCamposDocumento(int tipo, const QString &carpeta, const QString &tabla,
                           const TAvisosActualizacion &avisos)
{
    const QString cif = QStringLiteral("CIF");
    switch (tipo) {
    case 1:
        return Paso(
            carpeta, tabla, avisos,
            [](const db::TableLayout &e) {
                // PENDIENTE is required because the new field is placed after it. CIF is not
                // tested: it is widened only along with this insertion.
                return !Campo(e, QStringLiteral("FECHAOPERA")) &&
                       Campo(e, QStringLiteral("PENDIENTE"));
            },
            [&](db::Table &copia) {
                // In each call here the two numbers match the fields inserted and the indexes
                // added before Reestructurar: one and none in this case.
                LeerEstructura(copia, 1, 0);
                // Positions count from 1, so with PENDIENTE as field 12 the new date becomes field
                // 13.
                const int pendiente = copia.fieldByName(QStringLiteral("PENDIENTE")).fieldNo();
                if (copia.fieldExists(cif))
                    Ensanchar(copia, cif, 20);
                InsertarCampo(quint16(pendiente + 1), QStringLiteral("FECHAOPERA"), fldDBDATE, 8,
                              0);
                Reestructurar(copia);
                // FECHAOPERA exists only after the restructure, hence the separate pass. An empty
                // FECHA gives an empty FECHAOPERA.
                Reescribir(copia.databaseName(), copia.tableName(), avisos, [](db::Table &t) {
                    const db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
                    db::Field &opera = t.fieldByName(QStringLiteral("FECHAOPERA"));
                    if (fecha.isNull())
                        opera.clear();
                    else
                        opera.setAsDate(fecha.asDate());
                });
            });
    case 2:
        return Paso(
            carpeta, tabla, avisos,
            [](const db::TableLayout &e) { return !Campo(e, QStringLiteral("FACTURA")); },
            [](db::Table &copia) {
                // One field and one index are added. Existing records are not rewritten, so
                // FACTURA gets no value here and no record notices are sent.
                LeerEstructura(copia, 1, 1);
                InsertarCampo(1, QStringLiteral("FACTURA"), fldDBCHAR, 11, 0);
                // The index file takes its folder and base name from the copy's table file, so
                // BIENES1.DBF leads to BIENES1.MDX beside it in the work folder.
                const QString tabla = db::findTableFile(copia.databaseName(), copia.tableName());
                AgregarIndice(QFileInfo(tabla).path() + u'/' + QFileInfo(tabla).completeBaseName() +
                                  QStringLiteral(".MDX"),
                              QStringLiteral("FACTURA"), 1, fldDBCHAR);
                Reestructurar(copia);
            });
    default:
        return Paso(
            carpeta, tabla, avisos,
            [&](const db::TableLayout &e) {
                const std::optional<db::FieldDef> f = Campo(e, cif);
                // A table without CIF counts as current. Only the width changes, so no record pass
                // is needed.
                return f && f->width != 20;
            },
            [&](db::Table &copia) {
                LeerEstructura(copia, 0, 0);
                Ensanchar(copia, cif, 20);
                Reestructurar(copia);
            });
    }
}

namespace {

// Adds the lines not yet listed to the file of emptied accounts, durably, before the table they
// come from is installed (so no emptied account goes unlisted, even after a kill). Written through
// the engine's file layer, like the tables; a line cut short by a crash is closed before the next.
void AnotarVaciadas(const QString &dirRed, const QStringList &lineas)
{
    if (lineas.isEmpty())
        return;
    const QString ruta = QDir(dirRed).filePath(FicheroCuentasVaciadas);
    QByteArray previo;
    {
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly))
            previo = f.readAll();
    }
    // A run killed after listing its accounts but before installing the table meets the same
    // accounts next time; this set keeps them from being listed twice. Trimming drops a carriage
    // return left by an editor.
    QSet<QString> yaListadas;
    for (const QByteArray &l : previo.split('\n'))
        yaListadas.insert(QString::fromUtf8(l).trimmed());
    QByteArray bytes;
    for (const QString &l : lineas)
        if (!yaListadas.contains(l))
            bytes += l.toUtf8() + '\n';
    if (bytes.isEmpty())
        return;
    // If the file ends in the middle of a line, a line break goes first so that the new entry does
    // not join the broken one.
    if (!previo.isEmpty() && !previo.endsWith('\n'))
        bytes.prepend('\n');
    db::appendToFile(ruta, bytes);
}

} // namespace

bool ConvertirCuentasIBAN(const QString &carpeta, const QString &tabla, const QString &dirRed,
                          QStringList &vaciadas, const TAvisosActualizacion &avisos)
{
    const QString ccc = QStringLiteral("CCC");
    const QString bic = QStringLiteral("BIC");
    // Filled during the record pass, written to the file just before the installation and handed
    // to the caller only after it.
    QStringList nuevas;
    const bool cambiada = Paso(
        carpeta, tabla, avisos,
        [&](const db::TableLayout &e) { return !Campo(e, bic) && Campo(e, ccc); },
        [&](db::Table &copia) {
            LeerEstructura(copia, 1, 0);
            const int posicion = copia.fieldByName(ccc).fieldNo();
            Ensanchar(copia, ccc, 29);
            InsertarCampo(quint16(posicion + 1), bic, fldDBCHAR, 11, 0);
            Reestructurar(copia);

            db::Table nrbe;
            // The bank directory is optional: without it the accounts are still converted and BIC
            // is left empty.
            const bool conDirectorio = db::tableExists(dirRed, QStringLiteral("NRBE"));
            if (conDirectorio)
                nrbe.open(dirRed, QStringLiteral("NRBE.DBF"), QStringLiteral("NRBE"),
                          db::Table::Access::ReadOnly);
            Reescribir(copia.databaseName(), copia.tableName(), avisos, [&](db::Table &t) {
                const QString antigua = Texto(t, ccc);
                // Other lengths, empty accounts included, keep their text and get no BIC: an
                // account typed as 20 characters without separators stays as it is.
                if (antigua.size() != 23)
                    return;
                t.fieldByName(bic).setAsString(conDirectorio ? BICDeCuenta(antigua, nrbe)
                                                             : QString());
                const QString iban = IBANDeCuenta(antigua);
                t.fieldByName(ccc).setAsString(iban);
                // An empty result has just erased the account, so this line is what keeps the old
                // text. For company folder 01 it reads "01/cliente, registro 7: " and the account.
                // The record number is taken in the copy, which becomes the table.
                if (iban.isEmpty())
                    nuevas << QStringLiteral("%1, registro %2: %3")
                                  .arg(QDir(dirRed).relativeFilePath(QDir(carpeta).filePath(tabla)))
                                  .arg(t.recNo())
                                  .arg(antigua);
            });
        },
        [&](const QString &) { AnotarVaciadas(dirRed, nuevas); });
    // Not reached when Paso throws, so the caller's list holds only accounts of installed tables.
    vaciadas += nuevas;
    return cambiada;
}

TResultadoActualizacion ActualizarDatos(const QString &dirRed, const TAvisosActualizacion &avisos)
{
    TResultadoActualizacion resultado;
    // Without the company table this is not a data root, and the result stays at zero.
    if (!db::tableExists(dirRed, QStringLiteral("empresa")))
        return resultado;

    bool avisado = false;
    TAvisosActualizacion propios = avisos;
    // Steps report each table they change; this wrapper passes on only the first, whichever step
    // finds it.
    propios.empiezaCambio = [&] {
        if (!avisado && avisos.empiezaCambio)
            avisos.empiezaCambio();
        avisado = true;
    };
    // Adds one for each step that changed something: ingreso1 goes through the number, date and
    // account steps and can add three.
    auto contar = [&](bool cambiada) {
        if (cambiada)
            ++resultado.tablasCambiadas;
    };
    QuitarRestos(dirRed);
    auto convertir = [&](const QString &carpeta, const QString &tabla) {
        QStringList vaciadas;
        contar(ConvertirCuentasIBAN(carpeta, tabla, dirRed, vaciadas, propios));
        resultado.cuentasVaciadas += int(vaciadas.size());
    };
    // Done before the table is opened below, since the conversion needs it for exclusive use.
    convertir(dirRed, QStringLiteral("empresa"));

    // The codes are gathered first so that the company table is closed again before the long work
    // on the folders starts.
    QStringList empresas;
    {
        db::Table empresa;
        empresa.open(dirRed, QStringLiteral("empresa"), QString(), db::Table::Access::ReadOnly);
        for (empresa.first(); !empresa.eof(); empresa.next()) {
            const QString codigo =
                empresa.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
            // The code is used as a folder name under the root. An empty code or "." would mean
            // the root itself, ".." its parent, and a slash would lead to some other level.
            if (!codigo.isEmpty() && !codigo.contains(u'/') && codigo != QLatin1String("..") &&
                codigo != QLatin1String("."))
                empresas << codigo;
        }
    }
    for (const QString &codigo : empresas) {
        const QString carpeta = QDir(dirRed).filePath(codigo);
        // A company listed without a folder has no tables to upgrade and does not stop the rest.
        if (!QFileInfo(carpeta).isDir())
            continue;
        QuitarRestos(carpeta);
        for (QChar d : {u'1', u'2', u'3'}) {
            // The digit completes the table name, as in ingreso1. The mostrad tables take part
            // only in this widening, not in the date or account steps below.
            for (const char *t : {"ingreso", "gastos", "presupu", "albaran", "mostrad", "pedidos"})
                contar(AmpliarClave(1, carpeta, QLatin1String(t) + d, propios));
            contar(AmpliarClave(2, carpeta, QStringLiteral("conteni") + d, propios));
            contar(AmpliarClave(3, carpeta, QStringLiteral("plazos") + d, propios));
            for (const char *t : {"ingreso", "gastos", "presupu", "albaran", "pedidos"})
                contar(AnadirCamposDocumento(1, carpeta, QLatin1String(t) + d, propios));
            contar(AnadirCamposDocumento(2, carpeta, QStringLiteral("bienes") + d, propios));
            for (const char *t : {"ingreso", "albaran", "presupu"})
                convertir(carpeta, QLatin1String(t) + d);
        }
        contar(AnadirCamposDocumento(3, carpeta, QStringLiteral("cliente"), propios));
        contar(AnadirCamposDocumento(3, carpeta, QStringLiteral("proveedo"), propios));
        convertir(carpeta, QStringLiteral("cliente"));
    }
    // Set only when this run emptied accounts; a file left by an earlier run is not reported
    // again.
    if (resultado.cuentasVaciadas > 0)
        resultado.ficheroCuentas = QDir(dirRed).filePath(FicheroCuentasVaciadas);
    return resultado;
}

const QStringList &SeccionesPerfilVentana()
{
    // Built on the first call and kept, so the returned reference stays valid. The texts must
    // match the INI section names, accent included.
    static const QStringList secciones = {
        QStringLiteral("Ingresos"),
        QStringLiteral("Albaranes"),
        QStringLiteral("Presupuestos"),
        QStringLiteral("Ventas en Mostrador"),
        QStringLiteral("Gastos"),
        QStringLiteral("Pedidos"),
        QStringLiteral("Bienes de inversión"),
    };
    return secciones;
}

bool LimpiarPerfilVentana(const QString &ficheroIni, const QString &seccion)
{
    // With no INI file there is no saved layout to clear, which counts as success and creates no
    // file.
    if (!QFileInfo::exists(ficheroIni))
        return true;
    text::IniFile ini(ficheroIni);
    if (!ini.errorString().isEmpty())
        return false;
    // A value in "_Banda5" marks a layout already in the current form. It is kept, and the file is
    // not written at all.
    if (!ini.sectionExists(seccion) ||
        !ini.readString(seccion, QStringLiteral("_Banda5")).isEmpty())
        return true;
    // The section is erased in memory only; the save below makes it last, and its result is
    // returned. A file whose reading lost text is refused by the save and stays as it was.
    ini.eraseSection(seccion);
    return ini.updateFile();
}
