/*
 * Holds what the master record editors share: a combo and a radio group that edit a table field,
 * and the base forms that tie edits to a table. The controls show a field through showField and
 * write it back through writeField once a user change is committed. TEdMaestro hangs handlers on
 * fields by name and takes them off when destroyed; its Editar prepares the table before the form
 * opens, and a code already in use turns the form into the editor of that record. An event filter
 * starts the tracking of twin fields and turns Ctrl+Enter into a click on the contact buttons.
 * TEdTercero builds the two-page form out of these pieces.
 */
#include "masters/edmaestro.h"

#include "core/mayusculas.h"
#include "core/ayudateclado.h"
#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/numeracion.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

// The code edit: its exit handling runs before the typed code is written into the field.
class EditCodigo : public db::DBEdit {
public:
    EditCodigo(QWidget *padre, std::function<void()> alSalir)
            : db::DBEdit(padre), alSalir_(std::move(alSalir))
    {
    }

protected:
    void focusOutEvent(QFocusEvent *evento) override
    {
        try {
            alSalir_();
        } catch (...) {
            // An exception must not escape from a Qt event handler. After the report the normal
            // focus handling still runs, so the edit is left in a consistent state.
            db::reportControlError();
        }
        db::DBEdit::focusOutEvent(evento);
    }

private:
    std::function<void()> alSalir_;
};

bool EsCtrlIntro(QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // Return is the main key and Enter the one on the keypad. Ctrl is tested as a bit because the
    // keypad key brings a modifier of its own, which an equality test would reject.
    return (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
           (tecla->modifiers() & Qt::ControlModifier);
}

} // namespace

QString DireccionSitio(const QString &sitio)
{
    // A site typed with its own scheme ("https://...") keeps it: "http://" in front would make the
    // scheme the host. The address service refuses any scheme but http and https.
    static const QRegularExpression conEsquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return conEsquema.match(sitio).hasMatch() ? sitio : QStringLiteral("http://") + sitio;
}

// ---- TDBComboLista ----

TDBComboLista::TDBComboLista(QWidget *parent) : QComboBox(parent), FieldLink(this)
{
    // lineEdit() is null until the combo is editable, so this must come before the connection
    // below.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // textEdited fires for the user's typing only; filling the combo from a record does not mark
    // it as changed.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { markModified(); });
    // A pick from the list is committed at once, while typed text waits until the focus leaves.
    // The check is needed because a read-only line edit does not stop the list from being opened.
    connect(this, &QComboBox::activated, this, [this] {
        if (!ensureEditable())
            return;
        markModified();
        try {
            commit();
        } catch (...) {
            db::reportControlError();
        }
    });
}

// Filling an editable combo wipes its text and selects the first item. The text is therefore
// saved, the selection removed and the text put back, so a stored value that is no longer in the
// list stays visible. Signals are held back meanwhile.
void TDBComboLista::FijarLista(const QStringList &valores)
{
    const QString texto = currentText();
    const QSignalBlocker bloqueo(this);
    clear();
    addItems(valores);
    setCurrentIndex(-1);
    setEditText(texto);
}

void TDBComboLista::showField(db::Field *field)
{
    const QSignalBlocker bloqueo(this);
    if (!field) {
        setEditText(QString());
        lineEdit()->setReadOnly(true);
        return;
    }
    // Set before the text, because QLineEdit cuts what it receives to the limit in force at that
    // moment.
    lineEdit()->setMaxLength(field->size());
    setEditText(field->asString());
    lineEdit()->setReadOnly(!canModify());
}

bool TDBComboLista::differs(db::Field &field) const { return currentText() != field.asString(); }

// setText enters the value as the user's own text, so a text handler hung on the field gets to see
// it.
void TDBComboLista::writeField(db::Field &field) { field.setText(currentText()); }

void TDBComboLista::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (hasPendingChange())
        commitOnExit();
}

// ---- TDBGrupoOpciones ----

TDBGrupoOpciones::TDBGrupoOpciones(const QString &titulo, QWidget *parent)
        : QGroupBox(titulo, parent), FieldLink(this)
{
}

