/*
 * Searches the table of one browse window for a text and lists the matching records, from which
 * one can be opened. Preparar ties the dialog to a window, BuscarBtnClick builds a Barrido and
 * starts the steps, and Paso then handles one record or one result row per call, using Coincide to
 * test and Agregar to list. A scan ends in Terminar, which gives the controls back. It is running
 * while Detenido is false and barrido_ is set. A result holds a record number and a key, not the
 * record, so IrAResultado compares the key before using it.
 */
#include "frame/buscar.h"

#include "core/animacion.h"
#include "core/controleshint.h"
#include "core/errores.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/pasos.h"
#include "core/series.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/hintdbgrid.h"
#include "platform/db/error.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TVBuscar *instancia = nullptr;

constexpr int kAltoCorto = 201;
constexpr int kAltoAlto = 335;
constexpr int kRolRegistro = Qt::UserRole; // the record number of a result
constexpr int kRolClave = Qt::UserRole + 1; // the key it had when found

// A slice of the scan: at most this long before the event loop runs again.
constexpr int kMilisegundosPorPaso = 20;

} // namespace

// The state of one scan.
struct TVBuscar::Barrido {
    db::Table tabla; // a cursor of its own on the window's file
    bool dentro = false; // within the results
    int fila = 0; // within the results: the row being checked
    QString texto, patron;
    bool comodines = false;
    bool extra = false;
    int halladas = 0;
    bool detenido = false; // stopped by the user
    // These are fields of tabla above: they give the values of the record that cursor stands on,
    // and are valid only as long as it is.
    QList<const db::Field *> campos;
};

QString TVBuscar::TextoNoEncontrado(const QString &clave)
{
    return text::format(QStringLiteral("Registro \"%s\" no encontrado.\rPosiblemente otro usuario "
                                       "lo ha borrado justo antes."),
                        {clave});
}

QString TVBuscar::TextoResultadoCaducado(const QString &clave)
{
    return text::format(QStringLiteral("El resultado \"%s\" ya no corresponde al registro que se "
                                       "encontró: el fichero ha cambiado desde la búsqueda.\rLa "
                                       "búsqueda se repetirá."),
                        {clave});
}

QString TVBuscar::TextoContador(int cuenta)
{
    return text::format(QStringLiteral("%d encontrado(s)"), {cuenta});
}

