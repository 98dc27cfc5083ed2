// Unit Traspasador: the transfer engine shared by every earlier generation of the program.
//
// Vivoveroz moves the companies of an earlier installation into the data root (DirRed): one
// engine per run, one call of VivoverozEmpresa per company. The engine chooses the target code,
// builds the company in a scratch folder of the data root ("~TRASPASO" + code: a copy of the
// target's folder when it is overwritten, the empty tables copied from the templates, then the
// generation's tables) and only when all of it went well puts that folder in the target's place
// together with the company's EMPRESA row (PublicarEmpresa). A failure, a cancel or a killed run
// therefore leaves the data root as it was: the scratch folder is removed, or by the next engine
// made when the process died (a folder that had reached its commit is finished instead).
//
// The generation classes (TTraspasador205, ...) supply the company row and the tables; they copy
// a table record by record with AbrirFicheros, SiguienteRegistro and CerrarFicheros and the field
// helpers below. The old installation is only read, never written: the engine opens copies of
// its tables (TCopiaDeOrigen), so a table left half-written by the old program is recovered in the
// copy, not in the installation. What the engine cannot read whole is a problem of the run with
// the table named: a header that counts fewer records than the table holds, and data that a
// field of its type cannot hold (asked once per table, logged, left blank in the company).
//
// The engine talks to its window through TAsistenteTraspaso: the log, the overwrite choice, the
// cancel request, the all-well flag and the two boxes of unreadable data. It runs on whatever
// thread calls it; the wizard runs it on a worker thread so its window stays live.
#pragma once

#include "core/errores.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

#include <atomic>
#include <functional>
#include <memory>

namespace db {
class Field;
class Table;
class WriteGroup;
} // namespace db

// Aborts the transfer of one company because of an error; the message is the user's.
class ETraspaso : public EQuantoria {
public:
    explicit ETraspaso(const QString &mensaje) : EQuantoria(mensaje) {}
};

// Aborts the transfer of one company because the user cancelled.
class ECancelado : public EQuantoria {
public:
    explicit ECancelado(const QString &mensaje) : EQuantoria(mensaje) {}
};

// What the engine needs of the window that runs it. Every call comes from the engine's thread.
class TAsistenteTraspaso {
public:
    virtual ~TAsistenteTraspaso() = default;
    // "S&obreescribir los datos existentes por los traspasados." chosen.
    virtual bool Sobreescribir() const = 0;
    // The cancel request: set by the window, cleared by the engine when a company starts.
    std::atomic<bool> cancelar{false};
    // Cleared on any problem of the run (a table that failed to open, a failed company).
    std::atomic<bool> todoBien{true};
    // A new line at the end of the log, and the last line replaced.
    virtual void AgregarLinea(const QString &linea) = 0;
    virtual void CambiarUltimaLinea(const QString &linea) = 0;
    // The error box of unreadable data with Aceptar and Cancelar: true for Aceptar.
    virtual bool AceptarDatosCorruptos(const QString &mensaje) = 0;
    // A warning box with Aceptar.
    virtual void Avisar(const QString &mensaje) = 0;
    // The hourglass cursor shown (true) and taken away (false) around a table's step; calls
    // come in pairs. Nothing by default.
    virtual void CursorDeEspera(bool) {}
};

