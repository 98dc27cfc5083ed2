/*
 * Moves one company's tables from an older installation into the data root. VivoverozEmpresa
 * drives a run: it fixes the codes and folders, builds the company in a scratch folder from
 * templates or a copy of the existing folder, lets VivoverozFicheros fill the tables, and then
 * swaps the finished folder into place. The table helpers share origen_, destino_ and grupo_, so
 * one pair is worked on at a time: AbrirFicheros, then SiguienteRegistro per record, then
 * CerrarFicheros, which commits. Unreadable data goes through DatoCorrupto, which asks the user
 * whether to go on. The name of the scratch folder and the EMPRESA table inside it record how far
 * a run got, and the constructor uses them to finish or discard what a killed run left.
 */
#include "transfer/traspasador.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>

namespace {

// For code 00012 the folder is "~TRASPASO00012" while it is being filled and
// "~TRASPASO00012.LISTO" once complete. RecuperarCarpetasTemporales reads the code back as the
// five characters after this prefix, so nothing may be put between the two.
const QString kRaizTemporal = QStringLiteral("~TRASPASO");
const QString kSufijoListo = QStringLiteral(".LISTO");
// The company row travels inside its scratch folder until the folder takes its place: a company
// folder never holds EMPRESA otherwise, so its presence means "row not yet published".
const QString kTablaEmpresa = QStringLiteral("EMPRESA");

// The apostrophe counts as a letter, so TextoDOS lowers what follows it: "D'ORS" becomes "D'ors".
// A blank, a digit or a hyphen does not count, and the letter after one keeps its case.
bool EsLetraDeNombre(QChar c)
{
    static const QString acentos = QStringLiteral("ÀÁÄÇÈÉÌÍÏÑÒÓÖÙÚÜàáäçèéëìíïñòóöùúü");
    const ushort u = c.unicode();
    return u == '\'' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || acentos.contains(c);
}

// Looks at the first five characters only, so a longer code passes; callers then cut it with
// left(5). The size test has to come first because the loop indexes without checking.
bool CodigoValido(const QString &codigo)
{
    if (codigo.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i)
        if (codigo[i] < u'0' || codigo[i] > u'9')
            return false;
    return true;
}

// Swaps two folders in one step; each keeps the other's name.
bool IntercambiarCarpetas(const QString &a, const QString &b)
{
    // RENAME_EXCHANGE is atomic but needs both names to exist on the same file system. That is why
    // callers create the target folder, even an empty one, before swapping.
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                       QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
}

void CopiarCarpeta(const QString &origen, const QString &destino)
{
    QDir().mkpath(destino);
    // Hidden entries are included because the copy later replaces the whole original folder, and
    // what was not copied would go with it. Leaving out "." and ".." keeps the recursion from
    // re-entering the folder itself.
    const QFileInfoList entradas =
        QDir(origen).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &e : entradas) {
        const QString a = destino + u'/' + e.fileName();
        if (e.isDir())
            CopiarCarpeta(e.filePath(), a);
        else
            CopiarFichero(e.filePath(), a);
    }
}

// The company row kept in the scratch folder into EMPRESA of the data root: the row of that code
// edited, or a new one. Done again after a crash, it gives the same row.
void PublicarFila(const QString &dirRed, const QString &carpeta, const QString &codigo)
{
    db::Table fila;
    fila.open(carpeta, kTablaEmpresa, {}, db::Table::Access::ReadOnly);
    // Checked before anything in the data root is touched, so a folder without its row leaves
    // EMPRESA as it was.
    if (fila.isEmpty())
        throw ETraspaso(QStringLiteral("Falta el registro de la empresa %1.").arg(codigo));
    // Decided before the template is copied, because afterwards the file exists in either case and
    // the catch block could not tell a table made here from one that was already there.
    const bool nueva = BuscarFichero(dirRed, QStringLiteral("EMPRESA.DBF")).isEmpty();
    try {
        if (nueva) {
            CopiarFichero(BuscarFichero(dirRed, QStringLiteral("Empresa._bf")),
                          dirRed + QStringLiteral("EMPRESA.DBF"));
            CopiarFichero(BuscarFichero(dirRed, QStringLiteral("Empresa._dx")),
                          dirRed + QStringLiteral("EMPRESA.MDX"));
        }
        db::Table empresas;
        empresas.open(dirRed, kTablaEmpresa, QStringLiteral("CODIGO"));
        if (empresas.findKey({codigo}))
            empresas.edit();
        else
            empresas.append();
        // Fields are matched by name, so the two tables may differ in layout: a field EMPRESA
        // lacks is skipped, and one that only EMPRESA has keeps its value when the row is edited.
        for (int i = 0; i < fila.fieldCount(); ++i) {
            const db::Field &f = fila.field(i);
            if (db::Field *d = empresas.findField(f.name()))
                d->setValue(f.value());
        }
        // Set after the loop so that the key is the requested code, whatever CODIGO the folder's
        // row carried.
        empresas.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        empresas.post();
        // Has to be done before returning: the callers then delete EMPRESA from the company
        // folder, which is the other copy of this row.
        empresas.flushBuffers();
    } catch (...) {
        // A companies table made here goes with the row it could not take.
        if (nueva) {
            QFile::remove(dirRed + QStringLiteral("EMPRESA.DBF"));
            QFile::remove(dirRed + QStringLiteral("EMPRESA.MDX"));
        }
        throw;
    }
}

