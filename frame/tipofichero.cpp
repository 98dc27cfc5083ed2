/*
 * Browses one table in a window: bands with record buttons, operations and two search edits stand
 * above a grid, with a popup menu for each. Record moves, searches and operations run through
 * Ejecutar, which keeps their exceptions out of the Qt event loop. The columns live in campos_:
 * CrearCampos fills it from the open table, DefinirColumnas adjusts it and AplicarCampos copies it
 * to the grid, so a lasting change has to reach campos_ and not just the grid. AbrirTabla does
 * these steps in that order and then loads the pending profile. CambiaFormStyle puts the window
 * into the MDI area or takes it out.
 */
#include "frame/tipofichero.h"

#include "core/iconos.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/reparacion.h"
#include "core/serviciosventanas.h"
#include "frame/barrabandas.h"
#include "frame/buscar.h"
#include "frame/cerrartablas.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "frame/qn.h"
#include "frame/rejillafichero.h"
#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/text/numformat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button takes no focus, so a click on it leaves the keyboard in the search edit or the grid.
// The parent owns it.
QToolButton *BotonNavegador(QWidget *padre, const QString &texto, const QString &sugerencia)
{
    auto *b = new QToolButton(padre);
    b->setText(texto);
    b->setToolTip(sugerencia);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Characters of a column of a kind (0: the field's own width).
int AnchoPorTipo(int tipo, int anchoCampo)
{
    // Kinds 2 and 20 grow with the field: a field of 8 characters under a title of 10 comes in as
    // 10 and gives 16. The other kinds listed have a fixed width whatever the field, and 0 tells
    // DefinirCampo to leave the width it found.
    switch (tipo) {
    case 2:
    case 20:
        return anchoCampo + 6;
    case 6:
        return 3;
    case 13:
        return 25;
    case 14:
        return 12;
    case 23:
        return 7;
    default:
        return 0;
    }
}

} // namespace

// ---- Construction ----

class TFicheros::Oyente : public db::TableListener {
public:
    explicit Oyente(TFicheros *f) : f_(f) {}
    void fieldChanged(db::Field &) override {}
    void recordChanged(db::Table &) override
    {
        // One refresh is queued at a time: ten records passed in a loop give one ActualizaBotones,
        // at the next turn of the event loop. Nothing is queued once the window is being
        // destroyed.
        if (pendiente_ || f_->cerrando_)
            return;
        pendiente_ = true;
        // With f_ as the context, Qt drops the call if the window is gone by then, so the lambda
        // does not touch a deleted listener: the destructor deletes the listener just before the
        // window itself ends.
        QTimer::singleShot(0, f_, [this] {
            pendiente_ = false;
            f_->ActualizaBotones();
        });
    }
    void tableDestroyed(db::Table &) override {}

private:
    TFicheros *f_;
    bool pendiente_ = false;
};

TFicheros::TFicheros(QWidget *propietario) : QWidget(propietario)
{
    setObjectName(QStringLiteral("Ficheros"));
    // Closing this widget does not delete it; inside the MDI area it is the frame that deletes on
    // close, and the window goes with it (see CambiaFormStyle).
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(537, 349);
    setMinimumSize(530, 246);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    CoolBar1 = new TBarraBandas(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    raiz->addWidget(CoolBar1);

    // Band 0: the navigator.
    Navegador = new QWidget;
    Navegador->setObjectName(QStringLiteral("Navegador"));
    auto *nav = new QHBoxLayout(Navegador);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    struct Paso {
        const char16_t *texto;
        const char16_t *sugerencia;
        std::function<void(db::Table &)> mover;
    };
    // Each entry is a button with the move it makes. The array dies with the constructor, so the
    // connection below keeps its own copy of the function.
    const Paso pasos[] = {
        {u"|\u25C0", u"Principio", [](db::Table &t) { t.first(); }},
        {u"\u25C0", u"Anterior", [](db::Table &t) { t.prior(); }},
        {u"\u25B6", u"Siguiente", [](db::Table &t) { t.next(); }},
        {u"\u25B6|", u"Final", [](db::Table &t) { t.last(); }},
    };
    for (const Paso &p : pasos) {
        QToolButton *b = BotonNavegador(Navegador, QString::fromUtf16(p.texto),
                                        QString::fromUtf16(p.sugerencia));
        nav->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, mover = p.mover] {
            Ejecutar([&] {
                if (Tabla.isOpen()) {
                    mover(Tabla);
                    // The text searched for no longer matches the record after a move, so both
                    // edits are emptied, which starts no search.
                    DejaEnBlanco();
                    ActualizaBotones();
                }
            });
        });
    }
    QToolButton *refrescar =
        BotonNavegador(Navegador, QStringLiteral("\u21BB"), QStringLiteral("Actualizar (Ctrl+A)"));
    nav->addWidget(refrescar);
    connect(refrescar, &QToolButton::clicked, this, [this] { Ejecutar([this] { Actualizar(); }); });
    CoolBar1->AgregarBanda(QString(), Navegador, false, 144);

    // Band 1: the operations.
    Operaciones = new QToolBar;
    Operaciones->setObjectName(QStringLiteral("Operaciones"));
    Operaciones->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Operaciones->setMinimumHeight(36);
    const std::array<const char16_t *, 5> titulos = {u"&Insertar", u"&Modificar", u"&Borrar",
                                                     u"B&uscar", u"&Selección"};
    const std::array<const char16_t *, 5> sugerencias = {u"Insertar", u"Modificar", u"Borrar",
                                                         u"Buscar", u"Selección"};
    const std::array<const char *, 5> iconos = {"document-new", "document-properties",
                                                "edit-delete", "edit-find", "go-jump"};
    // Kept in the order insert, modify, delete, search, select; the grid menu further down takes
    // its icons by the same index, so both lists must change together.
    std::array<QToolButton *, 5> botones{};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(Operaciones);
        b->setIcon(IconoTema(QString::fromLatin1(iconos[size_t(i)])));
        b->setObjectName(QStringLiteral("ToolButton%1").arg(i + 1));
        b->setText(QString::fromUtf16(titulos[size_t(i)]));
        b->setToolTip(QString::fromUtf16(sugerencias[size_t(i)]));
        b->setAutoRaise(true);
        b->setMinimumSize(60, 36);
        b->setFocusPolicy(Qt::NoFocus);
        Operaciones->addWidget(b);
        botones[size_t(i)] = b;
    }
    ToolButton1 = botones[0];
    ToolButton2 = botones[1];
    ToolButton3 = botones[2];
    ToolButton4 = botones[3];
    ToolButton5 = botones[4];
    connect(ToolButton1, &QToolButton::clicked, this, [this] { Ejecutar([this] { Insertar(); }); });
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { Ejecutar([this] { Modificar(); }); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { Ejecutar([this] { Borrar(); }); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { Ejecutar([this] { Buscar(); }); });
    connect(ToolButton5, &QToolButton::clicked, this,
            [this] { Ejecutar([this] { Seleccionar(); }); });
    CoolBar1->AgregarBanda(QStringLiteral("Operaciones"), Operaciones, false, 379);

    // Bands 2 and 3: the search edits.
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QFont fija(QStringLiteral("Monospace"));
    fija.setStyleHint(QFont::TypeWriter);
    Edit1->setFont(fija);
    Edit1->setMinimumHeight(21);
    Edit2 = new TDragEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMinimumHeight(21);
    CoolBar1->AgregarBanda(QStringLiteral("Número"), Edit1, true, 145);
    CoolBar1->AgregarBanda(QStringLiteral("Nombre"), Edit2, false, 0);
    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { Ejecutar([this] { BuscarIncremental(1); }); });
    connect(Edit2, &QLineEdit::textChanged, this,
            [this] { Ejecutar([this] { BuscarIncremental(2); }); });
    // Edit1 types upper case.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // Typing "b" inside "AC" gives "AbC" with the cursor at 2; the text becomes "ABC" and the
        // cursor returns to 2, since setText would leave it at the end. setText does not emit
        // textEdited, so this does not call itself.
        const QString mayusculas = texto.toUpper();
        if (mayusculas != texto) {
            const int cursor = Edit1->cursorPosition();
            Edit1->setText(mayusculas);
            Edit1->setCursorPosition(cursor);
        }
    });

    // The grid.
    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *marco = new QVBoxLayout(Panel2);
    marco->setContentsMargins(4, 4, 4, 4);
    DataSource1 = new db::DataSource(&Tabla, this);
    DataSource1->setAutoEdit(false);
    DBGrid1 = new THintDBGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setFocusPolicy(Qt::ClickFocus); // no tab stop
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    QFont negrita = DBGrid1->horizontalHeader()->font();
    negrita.setBold(true);
    DBGrid1->horizontalHeader()->setFont(negrita);
    DBGrid1->setItemDelegate(new TDibujoRejilla(this, DBGrid1));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    marco->addWidget(DBGrid1);
    raiz->addWidget(Panel2, 1);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Ejecutar([this] { DobleClic(); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        MenuPopup();
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    // A column moved by the user moves its field.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int desde, int hasta) {
                // Qt has already moved the section on screen. It is moved back, so that visual and
                // logical positions agree again, and the move is made in campos_ instead, from
                // which AplicarCampos rebuilds the columns. The header's signals are blocked
                // because moving it back would otherwise enter this handler again.
                QHeaderView *cabecera = DBGrid1->horizontalHeader();
                const QSignalBlocker bloqueo(cabecera);
                cabecera->moveSection(hasta, desde);
                const QString campo = CampoDeColumna(desde);
                const QString destino = CampoDeColumna(hasta);
                // The places in campos_ are looked up by field name, because hidden fields also
                // take a place there: with A, hidden B and C, grid column 1 is C, at index 2.
                int i = -1, j = -1;
                for (int k = 0; k < campos_.size(); ++k) {
                    if (campos_[k].Campo == campo)
                        i = k;
                    if (campos_[k].Campo == destino)
                        j = k;
                }
                if (i >= 0 && j >= 0) {
                    campos_.move(i, j);
                    AplicarCampos();
                }
            });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int columna, int, int ancho) {
                // Keeps the width the user drags in campos_, so the next AplicarCampos does not
                // undo it.
                const QString campo = CampoDeColumna(columna);
                for (TCampoRejilla &c : campos_)
                    if (c.Campo == campo)
                        c.Ancho = ancho;
            });

    BarraDeEstado1 = new TBarraDeEstado(this);
    raiz->addWidget(BarraDeEstado1);

    // The grid menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Siemprevisible1 = PopupMenu1->addAction(QStringLiteral("Ventana siempre visible"));
    Siemprevisible1->setCheckable(true);
    Cuentaregistros1 = PopupMenu1->addAction(QStringLiteral("Cuenta registros"));
    PopupMenu1->addSeparator();
    Insertar1 = PopupMenu1->addAction(QStringLiteral("Insertar..."));
    Insertar1->setShortcut(QKeySequence(Qt::Key_Insert));
    Modificar1 = PopupMenu1->addAction(QStringLiteral("Modificar..."));
    Borrar1 = PopupMenu1->addAction(QStringLiteral("Borrar..."));
    Borrar1->setShortcut(QKeySequence(Qt::Key_Delete));
    Buscar1 = PopupMenu1->addAction(QStringLiteral("Buscar..."));
    Seleccionar1 = PopupMenu1->addAction(QStringLiteral("Seleccionar"));
    for (QAction *a : PopupMenu1->actions())
        a->setShortcutContext(Qt::WidgetShortcut); // the keys are the window's own
    // The menu shows the operations with their buttons' icons.
    const std::array<QAction *, 5> operaciones = {Insertar1, Modificar1, Borrar1, Buscar1,
                                                  Seleccionar1};
    for (size_t i = 0; i < operaciones.size(); ++i)
        operaciones[i]->setIcon(botones[i]->icon());
    connect(Siemprevisible1, &QAction::triggered, this,
            [this] { SiempreVisible = !SiempreVisible; });
    connect(Cuentaregistros1, &QAction::triggered, this,
            [this] { Ejecutar([this] { CuentaRegistros(); }); });
    connect(Insertar1, &QAction::triggered, this, [this] { Ejecutar([this] { Insertar(); }); });
    connect(Modificar1, &QAction::triggered, this, [this] { Ejecutar([this] { Modificar(); }); });
    connect(Borrar1, &QAction::triggered, this, [this] { Ejecutar([this] { Borrar(); }); });
    connect(Buscar1, &QAction::triggered, this, [this] { Ejecutar([this] { Buscar(); }); });
    connect(Seleccionar1, &QAction::triggered, this,
            [this] { Ejecutar([this] { Seleccionar(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { MenuPopup(); });

    // The band menu.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Siemprevisible2 = PopupMenu2->addAction(QStringLiteral("Ventana siempre visible"));
    Siemprevisible2->setCheckable(true);
    connect(Siemprevisible2, &QAction::triggered, this,
            [this] { SiempreVisible = !SiempreVisible; });
    Etiquetas1 = PopupMenu2->addAction(QStringLiteral("Etiquetas"));
    Etiquetas1->setCheckable(true);
    Etiquetas1->setChecked(true);
    connect(Etiquetas1, &QAction::triggered, this, [this] { Etiquetas1Click(); });
    PopupMenu2->addSeparator();
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        Siemprevisible2->setChecked(SiempreVisible);
        const QList<QAction *> items = PopupMenu2->actions();
        // The band items are rebuilt at each opening, so that they follow the bands present and
        // their visibility. Everything after the last separator is deleted first, so a fixed item
        // of this menu must stand before that separator. With the separator at 2 and four bands at
        // 3 to 6, items 6 down to 3 go.
        int ultimo = -1;
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isSeparator())
                ultimo = i;
        for (int i = int(items.size()) - 1; i > ultimo; --i)
            delete items[i];
        for (int b = 0; b < CoolBar1->Cuenta(); ++b) {
            QAction *a = PopupMenu2->addAction(CoolBar1->Nombre(b));
            a->setCheckable(true);
            a->setChecked(CoolBar1->Visible(b));
            // The band's name is captured, not its index, which is only good for this pass over
            // the bar.
            connect(a, &QAction::triggered, this,
                    [this, nombre = CoolBar1->Nombre(b)] { QuitarBanda(nombre); });
        }
    });
    connect(CoolBar1, &TBarraBandas::menuPedido, this,
            [this](const QPoint &global) { PopupMenu2->popup(global); });

    // The buttons follow the table's emptiness as it moves, once per turn of the event loop; the
    // after-scroll hook stays free for the descendants.
    oyente_ = new Oyente(this);
    Tabla.addListener(oyente_);
    PrepararArrastre();
}