// A table of the old installation copied, with its index and memo files, into a private folder
// that goes with this object: the engine opens the copy, so whatever it writes when it opens a
// table (the recovery of a group of writes left half-applied, a flag cleared) never reaches the
// old installation.
class TCopiaDeOrigen {
public:
    // Copies the table of carpeta (its file name in any letter case, ".dbf" or not). Throws
    // db::EngineError (TableNotFound) when it is not there, EInOutError when it cannot be copied.
    TCopiaDeOrigen(const QString &carpeta, const QString &tabla);
    ~TCopiaDeOrigen();
    TCopiaDeOrigen(const TCopiaDeOrigen &) = delete;
    TCopiaDeOrigen &operator=(const TCopiaDeOrigen &) = delete;
    // The folder that holds the copy under the table's own file name.
    QString Carpeta() const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

// ---- Plain conversions ----

// The target code for a company listed in the old installation as codigoOrigen: the code padded
// with "0" on the left to five characters, valid when its first five characters are digits. With
// sobreescribir and a valid code, that code; otherwise a valid code that enUso says no company
// uses, else the first free of "00001", "00002", ..., and then *aviso gets the log's message
// ("El código %s no es válido" or "La empresa %s ya existe", and where the company goes).
QString CodigoDestinoLibre(const QString &codigoOrigen, bool sobreescribir,
                           const std::function<bool(const QString &)> &enUso, QString *aviso);

// MS-DOS text with its case fixed: the bytes read in code page 850, then every character after
// the first lower-cased (frase), or lower-cased only after a letter or an apostrophe (names: each
// word keeps its initial as it was written). The first character is never changed.
QString TextoDOS(QByteArrayView oem, bool frase);
// The same for a text already read in its code page.
QString TextoDOS(const QString &texto, bool frase);

// An amount in pesetas in euros, keeping two more decimals than its text showed: the integer part
// of valor / 166.386 plus its fraction rounded (RedondearEntero) to n + 2 decimals, n being the
// digits after "," in texto. 1000 gives 6.01, "12,5" gives 0.075.
double PesetasAEuros(double valor, const QString &texto);

// A percentage to one decimal, half away from zero: the integer part plus the fraction rounded.
double RedondearPorcentaje(double valor);

// ---- The engine ----

class TTraspasador {
public:
    // Takes DirRed as the program folder and removes (or finishes) the scratch folders a killed
    // run left. A missing EMPRESA is made from its template when the first company takes its
    // place. Throws EInOutError when there is neither, db::EngineError when a finished folder's
    // row cannot be written.
    explicit TTraspasador(TAsistenteTraspaso &asistente);
    virtual ~TTraspasador();
    TTraspasador(const TTraspasador &) = delete;
    TTraspasador &operator=(const TTraspasador &) = delete;

    // Transfers one company of the installation in raizOrigen (its code as listed there) of
    // generation '2', '3' or '4'. Raises ETraspaso, ECancelado or the error that stopped it; the
    // data root is then as it was before the call.
    void VivoverozEmpresa(const QString &raizOrigen, const QString &codigo, QChar generacion);
    // Runs once after every company went well. Nothing in the base.
    virtual void FinalizarTraspaso() {}

    // The target code for the current source code (CodigoDestinoLibre over EMPRESA of DirRed);
    // the message of a code changed goes to the log.
    QString CodigoDestino(bool sobreescribir);

    // What a run of a killed process left in the data root is put right: a scratch folder that had
    // not reached its commit is removed, one that had is finished. Called by the constructor.
    static void RecuperarCarpetasTemporales(const QString &dirRed);

    const QString &CodigoOrigen() const { return codigoOrigen_; }
    const QString &CodigoDestinoActual() const { return codigoDestino_; }

protected:
    // Fills the company row (open for editing, CODIGO set) and the activity count.
    virtual void RellenarEmpresa(db::Table &empresa) = 0;
    // Transfers every table of the company into CarpetaDestino().
    virtual void VivoverozFicheros() = 0;
    // Runs once the company has taken its place in the data root (what names its final folder).
    // Nothing in the base.
    virtual void EmpresaEnSuSitio() {}

    // The empty tables of the company from the templates of DirRed, per activity for 1 to the
    // activity count; the index of a per-activity copy names its table. A failed copy is ignored.
    void CopiarPlantillas();
    void CopiarPlantilla(const QString &base, int digito = 0);

    // The record loop of a field-by-field copy. AbrirFicheros opens the source (read-only, code
    // page 850 for generation 2) and the target (on indice, none when empty); false after logging
    // a table that failed to open (the all-well flag is cleared). SiguienteRegistro moves on,
    // writes the percentage and raises ECancelado when the user asked to cancel.
    bool AbrirFicheros(const QString &origen, const QString &destino, const QString &indice = {});
    void SiguienteRegistro();
    // Raises ECancelado when the user asked to cancel.
    void ComprobarCancelado() const;
    void CerrarFicheros();