// What is wrong with the header of a table: it counts fewer records than the file holds (whole
// records past the count, besides the end-of-file mark). Empty when nothing is, or when the
// header cannot say (the engine judges that table when it opens it).
QString ProblemaDeCabecera(const QString &tabla)
{
    QFile f(tabla);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The dBASE header fields used here end at byte 11: record count in bytes 4 to 7, header
    // length in 8 and 9, record length in 10 and 11.
    const QByteArray cabecera = f.read(12);
    if (cabecera.size() < 12)
        return {};
    // Little-endian, so bytes 2C 01 00 00 give 300. The top byte is widened to quint32 before the
    // shift, since shifting an int by 24 could reach its sign bit.
    const quint32 registros = quint8(cabecera[4]) | quint8(cabecera[5]) << 8 |
                              quint8(cabecera[6]) << 16 | quint32(quint8(cabecera[7])) << 24;
    const qint64 inicio = quint8(cabecera[8]) | quint8(cabecera[9]) << 8;
    const qint64 longitud = quint8(cabecera[10]) | quint8(cabecera[11]) << 8;
    qint64 datos = f.size() - inicio;
    if (longitud == 0 || datos <= 0)
        return {};
    // The end-of-file mark is taken off first; with a record length of 1 it would count as one
    // more record.
    char fin = 0;
    if (f.seek(f.size() - 1) && f.getChar(&fin) && fin == '\x1A')
        --datos;
    // Integer division drops an incomplete last record. With a header of 97 bytes, records of 50
    // and a file of 698 bytes, 601 bytes follow the header, 600 without the mark, which is 12
    // records; a header that says 10 is reported.
    const qint64 contenidos = datos / longitud;
    // A file holding fewer records than its header counts is not reported here.
    if (contenidos <= qint64(registros))
        return {};
    return QStringLiteral("El fichero %1 está dañado: su cabecera dice que tiene %2 registros, "
                          "pero contiene %3.")
        .arg(QDir::toNativeSeparators(tabla))
        .arg(registros)
        .arg(contenidos);
}

// A stored field holds what its type can: a text without control characters and without the
// bytes its code page leaves undefined (MS-DOS programs may end a text with zeros), a number, a
// date or a logical as dBASE writes them.
bool CampoLegible(const db::Field &campo)
{
    // Calculated and memo fields are accepted without reading their content.
    if (campo.isCalculated() || campo.type() == db::FieldType::Memo)
        return true;
    if (campo.type() == db::FieldType::Character) {
        // Only zeros and blanks at the end are cut. A zero in the middle of the text stays and
        // fails the control character test below.
        QByteArrayView bytes = campo.raw();
        while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == ' '))
            bytes.chop(1);
        const QString texto = text::toUnicode(bytes, campo.table().codePage());
        return std::none_of(texto.begin(), texto.end(), [](QChar c) {
            return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) ||
                   c == QChar::ReplacementCharacter;
        });
    }
    // The value itself is discarded; what matters is whether the conversion raises EngineError.
    try {
        campo.value();
        return true;
    } catch (const db::EngineError &) {
        return false;
    }
}

void QuitarFilaDeCarpeta(const QString &carpeta)
{
    // The table first: its presence is what says the row is not yet published.
    const QString dbf = BuscarFichero(carpeta, kTablaEmpresa + QStringLiteral(".DBF"));
    if (!dbf.isEmpty())
        QFile::remove(dbf);
    const QString mdx = BuscarFichero(carpeta, kTablaEmpresa + QStringLiteral(".MDX"));
    if (!mdx.isEmpty())
        QFile::remove(mdx);
}

} // namespace

struct TCopiaDeOrigen::Datos {
    // QTemporaryDir deletes its folder when destroyed, so the copy lasts exactly as long as the
    // TCopiaDeOrigen that owns it. A table opened from it must be closed first.
    QTemporaryDir carpeta{QDir::tempPath() + QStringLiteral("/vivoveroz-XXXXXX")};
};