TVBuscar::TVBuscar(QWidget *propietario) : QDialog(propietario)
{
    setObjectName(QStringLiteral("VBuscar"));
    setWindowTitle(QStringLiteral("Buscar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setMinimumWidth(366);

    auto *raiz = new QHBoxLayout(this);
    auto *izquierda = new QVBoxLayout;
    raiz->addLayout(izquierda, 1);

    auto *label1 = new QLabel(QStringLiteral("&Campos en los que se busca:"), this);
    ListBox1 = new THintListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    label1->setBuddy(ListBox1);
    izquierda->addWidget(label1);
    izquierda->addWidget(ListBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("Usar c&omodines"), this);
    BuscarResultados = new QCheckBox(QStringLiteral("Bu&scar en resultados"), this);
    BuscarResultados->setEnabled(false);
    izquierda->addWidget(CheckBox1);
    izquierda->addWidget(BuscarResultados);
    auto *label2 = new QLabel(QStringLiteral("&Texto:"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The combo box does not store typed text by itself; BuscarBtnClick puts it on top when it is
    // not in the list yet.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    label2->setBuddy(ComboBox1);
    izquierda->addWidget(label2);
    izquierda->addWidget(ComboBox1);
    ResultadoLabel = new QLabel(QStringLiteral("&Resultado:"), this);
    ContadorLabel = new QLabel(this);
    ContadorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *filaContador = new QHBoxLayout;
    filaContador->addWidget(ResultadoLabel);
    filaContador->addWidget(ContadorLabel, 1);
    izquierda->addLayout(filaContador);
    Resultado = new QTreeWidget(this);
    Resultado->setObjectName(QStringLiteral("Resultado"));
    Resultado->setColumnCount(2);
    Resultado->setRootIsDecorated(false);
    Resultado->setSelectionBehavior(QAbstractItemView::SelectRows);
    Resultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Resultado->header()->setMinimumSectionSize(40);
    Resultado->header()->setSectionsClickable(true);
    ResultadoLabel->setBuddy(Resultado);
    izquierda->addWidget(Resultado, 1);

    auto *derecha = new QVBoxLayout;
    raiz->addLayout(derecha);
    BuscarBtn = new QPushButton(QStringLiteral("&Buscar"), this);
    BuscarBtn->setDefault(true);
    BuscarBtn->setEnabled(false);
    BtnDetener = new QPushButton(QStringLiteral("&Detener"), this);
    BtnDetener->setEnabled(false);
    AyudaBtn = new QPushButton(QStringLiteral("Ayuda"), this);
    AyudaBtn->setEnabled(false); // no help content exists
    CancelBtn = new QPushButton(QStringLiteral("Cerrar"), this);
    Animate1 = new TAnimacion(AnimacionBuscando, this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    for (QPushButton *b : {BuscarBtn, BtnDetener, AyudaBtn, CancelBtn}) {
        b->setAutoDefault(false);
        derecha->addWidget(b);
    }
    BuscarBtn->setDefault(true);
    derecha->addWidget(Animate1, 0, Qt::AlignHCenter);
    derecha->addStretch(1);

    pasos_ = new TPasos([this] { return Paso(); }, this);
    pasos_->FijarPresupuesto(kMilisegundosPorPaso);
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        if (barrido_)
            barrido_->detenido = true; // no "not found" box after a failure
        // Terminar goes first, so that the controls are usable again and the scan is over when the
        // message appears.
        Terminar();
        MostrarFallo(fallo);
    };

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ActualizarBuscarBtn(); });
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ActualizarBuscarBtn(); });
    connect(BuscarBtn, &QPushButton::clicked, this, [this] { BuscarBtnClick(); });
    connect(BtnDetener, &QPushButton::clicked, this, [this] { Detener(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(Resultado, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const int fila = Resultado->indexOfTopLevelItem(item);
        // Opening waits until the tree has finished its signal, since it can show messages and
        // hand over to the editor. The row number is passed because the item could be gone by
        // then, and exceptions are caught because none may escape into Qt's event loop.
        QTimer::singleShot(0, this, [this, fila] {
            try {
                AbrirResultado(fila);
            } catch (...) {
                MostrarFallo();
            }
        });
    });
    connect(Resultado->header(), &QHeaderView::sectionClicked, this,
            [this](int columna) { OrdenarPor(columna); });
    // While the results have the focus, Enter opens a row instead of searching.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
        if (isVisible())
            BuscarBtn->setDefault(ahora != Resultado);
    });

    MostrarResultados(false);
    // The top right corner of the screen.
    if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->availableGeometry();
        move(area.right() - width(), area.top());
    }
}

TVBuscar::~TVBuscar()
{
    if (instancia == this)
        instancia = nullptr;
}

TVBuscar *TVBuscar::Instancia(bool crear)
{
    if (!instancia && crear) {
        // Kept while the main window lives (the whole run), and gone with it.
        instancia = new TVBuscar(VentanaPrincipal());
    }
    return instancia;
}

void TVBuscar::OlvidarVentana(TFicheros *ventana)
{
    if (instancia && ventana && instancia->Fichero == ventana) {
        // The scan is stopped while Fichero still points to the window, since Terminar sends its
        // "FIN" through it.
        if (!instancia->Detenido)
            instancia->Detener();
        instancia->Fichero = nullptr;
    }
}