    db::Field &CampoOrigen(const QString &nombre) const;
    db::Field &CampoDestino(const QString &nombre) const;
    // The source value into the target field of the same name, type kept, empty stays empty.
    void CopiarCampo(const QString &nombre);
    // The source field's text; an unreadable value is logged by table, record and field, asks
    // once per table whether to go on (Cancelar raises ETraspaso) and reads empty, a date
    // "01/01/1000".
    QString LeerTextoOrigen(const QString &nombre);
    void CopiarTexto(const QString &nombre);
    // The first stored byte of a one-character code field, which is its value (32 when blank).
    int ByteDeCodigo(const QString &nombre);
    double PesetasAEuros(const db::Field &campo) const;
    // Copies the source table base + ".dbf" and its ".mdx" into the target folder; false when
    // either copy fails. A source whose header counts fewer records than it holds raises
    // ETraspaso naming it; a field of the copy that its type cannot hold is logged, asked for
    // once per table (Cancelar raises ETraspaso) and left blank.
    bool CopiarTabla(const QString &base);

    // A message written inside a table's loop: replaces the percentage line, then an empty line.
    void Mensaje(const QString &texto);
    void Log(const QString &linea) { asistente_.AgregarLinea(linea); }
    void MarcarProblemas() { asistente_.todoBien = false; }

    const QString &CarpetaPrograma() const { return carpetaPrograma_; }
    const QString &CarpetaDestino() const { return carpetaDestino_; }
    const QString &CarpetaOrigen() const { return carpetaOrigen_; }
    // The folder of the old installation (its companies table, its settings files).
    const QString &RaizOrigen() const { return raizOrigen_; }
    // The company's folder once it has taken its place: DirRed + target code + "/".
    const QString &CarpetaFinal() const { return carpetaFinal_; }
    QChar Generacion() const { return generacion_; }
    bool Cancelado() const { return asistente_.cancelar; }

    TAsistenteTraspaso &asistente_;
    // The copy the source table is read from; outlives origen_, which holds it open.
    std::unique_ptr<TCopiaDeOrigen> copiaOrigen_;
    std::unique_ptr<db::Table> origen_;
    std::unique_ptr<db::Table> destino_;
    std::unique_ptr<db::Table> auxiliar_;
    // The group of writes of the table being copied, from AbrirFicheros to CerrarFicheros.
    std::unique_ptr<db::WriteGroup> grupo_;
    int numActividades_ = 0;
    bool retencionSobreTotal_ = false;

private:
    void PrepararCarpeta();
    void PublicarEmpresa();
    [[noreturn]] void ErrorEmpresa(const QString &causa) const;
    // An unreadable datum of a source table, logged (in place of the percentage line inside a
    // record loop); the first of a table asks whether to go on (Cancelar raises ETraspaso). The
    // run has problems from then on.
    void DatoCorrupto(const QString &tabla, quint32 registro, const QString &campo,
                      const QString &fichero, bool enBucle);
    void RevisarDatos(const QString &tabla, const QString &fichero);

    QString carpetaPrograma_;
    QString carpetaDestino_; // the scratch folder while the company is built
    QString carpetaFinal_; // DirRed + target code + "/"
    QString raizOrigen_;
    QString carpetaOrigen_;
    QString codigoOrigen_;
    QString codigoDestino_;
    QChar generacion_;
    bool corruptosAceptados_ = false;
    int ultimoPorcentaje_ = 0;
    int registrosHechos_ = 0;
    int numRegistros_ = 0;
};

// The name of the scratch folder of a company code in the data root, and of the same once built.
QString CarpetaTemporalTraspaso(const QString &codigo);
QString CarpetaListaTraspaso(const QString &codigo);
