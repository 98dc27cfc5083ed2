/*
 * Turns the libraries of a folder into menu options and runs them on request. TExtras scans the
 * folder, makes a TDatosExtra for each library and builds menu items from its option records; a
 * click comes back to EjecutarOpcion or MostrarAyuda. Calls into a module pass through
 * LlamarModulo, which swaps a module's exception for one of the program's. Running an option also
 * hands over a context filled at that moment, with pointers to the service functions defined here.
 * Text crosses the border as short strings. The date picker and the desktop opener are replaceable
 * slots shared by the whole program.
 */
#include "frame/extras.h"

#include "core/calendario.h"
#include "core/claves.h"
#include "core/cursorespera.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/cierretablas.h"
#include "frame/qn.h"

#include "platform/text/codepage.h"
#include "platform/text/numformat.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTabBar>
#include <QUrl>

#include <dlfcn.h>

#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

const QString PaginaExtras = QStringLiteral("https://www.verozera.es/extras.php");

namespace {

const QString kWeb = QStringLiteral("www.verozera.es");
constexpr int kCampoRuta = 256;

// Set by the constructor of TExtras and cleared by its destructor, which does so only if the
// pointer is still its own: a second manager made meanwhile keeps its place.
TExtras *instancia = nullptr;

// The program's own date picker, under the control.
std::optional<QDate> CalendarioPorOmision(QWidget *control, const QDate &inicial)
{
    TVCalendario calendario(control ? control->window() : nullptr);
    calendario.FijarFecha(inicial);
    if (control)
        SituarDesplegable(&calendario, control, control->rect());
    if (calendario.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendario.Fecha();
}

// The slot is a local static, so it already holds the default picker at its first use, whatever
// the order in which the program's globals are built. FijarSelectorFecha changes it through the
// reference.
TSelectorFecha &SelectorFecha()
{
    static TSelectorFecha selector = CalendarioPorOmision;
    return selector;
}

TAbridorEscritorio &Abridor()
{
    static TAbridorEscritorio abridor = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    return abridor;
}

// ---- The host services, with the records' C calling convention ----

uint8_t ServicioElegirDeFicheroImpl(const uint8_t *clase, uint8_t edicion, uint8_t *valor,
                                    int32_t maximo)
{
    try {
        if (maximo < 0)
            return 0;
        // The edit's present text goes in as the value to start from. On a cancelled pick, an
        // unregistered class or an exception the result is 0 and valor is left as it was.
        const std::optional<QString> elegido =
            ElegirDeFicheroPorNombre(LeerCadenaCorta(clase), edicion, LeerCadenaCorta(valor));
        if (!elegido)
            return 0;
        // maximo counts text bytes, while EscribirCadenaCorta wants the whole field with its
        // length byte, hence the + 1. With maximo 20 the field is 21 bytes and the text is cut to
        // 20; the limit of 255 is the largest length one byte can hold. The module's buffer must
        // therefore have maximo + 1 bytes.
        EscribirCadenaCorta(valor, qMin(maximo, 255) + 1, *elegido);
        return 1;
    } catch (...) {
        // The module gets no exception of the program's: the pick failed.
        return 0;
    }
}

void ServicioElegirFechaImpl(void *control)
{
    auto *widget = static_cast<QWidget *>(control);
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (!edit)
        return;
    if (edit->focusPolicy() != Qt::NoFocus && edit->isEnabled())
        edit->setFocus();
    const QString texto = edit->text().trimmed();
    // Today is the starting date unless the edit holds text that reads as a valid date, so an
    // empty or half-typed edit still opens the picker.
    QDate inicial = Hoy();
    if (!texto.isEmpty()) {
        const QDate leida = TextoAFecha(NormalizarFecha(texto, false));
        if (leida.isValid())
            inicial = leida;
    }
    // On Cancel the picker returns nothing and the edit keeps its text, even when that text was
    // not a valid date.
    if (const std::optional<QDate> f = SelectorFecha()(edit, inicial))
        edit->setText(FechaATexto(*f));
    edit->setFocus();
}

void ServicioCerrarTablasImpl(const uint8_t *nombres, int32_t ultimo)
{
    // ultimo is the index of the last name, not a count: names lie one after another in fields of
    // 256 bytes, so ultimo 2 reads those at offsets 0, 256 and 512. With -1 or a null array the
    // list stays empty and is passed on like that.
    QStringList lista;
    for (int32_t i = 0; nombres && i <= ultimo; ++i)
        lista.append(LeerCadenaCorta(nombres + qsizetype(i) * kCampoRuta));
    CerrarTablasPrograma(lista);
}

void ServicioReabrirTablasImpl() { ReabrirTablasPrograma(); }

QString MensajeDe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        // Read as UTF-8 to match LlamarModulo, which writes the message with toStdString; accents
        // survive the trip through both functions. The message may be empty, and EjecutarOpcion
        // allows for that.
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Excepción desconocida.");
    }
}