// Takes the visible columns that have a field in the table, without logical fields and character
// fields of size 1. A closed table finds no field, so the list comes out empty and the search
// button stays disabled.
QList<TCampoRejilla> TVBuscar::CamposBuscables(const TFicheros &ventana)
{
    QList<TCampoRejilla> r;
    for (const TCampoRejilla &c : ventana.Campos()) {
        const db::Field *f = ventana.Tabla.isOpen() ? ventana.Tabla.findField(c.Campo) : nullptr;
        if (!c.Visible || !f || f->type() == db::FieldType::Logical ||
            (f->type() == db::FieldType::Character && f->size() == 1))
            continue;
        r.append(c);
    }
    return r;
}

void TVBuscar::Buscar(TFicheros &ventana)
{
    if (isVisible()) {
        MostrarInformacion(TextoBusquedaActiva);
        return;
    }
    Preparar(ventana);
    exec();
}

void TVBuscar::Preparar(TFicheros &ventana)
{
    const bool misma = Fichero == &ventana;
    const bool quedan = misma && Resultado->topLevelItemCount() > 0;
    const QList<TCampoRejilla> campos = CamposBuscables(ventana);
    Campos.clear();
    for (const TCampoRejilla &c : campos)
        Campos.append(c.Campo);
    // The list is refilled only for another window or another number of fields; otherwise the
    // user's choice of fields survives, as do the results when the window is the same.
    if (!misma || ListBox1->count() != campos.size()) {
        const QSignalBlocker b(ListBox1);
        ListBox1->clear();
        for (const TCampoRejilla &c : campos)
            ListBox1->addItem(c.Titulo);
        ListBox1->selectAll();
        // NoUpdate makes the first row current without undoing selectAll.
        ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    if (!quedan)
        Resultado->clear();
    MostrarResultados(quedan);
    BuscarResultados->setEnabled(quedan);
    if (!quedan)
        BuscarResultados->setChecked(false);

    Fichero = &ventana;
    CampoClave = ventana.CampoBusqueda1;
    CampoNombre = ventana.CampoBusqueda2;
    QString tituloClave = CampoClave, tituloNombre = CampoNombre;
    for (const TCampoRejilla &c : ventana.Campos()) {
        if (c.Campo.compare(CampoClave, Qt::CaseInsensitive) == 0)
            tituloClave = c.Titulo;
        if (c.Campo.compare(CampoNombre, Qt::CaseInsensitive) == 0)
            tituloNombre = c.Titulo;
    }
    Resultado->setHeaderLabels({tituloClave, tituloNombre});
    // A column 120 wide gives 124, one of 30 gives the minimum of 40, and a field without a column
    // gives 64 + 4 = 68.
    const auto ancho = [&ventana](const QString &campo) {
        const int columna = ventana.ColumnaDeCampo(campo);
        return qMax(40, (columna >= 0 ? ventana.DBGrid1->columnWidth(columna) : 64) + 4);
    };
    Resultado->setColumnWidth(0, ancho(CampoClave));
    Resultado->setColumnWidth(1, ancho(CampoNombre));
    ActualizarBuscarBtn();
}

void TVBuscar::ActualizarBuscarBtn()
{
    BuscarBtn->setEnabled(Detenido && !ListBox1->selectedItems().isEmpty() &&
                          !ComboBox1->currentText().isEmpty());
}

void TVBuscar::MostrarResultados(bool mostrar)
{
    ResultadoLabel->setVisible(mostrar);
    ContadorLabel->setVisible(mostrar);
    Resultado->setVisible(mostrar);
    const int alto = mostrar ? kAltoAlto : kAltoCorto;
    // The minimum goes down before the resize, or the window would stay at 335 when the results
    // are hidden. A window the user made 500 high keeps that height when the results appear and
    // drops to 201 when they go.
    setMinimumHeight(alto);
    if (!mostrar)
        resize(width(), alto);
    else if (height() < alto)
        resize(width(), alto);
}

void TVBuscar::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (ComboBox1->isEnabled())
        ComboBox1->setFocus();
    BtnDetener->setEnabled(!Detenido);
}

void TVBuscar::reject()
{
    // Escape stops a scan ("Detener" is the form's cancel button); "Cerrar" closes.
    if (!Detenido) {
        Detener();
        return;
    }
    QDialog::reject();
}