TCopiaDeOrigen::TCopiaDeOrigen(const QString &carpeta, const QString &tabla)
        : d_(std::make_unique<Datos>())
{
    // The table may be named with or without its extension; base is the name without it, used both
    // for the search and for comparing files.
    QString base = tabla;
    if (base.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
        base.chop(4);
    // A missing table raises the engine's own error type, while a temporary folder that cannot be
    // made raises EInOutError. Callers have to be ready for both kinds.
    if (BuscarFichero(carpeta, base + QStringLiteral(".dbf")).isEmpty())
        throw db::EngineError(
            db::ErrorCode::TableNotFound,
            QStringLiteral("No existe la tabla \"%1\".").arg(IncluirBarra(carpeta) + tabla));
    if (!d_->carpeta.isValid())
        throw EInOutError(QStringLiteral("No se pudo crear una carpeta temporal para leer la tabla "
                                         "\"%1\": %2")
                              .arg(IncluirBarra(carpeta) + tabla, d_->carpeta.errorString()));
    // The table, its production index and its memo file, each under its own name.
    for (const QFileInfo &f : QDir(carpeta).entryInfoList(QDir::Files)) {
        const QString sufijo = f.suffix().toLower();
        // Names are compared without regard to case, so "Cliente.DBF" and "CLIENTE.mdx" belong
        // together. completeBaseName cuts at the last dot only, which keeps "CLIENTE.OLD.DBF" from
        // being taken for CLIENTE.
        if (f.completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
            (sufijo == u"dbf" || sufijo == u"mdx" || sufijo == u"dbt"))
            CopiarFichero(f.filePath(), d_->carpeta.filePath(f.fileName()));
    }
}

// Defined here, where Datos is a complete type; the unique_ptr could not destroy it from a place
// that sees only its declaration.
TCopiaDeOrigen::~TCopiaDeOrigen() = default;

QString TCopiaDeOrigen::Carpeta() const { return d_->carpeta.path(); }

QString CarpetaTemporalTraspaso(const QString &codigo) { return kRaizTemporal + codigo; }
QString CarpetaListaTraspaso(const QString &codigo)
{
    return kRaizTemporal + codigo + kSufijoListo;
}

// ---- Plain conversions ----

QString CodigoDestinoLibre(const QString &codigoOrigen, bool sobreescribir,
                           const std::function<bool(const QString &)> &enUso, QString *aviso)
{
    // Short codes are filled with zeros, "12" giving "00012". rightJustified does not shorten, so
    // "1234567" stays whole here and is cut to "12345" on return.
    const QString codigo = codigoOrigen.rightJustified(5, u'0');
    const bool valido = CodigoValido(codigo);
    // When overwriting, a valid code is taken without calling enUso, as it makes no difference
    // whether the company exists.
    if (valido && sobreescribir)
        return codigo.left(5);
    if (valido && !enUso(codigo.left(5)))
        return codigo.left(5);
    QString libre;
    // Tries 00001, 00002 and so on, and stops at the first code not in use. With 00001 and 00002
    // taken, the result is 00003.
    for (int n = 1; n <= 99999; ++n) {
        libre = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        if (!enUso(libre))
            break;
    }
    // The notice is written only on this path, where the code had to change. CodigoDestino relies
    // on that: an empty notice means there is nothing to log.
    if (aviso)
        *aviso = (valido ? QStringLiteral("La empresa %1 ya existe")
                         : QStringLiteral("El código %1 no es válido"))
                     .arg(codigoOrigen) +
                 QStringLiteral(" en Zidividir 5. Para el traspaso de dicha empresa se utilizará "
                                "el primer código libre: %1.")
                     .arg(libre);
    return libre;
}

QString TextoDOS(QByteArrayView oem, bool frase)
{
    return TextoDOS(text::toUnicode(oem, text::CodePage::Cp850), frase);
}

QString TextoDOS(const QString &texto, bool frase)
{
    QString r = texto;
    // Starts at 1, so the first character keeps its case. "JUAN PÉREZ" becomes "Juan Pérez",
    // because the P follows a blank; with frase set, everything after the first character is
    // lowered and it becomes "Juan pérez".
    for (qsizetype i = 1; i < r.size(); ++i)
        if (frase || EsLetraDeNombre(texto[i - 1]))
            r[i] = r[i].toLower();
    return r;
}

double PesetasAEuros(double valor, const QString &texto)
{
    const qsizetype coma = texto.indexOf(u',');
    // The result gets two decimals more than the text shows. "1000" has none, so f is 100 and
    // 6.0101 becomes 6.01; "12,5" has one, so f is 1000 and 0.075126 becomes 0.075. Only a comma
    // is recognised as the decimal separator.
    const int n = coma < 0 ? 0 : int(texto.size() - coma - 1);
    const double f = std::pow(10.0, n + 2);
    const double v = valor / 166.386;
    // Only the fraction is scaled and rounded, so the number given to RedondearEntero stays within
    // f however large the amount is.
    const double entera = std::trunc(v);
    return entera + double(RedondearEntero((v - entera) * f)) / f;
}

double RedondearPorcentaje(double valor)
{
    // Rounds to one decimal in the same way as PesetasAEuros: 12.27 splits into 12 and 0.27, 2.7
    // rounds to 3, and the result is 12.3.
    const double entera = std::trunc(valor);
    return entera + double(RedondearEntero((valor - entera) * 10)) / 10;
}

// ---- The engine ----

TTraspasador::TTraspasador(TAsistenteTraspaso &asistente)
        : asistente_(asistente), origen_(std::make_unique<db::Table>()),
          destino_(std::make_unique<db::Table>()), auxiliar_(std::make_unique<db::Table>()),
          carpetaPrograma_(IncluirBarra(DirRed))
{
    // Runs before the check below because finishing an interrupted run may itself create
    // EMPRESA.DBF from the template.
    RecuperarCarpetasTemporales(carpetaPrograma_);
    // A missing companies table is made from its template when the first company takes its
    // place; without either there is nowhere to put one.
    if (BuscarFichero(carpetaPrograma_, QStringLiteral("EMPRESA.DBF")).isEmpty() &&
        BuscarFichero(carpetaPrograma_, QStringLiteral("Empresa._bf")).isEmpty())
        throw EInOutError(QStringLiteral("No se encuentra la tabla de empresas \"%1\" ni su "
                                         "plantilla.")
                              .arg(carpetaPrograma_ + QStringLiteral("EMPRESA.DBF")));
}

TTraspasador::~TTraspasador() = default;

void TTraspasador::RecuperarCarpetasTemporales(const QString &dirRed)
{
    const QString raiz = IncluirBarra(dirRed);
    const QFileInfoList carpetas = QDir(raiz).entryInfoList(
        {kRaizTemporal + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &c : carpetas) {
        const QString nombre = c.fileName();
        if (!nombre.endsWith(kSufijoListo)) {
            // Never reached its commit: the data root never saw it.
            QDir(c.filePath()).removeRecursively();
            continue;
        }
        // The rest of the loop tells three states apart. EMPRESA in the ".LISTO" folder means the
        // swap is still to be done; EMPRESA in the final folder means swapped but with the row not
        // published; in neither, only the cleaning up remains.
        const QString codigo = nombre.mid(kRaizTemporal.size(), 5);
        const QString final = raiz + codigo;
        if (!BuscarFichero(c.filePath(), kTablaEmpresa + QStringLiteral(".DBF")).isEmpty()) {
            // Complete, not yet in its place.
            QDir().mkpath(final);
            // If the swap fails, the complete folder is left alone so that a later start can try
            // again.
            if (!IntercambiarCarpetas(c.filePath(), final))
                continue;
        }
        if (!BuscarFichero(final, kTablaEmpresa + QStringLiteral(".DBF")).isEmpty())
            PublicarFila(raiz, final, codigo);
        // Only reached once the row has been published or was already. If PublicarFila throws,
        // both folders stay as they are and the next start resumes from the same state.
        QuitarFilaDeCarpeta(final);
        QDir(c.filePath()).removeRecursively();
    }
}

QString TTraspasador::CodigoDestino(bool sobreescribir)
{
    db::Table empresas;
    bool abierta = false;
    // Opens EMPRESA at the first question and keeps it open for the following ones, so an
    // overwritten valid code never opens it. Without the table no code is in use.
    auto enUso = [&](const QString &codigo) {
        if (!abierta) {
            if (BuscarFichero(carpetaPrograma_, QStringLiteral("EMPRESA.DBF")).isEmpty())
                return false;
            empresas.open(carpetaPrograma_, kTablaEmpresa, QStringLiteral("CODIGO"),
                          db::Table::Access::ReadOnly);
            abierta = true;
        }
        return empresas.findKey({codigo});
    };
    QString aviso;
    const QString codigo = CodigoDestinoLibre(codigoOrigen_, sobreescribir, enUso, &aviso);
    if (!aviso.isEmpty())
        Log(aviso);
    return codigo;
}

// Never returns. PrepararCarpeta calls it from its catch blocks so that file and engine failures
// reach the user in one form.
void TTraspasador::ErrorEmpresa(const QString &causa) const
{
    throw ETraspaso(QStringLiteral("Error (01):\r\rNo se pudo crear el registro de empresa en:\r\t"
                                   "%1\r\rCausa del error:\r%2")
                        .arg(carpetaPrograma_ + QStringLiteral("Empresa.dbf"), causa));
}

void TTraspasador::VivoverozEmpresa(const QString &raizOrigen, const QString &codigo,
                                    QChar generacion)
{
    // Clears a cancellation left from an earlier company, which would otherwise stop this one at
    // its first check.
    asistente_.cancelar = false;
    generacion_ = generacion;
    codigoOrigen_ = codigo;
    raizOrigen_ = IncluirBarra(raizOrigen);
    // Generation '2' has its tables directly in the root folder; the others have one folder per
    // company code.
    carpetaOrigen_ = generacion == u'2' ? raizOrigen_ : raizOrigen_ + codigo;
    // Needs codigoOrigen_ already set, and the two folders below are built from its result.
    codigoDestino_ = CodigoDestino(asistente_.Sobreescribir());
    carpetaFinal_ = carpetaPrograma_ + codigoDestino_ + u'/';
    carpetaDestino_ = carpetaPrograma_ + CarpetaTemporalTraspaso(codigoDestino_) + u'/';
    Log(QString());
    Log(QStringLiteral("Creando registro de empresa %1.").arg(codigoDestino_));

    // Its destructor runs on every way out, including exceptions. The write group goes first, then
    // the tables are closed, and only then is the scratch folder deleted, so no table is open on
    // files being removed.
    struct Limpieza {
        TTraspasador &t;
        bool hecho = false;
        ~Limpieza()
        {
            t.grupo_.reset();
            t.origen_->close();
            t.destino_->close();
            t.auxiliar_->close();
            if (!hecho)
                QDir(t.carpetaDestino_).removeRecursively();
        }
    } limpieza{*this};

    PrepararCarpeta();
    Log(QStringLiteral("Iniciando carpeta de destino \"%1\".").arg(carpetaFinal_));
    CopiarPlantillas();
    VivoverozFicheros();
    // The tables must be closed before PublicarEmpresa renames and swaps the folder they are in.
    origen_->close();
    destino_->close();
    auxiliar_->close();
    // The last point where cancelling takes effect here; after it the company is published.
    if (Cancelado())
        throw ECancelado(
            QStringLiteral("*** Traspaso de la empresa %1 cancelado por el usuario ***")
                .arg(codigo));
    PublicarEmpresa();
    // Set before EmpresaEnSuSitio because the company is already in place: a failure there no
    // longer triggers the removal.
    limpieza.hecho = true;
    EmpresaEnSuSitio();
    Log(QString());
    Log(QStringLiteral("Fin del traspaso de la empresa %1.").arg(codigoDestino_));
    Log(QString(80, u'-'));
}

// The scratch folder with the company row: a copy of the target's folder when it is overwritten,
// and the row of EMPRESA (the existing one, or a new one) filled by the generation.
void TTraspasador::PrepararCarpeta()
{
    // Leftovers of an earlier attempt are removed under both names. Old files would mix with the
    // new copy, and the ".LISTO" name must be free for the rename in PublicarEmpresa.
    QDir(carpetaDestino_).removeRecursively();
    QDir(carpetaPrograma_ + CarpetaListaTraspaso(codigoDestino_)).removeRecursively();
    try {
        // The swap replaces the whole folder, so an existing company is copied entirely and files
        // this transfer does not write are carried over.
        if (QFileInfo(carpetaFinal_).isDir())
            CopiarCarpeta(carpetaFinal_, carpetaDestino_);
        else if (!QDir().mkpath(carpetaDestino_))
            throw EInOutError(
                QStringLiteral("No se pudo crear la carpeta \"%1\".").arg(carpetaDestino_));
        // The copied folder may bring an EMPRESA of its own; it goes before the empty template
        // takes that name.
        QuitarFilaDeCarpeta(carpetaDestino_);
        CopiarFichero(BuscarFichero(carpetaPrograma_, QStringLiteral("Empresa._bf")),
                      carpetaDestino_ + QStringLiteral("EMPRESA.DBF"));
        CopiarFichero(BuscarFichero(carpetaPrograma_, QStringLiteral("Empresa._dx")),
                      carpetaDestino_ + QStringLiteral("EMPRESA.MDX"));
        CorregirNombreMDX(carpetaDestino_, kTablaEmpresa);

        db::Table empresas;
        if (!BuscarFichero(carpetaPrograma_, QStringLiteral("EMPRESA.DBF")).isEmpty())
            empresas.open(carpetaPrograma_, kTablaEmpresa, QStringLiteral("CODIGO"),
                          db::Table::Access::ReadOnly);
        db::Table fila;
        fila.open(carpetaDestino_, kTablaEmpresa);
        fila.append();
        // An existing company starts from its current row, so the fields RellenarEmpresa does not
        // set keep their values. Without an EMPRESA table, or without that code, the row starts
        // blank.
        if (empresas.isOpen() && empresas.findKey({codigoDestino_}))
            for (int i = 0; i < empresas.fieldCount(); ++i)
                if (db::Field *d = fila.findField(empresas.field(i).name()))
                    d->setValue(empresas.field(i).value());
        fila.fieldByName(QStringLiteral("CODIGO")).setAsString(codigoDestino_);
        RellenarEmpresa(fila);
        fila.post();
    } catch (const ETraspaso &) {
        // An ETraspaso already carries its message for the user and passes without being wrapped
        // by ErrorEmpresa.
        throw;
    } catch (const EQuantoria &e) {
        ErrorEmpresa(e.mensaje());
    } catch (const db::EngineError &e) {
        ErrorEmpresa(e.message());
    }
}

// The commit: the scratch folder renamed as complete (from here a killed run is finished by the
// next one), swapped with the target's folder, its row published, the old folder removed.
void TTraspasador::PublicarEmpresa()
{
    const QString temporal = QDir::cleanPath(carpetaDestino_);
    const QString lista = carpetaPrograma_ + CarpetaListaTraspaso(codigoDestino_);
    const QString final = QDir::cleanPath(carpetaFinal_);
    const auto fallo = [&] {
        throw ETraspaso(QStringLiteral("No se pudo poner la empresa %1 en su carpeta \"%2\".")
                            .arg(codigoDestino_, carpetaFinal_));
    };
    // A new company gets an empty folder just so that there is something to swap with. nueva
    // remembers this, and each failure path that restores the folders removes it again.
    const bool nueva = !QFileInfo(final).isDir();
    if (nueva && !QDir().mkdir(final))
        fallo();
    if (!QDir().rename(temporal, lista)) {
        if (nueva)
            QDir().rmdir(final);
        fallo();
    }
    // From here a killed run is finished by the next one (RecuperarCarpetasTemporales).
    if (!IntercambiarCarpetas(lista, final)) {
        // Taking the name without ".LISTO" back makes the folder an unfinished one again: the
        // cleanup in VivoverozEmpresa finds it under carpetaDestino_, and recovery would discard
        // it rather than publish it.
        QDir().rename(lista, temporal);
        if (nueva)
            QDir().rmdir(final);
        fallo();
    }
    try {
        // At this point final holds the new company, with its EMPRESA, and lista holds the former
        // folder or the empty one.
        PublicarFila(carpetaPrograma_, final, codigoDestino_);
    } catch (...) {
        // The row was not written: the folders go back as they were.
        if (IntercambiarCarpetas(lista, final)) {
            QDir().rename(lista, temporal);
            if (nueva)
                QDir().rmdir(final);
        }
        throw;
    }
    // The order matters: a run killed between these two steps leaves a ".LISTO" folder and no
    // EMPRESA in either place, so recovery only has to clean up.
    QuitarFilaDeCarpeta(final);
    QDir(lista).removeRecursively();
}

void TTraspasador::CopiarPlantillas()
{
    QDir().mkpath(carpetaDestino_);
    for (const char *base : {"Articulo", "Cliente", "Proveedo", "Agente"})
        CopiarPlantilla(QString::fromLatin1(base));
    // One set of tables per activity, numbered from 1. numActividades_ must have its value before
    // this call; with zero no set is made.
    for (int a = 1; a <= numActividades_; ++a)
        for (const char *base : {"_Conteni", "_Plazos", "_Ingreso", "_Albaran", "_Presupu",
                                 "_Mostrad", "_Gastos", "_Pedidos", "_Bienes"})
            CopiarPlantilla(QString::fromLatin1(base), a);
}

// A leading underscore marks a table kept per activity. "_Plazos" with digito 2 copies the
// template Plazos to PLAZOS2.DBF and PLAZOS2.MDX; "Articulo" with no digit gives ARTICULO.DBF and
// ARTICULO.MDX.
void TTraspasador::CopiarPlantilla(const QString &base, int digito)
{
    QString nombre = base;
    if (nombre.startsWith(u'_'))
        nombre.remove(0, 1);
    nombre = nombre.toUpper();
    if (digito > 0)
        nombre += QString::number(digito);
    // The data root names a per-activity template without its mark: "PLAZOS._BF".
    const QString plantilla = base.startsWith(u'_') ? base.mid(1) : base;
    try {
        CopiarFichero(BuscarFichero(carpetaPrograma_, plantilla + QStringLiteral("._bf")),
                      carpetaDestino_ + nombre + QStringLiteral(".DBF"));
        CopiarFichero(BuscarFichero(carpetaPrograma_, plantilla + QStringLiteral("._dx")),
                      carpetaDestino_ + nombre + QStringLiteral(".MDX"));
        // Only a numbered table ends up with a base name different from its template's.
        if (digito > 0)
            CorregirNombreMDX(carpetaDestino_, nombre);
    } catch (const EInOutError &) {
        // The table that depends on it fails to open and says so.
    }
}

// Returns false, with the problem logged and marked, when a table cannot be used. On true both
// tables are open and a write group is running, and CerrarFicheros has to follow for the group to
// be committed.
bool TTraspasador::AbrirFicheros(const QString &origen, const QString &destino,
                                 const QString &indice)
{
    // The source table is closed before its temporary copy is dropped, since dropping it deletes
    // the files.
    origen_->close();
    copiaOrigen_.reset();
    const QString fichero = BuscarFichero(carpetaOrigen_, origen + QStringLiteral(".dbf"));
    // The header is examined in the original file, before copying. A file that was not found skips
    // this test and is reported by the catch blocks below, when TCopiaDeOrigen raises its error.
    if (const QString problema = fichero.isEmpty() ? QString() : ProblemaDeCabecera(fichero);
        !problema.isEmpty()) {
        Log(problema);
        MarcarProblemas();
        return false;
    }
    try {
        // A copy: what the engine writes when it opens a table stays out of the installation.
        copiaOrigen_ = std::make_unique<TCopiaDeOrigen>(carpetaOrigen_, origen);
        // The code page is chosen before opening: the MS-DOS page 850 for generation '2', the
        // Windows one for the rest.
        origen_->setCodePage(generacion_ == u'2' ? text::CodePage::Cp850
                                                 : text::CodePage::Windows1252);
        origen_->open(copiaOrigen_->Carpeta(), origen + QStringLiteral(".dbf"), {},
                      db::Table::Access::ReadOnly);
    } catch (const EQuantoria &) {
        Log(QStringLiteral("Fichero de %1 no encontrado o no se pudo abrir: %2")
                .arg(QStringLiteral("origen"), IncluirBarra(carpetaOrigen_) + origen + ".dbf"));
        MarcarProblemas();
        return false;
    } catch (const db::EngineError &) {
        Log(QStringLiteral("Fichero de %1 no encontrado o no se pudo abrir: %2")
                .arg(QStringLiteral("origen"), IncluirBarra(carpetaOrigen_) + origen + ".dbf"));
        MarcarProblemas();
        return false;
    }
    try {
        destino_->close();
        destino_->open(carpetaDestino_, destino + QStringLiteral(".dbf"), indice);
    } catch (const db::EngineError &) {
        // The message names the final folder, although the table being opened is the one in the
        // scratch folder.
        Log(QStringLiteral("Fichero de %1 no encontrado o no se pudo abrir: %2")
                .arg(QStringLiteral("destino"), carpetaFinal_ + destino + ".dbf"));
        origen_->close();
        MarcarProblemas();
        return false;
    }
    // The table is written as one group: a sync at its end instead of one per record. The scratch
    // folder goes whole if anything fails, so nothing is lost by waiting.
    grupo_ = std::make_unique<db::WriteGroup>(carpetaDestino_);
    registrosHechos_ = 0;
    ultimoPorcentaje_ = 0;
    // Accepting corrupt data holds for one table; the next one asks again.
    corruptosAceptados_ = false;
    numRegistros_ = int(origen_->recordCount());
    Log(numRegistros_ == 0 ? QStringLiteral("Completado el 100% (no hay registros en este fichero)")
                           : QStringLiteral("Completado el 0%"));
    return true;
}

void TTraspasador::SiguienteRegistro()
{
    origen_->next();
    ++registrosHechos_;
    const int porcentaje =
        numRegistros_ > 0 ? int(RedondearEntero(double(registrosHechos_) / numRegistros_ * 100))
                          : 100;
    // The progress line is rewritten only when the whole percentage changes, not at every record.
    // Mensaje sets the stored value to -1 to force a rewrite.
    if (porcentaje != ultimoPorcentaje_) {
        ultimoPorcentaje_ = porcentaje;
        asistente_.CambiarUltimaLinea(QStringLiteral("Completado %1%").arg(porcentaje));
    }
    // Makes a cancellation take effect between records; the exception leaves through
    // VivoverozEmpresa, whose cleanup discards the scratch folder.
    ComprobarCancelado();
}

void TTraspasador::ComprobarCancelado() const
{
    if (Cancelado())
        throw ECancelado(
            QStringLiteral("*** Traspaso de la empresa %1 cancelado por el usuario ***")
                .arg(codigoOrigen_));
}

void TTraspasador::CerrarFicheros()
{
    // The commit comes while the target table is still open. Without a group, as after a failed
    // opening, the tables are simply closed.
    if (grupo_) {
        grupo_->commit();
        grupo_.reset();
    }
    origen_->close();
    copiaOrigen_.reset();
    destino_->close();
}

db::Field &TTraspasador::CampoOrigen(const QString &nombre) const
{
    return origen_->fieldByName(nombre);
}

db::Field &TTraspasador::CampoDestino(const QString &nombre) const
{
    return destino_->fieldByName(nombre);
}

void TTraspasador::CopiarCampo(const QString &nombre)
{
    QVariant valor;
    try {
        valor = CampoOrigen(nombre).value();
    } catch (const db::EngineError &e) {
        // A missing field is a mismatch of table layouts, not damaged data, so it goes up instead
        // of being offered to the user as something to ignore.
        if (e.code() == db::ErrorCode::FieldNotFound)
            throw;
        DatoCorrupto(origen_->tableName().toUpper(), origen_->recNo(), nombre,
                     IncluirBarra(carpetaOrigen_) + origen_->tableName(), true);
        // Leaves the target field as it was; nothing is written in place of the unreadable value.
        return;
    }
    // Outside the try on purpose: an error while writing the target must not be reported as
    // corrupt source data.
    CampoDestino(nombre).setValue(valor);
}

void TTraspasador::DatoCorrupto(const QString &tabla, quint32 registro, const QString &campo,
                                const QString &fichero, bool enBucle)
{
    const QString linea = QStringLiteral("Dato ilegible en %1, registro %2, campo %3.")
                              .arg(tabla)
                              .arg(registro)
                              .arg(campo);
    // Inside a record loop the last line of the log is the progress line, which Mensaje replaces
    // and then renews. RevisarDatos shows no progress, so there the text is just added.
    if (enBucle)
        Mensaje(linea);
    else
        Log(linea);
    // What is not transferred as it was is a problem of the run, also when the user goes on.
    MarcarProblemas();
    // The question is put once per table. Later damage in the same table is still logged and
    // marked but no longer interrupts the run.
    if (!corruptosAceptados_) {
        const QString pregunta =
            QStringLiteral(
                "El fichero de datos de origen (%1) contiene datos corruptos que no pueden ser "
                "traspasados.\r\rPulse \"Aceptar\" para ignorar esos datos y continuar el "
                "traspaso.\rPulse \"Cancelar\" para abortar el traspaso de esta empresa.")
                .arg(fichero);
        // Refusing raises ETraspaso, which abandons this company.
        if (!asistente_.AceptarDatosCorruptos(pregunta))
            throw ETraspaso(QStringLiteral(
                "Ha decidido cancelar el traspaso por corrupción de los ficheros de origen. Para "
                "corregir este problema póngase en contacto con Verozera (902 00 00 00)."));
        corruptosAceptados_ = true;
        asistente_.Avisar(QStringLiteral(
            "Al finalizar el traspaso deberá abrir Zidividir 5 y comprobar que los datos "
            "traspasados están bien y que usted mismo puede rellenar esos datos corruptos que no "
            "se han traspasado.\r\rSi no fuera así, siempre le cabe la posibilidad de corregir la "
            "corrupción detectada en el fichero de origen y repetir el traspaso."));
    }
}

QString TTraspasador::LeerTextoOrigen(const QString &nombre)
{
    const db::Field &campo = CampoOrigen(nombre);
    // Read outside the try because the catch block needs it to choose the substitute value.
    const bool fecha = campo.type() == db::FieldType::Date;
    try {
        if (campo.type() == db::FieldType::Character) {
            // MS-DOS programs may end a text with zeros; any other control character is no text
            // of a name or a concept: the bytes are damaged.
            QByteArrayView bytes = campo.raw();
            // Remembers whether a zero was cut. Bytes 41 4E 41 00 20 become "ANA", decoded here
            // from the shortened bytes; a text padded with blanks alone goes on to asString.
            bool ceros = false;
            while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == ' ')) {
                ceros = ceros || bytes.back() == '\0';
                bytes.chop(1);
            }
            // Looks at the raw bytes after trimming, so a zero inside the text counts as damage.
            // The error has no message because the catch below uses only the fact that it was
            // thrown.
            for (char c : bytes)
                if (quint8(c) < 0x20)
                    throw db::EngineError(db::ErrorCode::TableCorrupt, QString());
            if (ceros)
                return text::toUnicode(bytes, origen_->codePage());
        }
        return campo.asString();
    } catch (const db::EngineError &) {
        DatoCorrupto(origen_->tableName().toUpper(), origen_->recNo(), nombre,
                     IncluirBarra(carpetaOrigen_) + origen_->tableName(), true);
        // A damaged date comes back as a valid date text that can be stored in a date field; any
        // other type gives an empty text.
        return fecha ? QStringLiteral("01/01/1000") : QString();
    }
}

