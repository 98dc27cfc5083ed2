// Unit TipoFichero: TFicheros, the base of every browse window (companies, masters, documents,
// capital goods, bank accounts), and the registry of the open ones.
//
// A browse window shows one table in a grid (THintDBGrid over the engine's table model: a table of
// any size opens and scrolls at once), is found by two search edits that move the table with a
// nearest-key search on the active tag as the user types, and drives one record editor (TVEditor,
// frame/editor.h) that it creates once and owns. There is at most one window per class, at most 30
// classes open at once (AbrirVentanaFichero). Each window remembers its layout per workstation in
// the program INI (CargarPerfil, GuardarPerfil; the format is frame/perfilfichero.h).
//
// A window is a plain widget. As a list window it lives in an MDI sub-window of the main window
// (CambiaFormStyle(TEstiloFichero::HijaMdi)); for a modal pick a caller takes it out of the MDI
// area (CambiaFormStyle(TEstiloFichero::Normal)), puts it in a modal dialog of its own (reparent)
// and ends the pick on the signal resultadoModal (Selección: mrOk; Escape: mrCancel);
// CambiaFormStyle(HijaMdi) puts it back in the MDI area, and Mostrar shows it there again.
//
// Descendant constructor contract, in this order:
//   1. Run this constructor with the owner.
//   2. Name the table: Tabla.setDatabaseName(DirDatos, or DirRed for the companies browse) and
//      Tabla.setTableName("agente.dbf" or a per-activity name).
//   3. Set the texts of the search bands (TextoBanda), CampoBusqueda1 and CampoBusqueda2,
//      TipoBusqueda of the edits, and Edit2's drop field.
//   4. Set Global, BotonesPrincipales and, where needed, ModoPegar and TipoDocumento.
//   5. Call AbrirTabla() (it calls DefinirColumnas, which every descendant supplies).
//   6. Add its own grid-menu items (NuevaOpcion) and set AlActivar, AlDesactivar, BusquedaExtra.
//   7. Create its record editor with itself as owner and call AsignarEditor.
//   8. Call CambiaFormStyle(TEstiloFichero::HijaMdi).
//
// Failures: the table that cannot be opened ends the program (IniciarTabla says how);
// everything else a user command meets is shown through MostrarFallo at the command and leaves
// the window as it was. Everything runs on the GUI thread.
#pragma once

#include "core/ayudateclado.h"
#include "core/ventanasfichero.h"
#include "frame/editor.h"
#include "frame/operacionesficheros.h"
#include "platform/db/table.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPainter;
class QToolBar;
class QToolButton;
class TBarraBandas;
class TBarraDeEstado;
class TDragEdit;
class THintStringGrid;
class THintDBGrid;
class TPerfilFichero;

namespace db {
class DataSource;
}

// Kinds of search of the two search edits.
enum TTipoBusqueda : int { tbTexto = 0, tbCodigo = 1, tbFecha = 2, tbNumero = 3 };

enum class TEstiloFichero { HijaMdi, Normal };

// One field of the window's table as the grid shows it: the order of the list is the order of the
// columns; hidden fields keep their place in it.
struct TCampoRejilla {
    QString Campo; // the field's name as the table gives it
    QString Titulo; // the column's title
    int Tipo = 0; // the drawing kind (the field's "tag")
    int Ancho = 64; // the column's width in pixels
    bool Visible = true;
    QColor ColorTitulo; // invalid: the header's own
};

