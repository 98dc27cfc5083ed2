/*
 * A visual editor for print formats of documents and labels: a dialog holds the format being
 * edited and the tabs with its properties, and a drawing sheet shows the bands and their objects
 * to scale. Mouse and key actions on the sheet become calls on the dialog, which checks them,
 * keeps an undo copy, changes the format and refreshes both sides. A refresh runs a list of loader
 * functions under a flag that keeps the widgets' own signals from writing back. Abrir must succeed
 * before the dialog runs, since it reads the format and builds the widgets. Saving compares a hash
 * of the file on disk with the one taken earlier, to notice changes made elsewhere.
 */
#include "output/formeditor/maquetor.h"

#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "output/edprocs.h"
#include "output/impresor.h"
#include "platform/report/page.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The sheet's layout in pixels.
constexpr int kReglaArriba = 22;
constexpr int kReglaIzquierda = 34;
constexpr int kTitulo = 18;
constexpr int kSeparacion = 6;
// Scale of a graphic format: an object 30 mm wide is drawn 120 pixels wide.
constexpr double kPixelesMm = 4.0;
// Scale of a text format, whose units are columns and lines: an object of 10 columns by 1 line
// takes 90 by 18 pixels.
constexpr double kPixelesColumna = 9.0;
constexpr double kPixelesLinea = 18.0;
constexpr double kAsa = 7; // the resize handle at an object's bottom-right corner

// The position in this list is the value kept in an object's Tipo, and it is also the number used
// by the toolbar buttons and by the type lists in CrearPestanas. Reordering it would rename
// existing objects; a new kind also needs its own cases where Tipo is tested.
const QStringList &NombresTipo()
{
    static const QStringList nombres = {
        QStringLiteral("Texto"),           QStringLiteral("Dato del sistema"),
        QStringLiteral("Campo"),           QStringLiteral("Imagen"),
        QStringLiteral("Figura"),          QStringLiteral("Campo de línea"),
        QStringLiteral("Código de barras")};
    return nombres;
}

// A label format has one name whatever the index. For documents an index outside 0 to 2 gives an
// empty string instead of reading past the array.
QString NombreBanda(bool etiquetas, int banda)
{
    if (etiquetas)
        return QStringLiteral("Etiqueta");
    static const QString nombres[] = {QStringLiteral("Cabecera"), QStringLiteral("Detalle"),
                                      QStringLiteral("Pie")};
    return banda >= 0 && banda < 3 ? nombres[banda] : QString();
}

// The position is the value stored in Sistema: the combo box writes its index straight into the
// object, and TextoMuestra looks the name up by it. New names can only go at the end without
// changing what saved formats show.
const QStringList &NombresSistema()
{
    static const QStringList nombres = {QStringLiteral("Hora"),
                                        QStringLiteral("Fecha"),
                                        QStringLiteral("Fecha y hora"),
                                        QStringLiteral("Número de página"),
                                        QStringLiteral("Título"),
                                        QStringLiteral("Número de detalles"),
                                        QStringLiteral("Número de detalle")};
    return nombres;
}

// Papel is stored as the index in this list, so a format with Papel 9 shows A4. An entry put in
// the middle would shift the paper of existing formats.
const QStringList &NombresPapel()
{
    static const QStringList nombres = {QStringLiteral("Predeterminado"),
                                        QStringLiteral("Letter"),
                                        QStringLiteral("Letter small"),
                                        QStringLiteral("Tabloid"),
                                        QStringLiteral("Ledger"),
                                        QStringLiteral("Legal"),
                                        QStringLiteral("Statement"),
                                        QStringLiteral("Executive"),
                                        QStringLiteral("A3"),
                                        QStringLiteral("A4"),
                                        QStringLiteral("A4 small"),
                                        QStringLiteral("A5"),
                                        QStringLiteral("B4"),
                                        QStringLiteral("B5"),
                                        QStringLiteral("Folio"),
                                        QStringLiteral("Quarto"),
                                        QStringLiteral("10×14"),
                                        QStringLiteral("11×17"),
                                        QStringLiteral("Note"),
                                        QStringLiteral("Sobre 9"),
                                        QStringLiteral("Sobre 10"),
                                        QStringLiteral("Sobre 11"),
                                        QStringLiteral("Sobre 12"),
                                        QStringLiteral("Sobre 14"),
                                        QStringLiteral("Hoja C"),
                                        QStringLiteral("Hoja D"),
                                        QStringLiteral("Hoja E"),
                                        QStringLiteral("Personalizado")};
    return nombres;
}

// As with the paper names, the index itself is what Origen stores, starting at 0 for the upper
// tray.
const QStringList &NombresOrigen()
{
    static const QStringList nombres = {QStringLiteral("Bandeja superior"),
                                        QStringLiteral("Bandeja inferior"),
                                        QStringLiteral("Bandeja central"),
                                        QStringLiteral("Manual"),
                                        QStringLiteral("Sobre"),
                                        QStringLiteral("Sobre manual"),
                                        QStringLiteral("Automático"),
                                        QStringLiteral("Tractor"),
                                        QStringLiteral("Formato pequeño"),
                                        QStringLiteral("Formato grande"),
                                        QStringLiteral("Gran capacidad"),
                                        QStringLiteral("Casete")};
    return nombres;
}

QComboBox *Lista(const QStringList &elementos, QWidget *padre)
{
    auto *c = new QComboBox(padre);
    c->addItems(elementos);
    return c;
}

// A stored value beyond the range or with more than two decimals is shown clamped or rounded, but
// merely loading it does not alter the format, because the change signal is ignored during a
// refresh.
QDoubleSpinBox *Decimal(QWidget *padre, double maximo = 2000)
{
    auto *s = new QDoubleSpinBox(padre);
    s->setDecimals(2);
    s->setRange(0, maximo);
    s->setSingleStep(0.5);
    return s;
}

QSpinBox *Entero(QWidget *padre, int minimo, int maximo)
{
    auto *s = new QSpinBox(padre);
    s->setRange(minimo, maximo);
    return s;
}

// Snaps to the nearest multiple of the step, halves going away from zero: 12.3 with a step of 5
// gives round(2.46) * 5 = 10, and 12.5 gives 15. A step of zero or less leaves the value as it is,
// which also avoids dividing by zero.
double Redondear(double v, double paso) { return paso > 0 ? std::round(v / paso) * paso : v; }

} // namespace

// ---- ConfiguraFormato ----

bool ConfiguraFormato(QWidget *ventana, QString &fichero, const QString &dirEmpresa,
                      const QString &nombreBase, quint8 flag, const TCatalogo &campos,
                      const std::bitset<256> &habilitados)
{
    // With no path given, the format takes the base name with the .fmt extension in the company's
    // folder. That file need not exist yet: Abrir then starts a new format under that name.
    QString ruta = fichero.trimmed();
    if (ruta.isEmpty())
        ruta = QDir(dirEmpresa).filePath(nombreBase + QStringLiteral(".fmt"));
    // Any flag other than 0 means a label format. Without a parent the dialog hangs from the
    // active window, so that it opens over the window in use.
    TVMaquetor editor(ventana ? ventana : QApplication::activeWindow(), ruta, flag != 0, nombreBase,
                      campos, habilitados);
    if (!editor.Abrir())
        return false;
    // The result of exec is not looked at, because the Guardar button saves without closing the
    // dialog. What counts is whether a save succeeded at some moment, even if later changes were
    // discarded on closing; only then does the caller's path change.
    editor.exec();
    if (editor.Guardado())
        fichero = editor.Fichero();
    return editor.Guardado();
}

// Plugs the editor and the file chooser into the printing services, so that the printing code
// reaches them through function objects instead of calling this module directly.
void InstalarEditorFormatos()
{
    // Starts from the services already in place and replaces just two of them; building an empty
    // set here would drop the others when it is installed.
    TServiciosImpresores s = ServiciosImpresores();
    s.ConfiguraFormato = [](const QString &ruta, const TCatalogo &catalogo,
                            const std::bitset<256> &campos, const QString &documento) {
        QString fichero = ruta;
        // Formats opened through this hook are documents (flag 0), and a missing path is resolved
        // in the data folder with the document's name.
        return ConfiguraFormato(nullptr, fichero, DirDatos, documento, 0, catalogo, campos);
    };
    s.OpenFmtDialog = [](const QString &carpeta, const QString &ruta) {
        QString fichero = ruta;
        // An empty string tells the caller that no file was chosen.
        return OpenFmtDialog(nullptr, carpeta, fichero) ? fichero : QString();
    };
    FijarServiciosImpresores(std::move(s));
}

// ---- TVMaquetor ----

TVMaquetor::TVMaquetor(QWidget *parent, const QString &fichero, bool etiquetas,
                       const QString &nombreBase, const TCatalogo &campos,
                       const std::bitset<256> &habilitados)
        : QDialog(parent), fichero_(fichero), etiquetas_(etiquetas), nombreBase_(nombreBase),
          campos_(campos), habilitados_(habilitados)
{
    setObjectName(QStringLiteral("TVMaquetor"));
    setSizeGripEnabled(true);
    resize(1100, 720);
}

TVMaquetor::~TVMaquetor() = default;