void TVBuscar::BuscarBtnClick()
{
    // IrAResultado also calls this, later and through a timer, when the window may have been
    // forgotten or a scan begun, so the state is checked here and not left to the button.
    if (!Detenido || !Fichero || !Fichero->Tabla.isOpen())
        return;
    // The scan stays local until its table is open and its fields are found. If opening throws,
    // barrido_ and Detenido still say that no scan is running.
    auto b = std::make_unique<Barrido>();
    b->dentro = BuscarResultados->isEnabled() && BuscarResultados->isChecked();
    const QString escrito = ComboBox1->currentText();
    b->texto = NormalizarBusqueda(escrito);
    b->comodines = CheckBox1->isChecked();
    // With wildcards on, "sol" becomes "*sol*" and so still matches inside a value, while "s?l"
    // goes through as written.
    b->patron = b->comodines && !b->texto.contains(u'?') && !b->texto.contains(u'*')
                    ? u'*' + b->texto + u'*'
                    : b->texto;
    if (!b->dentro) {
        Resultado->clear();
        ContadorLabel->setText(TextoContador(0));
    }
    // The window's own test joins in only when every listed field is selected; a narrower choice
    // looks at the chosen fields alone.
    b->extra =
        ListBox1->selectedItems().size() == ListBox1->count() && bool(Fichero->BusquedaExtra);
    if (ComboBox1->findText(escrito) < 0) {
        ComboBox1->insertItem(0, escrito);
        ComboBox1->setCurrentIndex(0);
    }

    db::Table &origen = Fichero->Tabla;
    // A separate cursor keeps the window's table on its record during the scan, and opening it
    // with the same index lists the results in the window's order.
    b->tabla.open(origen.databaseName(), origen.tableName(), origen.indexName(),
                  db::Table::Access::ReadOnly);
    CopiarFiltro(origen, b->tabla);
    // Row i of the list stands for Campos[i]. The field objects come from the scan's own cursor,
    // because those of the window's table would give the values of the record the window stands
    // on.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected() && i < Campos.size())
            if (const db::Field *f = b->tabla.findField(Campos[i]))
                b->campos.append(f);
    if (!b->dentro)
        b->tabla.first();

    // The results are disabled too: a scan within them goes by row number, so sorting them halfway
    // would make it skip or repeat rows.
    for (QWidget *w : {static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(CheckBox1),
                       static_cast<QWidget *>(BuscarResultados), static_cast<QWidget *>(ComboBox1),
                       static_cast<QWidget *>(BuscarBtn), static_cast<QWidget *>(CancelBtn),
                       static_cast<QWidget *>(Resultado)})
        w->setEnabled(false);
    BtnDetener->setEnabled(true);
    Animate1->Iniciar();
    // The order matters: Paso and Detener need barrido_ set and Detenido false, and "INI" must
    // reach the window before the first record is tested.
    barrido_ = std::move(b);
    Detenido = false;
    if (barrido_->extra)
        Fichero->BusquedaExtra(QStringLiteral("INI"), QString(), QString(), false);
    pasos_->Iniciar();
}

void TVBuscar::Detener()
{
    if (Detenido || !barrido_)
        return;
    // Marked before Terminar, so that a scan stopped without matches does not show the "not found"
    // message. The rows found so far stay in the list.
    barrido_->detenido = true;
    Terminar();
}

bool TVBuscar::Coincide(const db::Table &tabla) const
{
    const Barrido &b = *barrido_;
    for (const db::Field *f : b.campos) {
        const QString valor = NormalizarBusqueda(f->displayText());
        if (b.comodines ? CoincideComodin(valor, b.patron) : valor.contains(b.texto))
            return true;
    }
    // The window is asked last, and only when no chosen field matched. It gets the record's full
    // key, the normalised text and the pattern.
    if (b.extra && Fichero) {
        const db::Field *clave = tabla.findField(CampoClave);
        return Fichero->BusquedaExtra(clave ? clave->asString() : QString(), b.texto, b.patron,
                                      b.comodines);
    }
    return false;
}