TFicheros::~TFicheros()
{
    // Set first, so that record changes caused by the closing steps below queue no more button
    // refreshes.
    cerrando_ = true;
    // An exception leaving a destructor would end the program, so a failure to save the profile is
    // shown and the destruction goes on.
    try {
        GuardarPerfil(EmpresaCodigo);
    } catch (...) {
        MostrarFallo();
    }
    OlvidarCursoresDe(this);
    TVBuscar::OlvidarVentana(this);
    if (clase_)
        OlvidarVentanaFichero(*clase_);
    // Tabla outlives this body as a member, so it must forget the listener before the listener is
    // deleted; its own destruction would otherwise notify a dangling pointer.
    Tabla.removeListener(oyente_);
    delete oyente_;
    delete Editor; // before the table it shows
    Editor = nullptr;
}

void TFicheros::Ejecutar(const std::function<void()> &accion)
{
    // Qt does not support exceptions thrown through its event loop, so this is the last stop for
    // an action started by a signal. EFinPrograma, thrown when the table cannot be opened, is
    // shown and then ends the program; any other failure is shown and the window stays in use. The
    // EFinPrograma handler must stay ahead of the catch-all.
    try {
        accion();
    } catch (const EFinPrograma &) {
        MostrarFallo();
        TerminarPrograma();
    } catch (...) {
        MostrarFallo();
    }
}