class TFicheros : public QWidget,
                  public TFicheroDeEditor,
                  public TOperacionesFicheros,
                  public TAyudaFicheros,
                  public TVentanaElegir {
    Q_OBJECT
public:
    // The base constructor: the form with its band bar (navigator, operations, the two search
    // edits), the grid, the status bar and the grid menu. The owner is the main window (or none).
    explicit TFicheros(QWidget *propietario);
    // Saves the layout under the open company's code (when it was loaded), and leaves the
    // registry of open windows.
    ~TFicheros() override;

    // ---- State ----

    db::Table Tabla; // the window's table
    TVEditor *Editor = nullptr; // linked with AsignarEditor; owned by the window
    std::function<void()> AlActivar, AlDesactivar; // run at the end of activation, deactivation
    // The extra match of the search over all fields (the search dialog's hook for document
    // contents): called with the record's key (CampoBusqueda1's text), the folded text, the
    // pattern and whether wildcards are on; true when the record matches. Also called once with
    // the key "INI" before a scan and once with "FIN" after it (the rest empty and false).
    std::function<bool(const QString &clave, const QString &texto, const QString &patron,
                       bool comodines)>
        BusquedaExtra;
    std::array<int, 2> TipoBusqueda{tbTexto, tbTexto}; // of Edit1 and Edit2
    bool PerfilPendiente = true; // the saved layout was not loaded yet
    QString SeccionPerfil; // the caption when the layout was last loaded: its INI section
    QComboBox *ComboSerie = nullptr; // the series combo of a document browse
    QString CampoBusqueda1, CampoBusqueda2; // the tags (and fields) the search edits search
    int ColumnaBusqueda1 = -1, ColumnaBusqueda2 = -1; // their grid columns; -1: not shown
    bool SiempreVisible = false; // "Ventana siempre visible"
    bool Global = false; // the table lives in the data root (the companies browse)
    int ModoPegar = 0; // key of a pasted record: 0 a new one, 2 the pasted one
    quint8 BotonesPrincipales = 0; // bit i: main-toolbar button i enabled while active
    int TipoDocumento = -1; // 0..5 for a document browse
    TModalResult ModalResult = mrNone;

    // ---- Components ----

    TBarraBandas *CoolBar1;
    QWidget *Navegador; // first, prior, next, last, refresh
    QToolBar *Operaciones;
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5;
    QLineEdit *Edit1;
    TDragEdit *Edit2;
    QFrame *Panel2;
    THintDBGrid *DBGrid1;
    TBarraDeEstado *BarraDeEstado1;
    db::DataSource *DataSource1;
    QMenu *PopupMenu1; // the grid menu
    QAction *Siemprevisible1, *Cuentaregistros1, *Insertar1, *Modificar1, *Borrar1, *Buscar1,
        *Seleccionar1;
    QMenu *PopupMenu2; // the band menu
    QAction *Etiquetas1, *Siemprevisible2;

    // ---- Opening ----

    // Opens the table when it is closed: IniciarTabla, the index of CampoBusqueda1, the search
    // edits' maximum lengths from the search fields' sizes, and the saved layout the first time.
    // Throws EFinPrograma as IniciarTabla does.
    void AbrirTabla();
    // Opens the table: a damaged index is rebuilt (RegenerarMDX) and the table opened again;
    // then DefinirColumnas and ActualizaBotones. Throws EFinPrograma (the program must end) with
    // "Ha sido imposible abrir «file» (pruebe a optimizar)..." quoting the engine's message when
    // the table cannot be opened, and with an empty message when the index could not be rebuilt
    // (RegenerarMDX has said why).
    void IniciarTabla();
    // Links window and editor both ways; nothing when already linked.
    void AsignarEditor(TVEditor *editor);

    // ---- Columns ----

    // Sets the field's title and drawing kind and its width by kind (2, 20: display width + 6
    // characters; 6: 3; 13: 25; 14: 12; 23: 7); returns it for further changes. Throws
    // db::EngineError FieldNotFound for a field the table lacks.
    TCampoRejilla &DefinirCampo(const QString &campo, const QString &titulo, int tipo);
    // The fields in column order (hidden ones included), and the grid made from them again.
    QList<TCampoRejilla> &Campos() { return campos_; }
    const QList<TCampoRejilla> &Campos() const { return campos_; }
    void AplicarCampos();
    // The field shown in a grid column; empty out of range. And the column of a field, -1 if not
    // shown.
    QString CampoDeColumna(int columna) const;
    int ColumnaDeCampo(const QString &campo) const;
    // Lays the columns out again after an option they depend on changed (a tax name in a title):
    // DefinirColumnas runs again for their titles, kinds and shown fields, while the order and
    // widths the user gave them and their title colours stay, and the table stays on its record.
    // Nothing while the table is closed.
    void RedefinirColumnas();

    // ---- Showing ----

    // Restores a minimised window, shows it, brings it to the front and focuses a search edit.
    void Mostrar();
    // Focuses Edit1, else Edit2, else the grid, unless an edit has the focus already.
    void EnfocarBusqueda();
    // MDI child inside the main window's MDI area, or a plain widget of its own (a modal pick);
    // then ActualizaBotones.
    void CambiaFormStyle(TEstiloFichero estilo);
    bool EsHijaMdi() const { return estilo_ == TEstiloFichero::HijaMdi; }
    // The MDI sub-window holding the window; nullptr outside the MDI area.
    QMdiSubWindow *SubVentana() const;
    void DejaEnBlanco(); // empties both search edits
    // Adds an item (caption, tag as the action's data, handler) to the menu, or to the end of
    // the grid menu; returns it.
    QAction *NuevaOpcion(const QString &titulo, int tag, QMenu *menu,
                         std::function<void()> alPulsar);
    // The text of a search band: 2 for Edit1, 3 for Edit2.
    void TextoBanda(int banda, const QString &texto);
    // Puts a calendar button beside the band's search edit (the browses keyed by date); the
    // button stays disabled until the calendar quick button exists.
    QToolButton *AgregarBotonFecha(int banda);
    // Enables the six main-toolbar buttons by BotonesPrincipales (MDI child only).
    void HabilitarBarraPrincipal();
    // Runs the main window's clipboard check.
    void ActualizaMenuEditar();

    // ---- Operations (buttons, grid menu, keys, main window) ----

    virtual void Insertar();
    virtual void Modificar();
    virtual void Borrar();
    virtual void Buscar();
    virtual void Seleccionar();
    // The grid's double-click action: the first enabled of Selección, Modificar, Insertar.
    void DobleClic();
    // "Cuenta registros": the count in an information box.
    void CuentaRegistros();
    // Refreshes the table's view (Ctrl+A, activation).
    void Actualizar();
    virtual void Activada();
    virtual void Desactivada();
    // Enables the pop-up items as the toolbar is enabled; descendants extend it.
    virtual void MenuPopup();

    // ---- Keys and search ----

    // The key of the search edit (1 or 2) for its text: text, code and number kinds a text, the
    // date kind a date; invalid when nothing is to be searched (an empty text, no date).
    QVariant ClaveBusqueda(int edit, const QString &texto) const;
    // Moves the table to the nearest record at or after the key of the edit's text, on the
    // current index.
    void BuscarIncremental(int edit);
    // Whether the edit's kind takes the character.
    bool AceptaCaracter(int edit, QChar c) const;
    // Entering a search edit: its index active, its column's title navy and the other's black,
    // the other edit emptied.
    void EntrarEdit(int edit);
    // The key routing and key commands; true when the key was used.
    bool FormKeyPress(QKeyEvent *evento);
    bool FormKeyDown(QKeyEvent *evento);

    // ---- Layout ----

    // Loads the layout from the program INI (section: the caption) and goes to the record saved
    // for the open company.
    void CargarPerfil();
    // Saves the layout, the last record under the company's section; nothing before the layout
    // was loaded once. False (after an error box) when the INI cannot be written.
    bool GuardarPerfil(const QString &empresa);
    // The layout as it stands, and applying one (without the last record).
    TPerfilFichero PerfilActual() const;
    void AplicarPerfil(const TPerfilFichero &perfil);
    // Toggles the labels of the operations toolbar.
    void Etiquetas1Click();
    // Shows or hides the band named by the band menu's item (the series band asks first).
    void QuitarBanda(const QString &nombre);

    // ---- Company and activity ----

    // The company changed: layout saved under the previous one, tables re-pointed, layout
    // loaded again, a search edit focused. Throws EFinPrograma when the table cannot be opened.
    virtual void CambioDeEmpresa(const QString &anterior);
    // Re-points the table and the editor's tables at DirDatos and the current activity (only
    // the per-activity ones when soloActividad).
    void ReubicarTablas(bool soloActividad);

    // ---- Clipboard (frame/portapapeles.h) ----

    // The lines of the current record as Copiar puts them: EURO first, then every field that is
    // shown or has a non-zero drawing kind, then AgregarLineasCopia's.
    QStringList LineasCopia();
    // Appends the lines of the document of that key (its letter and NUMERO) to the clipboard's
    // text, from the current activity's lines table. Throws db::EngineError when it cannot be read.
    void CopiarContenido(const QString &clave);
    // Fills a document editor's lines grid from the clipboard's "CONTENIDO=" lines: the grid is cut
    // to its title row, one row per line with its items in columns 1, 2, ... while the grid has
    // them (the rest of the row emptied; column 0 untouched), one empty row when there is none;
    // the first row fixed and the current cell at row 1, column 1. The grid's signals are held
    // meanwhile.
    static void PegarContenido(THintStringGrid *rejilla);

    // ---- Modal pick, drag and wheel ----

    // TVentanaElegir: takes the window out of the MDI area into a modal dialog, shows the search
    // band of the edit (1 Edit1, 2 Edit2) when hidden, types the text into it (the incremental
    // search runs), and waits for Selección, double click or Enter (true) or Escape (false). Then
    // Relegar. The caller reads the chosen record from Tabla.
    bool ElegirRegistro(int edit, const QString &texto) override;
    // Puts the window back in the MDI area behind the other windows and activates the main window.
    void Relegar() override;
    // Whether a drag of these data comes from this window's grid (a row of it).
    bool ArrastreDeRejilla(const QMimeData *datos) const;

    // ---- Series of a document browse ----

    // Makes the window a document browse of the kind 0..5: the series combo in its own band
    // ("Serie") before the search edits, and the kind's current series applied at once.
    void UsarSeries(int tipo);
    // The combo's list: the general series, the distinct series of the table, "nueva serie..."
    // (disabled while no dialog to ask for a series is installed); the current one stays
    // selected.
    void ListarSeries();
    // The user chose an item: a series is announced for the kind (EnviarSerie), which every
    // browse of the kind applies. "nueva serie...": the installed dialog asks for a series; the
    // new one, or on cancel the filter's series, is announced once control is back in the event
    // loop, so the combo shows the new series in place of "nueva serie..." or the previous again.
    void SerieElegida();
    // Asks for a new series over the window; false when cancelled. The documents unit installs
    // its dialog (TVNueSer); returns the previous one.
    using TPedirSerie = std::function<bool(QWidget *propietario, QString &serie)>;
    static TPedirSerie FijarPedirSerie(TPedirSerie pedir);
    // The kind's current series changed: the combo shows it and the table is filtered on it (the
    // search dialog forgets the window); the combo is light red off the general series.
    void AplicarSerie(int tipo);
    // The series combo's colour off the general series.
    static inline const QColor ColorSerie = QColor(0xFF, 0xAA, 0xAA);
    static inline const QString TextoNuevaSerie = QStringLiteral("nueva serie...");

    // ---- Drawing hook ----

    // Drawing of cells of kind 15 after their text.
    virtual void DibujaCeldaEspecial(QPainter &lienzo, const QRect &celda, const QString &texto);
    // True while the table's display updates are stopped (a close and reopen): no cell drawn.
    bool DibujoSuspendido = false;

    // ---- TFicheroDeEditor, TAyudaFicheros ----

    db::Table &TablaFichero() override { return Tabla; }
    bool ModificarHabilitado() const override;
    bool BorrarHabilitado() const override;
    bool SeleccionHabilitada() const override;
    void ActualizaBotones() override;
    void Activar() override;

    // ---- TOperacionesFicheros ----

    // Every window with main-toolbar buttons supplies its own; the base does nothing.
    void BotonPrincipal(int indice) override;
    // A row of this window's grid may drop on any main-toolbar button (descendants refuse some);
    // the drop runs BotonPrincipal with the button's index.
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    void SoltarEnBoton(const QMimeData *datos, int indice) override;
    // A record may be copied from an open table; pasted where the window has an editor, except in
    // the companies browse (Global), whose editor makes a company folder of its own.
    bool PuedeCopiar() const override;
    bool PuedePegar() const override;
    // Puts the current record on the clipboard as text (frame/portapapeles.h): its lines, then
    // those of AgregarLineasCopia, replacing the clipboard's text. Nothing on an empty table.
    void Copiar() override;
    // Appends a new record to the editor's table from the clipboard's lines (PegarLineas): in a
    // document browse the series filter is copied to it first (CopiarFiltro); with ModoPegar 0
    // its key is SiguienteCodigo of that table (with the series for a document table), computed
    // before the append; with 2 the pasted key stays. Without abrirEditor the record is left in
    // insert state. With it the editor is shown modally on it (its Pegado flag set meanwhile) and
    // on OK the browse goes to the new record; then ActualizaBotones. A value a field cannot take
    // stops the paste with the engine's error and the new record is dropped (a record left new
    // would be stored by the table's next move). Throws ESerieAgotada (already shown) when no key
    // is left.
    void Pegar(bool abrirEditor) override;
    // Borrar(true) is the delete view; Borrar(false) deletes the current record through its
    // editor without showing it.
    void Borrar(bool preguntar) override;
    bool TablaVacia() const override;
    QMenu *MenuContextual() const override { return PopupMenu1; }
    void ReubicarActividad() override;

signals:
    // A modal pick ends (Selección: mrOk; Escape: mrCancel).
    void resultadoModal(int resultado);

protected:
    // Labels, widths, kinds and visibility of the fields (DefinirCampo); run at every open.
    virtual void DefinirColumnas() = 0;
    // The place for lines a descendant copies besides the record's (the break-down of an article,
    // the lines of a document): appended after them. The base adds none.
    virtual void AgregarLineasCopia(QStringList &lineas);

    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    friend bool AbrirVentanaFicheroDe(const QMetaObject &, QPointer<TFicheros> &,
                                      const std::function<TFicheros *(QWidget *)> &);
    void CrearCampos();
    void Ejecutar(const std::function<void()> &accion);
    void VigilarTeclas(QWidget *raiz);
    void SaltoDeGrupo(bool adelante);
    int FilasVisibles() const;
    void PonerColorTitulo(int columna, const QColor &color);
    bool EsEditBusqueda(QWidget *w) const;
    int NumeroEdit(QWidget *w) const;
    QLineEdit *EditNumero(int edit) const;

    class Oyente;
    Oyente *oyente_ = nullptr;
    QList<TCampoRejilla> campos_;
    TEstiloFichero estilo_ = TEstiloFichero::Normal;
    void PrepararArrastre();
    bool FiltroArrastreYRueda(QObject *objeto, QEvent *evento);
    void ConectarSeries();
    void AplicarFiltroSerie(const QString &serie);

    const QMetaObject *clase_ = nullptr; // the registered class, while registered
    QPointer<QWidget> dueno_; // the owner, given back after a modal pick
    bool eligiendo_ = false; // a modal pick is under way
    bool ruedaReenviada_ = false; // a wheel turn on its way to the grid
    bool activa_ = false;
    bool etiquetas_ = true;
    bool cerrando_ = false;
};