void TVBuscar::Agregar(const db::Table &tabla)
{
    Barrido &b = *barrido_;
    if (b.halladas++ == 0)
        MostrarResultados(true);
    if (!b.dentro) {
        const db::Field *clave = tabla.findField(CampoClave);
        const db::Field *nombre = tabla.findField(CampoNombre);
        const QString valorClave = clave ? clave->asString() : QString();
        QString textoClave = clave ? clave->displayText() : QString();
        // With TipoDocumento at 0 or more the key is shown through QuitarSerie. The uncut key goes
        // into kRolClave, so later comparisons do not depend on what the row shows.
        if (Fichero && Fichero->TipoDocumento >= 0)
            textoClave = QuitarSerie(textoClave);
        auto *item = new QTreeWidgetItem(
            QStringList{QuitarBlancosDerecha(textoClave),
                        nombre ? QuitarBlancosDerecha(nombre->displayText()) : QString()});
        item->setData(0, kRolRegistro, tabla.recNo());
        item->setData(0, kRolClave, valorClave);
        Resultado->addTopLevelItem(item);
    }
    ContadorLabel->setText(TextoContador(Resultado->topLevelItemCount()));
}

// True asks for another call and false ends the steps. Each call does one record or one row, so
// the event loop can run in between and "Detener" can be clicked.
bool TVBuscar::Paso()
{
    if (Detenido || !barrido_)
        return false;
    Barrido &b = *barrido_;
    if (!Fichero) {
        b.detenido = true;
        Terminar();
        return false;
    }
    if (!b.dentro) {
        if (b.tabla.eof()) {
            Terminar();
            return false;
        }
        if (Coincide(b.tabla)) {
            Agregar(b.tabla);
            if (!barrido_)
                return false; // stopped by what the new row set off
        }
        b.tabla.next();
        return true;
    }
    if (b.fila >= Resultado->topLevelItemCount()) {
        Terminar();
        return false;
    }
    QTreeWidgetItem *item = Resultado->topLevelItem(b.fila);
    bool vale = false;
    try {
        b.tabla.setRecNo(item->data(0, kRolRegistro).toUInt());
        // The key is compared first: the number may belong to another record by now, which must
        // not count even if it contains the text.
        vale = b.tabla.fieldByName(CampoClave).asString() == item->data(0, kRolClave).toString() &&
               Coincide(b.tabla);
    } catch (const db::EngineError &e) {
        // A deleted record just loses its row; any other error goes on to AlFallar and ends the
        // scan.
        if (e.code() != db::ErrorCode::RecordNotFound)
            throw;
    }
    if (vale) {
        Agregar(b.tabla);
        if (!barrido_)
            return false;
        // The index moves on only when the row is kept. If row 1 of 0, 1, 2 fails, it is deleted,
        // the old row 2 becomes row 1, and the next call checks it at the same index.
        ++b.fila;
    } else {
        delete item;
        ContadorLabel->setText(TextoContador(Resultado->topLevelItemCount()));
    }
    return true;
}

void TVBuscar::Terminar()
{
    pasos_->Detener();
    if (!barrido_)
        return;
    // Moving the state out first makes a nested or repeated call return at the check above. The
    // local copy keeps the table and the flags until the end of this method.
    std::unique_ptr<Barrido> b = std::move(barrido_);
    if (b->dentro)
        ContadorLabel->setText(TextoContador(Resultado->topLevelItemCount()));
    Animate1->Detener();
    const bool agregado = b->halladas > 0;
    // Caught here so that a failure in the window's "FIN" does not leave the controls disabled.
    try {
        if (b->extra && Fichero)
            Fichero->BusquedaExtra(QStringLiteral("FIN"), QString(), QString(), false);
    } catch (...) {
        MostrarFallo();
    }
    Detenido = true;
    for (QWidget *w : {static_cast<QWidget *>(ListBox1), static_cast<QWidget *>(CheckBox1),
                       static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(CancelBtn)})
        w->setEnabled(true);
    BtnDetener->setEnabled(false);
    BuscarResultados->setEnabled(agregado);
    ActualizarBuscarBtn();
    if (agregado) {
        Resultado->setEnabled(true);
        // With the focus here Enter opens the row, because the focusChanged handler takes the
        // default away from the search button.
        Resultado->setFocus();
        if (QTreeWidgetItem *primera = Resultado->topLevelItem(0)) {
            Resultado->setCurrentItem(primera);
            Resultado->scrollToItem(primera);
        }
    } else {
        Resultado->setEnabled(Resultado->topLevelItemCount() > 0);
        ComboBox1->setFocus();
    }
    // The message is only for a scan that ran to its end without a match, and it comes after the
    // controls are back.
    if (!agregado && !b->detenido)
        MostrarError(TextoNoHallado);
    emit busquedaTerminada();
}