// ---- Opening ----

void TFicheros::AbrirTabla()
{
    // Calling this again on an open table does nothing. On the first call the order counts: the
    // fields must exist before their sizes limit the edits, and the columns before the profile is
    // loaded.
    if (Tabla.isOpen())
        return;
    IniciarTabla();
    const auto maximo = [this](const QString &campo) {
        const db::Field *f = campo.isEmpty() ? nullptr : Tabla.findField(campo);
        // A search edit accepts no more characters than its field holds. Without a field, or with
        // one the table lacks, the limit is 32767, the QLineEdit default.
        return f ? f->size() : 32767;
    };
    Edit1->setMaxLength(maximo(CampoBusqueda1));
    Edit2->setMaxLength(maximo(CampoBusqueda2));
    // The flag falls only after the profile has loaded, so closing and reopening the table does
    // not load it again over the columns in use.
    if (PerfilPendiente) {
        CargarPerfil();
        PerfilPendiente = false;
    }
    RegistrarCursor(&Tabla, this);
}

void TFicheros::IniciarTabla()
{
    // Opens the table by the first search field's index. An index error closes the table, rebuilds
    // the index and tries once more; a second failure, or an error of another kind, leaves as
    // EFinPrograma with a text naming the table.
    const QString nombre = Tabla.tableName();
    const auto abrir = [this] {
        Tabla.setIndexName(CampoBusqueda1);
        Tabla.open();
    };
    try {
        try {
            abrir();
        } catch (const db::EngineError &e) {
            if (!EsErrorIndice(e.code()))
                throw;
            Tabla.close();
            if (!RegenerarMDX(nullptr, nombre, Tabla.databaseName()))
                throw EFinPrograma(QString()); // RegenerarMDX has said why
            abrir();
        }
    } catch (const EFinPrograma &) {
        // Passed on as it is: RegenerarMDX has already told the user, and the handlers below would
        // wrap it in a second message.
        throw;
    } catch (const db::EngineError &e) {
        throw EFinPrograma(TextoImposibleAbrir(nombre, e.message()));
    } catch (const EQuantoria &e) {
        throw EFinPrograma(TextoImposibleAbrir(nombre, e.mensaje()));
    } catch (const std::exception &e) {
        throw EFinPrograma(TextoImposibleAbrir(nombre, QString::fromLocal8Bit(e.what())));
    }
    // The order is fixed: DefinirColumnas works on the entries CrearCampos makes, and
    // AplicarCampos shows the result. These calls are outside the try, so their failures keep
    // their own type and do not become EFinPrograma.
    CrearCampos();
    DefinirColumnas();
    AplicarCampos();
    ActualizaBotones();
}

