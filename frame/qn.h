// TVQN: Quantoria's main window.
//
// The MDI frame that holds every browse window, the main menu (frame/mapamenu.h: every option of
// the suite), the two toolbars "Herramientas" and "Ficheros" with their layout in the program INI
// (frame/bandas.h), the tabs of the open company's activities, and what every other window relies
// on: "Repetir la última opción" (F3), the relay of the series and format notifications (signals
// of the application object, core/aplicacion.h), the switch of the current activity, the clipboard
// commands on the active browse window (frame/operacionesficheros.h), the option windows kept
// until the program ends, and the saving of the settings when it closes. Closing it ends the
// program. Everything runs on the GUI thread.
//
// An item whose window or action nobody registered (frame/lanzadores.h) stays visible and
// disabled. Items of the companies' data are enabled once the first company of the run has been
// opened (PrimeraEmpresaAbierta).
#pragma once

#include "core/colores.h"
#include "frame/bandas.h"
#include "frame/lanzadores.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMdiArea;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class TOperacionesFicheros;

class TVQN : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: builds the menus, toolbars and tabs, publishes itself as the program's main
    // window (VentanaPrincipal), installs its hooks (Empresa.ini's AjustarMenus, the VAT
    // settlement's caption), applies the workstation options (OpcionesDM.AplicarOpciones) and
    // loads the toolbar layout from the program INI (FicheroIni). Made disabled; the start-up
    // enables it.
    explicit TVQN(QWidget *parent = nullptr);
    ~TVQN() override;

    // The main window of the program; nullptr before it is made.
    static TVQN *VQN();

    // ---- Parts other units use ----
    QAction *Opcion(const QString &nombre) const; // a menu item by object name; nullptr if none
    QMenu *Menu(const QString &nombre) const; // a menu or submenu by object name
    QMenu *MenuExtras() const { return Menu(QStringLiteral("Extras1")); }
    QMdiArea *AreaMdi() const { return mdi_; }
    QToolBar *BarraDeHerramientas() const { return herramientas_; }
    QToolBar *BarraDeFicheros() const { return ficheros_; }
    // The main toolbar's buttons 0..5 ("Listados" ... "Configurar"), its "Repetir" button and the
    // files toolbar's buttons 0..11 ("Empresas" ... "Bienes de inversión").
    QToolButton *BotonHerramientas(int indice) const { return botones_.value(indice); }
    QToolButton *BotonRepetir() const { return repetir_; }
    QToolButton *BotonFichero(int indice) const { return botonesFicheros_.value(indice); }
    QTabBar *Actividades() const { return pestanas_; }
    QMenu *PopupSello() const { return popupSello_; }
    // The active MDI child when it is a browse window; nullptr otherwise.
    TOperacionesFicheros *FicheroActivo() const;

    // ---- Repetition of the last option ----

    // Remembers the item (nothing for none): the caption of "&Repetir la última opción" and the
    // hint of the "Repetir" button name it as " (menu / item)", both enabled.
    void PonerRepeticion(QAction *item);
    // Forgets it: caption "&Repetir la última opción", hint "Repetir", both disabled.
    void QuitarRepeticion();
    QAction *Repeticion() const { return repeticion_; }
    // Runs the remembered item when it is still enabled; otherwise forgets it.
    void Repetir();
    // Records the article-listing item of the page (0 price lists, 1 stock, 2 inventory).
    void RepetirEnArticulos(int pagina);

    // Shows modally the option window kept in the variable, making it first (owned by this
    // window, kept until the program ends) when the variable is empty; then records the sender
    // when it is a menu item, else shows "El llamador no es TMenuItem".
    void AbrirDialogo(QPointer<QDialog> &variable, const TFabricaDialogo &fabrica, QObject *sender);
    // The same for a browse that opens an item's option window with choices filled in: the window
    // kept for the item (made first, as the menu makes it, when there is none) gets `preparar`,
    // shows modally, and the item becomes the last option. False, with nothing shown, when the
    // item has no window registered.
    bool AbrirDialogoPreparado(const QString &item, const std::function<void(QDialog *)> &preparar);

    // ---- Company and activity ----

    // Enables, once, the items and file buttons of the companies' data (the first company of the
    // run was opened).
    void PrimeraEmpresaAbierta();
    // The open company is under the equivalence-surcharge regime: its VAT settlement and register
    // books return are disabled.
    void FijarEmpresaEnRE(bool enRE);
    // One tab and one "&Ventana" item per activity of the open company; the current activity
    // (ActividadActual) selected. An empty list removes them.
    void ConstruirActividades(const QStringList &nombres);
    // Switches the current activity (0..2): nothing when it is current already; otherwise the
    // printers store their formats (formats per activity), the new activity's missing tables are
    // made (asking first), the option windows are emptied and the series blanked, the browse
    // windows follow, and the printers announce their formats. Failures propagate.
    void CambiarActividad(int indice);
    // Empties the open conversion and receipts windows (their Vaciar()) and blanks the series.
    void VaciarDialogos();
    // The label dialogs made so far ("EtiCorN1", "EtiArt1") and the receipts window ("ListRec1"):
    // their lists emptied (Limpiar()),
    // and their format choices stored with the formats freed (ReiniciarFormato()). Called at a
    // company opening only: an activity switch keeps the lists.
    void LimpiarEtiquetas();
    void ReiniciarFormatosEtiquetas();
    // Re-points the open browse windows on per-activity tables.
    void ReubicarVentanasActividad();
    // Shows or hides the items that follow the company's options (sizes, colours, batches).
    void AjustarMenus();

    // ---- Notifications ----

    // A document kind's current series changed (EnviarSerie: stored and told to every window).
    void FijarSerie(int tipo, const QString &serie);
    // A document printer's format changed: told to every window (TAplicacion::formatoCambiado).
    void AvisarFormato(int impresor);

    // ---- Menus and toolbars ----

    // Enables, disables, shows and hides the items by their rules; run whenever a menu opens.
    void ActualizarMenus();
    // "&Cortar" and "C&opiar" enabled with an active browse window whose table is not empty,
    // "&Pegar" with text on the clipboard.
    void RevisaPortapapeles();
    // Looks for the accounting program Sumavel (registry value "Directorio" of its key); shows
    // its item when the program is there.
    void BuscarSumavel();
    const QString &RutaSumavel() const { return rutaSumavel_; }

    // The toolbar layout as it stands; and toggling the captions and the background picture.
    TDisposicionBandas Disposicion() const;
    void Etiquetas1Click();
    void Dibujodefondo1Click();
    // The pop-up menu of the toolbars: "Etiquetas", "Dibujo de fondo", then one item per band.
    QMenu *createPopupMenu() override;

    // The backup program started with "h" (hacer) or "r" to restore, after asking; on the server
    // only. Closes this window when it started.
    void CopiaDeSeguridad(bool hacer);

