// The switch of sizes, colours and batches: the lines tables of every activity (CONTENI + digit)
// gain or lose their key fields (CTC, or LOTE and CADUCIDAD) and the stock tables TALLASYC and
// TRAZABIL are created, reduced or deleted, when the company starts or stops using them.
//
// Safety. The tables are held for exclusive use (TTablasRetenidas) from before the first change
// to the end, so no workstation opens one between two steps. Every change of a table is built
// whole on a copy in a work folder inside the company folder and then installed over the held
// table (db::installTable: the old pair or the new one, never a mix), so a failure or a killed
// process leaves each table as it was before or after its step. Every step skips what is done: a
// lines table that already has (or lacks) the fields is left alone, TALLASYC and TRAZABIL get rows
// only for articles that have none, a reduction merges what is already merged into itself, a
// table already gone is not deleted again. Running the same switch again therefore completes one
// that was cut short, and no stock row is ever lost or counted twice.
//
// The caller (the options dialog) asks the user, closes this process's own cursors on these
// tables first (the hold refuses a table this process has open), and ends the program afterwards.
#pragma once

#include "platform/db/layout.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class ExclusiveUse;
}

// Called with the names of the tables ("CONTENI1", ..., "TALLASYC", "TRAZABIL") just before
// TTablasRetenidas takes them: this process's own cursors on them (browse windows, the data
// module, the stock break-down component) must let go first, as the hold refuses a table this
// process has open. The frame sets it; returns the previous hook. None: nothing is closed.
using TSoltarTablasTyC = std::function<void(const QStringList &nombres)>;
TSoltarTablasTyC FijarSoltarTablasTyC(TSoltarTablasTyC soltar);

// The lines tables of the company and its stock tables, held for exclusive use.
class TTablasRetenidas {
public:
    // Holds CONTENI1, CONTENI2, ... (while the next one exists) and TALLASYC and TRAZABIL when
    // present, in the company folder carpeta, once the hook above has let them go. Throws EQuantoria with "Para llevar a cabo la
    // reestructuración es preciso que los ficheros no estén abiertos en otra aplicación o en otro
    // ordenador." when any of them is open elsewhere (or by a cursor of this process); whatever
    // was taken is released then. Other engine errors pass as db::EngineError.
    explicit TTablasRetenidas(const QString &carpeta);
    // Releases every table and removes the work folder.
    ~TTablasRetenidas();
    TTablasRetenidas(const TTablasRetenidas &) = delete;
    TTablasRetenidas &operator=(const TTablasRetenidas &) = delete;

    const QString &Carpeta() const { return carpeta_; }
    // The lines tables held ("CONTENI1", ...).
    const QStringList &Lineas() const { return lineas_; }
    // Whether the table (upper case, no extension) is held.
    bool Retenida(const QString &nombre) const;
    // Takes a table that has just been created. Throws as the constructor.
    void Retener(const QString &nombre);

    // The fields and tags of a held table.
    db::TableLayout Estructura(const QString &nombre) const;
    // A fresh copy of the held table (its live rows, its tags) made in the work folder under
    // nombreCopia; returns the work folder. The copy is an ordinary table nobody else sees.
    QString Copiar(const QString &nombre, const QString &nombreCopia);
    // An empty table in the work folder with the held table's fields and tags.
    QString CrearVacia(const QString &nombre, const QString &nombreCopia);
    // Replaces the held table with the complete table nombreCopia of the work folder (and its
    // index), together or not at all, then holds the new one; the copy is removed.
    void Instalar(const QString &nombre, const QString &nombreCopia);
    // Deletes the held table and its index.
    void Borrar(const QString &nombre);

    // The work folder (made on first use).
    QString CarpetaTrabajo();

private:
    void Tomar(const QString &nombre);
    QString RutaTrabajo(const QString &nombreCopia) const;

    QString carpeta_;
    QString trabajo_;
    QStringList lineas_;
    QMap<QString, std::shared_ptr<db::ExclusiveUse>> usos_;
};

// ---- The five switches ----

// Every lines table gets CTC (AgregarCampoCTC); TALLASYC is created from its template when
// missing, and each article of ARTICULO without a row there gets one: CTC its code blank-padded
// to 14 and "###########", STOCK and STOCKMIN its own.
void CrearTallasYColores(TTablasRetenidas &tablas);
// Every lines table that has CTC loses it; TALLASYC is deleted.
void QuitarTallasYColores(TTablasRetenidas &tablas);
// TALLASYC rebuilt with the positions primera..ultima (1-based, of the 25-character CTC) of every
// longer-than-article key turned into "#", rows that thus share a key merged, their STOCK and
// STOCKMIN added (null values count for nothing). Positions 15-18 drop the sizes, 19-25 the
// colours. Nothing happens without TALLASYC.
void ReducirTallasYColores(TTablasRetenidas &tablas, int primera, int ultima);
// Every lines table gets LOTE and CADUCIDAD (AgregarCamposLote); TRAZABIL is created from its
// template when missing, and each article without a row there gets one: its CODIGO, LOTE
// "AA-0000", CADUCIDAD 01/01/1000 and its STOCK.
void CrearTrazabilidad(TTablasRetenidas &tablas);
// Every lines table that has LOTE loses LOTE and CADUCIDAD; TRAZABIL is deleted.
void QuitarTrazabilidad(TTablasRetenidas &tablas);

// ---- The whole switch ----

// The switches as they were (the company options) and as the user leaves them.
struct TCambioTallas {
    bool tallasAntes = false, coloresAntes = false, trazabilidadAntes = false;
    bool tallas = false, colores = false, trazabilidad = false;

    bool CambianTallas() const { return tallas != tallasAntes; }
    bool CambianColores() const { return colores != coloresAntes; }
    bool CambiaTrazabilidad() const { return trazabilidad != trazabilidadAntes; }
    bool Cambia() const { return CambianTallas() || CambianColores() || CambiaTrazabilidad(); }
};

// The question asked before a change of sizes or colours (empty when neither changes) and before
// a change of batches (empty when it does not change), in the mark-up of MensajeHTML.
QString PreguntaTallasYColores(const TCambioTallas &cambio);
QString PreguntaTrazabilidad(const TCambioTallas &cambio);

// Runs the switches the change needs, in order: sizes and colours (create when neither was in
// use, remove when neither will be, otherwise reduce the size or the colour part that stops),
// then batches (remove or create). Then the company options UsarTallas, UsarColores,
// UsarTallasOColores and UsarTrazabilidad take the new values and, on the server, Empresa.ini is
// written at once. Throws what the steps throw; the options are then left as they were, and
// running the same change again completes it.
void EjecutarCambioTallas(TTablasRetenidas &tablas, const TCambioTallas &cambio);