void TFicheros::AsignarEditor(TVEditor *editor)
{
    // An editor already linked both ways is left alone, so its table is not registered twice. The
    // window owns the editor given here: its destructor deletes it. Null just clears the pointer.
    if (Editor == editor && editor && editor->Fichero == this)
        return;
    Editor = editor;
    if (editor) {
        editor->Fichero = this;
        RegistrarCursor(&editor->Tabla, editor);
    }
}

// ---- Columns ----

void TFicheros::CrearCampos()
{
    // Every stored field, in the table's order, visible, titled by its name; widths from their
    // sizes. A reopened table keeps the order and widths the window had (fields it lost go).
    QList<TCampoRejilla> anteriores = campos_;
    campos_.clear();
    const int caracter = DBGrid1->fontMetrics().horizontalAdvance(u'0');
    for (int i = 0; i < Tabla.fieldCount(); ++i) {
        const db::Field &f = Tabla.field(i);
        TCampoRejilla c;
        c.Campo = f.name();
        c.Titulo = f.name();
        // The wider of field and title counts, in widths of the digit 0 plus 8 pixels: a field of
        // 4 titled with 6 letters, at 7 pixels each, gets 6 * 7 + 8 = 50.
        c.Ancho = qMax(f.size(), int(c.Titulo.size())) * caracter + 8;
        campos_.append(c);
    }
    if (anteriores.isEmpty())
        return;
    QList<TCampoRejilla> ordenados;
    // The old entry is what is kept, with its title, kind, visibility and colour besides its
    // width. Fields new to the table follow at the end: old B, A, X against a table with A, B, C
    // gives B, A, C.
    for (const TCampoRejilla &a : anteriores)
        for (TCampoRejilla &c : campos_)
            if (c.Campo.compare(a.Campo, Qt::CaseInsensitive) == 0)
                ordenados.append(a);
    for (const TCampoRejilla &c : campos_) {
        bool esta = false;
        for (const TCampoRejilla &o : ordenados)
            esta = esta || o.Campo.compare(c.Campo, Qt::CaseInsensitive) == 0;
        if (!esta)
            ordenados.append(c);
    }
    campos_ = ordenados;
}