// Passes the value as text, so the target field converts it to its own type. Unlike CopiarCampo,
// it also writes when the source is damaged, using the substitute from LeerTextoOrigen.
void TTraspasador::CopiarTexto(const QString &nombre)
{
    CampoDestino(nombre).setAsString(LeerTextoOrigen(nombre));
}

// Takes the stored byte without code page conversion. The cast keeps codes of 128 and above
// positive, and an empty field gives 0.
int TTraspasador::ByteDeCodigo(const QString &nombre)
{
    const QByteArrayView bytes = CampoOrigen(nombre).raw();
    return bytes.isEmpty() ? 0 : quint8(bytes[0]);
}

double TTraspasador::PesetasAEuros(const db::Field &campo) const
{
    // The text is passed only for its number of decimals. The leading "::" is needed because this
    // method hides the free function of the same name.
    return ::PesetasAEuros(campo.asFloat(), campo.asString());
}

// Takes over a table as it is, without converting its fields. False means that its files could not
// be copied; a damaged header or an engine error raises ETraspaso instead.
bool TTraspasador::CopiarTabla(const QString &base)
{
    const QString nombre = base.toUpper();
    const QString fichero = BuscarFichero(carpetaOrigen_, base + QStringLiteral(".dbf"));
    const auto error = [&](const QString &causa) {
        return ETraspaso(QStringLiteral("No se pudo traspasar el fichero %1 (\"%2\"):\r\r%3")
                             .arg(nombre, QDir::toNativeSeparators(fichero), causa));
    };
    if (const QString problema = fichero.isEmpty() ? QString() : ProblemaDeCabecera(fichero);
        !problema.isEmpty())
        throw error(problema);
    try {
        CopiarFichero(fichero.isEmpty() ? IncluirBarra(carpetaOrigen_) + base + ".dbf" : fichero,
                      carpetaDestino_ + nombre + QStringLiteral(".DBF"));
        CopiarFichero(BuscarFichero(carpetaOrigen_, base + QStringLiteral(".mdx")),
                      carpetaDestino_ + nombre + QStringLiteral(".MDX"));
    } catch (const EInOutError &) {
        return false;
    }
    try {
        // The check works on the copy just made; the path of the original is passed only to be
        // named in the question to the user.
        RevisarDatos(nombre, fichero);
    } catch (const db::EngineError &e) {
        throw error(e.message());
    }
    return true;
}