// A Qt key of a VCL-style shortcut: virtual key plus Shift, Ctrl and Alt flags.
QKeySequence Atajo(uint16_t valor)
{
    // The low byte is the virtual key and the high bits are the modifiers. For example 0x4041
    // gives key 0x41, the letter A, with flag 0x4000, so Ctrl+A; 0x0071 gives F2.
    const int vk = valor & 0xFF;
    int tecla = 0;
    // Qt's codes for digits and capital letters equal their ASCII codes, as the virtual keys do,
    // so these pass unchanged. The function keys and the numeric pad need the shifts below: 0x62
    // becomes Key_2. Other keys, and 0 for no shortcut, give an empty sequence.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        tecla = vk;
    else if (vk >= 0x70 && vk <= 0x87)
        tecla = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69)
        tecla = Qt::Key_0 + (vk - 0x60);
    else if (vk == 0x2D)
        tecla = Qt::Key_Insert;
    else if (vk == 0x2E)
        tecla = Qt::Key_Delete;
    else
        return {};
    int mods = 0;
    if (valor & 0x2000)
        mods |= Qt::SHIFT;
    if (valor & 0x4000)
        mods |= Qt::CTRL;
    if (valor & 0x8000)
        mods |= Qt::ALT;
    return QKeySequence(tecla | mods);
}

// Runs a call into a module. An exception the module throws is turned into one of the program's
// with its message before the library may be unloaded (its own exception objects and their code
// must not outlive the library).
template <typename F>
void LlamarModulo(F llamada)
{
    QString error;
    try {
        llamada();
        return;
    } catch (...) {
        error = MensajeDe(std::current_exception());
    }
    // Thrown after the handler has ended, because the module's exception object is destroyed only
    // there. Callers can then unload the library while this new exception is still on its way. The
    // original type is lost; only the message goes on.
    throw std::runtime_error(error.toStdString());
}

} // namespace

// ---- Short strings ----

void EscribirCadenaCorta(uint8_t *campo, int tamano, const QString &texto)
{
    // The cut counts bytes after the conversion, and in Windows-1252 each character is one byte.
    // tamano must not exceed 256, or the length would not fit in the first byte; it must be at
    // least 1, since that byte is written even for an empty text. No terminating zero is added.
    const QByteArray bytes =
        text::fromUnicode(texto, text::CodePage::Windows1252).left(qMax(0, tamano - 1));
    campo[0] = uint8_t(bytes.size());
    std::memcpy(campo + 1, bytes.constData(), size_t(bytes.size()));
}

QString LeerCadenaCorta(const uint8_t *campo)
{
    // Trusts the length byte: the field must really hold that many bytes after it, up to 255.
    return text::toUnicode(
        QByteArrayView(reinterpret_cast<const char *>(campo + 1), qsizetype(campo[0])),
        text::CodePage::Windows1252);
}

// ---- Options and modules ----

TOpcionExtra::TOpcionExtra()
{
    std::memset(&Registro, 0, sizeof Registro);
    // The record points back to its object, so an option must stay at one address. That is why
    // TDatosExtra keeps its options as pointers rather than by value.
    Registro.Tipo = this;
    Registro.Clase = 0;
    Registro.Atajo = 0;
    Registro.Padre = -1;
}