TCampoRejilla &TFicheros::DefinirCampo(const QString &campo, const QString &titulo, int tipo)
{
    // The entry is then sought by the table's own spelling of the name. The reference returned
    // points into campos_, so it must not be used after the list is changed or rebuilt.
    const db::Field &f = Tabla.fieldByName(campo); // FieldNotFound for a field the table lacks
    for (TCampoRejilla &c : campos_) {
        if (c.Campo.compare(f.name(), Qt::CaseInsensitive) != 0)
            continue;
        c.Titulo = titulo;
        c.Tipo = tipo;
        const int anchoCampo = qMax(f.size(), int(titulo.size()));
        const int caracteres = AnchoPorTipo(tipo, anchoCampo);
        const int caracter = DBGrid1->fontMetrics().horizontalAdvance(u'0');
        // At 7 pixels a character, kind 14 gives 12 * 7 + 8 = 92. A result of 0 keeps the width
        // already in the entry.
        if (caracteres > 0)
            c.Ancho = caracteres * caracter + 8;
        return c;
    }
    // Reached when the table has the field but campos_ has no entry for it, as before CrearCampos
    // has run.
    throw db::EngineError(db::ErrorCode::FieldNotFound, campo);
}

void TFicheros::AplicarCampos()
{
    // Rebuilds the grid from campos_. The visible fields are set first, because the titles,
    // colours and widths below go by column number and need those columns to exist.
    QStringList visibles;
    for (const TCampoRejilla &c : campos_) {
        DBGrid1->setTipoCampo(c.Campo, c.Tipo);
        if (c.Visible)
            visibles.append(c.Campo);
    }
    DBGrid1->setCampos(visibles);
    // They stay at -1 when the search field is hidden or not in the list.
    ColumnaBusqueda1 = ColumnaBusqueda2 = -1;
    int columna = 0;
    QHeaderView *cabecera = DBGrid1->horizontalHeader();
    // A width may be enlarged below to fit its title. With the signals blocked, that enlarged
    // width does not reach the sectionResized handler and overwrite the one in campos_.
    const QSignalBlocker bloqueo(cabecera);
    for (const TCampoRejilla &c : campos_) {
        if (!c.Visible)
            continue;
        DBGrid1->setTituloColumna(columna, c.Titulo);
        DBGrid1->Modelo()->setColumnTitleColor(columna, c.ColorTitulo);
        // A column shows its whole title with the machine's fonts.
        cabecera->resizeSection(
            columna, qMax(c.Ancho, cabecera->fontMetrics().horizontalAdvance(c.Titulo) + 10));
        if (c.Campo.compare(CampoBusqueda1, Qt::CaseInsensitive) == 0)
            ColumnaBusqueda1 = columna;
        if (c.Campo.compare(CampoBusqueda2, Qt::CaseInsensitive) == 0)
            ColumnaBusqueda2 = columna;
        ++columna;
    }
}