// ---- Registry of open browse windows ----

inline constexpr int MaximoVentanasFichero = 30;
inline const QString TextoDemasiadasVentanas =
    QStringLiteral("Para abrir más ventanas tendrá que cerrar alguna.");

// Opens or brings forward the one window of the class: when the class is not registered, with 30
// classes open the error box TextoDemasiadasVentanas is shown and nothing else happens; otherwise
// crear makes it (owner: the main window), it goes into ventana and the class is registered. Then
// the window in ventana is shown (Mostrar). The hourglass is up meanwhile. A window that cannot
// open its table ends the program (the message shown, then TerminarPrograma). Returns whether
// ventana holds the open window.
bool AbrirVentanaFicheroDe(const QMetaObject &clase, QPointer<TFicheros> &ventana,
                           const std::function<TFicheros *(QWidget *propietario)> &crear);
template <class T>
T *AbrirVentanaFichero(QPointer<T> &ventana)
{
    QPointer<TFicheros> v = ventana.data();
    AbrirVentanaFicheroDe(T::staticMetaObject, v, [](QWidget *p) { return new T(p); });
    ventana = qobject_cast<T *>(v.data());
    return ventana.data();
}
// Takes the class out of the registry, the later ones moving down (a window's destruction).
void OlvidarVentanaFichero(const QMetaObject &clase);
// Position 1..30 of the class in the registry; 0 when no window of it is open.
int VentanaFicheroAbierta(const QMetaObject &clase);
// The registered classes in the order of opening, and their windows.
QList<const QMetaObject *> VentanasFichero();
QList<TFicheros *> VentanasFicheroAbiertas();

