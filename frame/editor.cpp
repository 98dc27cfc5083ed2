#include "frame/editor.h"

#include "core/ordentabulacion.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"

#include "platform/text/numformat.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace {

// The three state icons, 16 x 16: a new record, a record being modified, a record to delete.
QIcon DibujarIconoVista(int indice)
{
    QPixmap mapa(16, 16);
    mapa.fill(Qt::transparent);
    QPainter p(&mapa);
    p.setRenderHint(QPainter::Antialiasing);
    switch (indice) {
    case 0: // a green plus
        p.setPen(QPen(QColor(0, 128, 0), 3));
        p.drawLine(8, 2, 8, 14);
        p.drawLine(2, 8, 14, 8);
        break;
    case 1: // a pencil
        p.setPen(QPen(QColor(0, 0, 160), 3));
        p.drawLine(3, 13, 13, 3);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(2, 14, 4, 12);
        break;
    default: // a red cross
        p.setPen(QPen(QColor(192, 0, 0), 3));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    }
    return QIcon(mapa);
}

// Drawn once each, so that the same state gives the same icon.
QIcon IconoVista(int indice)
{
    static const std::array<QIcon, 3> iconos{DibujarIconoVista(0), DibujarIconoVista(1),
                                             DibujarIconoVista(2)};
    return iconos[qBound(0, indice, 2)];
}

QString TextoDeControl(QWidget *control)
{
    if (auto *linea = qobject_cast<QLineEdit *>(control))
        return linea->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *texto = qobject_cast<QPlainTextEdit *>(control))
        return texto->toPlainText();
    if (auto *texto = qobject_cast<QTextEdit *>(control))
        return texto->toPlainText();
    return control->property("text").toString();
}

} // namespace

// Redraws the state icon whenever Tabla's state may have changed.
class TVEditor::Oyente : public db::TableListener {
public:
    explicit Oyente(TVEditor *editor) : editor_(editor) {}
    void fieldChanged(db::Field &) override {}
    void recordChanged(db::Table &) override { editor_->DibujaEstado(); }
    void tableDestroyed(db::Table &) override {}

private:
    TVEditor *editor_;
};

TVEditor::TVEditor(QWidget *propietario, const QString &tabla, const QString &indice, bool global)
        : TVentana(propietario), Global(global), oyente_(new Oyente(this))
{
    setModal(true);
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedSize(532, 321);
    raiz->addWidget(Panel1);
    BarraDeEstado1 = new TBarraDeEstado(this);
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setConvierte(true);
    BarraDeEstado1->setEuros(false);
    BarraDeEstado1->setToolTip(QStringLiteral("Haga clic o pulse F5"));
    raiz->addWidget(BarraDeEstado1);

    BtnAceptar = new QPushButton(QStringLiteral("Ac&eptar"), Panel1);
    BtnAceptar->setGeometry(448, 232, 81, 26);
    BtnBorrar = new QPushButton(QStringLiteral("Borrar"), Panel1);
    BtnBorrar->setGeometry(448, 232, 81, 26);
    BtnBorrar->setDefault(true);
    BtnBorrar->hide();
    BtnAyuda = new QPushButton(QStringLiteral("Ayuda"), Panel1);
    BtnAyuda->setGeometry(448, 264, 81, 26);
    BtnAyuda->setEnabled(false); // no help content exists
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setGeometry(448, 296, 81, 26);
    for (QPushButton *b : {BtnAceptar, BtnBorrar, BtnCancelar})
        connect(b, &QPushButton::clicked, this, [this, b] { Pulsado(b); });
    FijarTamanoDiseno(QSize(532, 340));

    Tabla.addListener(oyente_);
    if (!tabla.isEmpty()) {
        Tabla.setTableName(tabla);
        Tabla.setIndexName(indice);
        AsignarTablasFormulario({&Tabla}, Global ? DirRed : DirDatos);
        Tabla.open();
    }
}

void TVEditor::showEvent(QShowEvent *evento)
{
    if (!tabulacionOrdenada_ && !evento->spontaneous()) {
        tabulacionOrdenada_ = true;
        OrdenarTabulacion(this);
    }
    TVentana::showEvent(evento);
}

TVEditor::~TVEditor()
{
    Tabla.removeListener(oyente_);
    delete oyente_;
}

QString TVEditor::TextoCampoObligatorio(const QString &titulo)
{
    return text::format(QStringLiteral("El campo \"%s\" no puede omitirse."), {titulo});
}

QString TVEditor::TextoBorrarEmpresa(const QString &codigo)
{
    return text::format(
               QStringLiteral("%s eliminará el registro de esta empresa pero, por motivos de "
                              "seguridad, NO eliminará los ficheros de datos pertenecientes a la "
                              "misma. De este modo usted puede recuperarlos creando de nuevo una "
                              "empresa con el código %s.\r\r"),
               {QStringLiteral("Quantoria"), codigo}) +
           text::format(QStringLiteral("Si desea destruir definitivamente los datos de esta "
                                       "empresa tendrá que borrar manualmente el siguiente "
                                       "directorio y todo su contenido:\r      %s"),
                        {DirRed + codigo});
}

bool TVEditor::Editar(bool /*nuevo*/, bool modal)
{
    DibujaEstado();
    bool exito;
    if (modal) {
        setEnabled(true);
        exito = exec() == mrOk;
    } else {
        show();
        setEnabled(false); // a view that cannot be changed
        exito = true;
    }
    if (Fichero) {
        try {
            if (exito && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof() &&
                Tabla.state() == db::Table::State::Browse) {
                db::Table &t = Fichero->TablaFichero();
                t.refresh();
                t.gotoBookmark(Tabla.bookmark());
            }
        } catch (...) {
            MostrarFallo();
        }
        Fichero->ActualizaBotones();
        Fichero->Activar();
    }
    return exito;
}