// Moves the window's own table. True means that it stands on the result's record; false after a
// message means that a new search has been queued.
bool TVBuscar::IrAResultado(int fila)
{
    QTreeWidgetItem *item = Resultado->topLevelItem(fila);
    if (!item || !Fichero || !Fichero->Tabla.isOpen())
        return false;
    db::Table &tabla = Fichero->Tabla;
    const QString textoClave = item->text(0);
    const auto repetir = [this] {
        // The results no longer describe the table: search again with the same text.
        BuscarResultados->setChecked(false);
        BuscarResultados->setEnabled(false);
        // Delayed because the search clears the rows, and this call comes while the caller is
        // still working with one of them.
        QTimer::singleShot(0, this, [this] { BuscarBtnClick(); });
    };
    // Taken before the jump, so that the window can return to its record if the number turns out
    // to be another record's.
    const db::Bookmark antes = tabla.bookmark();
    try {
        tabla.setRecNo(item->data(0, kRolRegistro).toUInt());
    } catch (const db::EngineError &e) {
        if (e.code() != db::ErrorCode::RecordNotFound)
            throw;
        MostrarAviso(TextoNoEncontrado(textoClave));
        repetir();
        return false;
    }
    if (tabla.fieldByName(CampoClave).asString() != item->data(0, kRolClave).toString()) {
        // Another record has that number now (the table was optimised): not this result's.
        try {
            if (antes.isValid())
                tabla.gotoBookmark(antes);
        } catch (const db::EngineError &) {
            tabla.first();
        }
        MostrarAviso(TextoResultadoCaducado(textoClave));
        repetir();
        return false;
    }
    THintDBGrid *rejilla = Fichero->DBGrid1;
    rejilla->scrollTo(rejilla->currentIndex(), QAbstractItemView::PositionAtCenter);
    return true;
}

void TVBuscar::AbrirResultado(int fila)
{
    if (!Detenido || !IrAResultado(fila))
        return;
    // A window without an editor is simply left standing on the record.
    if (Fichero && Fichero->Editor)
        Fichero->Editor->Modificar(true);
}

void TVBuscar::OrdenarPor(int columna)
{
    const int cuenta = Resultado->topLevelItemCount();
    if (cuenta == 0 || columna < 0 || columna > 1)
        return;
    // The same item objects are taken out and put back, so this pointer stays valid and each row
    // keeps its record number and key.
    QTreeWidgetItem *actual = Resultado->currentItem();
    QList<QTreeWidgetItem *> items;
    while (Resultado->topLevelItemCount() > 0)
        items.append(Resultado->takeTopLevelItem(0));
    // Rows with equal text keep their order, so sorting by key and then by name leaves equal names
    // in key order. The comparison is by text, so "10" comes before "9".
    std::stable_sort(items.begin(), items.end(),
                     [columna](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
                         return a->text(columna).compare(b->text(columna), Qt::CaseInsensitive) < 0;
                     });
    Resultado->addTopLevelItems(items);
    if (actual) {
        Resultado->setCurrentItem(actual);
        Resultado->scrollToItem(actual);
    }
}