// SHA-256 of the whole file, or an empty array when it can't be opened. An empty file still gives
// a 32-byte hash, so it differs from a missing one, and a file created by someone else in the
// meantime is noticed as well.
QByteArray TVMaquetor::Huella() const
{
    QFile f(fichero_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Loads the format or starts a new one, then builds the window. Call it once, before exec: it
// creates the layout and appends the loaders. A false result means that the error has already been
// shown and no widgets were built.
bool TVMaquetor::Abrir()
{
    const QString existente = LocalizarFichero(fichero_);
    if (existente.isEmpty()) {
        // A new format of the caller's kind, written only when saved.
        formato_ = TFormato();
        formato_.Etiquetas = etiquetas_;
        formato_.Ini.setFileName(fichero_);
        existia_ = false;
    } else {
        fichero_ = existente;
        const TFalloFormato fallo = LeerFormatoFichero(fichero_, etiquetas_, formato_);
        if (fallo != ffNinguno) {
            // The message is shared with printing and ends with a notice that printing was
            // cancelled, which makes no sense here. The cut is by length (22 characters), so it
            // relies on the message ending in exactly that text.
            QString texto = MensajeFalloFormato(fallo, fichero_, nombreBase_);
            texto.chop(QStringLiteral("\r\rImpresión cancelada.").size());
            MostrarError(texto);
            return false;
        }
        existia_ = true;
    }
    // Taken before the user can edit, as the state that Guardar compares with. For a new format it
    // is empty, meaning no file. CrearPestanas must come before Refrescar, which runs the loaders
    // registered there.
    huella_ = Huella();
    CrearPestanas();
    Refrescar();
    return true;
}

// Builds the widgets and ties them to the format. Each bound widget adds a loader to cargas_,
// which copies from the format to the widget, and connects a signal that copies the other way
// through cambiar or cambiarObjeto. A property added here needs both halves: without the loader it
// would not follow undo or a change of selection.
void TVMaquetor::CrearPestanas()
{
    auto *principal = new QVBoxLayout(this);
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraHerramientas"));
    principal->addWidget(barra);
    // One button for each kind of object: the next click on a band places one.
    for (int tipo = 0; tipo < 7; ++tipo) {
        QAction *a = barra->addAction(NombresTipo()[tipo]);
        a->setObjectName(QStringLiteral("Anadir%1").arg(tipo));
        a->setCheckable(true);
        // Makes the buttons exclusive while still letting the active one be switched off. Going
        // from kind 0 to kind 3 unchecks button 0, whose own handler sets the tool to -1, and then
        // the tool becomes 3. The comparison in the other branch keeps a button from clearing a
        // tool that is not its own. The handler uses hoja_, created further down, which is fine
        // because it runs only when a button is toggled.
        connect(a, &QAction::toggled, this, [this, tipo, barra](bool marcado) {
            if (marcado) {
                // Copiar, Borrar and Deshacer share the bar but are not checkable, so they are
                // left out.
                for (QAction *otra : barra->actions())
                    if (otra->isCheckable() &&
                        otra->objectName() != QStringLiteral("Anadir%1").arg(tipo))
                        otra->setChecked(false);
                hoja_->Herramienta = tipo;
            } else if (hoja_->Herramienta == tipo) {
                hoja_->Herramienta = -1;
            }
        });
    }
    barra->addSeparator();
    connect(barra->addAction(QStringLiteral("Copiar")), &QAction::triggered, this,
            &TVMaquetor::CopiarObjeto);
    connect(barra->addAction(QStringLiteral("Borrar")), &QAction::triggered, this,
            &TVMaquetor::BorrarObjeto);
    connect(barra->addAction(QStringLiteral("Deshacer")), &QAction::triggered, this,
            &TVMaquetor::Deshacer);

    auto *division = new QSplitter(this);
    principal->addWidget(division, 1);
    hoja_ = new THojaFormato(this);
    desplazamiento_ = new QScrollArea(division);
    desplazamiento_->setWidget(hoja_);
    // The sheet sets its own size in Actualizar; the scroll area must not stretch it, or the scale
    // and the scroll bars would no longer match the page.
    desplazamiento_->setWidgetResizable(false);
    desplazamiento_->setBackgroundRole(QPalette::Dark);
    division->addWidget(desplazamiento_);
    pestanas_ = new QTabWidget(division);
    pestanas_->setMinimumWidth(330);
    division->addWidget(pestanas_);
    division->setStretchFactor(0, 1);

    auto *botones = new QDialogButtonBox(this);
    auto *guardar = botones->addButton(QStringLiteral("&Guardar"), QDialogButtonBox::AcceptRole);
    auto *guardarComo =
        botones->addButton(QStringLiteral("Guardar &como..."), QDialogButtonBox::ActionRole);
    auto *cerrar = botones->addButton(QStringLiteral("C&errar"), QDialogButtonBox::RejectRole);
    guardar->setObjectName(QStringLiteral("Guardar"));
    guardarComo->setObjectName(QStringLiteral("GuardarComo"));
    cerrar->setObjectName(QStringLiteral("Cerrar"));
    // Nothing is connected to the box's accepted signal, so saving leaves the dialog open and the
    // user can go on editing.
    connect(guardar, &QPushButton::clicked, this, [this] { Guardar(); });
    connect(guardarComo, &QPushButton::clicked, this, [this] {
        const QString ruta = QFileDialog::getSaveFileName(
            this, QStringLiteral("Guardar formato como"), fichero_,
            QStringLiteral("Formatos (*.fmt)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!ruta.isEmpty())
            GuardarComo(ruta);
    });
    connect(cerrar, &QPushButton::clicked, this, &TVMaquetor::reject);
    principal->addWidget(botones);

    // Binders: a widget shows a value of the format and writes it back when the user changes it.
    auto cambiar = [this](auto accion) {
        if (refrescando_)
            return;
        AntesDeCambiar();
        accion(formato_);
        Cambiado();
    };
    auto enteros = [this, cambiar](QSpinBox *w, auto miembro) {
        cargas_.append([this, w, miembro] { w->setValue(formato_.*miembro); });
        connect(w, &QSpinBox::valueChanged, this,
                [cambiar, miembro](int v) { cambiar([&](TFormato &f) { f.*miembro = v; }); });
    };
    auto decimales = [this, cambiar](QDoubleSpinBox *w, auto miembro) {
        cargas_.append([this, w, miembro] { w->setValue(formato_.*miembro); });
        connect(w, &QDoubleSpinBox::valueChanged, this,
                [cambiar, miembro](double v) { cambiar([&](TFormato &f) { f.*miembro = v; }); });
    };
    auto marcas = [this, cambiar](QCheckBox *w, auto miembro) {
        cargas_.append([this, w, miembro] { w->setChecked(formato_.*miembro); });
        connect(w, &QCheckBox::toggled, this,
                [cambiar, miembro](bool v) { cambiar([&](TFormato &f) { f.*miembro = v; }); });
    };
    // For lists whose first entry is not stored as 0, the offset is taken off when loading and
    // added when writing. Color uses 1: a stored 1 selects index 0, Monocromo, and picking index 1
    // stores 2. Index -1, which means no selection, is not written.
    auto listas = [this, cambiar](QComboBox *w, auto miembro, int desplazamiento) {
        cargas_.append([this, w, miembro, desplazamiento] {
            w->setCurrentIndex(formato_.*miembro - desplazamiento);
        });
        connect(w, &QComboBox::currentIndexChanged, this,
                [cambiar, miembro, desplazamiento](int i) {
                    if (i >= 0)
                        cambiar([&](TFormato &f) { f.*miembro = i + desplazamiento; });
                });
    };
    auto nombrar = [](QWidget *w, const char *nombre) {
        w->setObjectName(QString::fromLatin1(nombre));
        return w;
    };

    // Page and printer.
    auto *pagina = new QWidget;
    auto *fp = new QFormLayout(pagina);
    auto *texto = new QCheckBox(QStringLiteral("Formato de &texto (impresora de agujas)"));
    marcas(static_cast<QCheckBox *>(nombrar(texto, "Texto")), &TFormato::Texto);
    fp->addRow(texto);
    auto *impresora = new QComboBox;
    nombrar(impresora, "Impresora");
    // Being editable, it can show a printer named in the format that is not installed on this
    // machine; a fixed list would ignore the unknown name. The blank first entry allows a format
    // with no printer of its own.
    impresora->setEditable(true);
    impresora->addItem(QString());
    impresora->addItems(ImpresorasInstaladas().Nombres);
    cargas_.append([this, impresora] { impresora->setCurrentText(formato_.Impresora); });
    connect(impresora, &QComboBox::currentTextChanged, this,
            [cambiar](const QString &v) { cambiar([&](TFormato &f) { f.Impresora = v; }); });
    fp->addRow(QStringLiteral("&Impresora:"), impresora);
    auto *copias = Entero(nullptr, 0, 255);
    enteros(static_cast<QSpinBox *>(nombrar(copias, "NumCopias")), &TFormato::NumCopias);
    fp->addRow(QStringLiteral("&Copias:"), copias);
    auto *papel = Lista(NombresPapel(), nullptr);
    listas(static_cast<QComboBox *>(nombrar(papel, "Papel")), &TFormato::Papel, 0);
    fp->addRow(QStringLiteral("&Papel:"), papel);
    auto *rollo = new QCheckBox(QStringLiteral("Papel en &rollo (página sin fin)"));
    marcas(static_cast<QCheckBox *>(nombrar(rollo, "Rollo")), &TFormato::Rollo);
    fp->addRow(rollo);
    auto *ancho = Decimal(nullptr, 5000);
    decimales(static_cast<QDoubleSpinBox *>(nombrar(ancho, "PapelAncho")), &TFormato::PapelAncho);
    fp->addRow(QStringLiteral("&Ancho:"), ancho);
    auto *alto = Decimal(nullptr, 100000);
    decimales(static_cast<QDoubleSpinBox *>(nombrar(alto, "PapelAlto")), &TFormato::PapelAlto);
    fp->addRow(QStringLiteral("A&lto:"), alto);
    auto *orientacion = Lista({QStringLiteral("Vertical"), QStringLiteral("Apaisada")}, nullptr);
    listas(static_cast<QComboBox *>(nombrar(orientacion, "Orientacion")), &TFormato::Orientacion,
           0);
    fp->addRow(QStringLiteral("&Orientación:"), orientacion);
    auto *color = Lista({QStringLiteral("Monocromo"), QStringLiteral("Color")}, nullptr);
    listas(static_cast<QComboBox *>(nombrar(color, "Color")), &TFormato::Color, 1);
    fp->addRow(QStringLiteral("Co&lor:"), color);
    auto *calidad = Lista({QStringLiteral("Borrador"), QStringLiteral("Baja"),
                           QStringLiteral("Media"), QStringLiteral("Alta")},
                          nullptr);
    listas(static_cast<QComboBox *>(nombrar(calidad, "Calidad")), &TFormato::Calidad, 0);
    fp->addRow(QStringLiteral("Calida&d:"), calidad);
    auto *origen = Lista(NombresOrigen(), nullptr);
    listas(static_cast<QComboBox *>(nombrar(origen, "Origen")), &TFormato::Origen, 0);
    fp->addRow(QStringLiteral("Ori&gen:"), origen);
    // The names serve twice: as object names and, in lower case, in the labels, so Superior gives
    // "Margen superior:".
    const std::pair<const char *, double TFormato::*> margenes[] = {
        {"Superior", &TFormato::Superior},
        {"Inferior", &TFormato::Inferior},
        {"Izquierdo", &TFormato::Izquierdo},
        {"Derecho", &TFormato::Derecho}};
    for (const auto &[nombre, miembro] : margenes) {
        auto *m = Decimal(nullptr, 1000);
        decimales(static_cast<QDoubleSpinBox *>(nombrar(m, nombre)), miembro);
        fp->addRow(QStringLiteral("Margen %1:").arg(QString::fromLatin1(nombre).toLower()), m);
    }
    pestanas_->addTab(pagina, QStringLiteral("Página"));

    // Text mode.
    auto *textoModo = new QWidget;
    auto *ft = new QFormLayout(textoModo);
    auto *puerto = new QComboBox;
    nombrar(puerto, "Puerto");
    puerto->setEditable(true);
    puerto->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"),
                      QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    cargas_.append([this, puerto] { puerto->setCurrentText(formato_.Puerto); });
    // Just the first four characters are kept, so typing COM1: stores COM1, and the refresh that
    // follows puts the shortened text back in the box.
    connect(puerto, &QComboBox::currentTextChanged, this,
            [cambiar](const QString &v) { cambiar([&](TFormato &f) { f.Puerto = v.left(4); }); });
    ft->addRow(QStringLiteral("P&uerto:"), puerto);
    auto *ilimitado = new QCheckBox(QStringLiteral("Papel &continuo"));
    marcas(static_cast<QCheckBox *>(nombrar(ilimitado, "Ilimitado")), &TFormato::Ilimitado);
    ft->addRow(ilimitado);
    static const char *const comandos[9] = {
        "Fin de página", "Negrita",           "Fin de negrita", "Doble ancho", "Fin de doble ancho",
        "Comprimida",    "Fin de comprimida", "Inicialización", "Otro"};
    for (int i = 0; i < 9; ++i) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("Com%1").arg(i));
        cargas_.append([this, e, i] { e->setText(formato_.Comandos[i]); });
        // Each command is checked as the printer will read it; a wrong one is not taken.
        connect(e, &QLineEdit::editingFinished, this, [this, e, i, cambiar] {
            // editingFinished may also come when the field loses the focus with nothing changed;
            // comparing first avoids an empty undo step.
            if (refrescando_ || e->text() == formato_.Comandos[i])
                return;
            QByteArray bytes;
            if (!LeerComando(e->text(), bytes, 20)) {
                // The stored command goes back into the field and nothing is recorded. The bytes
                // parsed here serve just as the test: the format keeps the command as text.
                e->setText(formato_.Comandos[i]);
                return;
            }
            cambiar([&](TFormato &f) { f.Comandos[i] = e->text(); });
        });
        ft->addRow(QString::fromUtf8(comandos[i]) + u':', e);
    }
    auto *salto = new QCheckBox(QStringLiteral("&Salto de página al final"));
    marcas(static_cast<QCheckBox *>(nombrar(salto, "SaltoPagina")), &TFormato::SaltoPagina);
    ft->addRow(salto);
    auto *blancas = Entero(nullptr, 0, 255);
    enteros(static_cast<QSpinBox *>(nombrar(blancas, "LineasBlanco")), &TFormato::LineasBlanco);
    ft->addRow(QStringLiteral("Líneas en &blanco:"), blancas);
    pestanas_->addTab(textoModo, QStringLiteral("Texto"));

    // Bands and labels.
    auto *bandas = new QWidget;
    auto *fb = new QFormLayout(bandas);
    for (int b = 0; b < NumBandas(); ++b) {
        auto *h = Decimal(nullptr, 1000);
        h->setObjectName(QStringLiteral("Alto%1").arg(b));
        cargas_.append([this, h, b] { h->setValue(formato_.Alto[b]); });
        connect(h, &QDoubleSpinBox::valueChanged, this,
                [cambiar, b](double v) { cambiar([&](TFormato &f) { f.Alto[b] = v; }); });
        fb->addRow(QStringLiteral("Alto de %1:").arg(NombreBanda(etiquetas_, b).toLower()), h);
    }
    // The footer switches make sense only for documents; a label format gets its number of columns
    // and the question about the starting position instead.
    if (!etiquetas_) {
        const std::pair<int, const char *> clases[] = {
            {1, "No imprimir el pie en la primera página"},
            {2, "No imprimir el pie en la última página"},
            {4, "No imprimir el pie en las demás páginas"}};
        for (const auto &[bit, rotulo] : clases) {
            auto *c = new QCheckBox(QString::fromUtf8(rotulo));
            c->setObjectName(QStringLiteral("PagImpresion%1").arg(bit));
            cargas_.append([this, c, bit] { c->setChecked(formato_.PagImpresion & bit); });
            connect(c, &QCheckBox::toggled, this, [cambiar, bit](bool v) {
                cambiar([&](TFormato &f) {
                    // The three boxes share one number, a bit each. With the first page and the
                    // others marked the value is 1 + 4 = 5; marking the last page gives 7, and
                    // clearing the first then leaves 6.
                    f.PagImpresion = v ? (f.PagImpresion | bit) : (f.PagImpresion & ~bit);
                });
            });
            fb->addRow(c);
        }
    } else {
        auto *columnas = Entero(nullptr, 1, 50);
        enteros(static_cast<QSpinBox *>(nombrar(columnas, "NumColumnas")), &TFormato::NumColumnas);
        fb->addRow(QStringLiteral("Co&lumnas de etiquetas:"), columnas);
        auto *preguntar = new QCheckBox(QStringLiteral("&Preguntar fila y columna inicial"));
        marcas(static_cast<QCheckBox *>(nombrar(preguntar, "Preguntar")), &TFormato::Preguntar);
        fb->addRow(preguntar);
    }
    pestanas_->addTab(bandas, QStringLiteral("Bandas"));

    // The selected object.
    pestanaObjeto_ = new QWidget;
    auto *fo = new QFormLayout(pestanaObjeto_);
    // Same path as cambiar, but for the selected object, and ignored when there is none. The
    // object is looked up after the undo copy is made: Qt lists share their data until written to,
    // so a reference taken earlier could end up writing into the copy.
    auto cambiarObjeto = [this](auto accion) {
        if (refrescando_ || seleccionado_ < 0)
            return;
        AntesDeCambiar();
        accion(formato_.Objetos[seleccionado_]);
        Cambiado();
    };
    // Rows shown only for some kinds of object (an empty list: all).
    auto fila = [this, fo](const QString &rotulo, QWidget *w, QList<int> tipos) {
        fo->addRow(rotulo, w);
        cargas_.append([this, fo, w, tipos] {
            const bool ver =
                seleccionado_ >= 0 &&
                (tipos.isEmpty() || tipos.contains(formato_.Objetos[seleccionado_].Tipo));
            fo->setRowVisible(w, ver);
        });
    };
    auto decimalObjeto = [this, cambiarObjeto, fila](const char *nombre, const QString &rotulo,
                                                     double TObjetoFormato::*miembro,
                                                     QList<int> tipos) {
        auto *w = Decimal(nullptr, 5000);
        w->setObjectName(QString::fromLatin1(nombre));
        cargas_.append([this, w, miembro] {
            if (seleccionado_ >= 0)
                w->setValue(formato_.Objetos[seleccionado_].*miembro);
        });
        connect(w, &QDoubleSpinBox::valueChanged, this, [cambiarObjeto, miembro](double v) {
            cambiarObjeto([&](TObjetoFormato &o) { o.*miembro = v; });
        });
        fila(rotulo, w, tipos);
    };
    // Accepts a combo box or a spin box and binds whichever it gets; another widget would get a
    // row but no link to the format. For a combo box the index is the stored value, so the order
    // of its entries must follow the numbers in the file.
    auto enteroObjeto = [this, cambiarObjeto, fila](QWidget *w, const QString &rotulo,
                                                    int TObjetoFormato::*miembro,
                                                    QList<int> tipos) {
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            cargas_.append([this, c, miembro] {
                if (seleccionado_ >= 0)
                    c->setCurrentIndex(formato_.Objetos[seleccionado_].*miembro);
            });
            connect(c, &QComboBox::currentIndexChanged, this, [cambiarObjeto, miembro](int v) {
                if (v >= 0)
                    cambiarObjeto([&](TObjetoFormato &o) { o.*miembro = v; });
            });
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            cargas_.append([this, s, miembro] {
                if (seleccionado_ >= 0)
                    s->setValue(formato_.Objetos[seleccionado_].*miembro);
            });
            connect(s, &QSpinBox::valueChanged, this, [cambiarObjeto, miembro](int v) {
                cambiarObjeto([&](TObjetoFormato &o) { o.*miembro = v; });
            });
        }
        fila(rotulo, w, tipos);
    };
    auto marcaObjeto = [this, cambiarObjeto, fila](const char *nombre, const QString &rotulo,
                                                   bool TObjetoFormato::*miembro,
                                                   QList<int> tipos) {
        auto *c = new QCheckBox(rotulo);
        c->setObjectName(QString::fromLatin1(nombre));
        cargas_.append([this, c, miembro] {
            if (seleccionado_ >= 0)
                c->setChecked(formato_.Objetos[seleccionado_].*miembro);
        });
        connect(c, &QCheckBox::toggled, this, [cambiarObjeto, miembro](bool v) {
            cambiarObjeto([&](TObjetoFormato &o) { o.*miembro = v; });
        });
        fila(QString(), c, tipos);
        return c;
    };
    auto colorObjeto = [this, cambiarObjeto, fila](const char *nombre, const QString &rotulo,
                                                   quint32 TObjetoFormato::*miembro,
                                                   QList<int> tipos) {
        auto *b = new QPushButton;
        b->setObjectName(QString::fromLatin1(nombre));
        cargas_.append([this, b, miembro] {
            if (seleccionado_ >= 0)
                b->setStyleSheet(
                    QStringLiteral("background-color: %1")
                        .arg(ColorWindows(formato_.Objetos[seleccionado_].*miembro).name()));
        });
        // Choosing a colour is modal, so the selection is still the same when it returns. An
        // invalid colour means that the user cancelled, and no undo step is made.
        connect(b, &QPushButton::clicked, this, [this, cambiarObjeto, miembro] {
            if (seleccionado_ < 0)
                return;
            const QColor c = QColorDialog::getColor(
                ColorWindows(formato_.Objetos[seleccionado_].*miembro), this);
            if (c.isValid())
                cambiarObjeto([&](TObjetoFormato &o) {
                    // Packs the colour with red in the lowest byte, as Windows does: red 255,
                    // green 128, blue 0 gives 255 + 256 * 128 = 33023. QColor's own rgb() puts red
                    // in the high byte and would swap red and blue.
                    o.*miembro =
                        quint32(c.red()) + 256u * quint32(c.green()) + 65536u * quint32(c.blue());
                });
        });
        fila(rotulo, b, tipos);
    };

    auto *tipo = new QLabel;
    tipo->setObjectName(QStringLiteral("TipoObjeto"));
    cargas_.append([this, tipo] {
        if (seleccionado_ >= 0)
            tipo->setText(NombresTipo().value(formato_.Objetos[seleccionado_].Tipo));
    });
    fila(QStringLiteral("Objeto:"), tipo, {});
    auto *banda = new QComboBox;
    banda->setObjectName(QStringLiteral("Banda"));
    for (int b = 0; b < NumBandas(); ++b)
        banda->addItem(NombreBanda(etiquetas_, b));
    cargas_.append([this, banda] {
        if (seleccionado_ >= 0)
            banda->setCurrentIndex(formato_.Objetos[seleccionado_].Banda);
    });
    // Changing the band goes through MoverObjeto rather than cambiarObjeto, so the rules about
    // which fields a band admits apply here too. If the move is refused the object has not
    // changed, and the refresh returns the list to the band it is in.
    connect(banda, &QComboBox::currentIndexChanged, this, [this, banda](int b) {
        if (refrescando_ || seleccionado_ < 0 || b < 0)
            return;
        const TObjetoFormato &o = formato_.Objetos[seleccionado_];
        if (!MoverObjeto(seleccionado_, b, QPointF(o.PosX, o.PosY)))
            Refrescar();
    });
    fila(QStringLiteral("&Banda:"), banda, {});
    decimalObjeto("PosX", QStringLiteral("&X:"), &TObjetoFormato::PosX, {});
    decimalObjeto("PosY", QStringLiteral("&Y:"), &TObjetoFormato::PosY, {});
    decimalObjeto("TamX", QStringLiteral("A&ncho:"), &TObjetoFormato::TamX, {});
    decimalObjeto("TamY", QStringLiteral("Al&to:"), &TObjetoFormato::TamY, {});

    auto *textoFijo = new QLineEdit;
    textoFijo->setObjectName(QStringLiteral("TextoObjeto"));
    cargas_.append([this, textoFijo] {
        if (seleccionado_ >= 0)
            textoFijo->setText(formato_.Objetos[seleccionado_].Texto);
    });
    // textEdited fires for typing but not for setText, and each change made by the user is one
    // undo step.
    connect(textoFijo, &QLineEdit::textEdited, this, [cambiarObjeto](const QString &v) {
        cambiarObjeto([&](TObjetoFormato &o) { o.Texto = v; });
    });
    fila(QStringLiteral("Te&xto:"), textoFijo, {0});
    enteroObjeto(Lista(NombresSistema(), nullptr), QStringLiteral("&Dato:"),
                 &TObjetoFormato::Sistema, {1});

    auto *campo = new QComboBox;
    campo->setObjectName(QStringLiteral("Campo"));
    // The list is rebuilt on each refresh because the fields on offer depend on the object's kind
    // and band. Only kinds 2, 5 and 6 have a field. The visible text is the description, and the
    // code travels as the item's data, which is what gets stored.
    cargas_.append([this, campo] {
        campo->clear();
        if (seleccionado_ < 0)
            return;
        const TObjetoFormato &o = formato_.Objetos[seleccionado_];
        if (o.Tipo != 2 && o.Tipo != 5 && o.Tipo != 6)
            return;
        for (int i : CamposOfrecidos(o.Tipo, o.Banda))
            campo->addItem(campos_[i].Descripcion, campos_[i].Codigo);
        int actual = campo->findData(o.Campo);
        if (actual < 0) {
            // A code the catalogue does not offer here stays as it is, shown by its code.
            campo->addItem(o.Campo, o.Campo);
            actual = campo->count() - 1;
        }
        campo->setCurrentIndex(actual);
    });
    connect(campo, &QComboBox::currentIndexChanged, this, [this, campo, cambiarObjeto](int i) {
        // Clearing and refilling the list changes the current index several times; both tests keep
        // those changes from being taken as the user's choice.
        if (i < 0 || refrescando_)
            return;
        const QString codigo = campo->itemData(i).toString();
        cambiarObjeto([&](TObjetoFormato &o) {
            o.Campo = codigo;
            const TEntradaCatalogo *e = Entrada(codigo);
            // A field that is not money can't show a currency. The check box is disabled for it,
            // so a mark left over from the previous field could no longer be removed by hand.
            if (!e || !e->Dinero)
                o.MostrarMoneda = false;
        });
    });
    fila(QStringLiteral("Ca&mpo:"), campo, {2, 5, 6});
    QCheckBox *moneda = marcaObjeto("MostrarMoneda", QStringLiteral("Mostrar moneda"),
                                    &TObjetoFormato::MostrarMoneda, {2, 5});
    // Only money fields can append their currency.
    cargas_.append([this, moneda] {
        const TEntradaCatalogo *e =
            seleccionado_ >= 0 ? Entrada(formato_.Objetos[seleccionado_].Campo) : nullptr;
        moneda->setEnabled(e && e->Dinero);
    });
    auto *fichero = new QLineEdit;
    fichero->setObjectName(QStringLiteral("Fichero"));
    cargas_.append([this, fichero] {
        if (seleccionado_ >= 0)
            fichero->setText(formato_.Objetos[seleccionado_].Fichero);
    });
    // Stored when the edit ends rather than at each key, so a path typed in full is a single undo
    // step and half-written names are not looked up while drawing.
    connect(fichero, &QLineEdit::editingFinished, this, [this, fichero, cambiarObjeto] {
        if (seleccionado_ >= 0 && fichero->text() != formato_.Objetos[seleccionado_].Fichero)
            cambiarObjeto([&](TObjetoFormato &o) { o.Fichero = fichero->text(); });
    });
    fila(QStringLiteral("&Fichero:"), fichero, {3});
    enteroObjeto(Lista({QStringLiteral("Rectángulo"), QStringLiteral("Elipse"),
                        QStringLiteral("Línea vertical"), QStringLiteral("Línea horizontal"),
                        QStringLiteral("Líneas arriba y abajo"),
                        QStringLiteral("Líneas a izquierda y derecha")},
                       nullptr),
                 QStringLiteral("Fi&gura:"), &TObjetoFormato::TipoFigura, {4});
    colorObjeto("BordeColor", QStringLiteral("Color del borde:"), &TObjetoFormato::BordeColor, {4});
    enteroObjeto(Entero(nullptr, 0, 50), QStringLiteral("Grosor del borde:"),
                 &TObjetoFormato::BordeGrosor, {4});
    colorObjeto("RellenoColor", QStringLiteral("Color de relleno:"), &TObjetoFormato::RellenoColor,
                {4});
    marcaObjeto("RellenoTipo", QStringLiteral("Sin relleno"), &TObjetoFormato::SinRelleno, {4});
    marcaObjeto("EsqRedondeadas", QStringLiteral("Esquinas redondeadas"),
                &TObjetoFormato::EsqRedondeadas, {4});
    enteroObjeto(
        Lista({QStringLiteral("EAN-13"), QStringLiteral("Código 39"), QStringLiteral("Automático")},
              nullptr),
        QStringLiteral("Código:"), &TObjetoFormato::TipoCodigo, {6});
    // The kinds that print letters: fixed text, system data, field and line field. They share the
    // rows for alignment, font, colour and style.
    const QList<int> deTexto = {0, 1, 2, 5};
    enteroObjeto(
        Lista({QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Centro")},
              nullptr),
        QStringLiteral("Alineación:"), &TObjetoFormato::Alineacion, deTexto);
    auto *fuente = new QComboBox;
    fuente->setObjectName(QStringLiteral("FNombre"));
    fuente->setEditable(true);
    fuente->addItems({QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                      QStringLiteral("Courier New")});
    cargas_.append([this, fuente] {
        if (seleccionado_ >= 0)
            fuente->setCurrentText(formato_.Objetos[seleccionado_].FNombre);
    });
    connect(fuente, &QComboBox::currentTextChanged, this, [cambiarObjeto](const QString &v) {
        cambiarObjeto([&](TObjetoFormato &o) { o.FNombre = v; });
    });
    fila(QStringLiteral("Fuente:"), fuente, deTexto);
    enteroObjeto(Entero(nullptr, 1, 200), QStringLiteral("Tamaño:"), &TObjetoFormato::FTamano,
                 deTexto);
    colorObjeto("FColor", QStringLiteral("Color:"), &TObjetoFormato::FColor, deTexto);
    // Style bits held together in Estilo: bold and underlined is 1 + 4 = 5. Each box changes its
    // own bit and leaves the others.
    const std::pair<int, const char *> estilos[] = {
        {1, "Negrita"}, {2, "Cursiva"}, {4, "Subrayado"}};
    for (const auto &[bit, rotulo] : estilos) {
        auto *c = new QCheckBox(QString::fromUtf8(rotulo));
        c->setObjectName(QStringLiteral("Estilo%1").arg(bit));
        cargas_.append([this, c, bit] {
            if (seleccionado_ >= 0)
                c->setChecked(formato_.Objetos[seleccionado_].Estilo & bit);
        });
        connect(c, &QCheckBox::toggled, this, [cambiarObjeto, bit](bool v) {
            cambiarObjeto(
                [&](TObjetoFormato &o) { o.Estilo = v ? (o.Estilo | bit) : (o.Estilo & ~bit); });
        });
        fila(QString(), c, deTexto);
    }
    marcaObjeto("AutoAncho", QStringLiteral("Ancho según el texto"), &TObjetoFormato::AutoAncho,
                deTexto);
    enteroObjeto(Lista({QStringLiteral("Normal"), QStringLiteral("Doble ancho"),
                        QStringLiteral("Comprimida")},
                       nullptr),
                 QStringLiteral("Letra en modo texto:"), &TObjetoFormato::TipoTexto, deTexto);
    enteroObjeto(Entero(nullptr, 0, 359), QStringLiteral("Ángulo:"), &TObjetoFormato::Angulo,
                 {0, 1, 2, 5});
    pestanas_->addTab(pestanaObjeto_, QStringLiteral("Objeto"));
}

// Brings the widgets, the title and the sheet up to date with formato_ and seleccionado_. The
// loaders run in the order they were added, and the flag stays on for the whole round so that
// setting a widget is not mistaken for an edit. Call it after any change to the format or the
// selection; Cambiado does so for edits.
void TVMaquetor::Refrescar()
{
    refrescando_ = true;
    for (const auto &carga : cargas_)
        carga();
    refrescando_ = false;
    QString titulo = QStringLiteral("Formato %1").arg(QFileInfo(fichero_).fileName());
    if (modificado_)
        titulo += QStringLiteral(" *");
    setWindowTitle(titulo);
    if (hoja_)
        hoja_->Actualizar();
}

// Saves the state that Deshacer will return to. It must run before the change, and only once the
// change is certain: a call followed by a refusal would leave an undo step that does nothing.
void TVMaquetor::AntesDeCambiar()
{
    TFormato copia = formato_;
    // The copy goes without the file object. That one belongs to the file being edited, not to a
    // moment in the editing, and Deshacer hands the current one on.
    copia.Ini = text::IniFile();
    deshacer_.append(std::move(copia));
}

void TVMaquetor::Cambiado()
{
    modificado_ = true;
    Refrescar();
}

// Returns to the latest copy, or gives false if there is none. There is no redo: the state being
// left is not kept.
bool TVMaquetor::Deshacer()
{
    if (deshacer_.isEmpty())
        return false;
    TFormato anterior = deshacer_.takeLast();
    // The live file object moves into the restored state, so its file name, perhaps changed by
    // GuardarComo, survives the undo.
    anterior.Ini = std::move(formato_.Ini);
    formato_ = std::move(anterior);
    // The selection is an index, so it may point past the end now. Undoing the addition of a third
    // object leaves two, and index 2 is no longer valid; an index still in range is kept.
    if (seleccionado_ >= formato_.Objetos.size())
        seleccionado_ = -1;
    // Even if the result equals what is on disk, the format counts as changed, because nothing
    // here compares the two.
    modificado_ = true;
    Refrescar();
    return true;
}

// Finds a catalogue entry by its code, or null if the catalogue lacks it, as can happen with a
// format made elsewhere; callers must test for it. The pointer is into campos_, and AnadirObjeto
// relies on that to work out the entry's index.
const TEntradaCatalogo *TVMaquetor::Entrada(const QString &codigo) const
{
    for (const TEntradaCatalogo &e : campos_)
        if (e.Codigo == codigo)
            return &e;
    return nullptr;
}

// Line fields go with the detail band and the others with the remaining bands; the two sides of
// the comparison must agree. An unknown code is refused, so a true result also guarantees that
// Entrada finds it.
bool TVMaquetor::CampoPermitido(const QString &codigo, int banda) const
{
    const TEntradaCatalogo *e = Entrada(codigo);
    return e && e->Linea == (banda == BandaDetalle());
}

// Gives catalogue indexes, not codes, with the likeliest ones first. If fields 0, 1 and 2 fit the
// footer and 1 and 2 are totals, the result is 1, 2, 0: within each group the catalogue's order is
// kept.
QList<int> TVMaquetor::CamposOfrecidos(int tipo, int banda) const
{
    QList<int> primero;
    QList<int> despues;
    const bool detalle = banda == BandaDetalle();
    // The enabled fields come as a set of 256 bits matched by index; asking it for a higher
    // position would throw, so entries beyond that are not offered.
    for (int i = 0; i < campos_.size() && i < 256; ++i) {
        if (!habilitados_.test(size_t(i)))
            continue;
        const TEntradaCatalogo &e = campos_[i];
        // Line fields only in the detail band, the others only outside it; a document's line
        // field object is one of each line.
        if (e.Linea != detalle)
            continue;
        // In a document a line's field is a line field object; a label has only its detail.
        if (!etiquetas_ && tipo != 6 && (tipo == 5) != e.Linea)
            continue;
        // For a barcode the fields marked as barcodes come first; for other kinds it is the
        // totals, and only in band 2 outside the detail. The rest are still offered, after them.
        const bool preferido = tipo == 6 ? e.CodigoBarras : (!detalle && banda == 2 && e.Totales);
        (preferido ? primero : despues).append(i);
    }
    return primero + despues;
}

// Asks the user for a field and returns its code. An empty string means that none fits the band,
// which is reported here, or that the user cancelled, which is not; the caller just gives up in
// both cases.
QString TVMaquetor::ElegirCampo(int tipo, int banda)
{
    const QList<int> ofrecidos = CamposOfrecidos(tipo, banda);
    if (ofrecidos.isEmpty()) {
        MostrarAviso(QStringLiteral("No hay campos que puedan ir en la banda de %1.")
                         .arg(NombreBanda(etiquetas_, banda).toLower()));
        return {};
    }
    QStringList descripciones;
    for (int i : ofrecidos)
        descripciones.append(campos_[i].Descripcion);
    bool aceptado = false;
    const QString elegido =
        QInputDialog::getItem(this, QStringLiteral("Campo"), QStringLiteral("&Campo:"),
                              descripciones, 0, false, &aceptado);
    if (!aceptado)
        return {};
    return campos_[ofrecidos[descripciones.indexOf(elegido)]].Codigo;
}

// Places a new object and returns its index, or -1 if it can't go there. The checks come before
// AntesDeCambiar, so a refusal leaves neither an object nor an undo step. With an empty campo, the
// kinds that need a field ask for one.
int TVMaquetor::AnadirObjeto(int tipo, int banda, QPointF posicion, const QString &campo)
{
    if (tipo < 0 || tipo > 6 || banda < 0 || banda >= NumBandas())
        return -1;
    // A line field object belongs in the detail band of a document.
    if (tipo == 5 && banda != BandaDetalle()) {
        MostrarAviso(QStringLiteral("Los campos de línea sólo pueden ir en la banda de detalle."));
        return -1;
    }
    if (tipo == 2 && banda == BandaDetalle() && !etiquetas_) {
        MostrarAviso(QStringLiteral("En la banda de detalle sólo pueden ir campos de línea."));
        return -1;
    }
    TObjetoFormato o;
    o.Tipo = tipo;
    o.Banda = banda;
    // Snapped to the grid and kept from going negative, since a click on the ruler at the left of
    // a band gives a negative x.
    o.PosX = std::max(0.0, Redondear(posicion.x(), Rejilla()));
    o.PosY = std::max(0.0, Redondear(posicion.y(), Rejilla()));
    // Starting size in the format's own units: 10 columns by 1 line in text mode, otherwise 30 by
    // 5 mm. Some kinds change the height below.
    if (formato_.Texto) {
        o.TamX = 10;
        o.TamY = 1;
    } else {
        o.TamX = 30;
        o.TamY = 5;
    }
    switch (tipo) {
    case 0:
        o.Texto = QStringLiteral("Texto");
        break;
    case 2:
    case 5:
    case 6: {
        o.Campo = campo.isEmpty() ? ElegirCampo(tipo, banda) : campo;
        if (o.Campo.isEmpty())
            return -1;
        const TEntradaCatalogo *elegida = Entrada(o.Campo);
        // Index of the entry within the catalogue, from the distance between pointers, to compare
        // with the list of offered indexes. An unknown code gives -1, which is not in that list.
        // This name hides the point received as a parameter, already used above.
        const int posicion = elegida ? int(elegida - campos_.constData()) : -1;
        // Repeats the rules for a code handed in by the caller, which did not go through
        // ElegirCampo. It also ensures that the entry exists, so the pointer used just below can't
        // be null.
        if (!CampoPermitido(o.Campo, banda) || !CamposOfrecidos(tipo, banda).contains(posicion)) {
            MostrarAviso(QStringLiteral("El campo %1 no puede ir en la banda de %2.")
                             .arg(o.Campo, NombreBanda(etiquetas_, banda).toLower()));
            return -1;
        }
        const TEntradaCatalogo *e = Entrada(o.Campo);
        // Numbers start aligned to the right (1), so that the figures of a column line up; the
        // user can change it later.
        if (e->Numerico)
            o.Alineacion = 1;
        if (tipo == 6 && !formato_.Texto)
            o.TamY = 12;
        break;
    }
    case 3:
        o.TamY = formato_.Texto ? 1 : 20;
        break;
    case 4:
        o.TamY = formato_.Texto ? 1 : 10;
        break;
    }
    AntesDeCambiar();
    formato_.Objetos.append(o);
    seleccionado_ = int(formato_.Objetos.size()) - 1;
    Cambiado();
    return seleccionado_;
}

// Moves an object within its band or to another, snapping to the grid. The mouse, the arrow keys
// and the band list all end here, so this is the place for rules about where an object may go.
// False means nothing changed.
bool TVMaquetor::MoverObjeto(int indice, int banda, QPointF posicion)
{
    if (indice < 0 || indice >= formato_.Objetos.size() || banda < 0 || banda >= NumBandas())
        return false;
    const TObjetoFormato &o = formato_.Objetos[indice];
    // The field is checked only when the band changes. An object whose code is missing from the
    // catalogue can therefore still be moved around its band, though not taken to another.
    if (banda != o.Banda && (o.Tipo == 2 || o.Tipo == 5 || o.Tipo == 6) &&
        !CampoPermitido(o.Campo, banda)) {
        const TEntradaCatalogo *e = Entrada(o.Campo);
        MostrarAviso(e && e->Linea
                         ? QStringLiteral("Los campos de línea sólo pueden ir en la banda de "
                                          "detalle.")
                         : QStringLiteral("En la banda de detalle sólo pueden ir campos de "
                                          "línea."));
        return false;
    }
    AntesDeCambiar();
    // Looked up again after the undo copy: the list may be sharing its data with that copy, and
    // the non-const access separates them before writing.
    TObjetoFormato &m = formato_.Objetos[indice];
    m.Banda = banda;
    m.PosX = std::max(0.0, Redondear(posicion.x(), Rejilla()));
    m.PosY = std::max(0.0, Redondear(posicion.y(), Rejilla()));
    Cambiado();
    return true;
}

// Sizes snap to half the grid, finer than positions, and never go below that half step, so an
// object can't be shrunk to nothing and lost. With a grid of 1, a width of 3.3 becomes 3.5 and a
// width of -2 becomes 0.5.
void TVMaquetor::RedimensionarObjeto(int indice, QSizeF tamano)
{
    if (indice < 0 || indice >= formato_.Objetos.size())
        return;
    AntesDeCambiar();
    TObjetoFormato &o = formato_.Objetos[indice];
    o.TamX = std::max(Rejilla() / 2, Redondear(tamano.width(), Rejilla() / 2));
    o.TamY = std::max(Rejilla() / 2, Redondear(tamano.height(), Rejilla() / 2));
    Cambiado();
}

// An index out of range, such as the -1 sent by a click on empty ground, clears the selection.
// Choosing an object also brings its tab to the front. The selection is not part of the undo
// history.
void TVMaquetor::Seleccionar(int indice)
{
    seleccionado_ = indice >= 0 && indice < formato_.Objetos.size() ? indice : -1;
    if (seleccionado_ >= 0 && pestanas_)
        pestanas_->setCurrentWidget(pestanaObjeto_);
    Refrescar();
}

void TVMaquetor::CopiarObjeto()
{
    if (seleccionado_ < 0)
        return;
    AntesDeCambiar();
    // Copied by value before appending, because growing the list may move its elements. The shift
    // of one grid step keeps the copy from hiding exactly behind the original, and it becomes the
    // selected object.
    TObjetoFormato copia = formato_.Objetos[seleccionado_];
    // Zero marks the object as having no section of its own in the file; with the original's
    // number both would claim the same one.
    copia.Numero = 0;
    copia.PosX += Rejilla();
    copia.PosY += Rejilla();
    formato_.Objetos.append(copia);
    seleccionado_ = int(formato_.Objetos.size()) - 1;
    Cambiado();
}

void TVMaquetor::BorrarObjeto()
{
    if (seleccionado_ < 0)
        return;
    AntesDeCambiar();
    formato_.Objetos.removeAt(seleccionado_);
    seleccionado_ = -1;
    Cambiado();
}

// Points the editor at another file and saves there. Later saves also go to the new path.
bool TVMaquetor::GuardarComo(const QString &ruta)
{
    if (ruta.isEmpty())
        return false;
    // Another file: what this one holds is written there whole.
    fichero_ = ruta;
    formato_.Ini.setFileName(ruta);
    for (TObjetoFormato &o : formato_.Objetos)
        o.Numero = 0;
    // Takes the target's present contents as known, so that Guardar doesn't ask about a file that
    // was changed elsewhere when it is just the one the user chose to replace.
    huella_ = Huella();
    existia_ = QFileInfo::exists(ruta);
    return Guardar();
}

// Writes the format to its file and returns whether it did. A refusal by the user or a write error
// leaves the changes marked as unsaved, which reject relies on to keep the dialog open.
bool TVMaquetor::Guardar()
{
    // Another workstation may have saved this format since it was opened here.
    if (Huella() != huella_) {
        if (!Confirmar(QStringLiteral("El fichero de formato \"%1\" ha sido modificado desde "
                                      "otro puesto después de abrirlo aquí.\r\r¿Desea "
                                      "sustituirlo por el que está editando?")
                           .arg(fichero_)))
            return false;
        // What is edited here replaces the other's file whole.
        formato_.Ini.setFileName(fichero_);
        for (TObjetoFormato &o : formato_.Objetos)
            o.Numero = 0;
    }
    if (!GuardarFormatoFichero(formato_)) {
        MostrarError(formato_.Ini.errorString());
        return false;
    }
    // Sections are renumbered by the save: what undo brings back is written whole.
    for (TFormato &f : deshacer_)
        for (TObjetoFormato &o : f.Objetos)
            o.Numero = 0;
    // The file has just changed by our own hand. Without a new hash the next save would take it
    // for someone else's change and ask.
    huella_ = Huella();
    existia_ = true;
    modificado_ = false;
    guardado_ = true;
    Refrescar();
    return true;
}

// Besides the Cerrar button, Escape and the window's own close button arrive here in a QDialog, so
// this one question covers the ways of leaving. Cancelling it, or a save that fails, keeps the
// dialog open with the changes intact.
void TVMaquetor::reject()
{
    if (modificado_) {
        const TModalResult r =
            MensajeBotones(QStringLiteral("¿Desea guardar los cambios del formato \"%1\"?")
                               .arg(QFileInfo(fichero_).fileName()),
                           mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
        if (r == mrCancel)
            return;
        if (r == mrYes && !Guardar())
            return;
    }
    QDialog::reject();
}

// Keys that the editor doesn't use go on to QDialog, which handles Escape and Enter.
void TVMaquetor::keyPressEvent(QKeyEvent *evento)
{
    if (!Tecla(evento))
        QDialog::keyPressEvent(evento);
}

// Shared by the dialog and the sheet, since the key goes to whichever has the focus. It returns
// true when the key was used, even if the action had nothing to do, as with undo and no history;
// the caller then must not pass it on.
bool TVMaquetor::Tecla(QKeyEvent *evento)
{
    const int i = seleccionado_;
    if (evento->matches(QKeySequence::Undo)) {
        Deshacer();
        return true;
    }
    if (evento->matches(QKeySequence::Copy)) {
        CopiarObjeto();
        return true;
    }
    if (i >= 0 && evento->key() == Qt::Key_Delete) {
        BorrarObjeto();
        return true;
    }
    if (i >= 0) {
        QPointF d;
        switch (evento->key()) {
        case Qt::Key_Left:
            d = {-Rejilla(), 0};
            break;
        case Qt::Key_Right:
            d = {Rejilla(), 0};
            break;
        case Qt::Key_Up:
            d = {0, -Rejilla()};
            break;
        case Qt::Key_Down:
            d = {0, Rejilla()};
            break;
        default:
            break;
        }
        // A null step means that the key was not an arrow. Each press moves or resizes by one grid
        // step and is a separate undo step; the limits at zero and at the smallest size are
        // applied by the methods called.
        if (!d.isNull()) {
            const TObjetoFormato &o = formato_.Objetos[i];
            // Shift resizes, the plain arrows move.
            if (evento->modifiers() & Qt::ShiftModifier)
                RedimensionarObjeto(i, QSizeF(o.TamX + d.x(), o.TamY + d.y()));
            else
                MoverObjeto(i, o.Banda, QPointF(o.PosX + d.x(), o.PosY + d.y()));
            return true;
        }
    }
    return false;
}

// Text that stands for an object while designing, when there are no real data. A fixed text shows
// itself, system data its name in brackets, and a field its description, or a sample amount if it
// is numeric or money. A field missing from the catalogue shows its code. Images and figures have
// none.
QString TVMaquetor::TextoMuestra(const TObjetoFormato &o) const
{
    switch (o.Tipo) {
    case 0:
        return o.Texto;
    case 1:
        return QStringLiteral("[%1]").arg(NombresSistema().value(o.Sistema));
    case 2:
    case 5: {
        const TEntradaCatalogo *e = Entrada(o.Campo);
        if (!e)
            return o.Campo;
        if (e->Dinero || e->Numerico)
            return QStringLiteral("1.234,56");
        return e->Descripcion;
    }
    case 6:
        return QStringLiteral("8412345678905");
    default:
        return {};
    }
}

// ---- THojaFormato ----

THojaFormato::THojaFormato(TVMaquetor *editor) : QWidget(editor), editor_(editor)
{
    setObjectName(QStringLiteral("HojaFormato"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
}

// Pixels for each horizontal unit. Dividing by it turns mouse distances back into the format's
// units, so drawing and dragging must both use it. It is asked for each time because the text mode
// can be switched while editing.
double THojaFormato::EscalaX() const
{
    return editor_->Formato().Texto ? kPixelesColumna : kPixelesMm;
}

double THojaFormato::EscalaY() const
{
    return editor_->Formato().Texto ? kPixelesLinea : kPixelesMm;
}

// Width in the format's units: the page less its side margins and, for labels, shared among the
// columns. A page of 210 with margins of 10 gives 190, or 95 with two columns. The column count is
// taken as at least 1 to avoid dividing by zero, and margins wider than the page give 10 so that
// there is still something to draw on.
double THojaFormato::AnchoBanda() const
{
    const TFormato &f = editor_->Formato();
    double ancho = f.TamanoPagina().width() - f.Izquierdo - f.Derecho;
    if (f.Etiquetas)
        ancho /= std::max(1, f.NumColumnas);
    return ancho > 0 ? ancho : 10;
}

// The white area of a band in pixels, without its title strip. Bands are stacked, so the earlier
// ones are walked to find the top. In a graphic format with a first band of 20 mm, its top is 22 +
// 18 = 40 and its bottom 40 + 80 = 120; the next one starts at 120 + 6 + 18 = 144. Painting and
// hit tests both depend on it. An unknown band gives an empty rectangle.
QRectF THojaFormato::RectanguloBanda(int banda) const
{
    const TFormato &f = editor_->Formato();
    double y = kReglaArriba;
    for (int b = 0; b < editor_->NumBandas(); ++b) {
        const double alto = std::max(0.0, f.Alto[b]) * EscalaY();
        const QRectF r(kReglaIzquierda, y + kTitulo, AnchoBanda() * EscalaX(), alto);
        if (b == banda)
            return r;
        y = r.bottom() + kSeparacion;
    }
    return {};
}

// Object positions are relative to their band, so an object at 10 mm in a graphic format starts at
// 34 + 40 = 74 pixels across. The result is not cut to the band: an object larger than its band
// reaches beyond it.
QRectF THojaFormato::RectanguloObjeto(int indice) const
{
    const TFormato &f = editor_->Formato();
    if (indice < 0 || indice >= f.Objetos.size())
        return {};
    const TObjetoFormato &o = f.Objetos[indice];
    const QRectF b = RectanguloBanda(o.Banda);
    return QRectF(b.left() + o.PosX * EscalaX(), b.top() + o.PosY * EscalaY(), o.TamX * EscalaX(),
                  o.TamY * EscalaY());
}

// Finds the band under a point and, if asked, the point in that band's units. Returns -1 when it
// is in none, and then enBanda is left untouched. There is no limit on the right, so a point
// beyond the paper still belongs to the band at its height.
int THojaFormato::BandaEn(QPoint punto, QPointF *enBanda) const
{
    for (int b = 0; b < editor_->NumBandas(); ++b) {
        const QRectF r = RectanguloBanda(b);
        // The band's title strip counts as its top edge, so a thin band can still be hit.
        if (punto.y() >= r.top() - kTitulo && punto.y() <= r.bottom() + kSeparacion / 2 &&
            punto.x() >= r.left() - kReglaIzquierda) {
            if (enBanda)
                *enBanda = QPointF((punto.x() - r.left()) / EscalaX(),
                                   std::max(0.0, punto.y() - r.top()) / EscalaY());
            return b;
        }
    }
    return -1;
}

// Bands are stacked with equal widths, so the last one marks both the right and the lower end of
// the drawing; the 40 pixels leave a margin around it.
QSize THojaFormato::sizeHint() const
{
    const QRectF ultima = RectanguloBanda(editor_->NumBandas() - 1);
    return QSize(int(ultima.right()) + 40, int(ultima.bottom()) + 40);
}

// Called at the end of each refresh. The size has to be set by hand because band heights, margins
// and the text mode change it, and the scroll area doesn't resize its widget.
void THojaFormato::Actualizar()
{
    resize(sizeHint());
    update();
}

// Draws one band in layers: title, paper and grid, objects, outlines and frame. The order keeps
// the outlines visible over images and fills. The title uses the font left set by paintEvent.
void THojaFormato::PintarBanda(QPainter &p, int banda)
{
    const TFormato &f = editor_->Formato();
    const QRectF r = RectanguloBanda(banda);
    p.fillRect(QRectF(r.left(), r.top() - kTitulo, r.width(), kTitulo), QColor(0xdd, 0xe4, 0xee));
    p.setPen(Qt::black);
    QString titulo = NombreBanda(f.Etiquetas, banda);
    if (!f.Etiquetas && banda == bfPie && f.PagImpresion)
        titulo += QStringLiteral(" (no en:%1%2%3)")
                      .arg(f.PagImpresion & 1 ? QStringLiteral(" primera") : QString(),
                           f.PagImpresion & 2 ? QStringLiteral(" última") : QString(),
                           f.PagImpresion & 4 ? QStringLiteral(" demás") : QString());
    if (f.Etiquetas && f.NumColumnas > 1)
        titulo += QStringLiteral(" (%1 columnas)").arg(f.NumColumnas);
    p.drawText(QRectF(r.left() + 4, r.top() - kTitulo, r.width() - 8, kTitulo),
               Qt::AlignVCenter | Qt::AlignLeft, titulo);
    p.fillRect(r, Qt::white);
    // The snap grid: a dot at every 5 units (every unit in text formats).
    const int cada = f.Texto ? 1 : 5;
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    for (double x = 0; x * EscalaX() <= r.width(); x += cada)
        for (double y = 0; y * EscalaY() <= r.height(); y += cada)
            p.drawPoint(QPointF(r.left() + x * EscalaX(), r.top() + y * EscalaY()));

    // The objects as the report controls print them, with sample texts.
    p.save();
    // Objects are cut at the edge of the band, so one that is too tall doesn't paint over the
    // next. The extra pixel lets a line lying exactly on the right or bottom edge show.
    p.setClipRect(r.adjusted(0, 0, 1, 1));
    const QString carpeta = QFileInfo(editor_->Fichero()).absolutePath();
    if (!f.Texto) {
        report::Band bandaInforme;
        TInformeFormato informe;
        for (const TObjetoFormato &o : f.Objetos) {
            if (o.Banda != banda)
                continue;
            // A copy is changed, since the format must keep the real kind; only the drawing treats
            // system data as fixed text.
            TObjetoFormato muestra = o;
            if (o.Tipo == 1) {
                // System data print from the report being laid out: the sample names them.
                muestra.Tipo = 0;
                muestra.Texto = editor_->TextoMuestra(o);
            }
            report::Control *c = AnadirControlObjeto(
                bandaInforme, muestra, editor_->Entrada(o.Campo), true, carpeta, informe);
            // Only the field controls take a sample text here; for other controls the cast gives
            // null and they are left as built.
            if (auto *campo = dynamic_cast<TCampoFormato *>(c))
                campo->FijarTexto(editor_->TextoMuestra(o));
        }
        report::Page pagina;
        // A band of height 0 still gets a page 0.1 high, so the image to draw is not of zero size.
        pagina.size = QSizeF(AnchoBanda(), std::max(0.1, f.Alto[banda]));
        report::PrintContext contexto;
        for (const auto &c : bandaInforme.controls)
            c->print(pagina, QPointF(0, 0), contexto);
        // The image must match the sheet's scale, and 4 pixels per mm times 25.4 mm per inch is
        // 101.6, rounded to 102 pixels per inch. Changing kPixelesMm carries over to the objects
        // through this line.
        const QImage imagen = report::pageImage(pagina, int(std::lround(kPixelesMm * 25.4)));
        p.drawImage(r.topLeft(), imagen);
    } else {
        QFont mono(QStringLiteral("Courier New"));
        mono.setStyleHint(QFont::TypeWriter);
        // Letters take 80% of the line's height, 14 pixels out of 18, leaving some room between
        // lines.
        mono.setPixelSize(int(kPixelesLinea * 0.8));
        p.setFont(mono);
        for (int i = 0; i < f.Objetos.size(); ++i) {
            const TObjetoFormato &o = f.Objetos[i];
            if (o.Banda != banda)
                continue;
            const QRectF ro = RectanguloObjeto(i);
            p.setPen(Qt::black);
            // Images and figures are shown as a plain box in text mode; the other kinds show their
            // sample text with the alignment stored in the object.
            if (o.Tipo == 4 || o.Tipo == 3)
                p.drawRect(ro);
            else
                p.drawText(ro,
                           Qt::AlignVCenter | (o.Alineacion == 1   ? Qt::AlignRight
                                               : o.Alineacion == 2 ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft),
                           editor_->TextoMuestra(o));
        }
    }
    // Every object's outline, so that empty ones can be found and picked.
    for (int i = 0; i < f.Objetos.size(); ++i) {
        if (f.Objetos[i].Banda != banda)
            continue;
        const QRectF ro = RectanguloObjeto(i);
        if (i == editor_->Seleccionado()) {
            p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1.5));
            p.drawRect(ro);
            // The filled corner is the handle that mousePressEvent tests for, so its size and
            // place must agree with the rectangle used there.
            p.fillRect(QRectF(ro.right() - kAsa, ro.bottom() - kAsa, kAsa, kAsa),
                       QColor(0x20, 0x60, 0xd0));
        } else {
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DotLine));
            p.drawRect(ro);
        }
    }
    // Removes the clipping so the band's frame is drawn complete, and restores the font and pen
    // changed for the objects.
    p.restore();
    p.setPen(Qt::gray);
    p.drawRect(r);
}

// Paints the background and the rulers, then each band through PintarBanda. It reads the format
// and changes nothing, so it may run at any time, even in the middle of a drag.
void THojaFormato::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const TFormato &f = editor_->Formato();
    // Rulers: millimetres (or columns) across, each band's own down its left.
    const QRectF primera = RectanguloBanda(0);
    p.fillRect(QRectF(0, 0, width(), kReglaArriba), QColor(0xf4, 0xf4, 0xf0));
    p.fillRect(QRectF(0, 0, kReglaIzquierda, height()), QColor(0xf4, 0xf4, 0xf0));
    QFont pequena = font();
    pequena.setPixelSize(9);
    p.setFont(pequena);
    p.setPen(Qt::black);
    const int paso = f.Texto ? 10 : 10;
    for (int x = 0; x * EscalaX() <= primera.width(); ++x) {
        const double px = primera.left() + x * EscalaX();
        const bool largo = x % paso == 0;
        const bool medio = !f.Texto && x % 5 == 0;
        // In millimetres the marks go every 5, with a long one and its number every 10. In text
        // mode each column has a mark, since columns are far enough apart.
        if (!f.Texto && !medio && !largo)
            continue;
        p.drawLine(QPointF(px, kReglaArriba), QPointF(px, kReglaArriba - (largo ? 10 : 5)));
        if (largo)
            p.drawText(QPointF(px + 2, 10), QString::number(x));
    }
    for (int b = 0; b < editor_->NumBandas(); ++b) {
        const QRectF r = RectanguloBanda(b);
        p.setFont(pequena);
        p.setPen(Qt::black);
        // The count starts again at 0 in each band, because an object's PosY is measured from the
        // top of its own band.
        for (int y = 0; y * EscalaY() <= r.height(); ++y) {
            const double py = r.top() + y * EscalaY();
            const bool largo = y % paso == 0;
            if (!f.Texto && y % 5 != 0)
                continue;
            p.drawLine(QPointF(kReglaIzquierda, py),
                       QPointF(kReglaIzquierda - (largo ? 10 : 5), py));
            if (largo)
                p.drawText(QPointF(2, py + 10), QString::number(y));
        }
        PintarBanda(p, b);
    }
}