// botones_ and valores_ run in parallel: the value of a button is found by its index, so both must
// grow together. The button is returned for the caller to place.
QRadioButton *TDBGrupoOpciones::AnadirOpcion(const QString &titulo, const QString &valor)
{
    auto *boton = new QRadioButton(titulo, this);
    botones_.append(boton);
    valores_.append(valor);
    // clicked comes from a user action and not from setChecked, so showing a record does not write
    // to it.
    connect(boton, &QRadioButton::clicked, this, [this] {
        if (!ensureEditable()) {
            // Qt has already checked the button by now; refreshing brings back the option the
            // field really holds.
            refresh();
            return;
        }
        markModified();
        try {
            commit();
        } catch (...) {
            db::reportControlError();
        }
    });
    return boton;
}

// With no button checked the result is an empty string, which is also what would be written to the
// field.
QString TDBGrupoOpciones::Marcado() const
{
    for (int i = 0; i < botones_.size(); ++i)
        if (botones_[i]->isChecked())
            return valores_[i];
    return QString();
}

// Going from "2" to "1", button 1 is checked while button 2 still is, and the next turn unchecks
// button 2. A null field, or a value that matches no option, leaves every button unchecked, which
// Qt would not allow in an exclusive group.
void TDBGrupoOpciones::showField(db::Field *field)
{
    const QString valor = field ? field->asString().trimmed() : QString();
    for (int i = 0; i < botones_.size(); ++i) {
        // Unchecking needs the exclusivity off for a moment.
        botones_[i]->setAutoExclusive(false);
        botones_[i]->setChecked(valores_[i] == valor);
        botones_[i]->setAutoExclusive(true);
    }
}

bool TDBGrupoOpciones::differs(db::Field &field) const
{
    // The field is trimmed as in showField, so padding blanks do not count as a change.
    return Marcado() != field.asString().trimmed();
}

void TDBGrupoOpciones::writeField(db::Field &field) { field.setText(Marcado()); }

// ---- TEdMaestro ----

TEdMaestro::TEdMaestro(QWidget *propietario, const QString &tabla, int anchoCodigo)
        : TVEditor(propietario, tabla, kCodigo, false), anchoCodigo_(anchoCodigo)
{
    Fuente = new db::DataSource(&Tabla, this);
    // Typing does not open the record for editing by itself; Editar does so explicitly, before the
    // form is shown.
    Fuente->setAutoEdit(false);
    Enganchar(kCodigo, {}, [this](db::Field &f) { TablaCODIGOChange(f); });
}

TEdMaestro::~TEdMaestro()
{
    // The handlers are kept by the table under the field names: they must not outlive the editor.
    if (Tabla.isOpen())
        for (const QString &campo : enganchados_) {
            db::Field &f = Tabla.fieldByName(campo);
            // Both handlers are emptied even when one was set, since enganchados_ keeps the field
            // name alone. The lambdas hold a pointer to this editor.
            f.setOnSetText({});
            f.setOnChange({});
        }
}