// Every field of every record of the copy in the target folder is read as its type says; what
// cannot be is logged, asked for once (DatoCorrupto) and left blank, so that no garbage reaches
// the company.
void TTraspasador::RevisarDatos(const QString &tabla, const QString &fichero)
{
    db::Table t;
    t.open(carpetaDestino_, tabla + QStringLiteral(".DBF"));
    corruptosAceptados_ = false;
    std::unique_ptr<db::WriteGroup> grupo;
    for (t.first(); !t.eof(); t.next()) {
        // The bad fields are gathered and reported before the record is edited, so a refusal in
        // DatoCorrupto leaves no edit half done.
        QList<db::Field *> ilegibles;
        for (int i = 0; i < t.fieldCount(); ++i)
            if (!CampoLegible(t.field(i)))
                ilegibles.append(&t.field(i));
        if (ilegibles.isEmpty())
            continue;
        for (const db::Field *f : ilegibles)
            DatoCorrupto(tabla, t.recNo(), f->name(), fichero, false);
        // The group starts at the first damaged record, so a table without damage is read through
        // and not written.
        if (!grupo)
            grupo = std::make_unique<db::WriteGroup>(carpetaDestino_);
        t.edit();
        for (db::Field *f : ilegibles)
            f->clear();
        t.post();
        // Within this loop, cancellation is looked at only after a record has been blanked, not at
        // every record read.
        ComprobarCancelado();
    }
    if (grupo)
        grupo->commit();
}

void TTraspasador::Mensaje(const QString &texto)
{
    asistente_.CambiarUltimaLinea(texto);
    asistente_.AgregarLinea(QString());
    // No percentage equals -1, so the next SiguienteRegistro writes the progress again, on the
    // empty line added above.
    ultimoPorcentaje_ = -1;
}