// ---- The one registry of browse classes ----
//
// Browse classes by class name, so that a caller that knows a class only by its name (an extra
// module asking for a picker) can open its window and pick from it; and, for the classes that pick
// a record of a lookup file, the same registration serves the lookups of the core
// (RegistrarVentanaFichero, core/ventanasfichero.h). Each browse unit registers its class with its
// program-wide window variable, once, at start-up:
//     RegistrarClaseFichero(VClientes, arClientes);   // a class that picks for a lookup file
//     RegistrarClaseFichero(VBancos);                  // a class known by name only
// Registering a name again replaces its opener.
using TAbridorFichero = std::function<TFicheros *()>;
void RegistrarClaseFichero(const QString &nombre, TAbridorFichero abrir);
template <class T>
void RegistrarClaseFichero(QPointer<T> &variable)
{
    RegistrarClaseFichero(QString::fromLatin1(T::staticMetaObject.className()),
                          [&variable]() -> TFicheros * { return AbrirVentanaFichero(variable); });
}
template <class T>
void RegistrarClaseFichero(QPointer<T> &variable, TArchivo archivo)
{
    RegistrarClaseFichero(variable);
    RegistrarVentanaFichero(
        archivo, {[&variable]() -> TVentanaElegir * { return AbrirVentanaFichero(variable); },
                  [&variable]() -> TVentanaElegir * { return variable.data(); }});
}
// Opens (or brings forward) the window of the class of that name (exact name); nullptr when no
// class of that name is registered or its window could not be opened.
TFicheros *AbrirVentanaFicheroPorNombre(const QString &nombre);