protected:
    // FormClose: the company settings stored (server only), the browse windows kept visible
    // forgotten when a company is open (they write themselves again as they close), the toolbar
    // layout written into the program INI, every MDI child closed from the last to the first, and
    // the pending e-mail offered when so configured.
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CrearMenus();
    void CrearBarras();
    void AplicarDisposicion(const TDisposicionBandas &disposicion);
    void AplicarEtiquetas();
    void AplicarFondo();
    void AlPulsarOpcion(QAction *item);
    void Editar1Click();
    void OriCopDupClick(int sello);
    void AcercaDe();
    void OrganizarIconos();
    void SeleccionarActividad(int indice);
    bool Habilitada(const QString &nombre) const;

    QMdiArea *mdi_ = nullptr;
    QToolBar *herramientas_ = nullptr;
    QToolBar *ficheros_ = nullptr;
    QList<QToolButton *> botones_;
    QToolButton *repetir_ = nullptr;
    QAction *accionCorreo_ = nullptr; // the toolbar's place of the e-mail button
    QList<QToolButton *> botonesFicheros_;
    QTabBar *pestanas_ = nullptr;
    QMenu *popupSello_ = nullptr;
    QHash<QString, QAction *> opciones_;
    QHash<QString, QMenu *> menus_;
    QList<QAction *> opcionesActividad_;
    QAction *sumavel_ = nullptr;
    QToolButton *botonSumavel_ = nullptr;
    QPointer<QAction> repeticion_;
    QHash<QString, QPointer<QDialog>> dialogos_;
    QString rutaSumavel_;
    QString programaCopias_;
    bool etiquetas_ = false;
    bool dibujoDeFondo_ = true;
    bool empresaAbierta_ = false;
    bool empresaEnRE_ = false;
    bool hayImpresora_ = false;
    QList<QToolBar *> orden_; // the bands in their order
    QHash<QString, int> anchos_; // band widths kept as saved while Qt lays the bands out
};

// The background of a hint over a control (not the status bar's): the colour of euros $00DDDDFF
// when its text contains "Ptas", else of pesetas $00DDFFDD when it contains "Euros", else
// nullopt (the hint's own colour).
std::optional<TColor> ColorSugerencia(const QString &texto);