void TFicheros::RedefinirColumnas()
{
    if (!Tabla.isOpen())
        return;
    // Runs the column definitions again on an open table, for instance to change titles or
    // visibility. Those come from DefinirColumnas; the order, widths and title colours come from
    // this copy of the list.
    const QList<TCampoRejilla> antes = campos_;
    CrearCampos();
    DefinirColumnas();
    // DefinirColumnas may put the fields in its own order and widths: the user's stay.
    QList<TCampoRejilla> ordenados;
    for (const TCampoRejilla &a : antes) {
        for (int i = 0; i < campos_.size(); ++i) {
            if (campos_[i].Campo.compare(a.Campo, Qt::CaseInsensitive) != 0)
                continue;
            // Taking the entry out leaves in campos_ only the fields that had no place before, and
            // these are added after the ordered ones at the end.
            TCampoRejilla c = campos_.takeAt(i);
            c.Ancho = a.Ancho;
            c.ColorTitulo = a.ColorTitulo;
            ordenados.append(c);
            break;
        }
    }
    campos_ = ordenados + campos_;
    AplicarCampos();
}

QString TFicheros::CampoDeColumna(int columna) const
{
    return DBGrid1->Modelo()->fieldNameAt(columna);
}

int TFicheros::ColumnaDeCampo(const QString &campo) const
{
    // Counts visible fields only, as AplicarCampos does, so the result is the grid column once the
    // list is applied: with A, hidden B and C, C is 1. A hidden or unknown field gives -1.
    int columna = 0;
    for (const TCampoRejilla &c : campos_) {
        if (!c.Visible)
            continue;
        if (c.Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return columna;
        ++columna;
    }
    return -1;
}

void TFicheros::PonerColorTitulo(int columna, const QColor &color)
{
    // Accepts the -1 of a search column that is not shown. The colour goes both to campos_, so
    // that it survives the next AplicarCampos, and to the model, so that it shows at once.
    if (columna < 0)
        return;
    const QString campo = CampoDeColumna(columna);
    for (TCampoRejilla &c : campos_)
        if (c.Campo == campo)
            c.ColorTitulo = color;
    DBGrid1->Modelo()->setColumnTitleColor(columna, color);
}

// ---- Showing ----

QMdiSubWindow *TFicheros::SubVentana() const
{
    // Null while the window is not directly inside an MDI frame; addSubWindow makes the frame its
    // parent.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TFicheros::Mostrar()
{
    // The frame, when there is one, is what must be restored, shown and raised; the window inside
    // is shown as well, since it may have been hidden on its own.
    QWidget *marco = SubVentana() ? static_cast<QWidget *>(SubVentana()) : this;
    if (marco->isMinimized())
        marco->showNormal();
    marco->show();
    show();
    marco->raise();
    if (QMdiSubWindow *sub = SubVentana()) {
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        activateWindow();
    }
    EnfocarBusqueda();
}

void TFicheros::EnfocarBusqueda()
{
    // An edit that already has the focus keeps it, so showing the window again does not take the
    // user out of the field being typed in. focusWidget alone is not enough: it also names a child
    // that would get the focus later, hence hasFocus.
    if (qobject_cast<QLineEdit *>(focusWidget()) && focusWidget()->hasFocus())
        return;
    const auto puede = [](QWidget *w) {
        // isVisibleTo ignores whether the window itself is on screen yet, so an edit counts as
        // usable unless it or a container of it, such as a band, is hidden.
        return w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
    };
    if (puede(Edit1))
        Edit1->setFocus();
    else if (puede(Edit2))
        Edit2->setFocus();
    else
        DBGrid1->setFocus();
}

void TFicheros::CambiaFormStyle(TEstiloFichero estilo)
{
    estilo_ = estilo;
    TVQN *principal = TVQN::VQN();
    if (estilo == TEstiloFichero::HijaMdi) {
        if (!SubVentana() && principal) {
            QMdiSubWindow *sub = principal->AreaMdi()->addSubWindow(this);
            // Closing the frame deletes it and, as its child, this window.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setMinimumSize(530, 246);
            // The design size, or what the bands and the grid need with the machine's fonts.
            sub->resize(QSize(537, 349).expandedTo(sub->minimumSizeHint()));
            connect(principal->AreaMdi(), &QMdiArea::subWindowActivated, this,
                    [this](QMdiSubWindow *activa) {
                        // The area reports activations of any of its windows, and null when none
                        // is active. activa_ keeps the last state, so Activada and Desactivada run
                        // only on a real change and in turn.
                        const bool esta = activa && activa == SubVentana();
                        if (esta && !activa_) {
                            activa_ = true;
                            Ejecutar([this] { Activada(); });
                        } else if (!esta && activa_) {
                            activa_ = false;
                            Ejecutar([this] { Desactivada(); });
                        }
                    });
        }
    } else if (QMdiSubWindow *sub = SubVentana()) {
        // Out of the MDI area: the caller puts the window in a modal dialog of its own.
        if (QMdiArea *area = sub->mdiArea())
            disconnect(area, nullptr, this, nullptr);
        activa_ = false;
        // The window is detached before the frame is deleted, or the frame would delete it as its
        // child. deleteLater lets any event the frame is still handling finish first.
        sub->setWidget(nullptr);
        setParent(nullptr);
        sub->deleteLater();
    }
    ActualizaBotones();
    VigilarTeclas(this);
}

void TFicheros::DejaEnBlanco()
{
    // Without the blockers each clear would emit textChanged and start an incremental search,
    // which could move the table from the record just reached.
    const QSignalBlocker b1(Edit1), b2(Edit2);
    Edit1->clear();
    Edit2->clear();
}

QAction *TFicheros::NuevaOpcion(const QString &titulo, int tag, QMenu *menu,
                                std::function<void()> alPulsar)
{
    // A null menu means the grid menu. The menu owns the new action, tag is kept as its data, and
    // the callback runs under Ejecutar, so it may throw; an empty callback is accepted.
    QMenu *destino = menu ? menu : PopupMenu1;
    QAction *a = destino->addAction(titulo);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, alPulsar = std::move(alPulsar)] {
        Ejecutar([&] {
            if (alPulsar)
                alPulsar();
        });
    });
    return a;
}