void THojaFormato::keyPressEvent(QKeyEvent *evento)
{
    // The sheet keeps the arrows from the scroll area: they move the selected object.
    if (!editor_->Tecla(evento))
        QWidget::keyPressEvent(evento);
}

// With a tool chosen, a click on a band places an object there; otherwise it selects what lies
// under the pointer and gets ready to drag it. The format changes only in the first case: a drag
// is applied on release.
void THojaFormato::mousePressEvent(QMouseEvent *evento)
{
    // Taking the focus first makes a text field that was being edited finish while its object is
    // still the selected one. After the selection changed, the text would go to another object.
    setFocus();
    const QPoint punto = evento->position().toPoint();
    QPointF enBanda;
    const int banda = BandaEn(punto, &enBanda);
    if (Herramienta >= 0 && banda >= 0) {
        const int tipo = Herramienta;
        // The tool stays chosen after placing, so several objects of the same kind can be put down
        // in a row until its button is switched off.
        editor_->AnadirObjeto(tipo, banda, enBanda);
        return;
    }
    // The topmost object under the point: the last one drawn.
    const TFormato &f = editor_->Formato();
    for (int i = int(f.Objetos.size()) - 1; i >= 0; --i) {
        const QRectF r = RectanguloObjeto(i);
        // Two pixels of margin on each side make thin objects, such as lines, possible to pick.
        if (r.adjusted(-2, -2, 2, 2).contains(punto)) {
            editor_->Seleccionar(i);
            const TObjetoFormato &o = f.Objetos[i];
            // Keeps the starting place and size in the format's units. The release works from
            // these and the distance travelled by the mouse, so the object keeps its offset from
            // the pointer instead of jumping to it.
            original_ = QRectF(o.PosX, o.PosY, o.TamX, o.TamY);
            bandaOriginal_ = o.Banda;
            inicio_ = punto;
            arrastre_ =
                QRectF(r.right() - kAsa, r.bottom() - kAsa, kAsa + 2, kAsa + 2).contains(punto)
                    ? Redimensionando
                    : Moviendo;
            return;
        }
    }
    editor_->Seleccionar(-1);
}