TEdTercero::TEdTercero(QWidget *propietario, const QString &tabla, const QString &titulo, int alto,
                       int altoFiscales)
        : TEdMaestro(propietario, tabla, 6)
{
    setWindowTitle(titulo);
    Panel1->setFixedSize(640, alto);
    // Borrar shares its place with Aceptar. With alto = 400 the buttons start at y = 300, 332 and
    // 364, and the pages are 384 high.
    BtnAceptar->move(552, alto - 100);
    BtnBorrar->move(552, alto - 100);
    BtnAyuda->move(552, alto - 68);
    BtnCancelar->move(552, alto - 36);
    FijarTamanoDiseno(QSize(640, alto + 19));

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setGeometry(8, 8, 536, alto - 16);
    // Made without a parent because addTab hands the pages to the tab widget, which then owns
    // them.
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Datos generales"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Datos comerciales"));

    QWidget *p = TabSheet1;
    CrearEditCodigo(p, QStringLiteral("&Código"), {8, 20, 64, 21});
    EditNOMBRE = Edit(p, "NOMBRE", QStringLiteral("&Nombre"), {80, 20, 300, 21});
    EditCIF = Edit(p, "CIF", QStringLiteral("C&IF/NIF"), {392, 20, 128, 21});
    EditDIRECCION = Edit(p, "DIRECCION", QStringLiteral("&Dirección"), {8, 62, 372, 21});
    EditTELEFONO = Edit(p, "TELEFONO", QStringLiteral("&Teléfono"), {392, 62, 128, 21});
    EditCIUDAD = Edit(p, "CIUDAD", QStringLiteral("CP y &Población"), {8, 104, 372, 21});

    CajaFiscales = new QGroupBox(QStringLiteral("Datos fiscales"), p);
    CajaFiscales->setGeometry(8, 132, 372, altoFiscales);
    // Created with no title, since these captions stand to the left of the edits instead of above
    // them.
    EditNOMBREF = Edit(CajaFiscales, "NOMBREF", QString(), {96, 20, 268, 21});
    Etiqueta(QStringLiteral("Nombre"), CajaFiscales, {8, 23}, EditNOMBREF);
    EditDIRECCIONF = Edit(CajaFiscales, "DIRECCIONF", QString(), {96, 46, 268, 21});
    Etiqueta(QStringLiteral("Dirección"), CajaFiscales, {8, 49}, EditDIRECCIONF);
    EditCIUDADF = Edit(CajaFiscales, "CIUDADF", QString(), {96, 72, 268, 21});
    Etiqueta(QStringLiteral("CP y Población"), CajaFiscales, {8, 75}, EditCIUDADF);

    PrepararCIF(EditCIF);
    // Each of these has a fiscal counterpart whose field name is the same plus "F", as NOMBRE and
    // NOMBREF.
    for (db::DBEdit *e : {EditNOMBRE, EditDIRECCION, EditCIUDAD})
        PrepararGemelo(e);
}

// Kept out of the constructor so that each editor chooses the height of the row. Each button
// touches its edit: 8 + 228 = 236 and 264 + 232 = 496.
void TEdTercero::CrearContacto(int y)
{
    const auto boton = [](QWidget *padre, const QString &texto, QRect geometria) {
        auto *b = new QToolButton(padre);
        b->setText(texto);
        b->setGeometry(geometria);
        return b;
    };
    QWidget *p = TabSheet1;
    EditDORIZEV = Edit(p, "DORIZEV", QStringLiteral("Corr&eo electrónico"), {8, y, 228, 21});
    RCorreo = boton(p, QStringLiteral("@"), {236, y, 21, 21});
    EditURL = Edit(p, "URL", QStringLiteral("&Sitio en Internet"), {264, y, 232, 21});
    RUrl = boton(p, QStringLiteral("www"), {496, y, 24, 21});
    PrepararContacto(EditDORIZEV, RCorreo, EditURL, RUrl);
}

void TEdTercero::CrearLibres(int y)
{
    auto *libres = new QGroupBox(QStringLiteral("Campos libres"), TabSheet2);
    libres->setGeometry(8, y, 512, 100);
    EditLIBRE1 = Edit(libres, "LIBRE1", QString(), {8, 20, 496, 21});
    EditLIBRE2 = Edit(libres, "LIBRE2", QString(), {8, 46, 496, 21});
    EditLIBRE3 = Edit(libres, "LIBRE3", QString(), {8, 72, 496, 21});
}

// An empty handler leaves the one already on the field as it was. The name is noted down for the
// destructor, so handlers should be set through here and not directly on the field.
void TEdMaestro::Enganchar(const QString &campo, db::Field::SetTextHook alEscribir,
                           db::Field::ChangeHook alCambiar)
{
    db::Field &f = Tabla.fieldByName(campo);
    if (alEscribir)
        f.setOnSetText(std::move(alEscribir));
    if (alCambiar)
        f.setOnChange(std::move(alCambiar));
    enganchados_.append(campo);
}

QLabel *TEdMaestro::Etiqueta(const QString &texto, QWidget *padre, QPoint lugar, QWidget *companero)
{
    auto *l = new QLabel(texto, padre);
    l->move(lugar);
    // The buddy is what makes the letter marked with & in the caption take the focus to the edit.
    l->setBuddy(companero);
    return l;
}