// A pick by class name: the edit (1 code, 2 name) and the value typed first give the chosen
// record's field of that edit, or nothing when the user chose none.
using TSelectorFichero = std::function<std::optional<QString>(int edicion, const QString &valor)>;
// Picks through the class of that name: its own selector when one was registered for it
// (RegistrarSelectorFichero, frame/extras.h), otherwise its window (opened or brought forward)
// runs ElegirRegistro and the chosen record's CampoBusqueda1 (edit 1) or CampoBusqueda2 (edit 2)
// is the answer, without trailing blanks. Nothing for a name nobody registered, a window that
// could not be opened, or no choice.
std::optional<QString> ElegirDeFicheroPorNombre(const QString &clase, int edicion,
                                                const QString &valor);
// Replaces the pick of a class name by a selector of its own (empty: back to the window's pick).
void RegistrarSelectorClase(const QString &clase, TSelectorFichero selector);

// The open company changed from `anterior`: every open browse window but the companies browse
// (Global) follows it (CambioDeEmpresa). A window whose table cannot be opened in the new company
// ends the program (its message, then TerminarPrograma); any other failure is shown and the other
// windows still follow.
void CambiarEmpresaVentanas(const QString &anterior);

// ---- The end of the program after a failure it cannot go on from ----

// Ends the program cleanly: by default the main window is closed (saving what it saves) and the
// event loop left with code 1, from the next turn of the event loop. Tests replace it.
void TerminarPrograma();
using TFinPrograma = std::function<void()>;
TFinPrograma FijarTerminarPrograma(TFinPrograma fin);

// The search over all fields of a window's table (the search dialog installs it; returns the
// previous one). Without one the windows' "B&uscar" stays disabled.
using TBuscarEnFichero = std::function<void(TFicheros &ventana)>;
TBuscarEnFichero FijarBuscarEnFichero(TBuscarEnFichero buscar);

// The texts of the open failure and of the record count.
QString TextoImposibleAbrir(const QString &tabla, const QString &error);
QString TextoCuentaRegistros(bool documentos, quint32 cuenta);

// Installs what the frame gives other units: the opener of browse windows by number
// (AbrirVentanaPorNumero through the launchers of the file items) and the reopening of the views
// of a table (ReabrirVistasTabla). The main window calls it when it is made.
void InstalarFicheros();