void THojaFormato::mouseMoveEvent(QMouseEvent *evento)
{
    const QPointF punto = evento->position();
    const int i = editor_->Seleccionado();
    if (arrastre_ == Nada || i < 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // While dragging only the outline follows; the change is made on release.
    update();
    Q_UNUSED(punto);
}

// Ends a drag and turns it into one change, so the whole movement is a single undo step.
void THojaFormato::mouseReleaseEvent(QMouseEvent *evento)
{
    const int i = editor_->Seleccionado();
    // Reads the state and clears it at once: the early returns below, and any message shown by
    // MoverObjeto, then find no drag still going on.
    const auto arrastre = std::exchange(arrastre_, Nada);
    if (arrastre == Nada || i < 0)
        return;
    const QPointF d = evento->position() - inicio_;
    // A shake of less than 2 pixels on both axes counts as a simple click; otherwise selecting an
    // object could snap it to the grid and mark the format as changed.
    if (std::abs(d.x()) < 2 && std::abs(d.y()) < 2)
        return;
    // From pixels to the format's units: 40 pixels to the right are 10 mm in a graphic format, and
    // 18 pixels are 2 columns in a text one.
    const double dx = d.x() / EscalaX();
    const double dy = d.y() / EscalaY();
    if (arrastre == Redimensionando) {
        editor_->RedimensionarObjeto(i, QSizeF(original_.width() + dx, original_.height() + dy));
        return;
    }
    // Dropped on another band: the object goes there, at the point it was dropped.
    QPointF enBanda;
    // The object's top-left corner decides the band, not the pointer, which may have caught the
    // object anywhere. So the object starts where it was seen to be dropped.
    const QPoint esquina = (RectanguloObjeto(i).topLeft() + d).toPoint();
    int banda = BandaEn(esquina, &enBanda);
    // In the same band, or outside them all, the new place is the original one plus the distance
    // moved. That doesn't depend on BandaEn, which leaves the point unset when it finds no band,
    // so a corner dropped in the gap between two bands stays with its own.
    if (banda < 0 || banda == bandaOriginal_) {
        banda = bandaOriginal_;
        enBanda = original_.topLeft() + QPointF(dx, dy);
    }
    editor_->MoverObjeto(i, banda, enBanda);
}