db::DBEdit *TEdMaestro::CrearEditCodigo(QWidget *padre, const QString &titulo, QRect geometria)
{
    // The callback fills the code with zeros as the focus leaves, before the edit writes its own
    // text.
    EditCODIGO = Enlazar(new EditCodigo(padre, [this] { EditCODIGOExit(); }), "CODIGO");
    EditCODIGO->setGeometry(geometria);
    // The caption goes 16 pixels above the edit: an edit at y = 20 has its caption at y = 4.
    Etiqueta(titulo, padre, geometria.topLeft() - QPoint(0, 16), EditCODIGO);
    SoloPatron(EditCODIGO, QStringLiteral("[0-9]*"));
    FijarTag(EditCODIGO, 10);
    return EditCODIGO;
}

db::DBEdit *TEdMaestro::Edit(QWidget *padre, const char *campo, const QString &titulo,
                             QRect geometria)
{
    auto *e = Enlazar(new db::DBEdit(padre), campo);
    e->setGeometry(geometria);
    if (!titulo.isEmpty())
        Etiqueta(titulo, padre, geometria.topLeft() - QPoint(0, 16), e);
    return e;
}

void TEdMaestro::SoloPatron(QLineEdit *edit, const QString &patron)
{
    edit->setValidator(new TMayusculas(edit, patron));
}

bool TEdMaestro::Editar(bool nuevo, bool modal)
{
    if (nuevo) {
        Tabla.setIndexName(kCodigo);
        // Worked out before append, while the table still stands on stored rows; if it throws, no
        // blank row has been started.
        const QString codigo = SiguienteCodigo(Tabla, false);
        Tabla.append();
        Tabla.fieldByName(kCodigo).setAsString(codigo);
        ValoresIniciales();
    } else {
        // Without an owning window Tabla edits the row it already stands on; otherwise it is first
        // brought to the row chosen in the list.
        if (Fichero)
            Sincronizar(Fichero->TablaFichero());
        EditarConEspera(Tabla);
    }
    return TVEditor::Editar(nuevo, modal);
}

// Fills a short code with zeros: with a width of 6, "25" becomes "000025". A blank code, or one
// already of full width, is left alone, and so is a record that is only on view.
void TEdMaestro::EditCODIGOExit()
{
    if (!Tabla.isOpen() || Tabla.state() == db::Table::State::Browse)
        return;
    const QString codigo = EditCODIGO->text().trimmed();
    if (codigo.isEmpty() || codigo.size() >= anchoCodigo_)
        return;
    // Written as the user's own text, so the code's handlers see the padded code.
    Tabla.fieldByName(kCodigo).setText(RellenarCeros(codigo, anchoCodigo_));
}

// Decides what a new code means. A free code is kept; one that belongs to another record drops the
// current entry and moves the editor there. For example, if 000031 is being added and 000012 is
// typed and exists, the insert is cancelled and 000012 is opened for editing.
void TEdMaestro::TablaCODIGOChange(db::Field &campo)
{
    const auto estado = Tabla.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return;
    const QString codigo = campo.asString();
    if (codigo.isEmpty())
        return;
    db::Bookmark existente;
    {
        // A second table does the search, so Tabla does not move off the record being edited. The
        // inner block closes it before the switch, and only the bookmark survives.
        db::Table Table2;
        Table2.open(DirDatos, Tabla.tableName(), kCodigo, db::Table::Access::ReadOnly);
        if (!Table2.findKey({codigo}))
            return;
        existente = Table2.bookmark();
    }
    // Only an edited record can find itself; during an insert any match belongs to another record.
    if (estado == db::Table::State::Edit && existente.recNo == Tabla.recNo())
        return; // the record's own code
    // The editor becomes the editor of the record that has the code.
    Tabla.cancel();
    // Tells the user that the form now shows a different record and that what was typed so far has
    // been dropped.
    QApplication::beep();
    Tabla.gotoBookmark(existente);
    if (Fichero) {
        db::Table &t = Fichero->TablaFichero();
        // The list is read again before the jump, so that it stands on the same record as the
        // editor.
        t.refresh();
        t.gotoBookmark(existente);
    }
    // The cancel above ended the editing state, so it has to be entered again on the new record.
    EditarConEspera(Tabla);
}