void TVEditor::Modificar(bool modal)
{
    if (Fichero && Fichero->ModificarHabilitado())
        Editar(false, modal);
}

void TVEditor::Sincronizar(db::Table &tabla) { Tabla.gotoBookmark(tabla.bookmark()); }

void TVEditor::VistaBorrado(bool borrado)
{
    vistaBorrado_ = borrado;
    BtnAceptar->setVisible(!borrado);
    BtnBorrar->setVisible(borrado);
    for (QWidget *w : Panel1->findChildren<QWidget *>()) {
        if (!qobject_cast<QPushButton *>(w))
            w->setEnabled(!borrado);
    }
    DibujaEstado();
}

void TVEditor::Borrar()
{
    if (!Fichero || !Fichero->BorrarHabilitado())
        return;
    VistaBorrado(true);
    try {
        Sincronizar(Fichero->TablaFichero());
        if (BarraDeEstado1->Conversor() && Tabla.fieldExists(QStringLiteral("EURO")))
            BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
        setEnabled(true);
        exec();
    } catch (...) {
        MostrarFallo();
    }
    VistaBorrado(false);
    try {
        Fichero->TablaFichero().refresh();
    } catch (...) {
        MostrarFallo();
    }
    Fichero->ActualizaBotones();
}

bool TVEditor::CampoObligatorio(QWidget *control, const QString &titulo)
{
    if (!TextoDeControl(control).trimmed().isEmpty())
        return false;
    MostrarError(TextoCampoObligatorio(titulo));
    // The page that holds the control becomes the active one of its tab widget.
    for (QWidget *w = control; w && w != this; w = w->parentWidget()) {
        auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *pestanas = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr;
        if (pestanas) {
            pestanas->setCurrentWidget(w);
            break;
        }
    }
    control->setFocus();
    return true;
}

int TVEditor::IconoEstado() const
{
    if (BtnBorrar->isVisibleTo(const_cast<TVEditor *>(this)) && BtnBorrar->isEnabled())
        return 2;
    if (Tabla.state() == db::Table::State::Insert)
        return 0;
    if (Tabla.state() == db::Table::State::Edit)
        return 1;
    return -1;
}

void TVEditor::DibujaEstado()
{
    const int icono = IconoEstado();
    const QIcon nuevo = icono < 0 ? QIcon() : IconoVista(icono);
    // Every record move asks; setting the icon tells each control of the window, so only a
    // change is set.
    if (testAttribute(Qt::WA_SetWindowIcon) && windowIcon().cacheKey() == nuevo.cacheKey())
        return;
    setWindowIcon(nuevo);
}

bool TVEditor::FormKeyDown(int tecla)
{
    if (tecla != Qt::Key_F5 || !BarraDeEstado1->Conversor() || !BarraDeEstado1->Convierte())
        return false;
    const auto estado = Tabla.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return false;
    try {
        BarraDeEstado1->setEuros(!BarraDeEstado1->Euros());
    } catch (...) {
        MostrarFallo();
    }
    return true;
}

void TVEditor::keyPressEvent(QKeyEvent *evento)
{
    if (FormKeyDown(evento->key())) {
        evento->accept();
        return;
    }
    TVentana::keyPressEvent(evento);
}

void TVEditor::Pulsado(QPushButton *boton)
{
    try {
        if (boton == BtnAceptar) {
            ModalResult = mrOk;
            BtnAceptarClick();
        } else if (boton == BtnBorrar) {
            ModalResult = mrOk;
            BtnBorrarClick();
        } else {
            ModalResult = mrCancel;
            BtnCancelarClick();
        }
    } catch (...) {
        ModalResult = mrNone; // the editor stays open on the record to correct
        MostrarFallo();
    }
    if (ModalResult != mrNone)
        done(ModalResult);
}

void TVEditor::BtnAceptarClick()
{
    BtnAceptar->setFocus();
    const auto estado = Tabla.state();
    const bool grabado = Tabla.isModified() &&
                         (estado == db::Table::State::Edit || estado == db::Table::State::Insert);
    if (grabado)
        GrabarConBloqueo(Tabla);
    else if (estado == db::Table::State::Edit || estado == db::Table::State::Insert)
        Tabla.cancel(); // a new record without changes is not stored
    if (Fichero && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof()) {
        db::Table &t = Fichero->TablaFichero();
        t.refresh();
        t.gotoBookmark(Tabla.bookmark());
    }
    if (grabado && estado == db::Table::State::Insert)
        ReabrirVistasTabla(Tabla);
    ModalResult = mrOk;
}

void TVEditor::BtnBorrarClick()
{
    if (Global) {
        const QString codigo = Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
        if (MensajeBotones(TextoBorrarEmpresa(codigo), mtWarning, {mbOK, mbCancel}, mbOK) != mrOk)
            return;
    }
    BorrarConEspera(Tabla);
}

void TVEditor::BtnCancelarClick()
{
    if (!vistaBorrado_ && PreguntarCancelar && !Confirmar(TextoPreguntarCancelar)) {
        ModalResult = mrNone;
        return;
    }
    if (Tabla.isOpen())
        Tabla.cancel();
}

void TVEditor::FormClose()
{
    try {
        if (Tabla.isOpen())
            Tabla.cancel();
    } catch (...) {
        MostrarFallo();
    }
}

void TVEditor::reject()
{
    // Escape and the window's close box go the way of "Cancelar".
    if (isEnabled())
        Pulsado(BtnCancelar);
    else
        done(mrCancel);
}

void TVEditor::done(int resultado)
{
    FormClose();
    TVentana::done(resultado);
}
