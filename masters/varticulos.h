// Unit VArticulos: TVArticulos, "Artículos", the browse window of ARTICULO.DBF, and the search
// over each article's batches.
//
// The articles list of the main menu and the window the lookups open to pick an article
// (registered for arArticulos, core/ventanasfichero.h, and by class name). Its first search edit
// finds by code as typed (article codes are never filled with zeros), its second by description;
// both move on their tags as the user types, so a catalogue of any size opens and searches at
// once. A code read by a bar-code scanner into the code edit (CodigoDeLectura) finds its article,
// and the Tab the scanner sends after it is dropped. Its editor is TEdArt.
//
// The listings and statistics of articles (main-toolbar buttons 0 and 4, the pop-up's
// "Listado..." and "Estadística...", drops on those buttons) belong to their dialogs, which
// install themselves (ListadoArticulos); an item whose dialog is not installed stays visible and
// disabled. A copied article carries its stock break-down
// ("TYC" or "TRZ" lines after the record's own, LineasPortapapeles); a pasted one gets the next
// article code and its editor shows that break-down, stored with the new article on Aceptar.
//
// Everything runs on the GUI thread.
#pragma once

#include "core/ventanasfichero.h"
#include "frame/tipofichero.h"

#include "platform/db/table.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TEdArt;

// The article code a text typed into the code edit stands for when it is taken as a scanned bar
// code: 12 or 13 characters, all digits, the first "0"; the leading zeros removed (one character
// always stays) and then the last character, the check digit ("0000000012347" gives "1234").
// Empty when the text is not taken as a scan.
QString CodigoDeLectura(const QString &texto);

// The search over the batches of each article, for the search dialog: without batches in use it
// answers false and opens nothing. Iniciar opens TRAZABIL by its CODIGO tag, Terminar closes it
// (also the destructor, so a stopped search leaves nothing open). Coincide finds the article's
// batches by a key search and tests the texts of LOTE, CADUCIDAD and STOCK, each folded with
// NormalizarBusqueda: without the wildcard flag a field matches when it contains the (folded)
// text, with it when CoincideComodin accepts it against the pattern. Throws db::EngineError when
// the table cannot be opened or read.
class TBuscarEnLotes {
public:
    ~TBuscarEnLotes() { Terminar(); }
    void Iniciar();
    void Terminar() { trazabil_.reset(); }
    bool Coincide(const QString &codigo, const QString &texto, const QString &patron, bool comodin);
    // The protocol of the search dialog's extra search: "INI" before a search (Iniciar), "FIN"
    // after it, also when it was stopped (Terminar), otherwise the record's key with the folded
    // text, the pattern and the flag (Coincide). Answers false to "INI" and "FIN".
    bool operator()(const QString &clave, const QString &texto, const QString &patron,
                    bool comodin);

private:
    std::unique_ptr<db::Table> trazabil_;
};

// "Estadística..." and main-toolbar button 4 (also a row dropped on it): the article statistics
// dialog on an article's code, once the listings install it (empty until then: disabled).
void FijarEstadisticaArticulos(std::function<void(const QString &codigo)> abrir);

class TVArticulos : public TFicheros {
    Q_OBJECT
public:
    // Opens "articulo.dbf" of DirDatos and makes its editor. Throws EFinPrograma as
    // TFicheros::AbrirTabla does.
    explicit TVArticulos(QWidget *propietario);
    ~TVArticulos() override;

    TEdArt *EdArt;
    QAction *Listado1, *Estadistica1;
    TBuscarEnLotes BuscarEnLotes;

    // The code edit after the base's search: a text taken as a scan (CodigoDeLectura) of an
    // article that exists, while the current article's code differs from the text, becomes that
    // code (the browse moves to it) and is selected. A scan that matches no article leaves the
    // text and the base's nearest match as they are.
    void Edit1Change();

    // ---- Main-toolbar buttons ----
    // Button 0 opens the article listings; a row dropped on it and the pop-up's "Listado..."
    // open them with the active page's ranges filled from the current article. Button 4 (and a
    // row dropped on it, and "Estadística...") opens the article statistics on the current
    // article.
    void BotonPrincipal(int indice) override;
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    void SoltarEnBoton(const QMimeData *datos, int indice) override;
    // The time of the key that completed the last scan taken; a Tab key event up to the reader's
    // time per character (OpcionesDM.TiempoPorCaracterLector) after it is dropped.
    bool TabDeLector(const QKeyEvent *tecla) const;

    // The base's, then "Listado..." enabled with records and an installed listings dialog, and
    // "Estadística..." only with an installed statistics dialog.
    void MenuPopup() override;

protected:
    void DefinirColumnas() override;
    // The current article's break-down lines after the record's (none without sizes, colours or
    // batches in use).
    void AgregarLineasCopia(QStringList &lineas) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    quint64 instanteTecla_ = 0; // of the last key typed into the code edit
    quint64 instanteLectura_ = 0; // of the key that completed the last scan taken
    bool lectura_ = false;
};

// The article listings dialog, installed by the listings: shows it for the window, its ranges
// filled from the window's current article when desdeArticulo. Empty: not installed.
using TListadoArticulos = std::function<void(TVArticulos &ventana, bool desdeArticulo)>;
TListadoArticulos &ListadoArticulos();

// The one articles window; nullptr when it is closed.
TVArticulos *VentanaArticulos();

// Registers the articles window: the main menu's "Articulos1", the class by name, and the
// lookups of arArticulos.
void RegistrarArticulos();