void TEdMaestro::PrepararCIF(db::DBEdit *edit)
{
    SoloPatron(edit, QStringLiteral("[0-9A-Z./\\-]*"));
    FijarTag(edit, 26);
    Enganchar(QStringLiteral("CIF"), [this](db::Field &f, const QString &texto) {
        // A record on view keeps what it holds.
        if (Tabla.state() == db::Table::State::Browse)
            return;
        // Stored with setAsString because setText would call this same handler again.
        f.setAsString(CompletarNIF(texto));
    });
}

void TEdMaestro::PrepararGemelo(db::DBEdit *edit)
{
    gemelos_.append(edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditNOMBREChange(edit); });
}

// Decides on entering the edit whether its twin will follow. If NOMBRE and NOMBREF hold the same
// text, which includes both being empty on a new record, typing is copied; if they differ, the
// fiscal value was set apart and is kept. A table without the twin field turns the copy off.
void TEdMaestro::EditNOMBREEnter(db::DBEdit *edit)
{
    campoGemelo_ = edit->dataField() + u'F';
    const db::Field *gemelo = Tabla.isOpen() ? Tabla.findField(campoGemelo_) : nullptr;
    seguirGemelo_ = gemelo && edit->text() == gemelo->asString();
}

void TEdMaestro::EditNOMBREChange(db::DBEdit *edit)
{
    const auto estado = Tabla.state();
    // The name is compared because the tracking state is shared by all the twins: what was decided
    // for one edit must not be applied to another.
    if (!seguirGemelo_ || campoGemelo_ != edit->dataField() + u'F' ||
        (estado != db::Table::State::Edit && estado != db::Table::State::Insert))
        return;
    try {
        Tabla.fieldByName(campoGemelo_).setAsString(edit->text());
    } catch (...) {
        db::reportControlError();
    }
}

void TEdMaestro::PrepararContacto(db::DBEdit *correo, QToolButton *botonCorreo, db::DBEdit *web,
                                  QToolButton *botonWeb)
{
    editCorreo_ = correo;
    editWeb_ = web;
    botonCorreo_ = botonCorreo;
    botonWeb_ = botonWeb;
    for (QWidget *w : {static_cast<QWidget *>(correo), static_cast<QWidget *>(web)}) {
        FijarTag(w, 600);
        w->installEventFilter(this);
    }
    botonCorreo->setAutoRaise(true);
    botonWeb->setAutoRaise(true);
    botonCorreo->setToolTip(QStringLiteral("Escribir un mensaje a esta dirección"));
    botonWeb->setToolTip(QStringLiteral("Abrir este sitio"));
    connect(botonCorreo, &QToolButton::clicked, this, [this] {
        // Read at the moment of the click and from the edit, so an address not yet saved can be
        // used too. A blank one does nothing.
        const QString direccion = editCorreo_->text().trimmed();
        if (!direccion.isEmpty())
            EscribirDorizev(direccion);
    });
    connect(botonWeb, &QToolButton::clicked, this, [this] {
        const QString sitio = editWeb_->text().trimmed();
        if (!sitio.isEmpty())
            AbrirURL(DireccionSitio(sitio));
    });
}

// Stops at the first missing field, so the order of the list is the order in which the user is
// told about them.
bool TEdMaestro::Obligatorios(const QList<std::pair<QWidget *, QString>> &campos)
{
    for (const auto &[control, titulo] : campos)
        if (CampoObligatorio(control, titulo))
            return false;
    return true;
}

bool TEdMaestro::eventFilter(QObject *objeto, QEvent *evento)
{
    // The focus event is only observed here and still reaches the edit; the comparison of texts
    // has to happen before the first key is typed.
    if (evento->type() == QEvent::FocusIn)
        for (db::DBEdit *e : std::as_const(gemelos_))
            if (objeto == e)
                EditNOMBREEnter(e);
    // The key goes through the button's click, so keyboard and mouse share the same checks.
    // Returning true consumes it, and the edit never receives the Enter.
    if (EsCtrlIntro(evento)) {
        if (objeto == editCorreo_ && botonCorreo_) {
            botonCorreo_->click();
            return true;
        }
        if (objeto == editWeb_ && botonWeb_) {
            botonWeb_->click();
            return true;
        }
    }
    return TVEditor::eventFilter(objeto, evento);
}