TDatosExtra::TDatosExtra(const QString &ruta, QWidget *principal)
        : ruta_(ruta), principal_(principal)
{
    std::memset(&Registro, 0, sizeof Registro);
    Registro.Tipo = this;
    Registro.Residente = 0;
    Registro.NumeroOpciones = 0;
    // -1 means no automatic option, since 0 is the index of a real one. The module can overwrite
    // these presets when it describes itself below.
    Registro.OpcionAutomatica = -1;
    Registro.Cargada = 0;
    Registro.FalloCarga = 0;
    Registro.Opciones = &Opciones;
    EscribirCadenaCorta(Registro.Ruta, sizeof Registro.Ruta, ruta);
    // A library that does not load is no exception: the object is left complete with FalloCarga
    // set and no options, and TExtras drops it.
    if (!Cargar()) {
        Registro.FalloCarga = 1;
        return;
    }
    try {
        LlamarModulo([this] {
            RegistroDatosExtra *datos = &Registro;
            reinterpret_cast<FuncionInfoModuloExtra>(Registro.DirInfoModulo)(principal_, &datos);
        });
        // NumeroOpciones is read after InfoModuloExtra has run, as that call is where the module
        // can set it. This order must stay: the module describes itself first, then each option by
        // index.
        for (int i = 0; i < Registro.NumeroOpciones; ++i) {
            auto *opcion = new TOpcionExtra;
            // Added to the list before the module is asked about it, so that the handler below
            // also deletes an option whose description failed.
            Opciones.append(opcion);
            opcion->Registro.Indice = i;
            LlamarModulo([this, i, opcion] {
                RegistroOpcionExtra *r = &opcion->Registro;
                reinterpret_cast<FuncionInfoOpcionExtra>(Registro.DirInfoOpcion)(i, &r);
            });
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the options and
        // the library are released here. Unloading before the rethrow is possible because
        // LlamarModulo has already replaced the module's exception.
        qDeleteAll(Opciones);
        Descargar();
        throw;
    }
    if (!Registro.Residente)
        Descargar();
}

TDatosExtra::~TDatosExtra()
{
    qDeleteAll(Opciones);
    Descargar();
}

bool TDatosExtra::Cargar()
{
    if (Registro.Cargada)
        return true;
    // The loader hands back a library still mapped under the same path even when its file is
    // gone; a module whose file is no longer there cannot be loaded again.
    if (!QFileInfo::exists(ruta_))
        return false;
    // RTLD_NOW resolves the functions at load time, so a library with an unresolved one fails here
    // and not in the middle of an option. RTLD_LOCAL keeps its symbols to itself, which matters
    // because every module exports the same three names.
    void *manejador = dlopen(QFile::encodeName(ruta_).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!manejador)
        return false;
    Registro.Manejador = manejador;
    // Must be set before Enlazar: Descargar does nothing while Cargada is 0, and the library would
    // stay mapped if an entry point were lacking.
    Registro.Cargada = 1;
    if (!Enlazar()) {
        Descargar();
        return false;
    }
    return true;
}

bool TDatosExtra::Enlazar()
{
    void *info = dlsym(Registro.Manejador, "InfoOpcionExtra");
    void *modulo = dlsym(Registro.Manejador, "InfoModuloExtra");
    void *ejecutar = dlsym(Registro.Manejador, "EjecutarOpcionExtra");
    // The addresses are stored only when all three are found, so the record never mixes entries of
    // a new load with those of an earlier one.
    if (!info || !modulo || !ejecutar)
        return false;
    Registro.DirInfoOpcion = info;
    Registro.DirInfoModulo = modulo;
    Registro.DirEjecutarOpcion = ejecutar;
    return true;
}

void TDatosExtra::Descargar()
{
    // Makes repeated calls harmless: the destructor and the failure paths call this without
    // knowing whether the library is still loaded.
    if (!Registro.Cargada)
        return;
    dlclose(Registro.Manejador);
    Registro.Manejador = nullptr;
    Registro.Cargada = 0;
}

void TDatosExtra::Llamar(int indice)
{
    // The library must already be loaded, as the entry address is used unchecked. The context
    // lives on the stack, so the module may use it only during the call; it is filled anew each
    // time and so reflects the company open at that moment.
    RegistroContextoExtra contexto;
    LlenarContextoExtra(contexto);
    LlamarModulo([&] {
        reinterpret_cast<FuncionEjecutarOpcionExtra>(Registro.DirEjecutarOpcion)(
            indice, &contexto, Registro.RutaEjecucion);
    });
}

void TDatosExtra::EjecutarOpcion(TOpcionExtra *opcion)
{
    // An empty text stands for success all through this method, which is why an exception without
    // a message gets a text of its own.
    QString error;
    if (!Cargar()) {
        error = QStringLiteral("No se puede cargar la biblioteca del módulo.");
    } else {
        try {
            Llamar(opcion->Registro.Indice);
        } catch (...) {
            error = MensajeDe(std::current_exception());
            if (error.isEmpty())
                error = QStringLiteral("Excepción desconocida.");
        }
    }
    // The library is unloaded before the box opens, so it is not kept mapped while the user reads;
    // the message is already a string of the program's own.
    if (!Registro.Residente)
        Descargar();
    if (!error.isEmpty())
        MensajeHTML(TextoErrorEjecucion(Nombre(), ruta_, opcion->Titulo(), error), mtError, {mbOK});
}

void TDatosExtra::EjecutarAutomatica()
{
    if (Registro.OpcionAutomatica == -1)
        return;
    // A non-resident module was unloaded at the end of its constructor, so this usually loads it a
    // second time. A failure is thrown, not shown as in EjecutarOpcion, and the constructor of
    // TExtras reports it.
    if (!Cargar())
        throw std::runtime_error(
            QStringLiteral("No se puede cargar la biblioteca del módulo.").toStdString());
    try {
        Llamar(Registro.OpcionAutomatica);
    } catch (...) {
        if (!Registro.Residente)
            Descargar();
        throw;
    }
    if (!Registro.Residente)
        Descargar();
}

void TDatosExtra::MostrarAyuda()
{
    const QFileInfo biblioteca(ruta_);
    // completeBaseName removes only the last suffix: "modulo.v2.so" looks for "modulo.v2.pdf". The
    // folder is scanned because a file system may distinguish letter case; if several names match,
    // the last one listed is opened.
    const QString base = biblioteca.completeBaseName() + QStringLiteral(".pdf");
    QString ayuda;
    for (const QFileInfo &f : biblioteca.dir().entryInfoList(QDir::Files))
        if (f.fileName().compare(base, Qt::CaseInsensitive) == 0)
            ayuda = f.absoluteFilePath();
    if (ayuda.isEmpty()) {
        MostrarError(TextoAyudaNoEncontrada(Nombre()));
        return;
    }
    Abridor()(QUrl::fromLocalFile(ayuda));
}

QString TextoErrorInicio(const QString &modulo, const QString &fichero, const QString &error)
{
    // The module's name may be empty: that happens when it fails while describing itself, before
    // it is in the list. The file then tells which one it was.
    return text::format(QStringLiteral("Error al iniciar un módulo extra:<br><br><c maroon>Módulo:"
                                       "</c> %s<br><c maroon>Fichero:</c> %s<br><c maroon>Error:"
                                       "</c> %s"),
                        {modulo, fichero, error});
}

QString TextoErrorEjecucion(const QString &modulo, const QString &fichero, const QString &opcion,
                            const QString &error)
{
    return text::format(
        QStringLiteral("Error al ejecutar un módulo extra:<br><br><c maroon>Módulo:</c> %s<br><c "
                       "maroon>Fichero:</c> %s<br><c maroon>Opción:</c> %s<br><c maroon>Error:"
                       "</c> %s"),
        {modulo, fichero, opcion, error});
}

QString TextoAyudaNoEncontrada(const QString &modulo)
{
    return text::format(QStringLiteral("No se puede encontrar la ayuda del módulo \"%s\"."),
                        {modulo});
}

// ---- The manager ----

TExtras::TExtras(QWidget *principal, QMenu *menuExtras, std::optional<QString> carpeta)
        : principal_(principal), menu_(menuExtras)
{
    // Set before the loading, so that Instancia() already answers while automatic options run.
    instancia = this;
    // An absent carpeta and an empty one differ: absent asks for the registered folder, empty
    // means no search at all.
    const QString directorio = carpeta ? *carpeta : DirectorioRegistrado(ClaveExtras);
    std::optional<TCursorEspera> espera(std::in_place);
    QString ruta;
    TDatosExtra *modulo = nullptr;
    try {
        // No registered folder: no search (never the current folder).
        if (!directorio.isEmpty()) {
            // Sorting by name fixes the order of the menus and of the automatic options from one
            // start to the next.
            const QFileInfoList ficheros =
                QDir(directorio).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
            for (const QFileInfo &f : ficheros) {
                ruta = f.absoluteFilePath();
                // Cleared before the next module is built. If that constructor throws, the handler
                // must not find the previous module here and blame it for the error.
                modulo = nullptr;
                auto nuevo = std::make_unique<TDatosExtra>(ruta, principal_);
                modulo = nuevo.get();
                if (nuevo->Registro.FalloCarga || !nuevo->Registro.Activo)
                    continue;
                // The list takes ownership before the menu is made, because the menu items keep
                // plain pointers to the module. From here on an error can also show its name.
                modulos_.append(nuevo.release());
                CrearMenuModulo(modulo);
                // Must come before the automatic option, since Llamar passes this path to the
                // module.
                EscribirCadenaCorta(modulo->Registro.RutaEjecucion, kCampoRuta, ruta);
                modulo->EjecutarAutomatica();
            }
        }
    } catch (...) {
        const QString error = MensajeDe(std::current_exception());
        // The closing items are added on this path too, so the user can still list the modules
        // that did load. The return below keeps them from being added twice.
        CompletarMenu();
        espera.reset(); // the hourglass goes before the box
        MensajeHTML(
            TextoErrorInicio(modulos_.contains(modulo) ? modulo->Nombre() : QString(), ruta, error),
            mtError, {mbOK});
        return;
    }
    CompletarMenu();
}

TExtras::~TExtras()
{
    // The menu items hold plain pointers to these modules. Their connections use this manager as
    // context, so Qt removes them when the manager is destroyed.
    qDeleteAll(modulos_);
    if (instancia == this)
        instancia = nullptr;
}

TExtras *TExtras::Instancia() { return instancia; }

void TExtras::CrearMenuModulo(TDatosExtra *modulo)
{
    if (!menu_)
        return;
    QMenu *raiz = menu_->addMenu(modulo->Nombre());
    const QList<TOpcionExtra *> &opciones = modulo->Opciones;
    // An option named as parent by a later option becomes a plain submenu.
    QList<bool> esPadre(opciones.size(), false);
    // Two passes, because an option must be known as a parent before its item is made. With
    // parents -1, 0, 0 and 5, option 0 becomes a submenu holding 1 and 2, while option 3 goes to
    // the module's root: a parent must have a lower index than its child, or its submenu would not
    // exist yet.
    for (qsizetype i = 0; i < opciones.size(); ++i) {
        const int p = opciones[i]->Registro.Padre;
        if (p >= 0 && p < i)
            esPadre[p] = true;
    }
    QList<QMenu *> submenus(opciones.size(), nullptr);
    for (qsizetype i = 0; i < opciones.size(); ++i) {
        TOpcionExtra *o = opciones[i];
        const int p = o->Registro.Padre;
        QMenu *dentro = p >= 0 && p < i && submenus[p] ? submenus[p] : raiz;
        QAction *item;
        if (esPadre[i]) {
            submenus[i] = dentro->addMenu(o->Titulo());
            item = submenus[i]->menuAction();
        } else {
            item = dentro->addAction(o->Titulo());
            item->setShortcut(Atajo(o->Registro.Atajo));
            // Class 0 runs the option; any other class opens the help. An option that became a
            // submenu gets neither action nor shortcut.
            if (o->Registro.Clase == 0)
                connect(item, &QAction::triggered, this,
                        [modulo, o] { modulo->EjecutarOpcion(o); });
            else
                connect(item, &QAction::triggered, this, [modulo] { modulo->MostrarAyuda(); });
            // Class 1 stays enabled without a company, and so do submenus; the other items wait in
            // deEmpresa_ for HabilitarOpcionesEmpresa.
            if (modulo->Registro.NecesitaEmpresa && o->Registro.Clase != 1) {
                item->setEnabled(false);
                deEmpresa_.append(item);
            }
        }
        o->Registro.Item = item;
    }
}

void TExtras::CompletarMenu()
{
    if (!menu_)
        return;
    QAction *web;
    if (!modulos_.isEmpty()) {
        menu_->addSeparator();
        QAction *lista = menu_->addAction(QStringLiteral("Módulos extra instalados..."));
        connect(lista, &QAction::triggered, this, [this] { ListarModulos(); });
        web = menu_->addAction(QStringLiteral("Otros módulos extra..."));
    } else {
        web = menu_->addAction(QStringLiteral("Información sobre módulos extra..."));
    }
    connect(web, &QAction::triggered, this, [this] { InformacionWeb(); });
    // Done even with no modules, as the menu then still offers the item about the web page.
    menu_->menuAction()->setVisible(true);
}

QString TExtras::TextoListaModulos() const
{
    QString texto = QStringLiteral("Módulos extra instalados:<br><br>");
    for (const TDatosExtra *m : modulos_)
        texto = text::format(QStringLiteral("%s* <b>%s</b>  (%s - versión %s)<br>"),
                             {texto, m->Nombre(),
                              NormalizarBusqueda(QFileInfo(m->Ruta()).fileName()), m->Version()});
    return texto;
}

void TExtras::ListarModulos() { MensajeHTML(TextoListaModulos(), mtInformation, {mbOK}); }

void TExtras::InformacionWeb()
{
    if (Confirmar(QStringLiteral("¿Desea conectar con ") + kWeb +
                  QStringLiteral(" para obtener información sobre los módulos extra?")))
        Abridor()(QUrl(PaginaExtras));
}

void TExtras::HabilitarOpcionesEmpresa()
{
    // The list is not emptied, so a second call just enables the same items again.
    for (QAction *a : deEmpresa_)
        a->setEnabled(true);
}

// ---- The context ----

void LlenarContextoExtra(RegistroContextoExtra &c)
{
    // Clears the whole record first, so bytes after each short text are zero and the module sees
    // no leftovers of the stack.
    std::memset(&c, 0, sizeof c);
    TVQN *qn = TVQN::VQN();
    // Converted to QWidget before it is stored, so the record carries the address of that base. It
    // may be null, and the tab lookup below checks for it.
    c.VentanaPrincipal = static_cast<QWidget *>(qn);
    EscribirCadenaCorta(c.DirLocal, sizeof c.DirLocal, DirLocal);
    EscribirCadenaCorta(c.DirRed, sizeof c.DirRed, DirRed);
    EscribirCadenaCorta(c.DirDatos, sizeof c.DirDatos, DirDatos);
    EscribirCadenaCorta(c.FicheroIni, sizeof c.FicheroIni, FicheroIni);
    EscribirCadenaCorta(c.EmpresaCodigo, sizeof c.EmpresaCodigo, EmpresaCodigo);
    EscribirCadenaCorta(c.EmpresaNombre, sizeof c.EmpresaNombre, EmpresaNombre);
    c.ActividadActual = ActividadActual;
    EscribirCadenaCorta(c.Producto, sizeof c.Producto, NombreProducto);
    c.Servidor = EsServidor() ? 'S' : 'P';
    c.ElegirDeFichero = ServicioElegirDeFicheroImpl;
    c.ElegirFecha = ServicioElegirFechaImpl;
    c.CerrarTablas = ServicioCerrarTablasImpl;
    c.ReabrirTablas = ServicioReabrirTablasImpl;
    QString actividad;
    // currentIndex is -1 when the bar has no tab selected; the module then gets an empty activity
    // text.
    if (qn && qn->Actividades() && qn->Actividades()->currentIndex() >= 0)
        actividad = qn->Actividades()->tabText(qn->Actividades()->currentIndex());
    EscribirCadenaCorta(c.Actividad, sizeof c.Actividad, actividad);
    c.VentanaActiva = HandleVentanaActiva();
}

// ---- Registries ----

void RegistrarSelectorFichero(const QString &clase, TSelectorFichero selector)
{
    RegistrarSelectorClase(clase, std::move(selector));
}

TSelectorFecha FijarSelectorFecha(TSelectorFecha selector)
{
    TSelectorFecha antes = std::move(SelectorFecha());
    // An empty selector restores the default, so the slot is never left empty and
    // ServicioElegirFechaImpl can call it unchecked. Passing back the returned value undoes the
    // change.
    SelectorFecha() = selector ? std::move(selector) : CalendarioPorOmision;
    return antes;
}

TAbridorEscritorio FijarAbridorEscritorio(TAbridorEscritorio abridor)
{
    TAbridorEscritorio antes = std::move(Abridor());
    // As with the date picker, an empty opener brings back the desktop's, so callers need no
    // check.
    Abridor() = abridor ? std::move(abridor)
                        : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return antes;
}