void TFicheros::TextoBanda(int banda, const QString &texto)
{
    // Band 2 means Edit1 and any other number Edit2. The band is found by its control and not by
    // position, and the ancestor test covers an edit that AgregarBotonFecha has wrapped in a
    // panel.
    QWidget *edit = banda == 2 ? static_cast<QWidget *>(Edit1) : static_cast<QWidget *>(Edit2);
    for (int i = 0; i < CoolBar1->Cuenta(); ++i)
        if (CoolBar1->Control(i) == edit || CoolBar1->Control(i)->isAncestorOf(edit))
            CoolBar1->FijarTexto(i, texto);
}

QToolButton *TFicheros::AgregarBotonFecha(int banda)
{
    QLineEdit *edit = banda == 2 ? Edit1 : static_cast<QLineEdit *>(Edit2);
    // The position is read while the edit is still the band's own control; after the panel takes
    // its place the edit is one level deeper.
    const int posicion = CoolBar1->PosicionDe(edit);
    auto *panel = new QWidget;
    panel->setObjectName(edit->objectName() + QStringLiteral("Panel"));
    auto *fila = new QHBoxLayout(panel);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(1);
    CoolBar1->FijarControl(posicion, panel);
    edit->setParent(panel);
    edit->setFixedWidth(74);
    fila->addWidget(edit);
    auto *boton = new QToolButton(panel);
    boton->setObjectName(edit->objectName() + QStringLiteral("Fecha"));
    boton->setText(QStringLiteral("\u25A6"));
    boton->setToolTip(QStringLiteral("Calendario (Ctrl+Intro)"));
    boton->setFocusPolicy(Qt::NoFocus);
    boton->setEnabled(false); // the calendar quick button is not there yet
    fila->addWidget(boton);
    fila->addStretch(1);
    // setParent hides a widget, so the edit has to be shown again inside its new panel.
    edit->show();
    return boton;
}

void TFicheros::HabilitarBarraPrincipal()
{
    // Only a window in the MDI area sets the main toolbar. Bit i of BotonesPrincipales rules
    // button i: a value of 5, binary 101, enables buttons 0 and 2 and disables the other four.
    if (!EsHijaMdi())
        return;
    if (TVQN *principal = TVQN::VQN())
        for (int i = 0; i < 6; ++i)
            if (QToolButton *b = principal->BotonHerramientas(i))
                b->setEnabled(BotonesPrincipales & (1u << i));
}

void TFicheros::ActualizaMenuEditar()
{
    if (TVQN *principal = TVQN::VQN())
        principal->RevisaPortapapeles();
}
