#include "core/rapidos.h"

#include "core/teclas.h"
#include "core/basico.h"
#include "core/calculadora.h"
#include "core/calendario.h"
#include "core/dm1.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

// ---- TRapido ----

TRapido::TRapido(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        try {
            Pulsado();
        } catch (...) {
            MostrarFallo();
        }
    });
}

TRapido::~TRapido()
{
    if (edit_)
        edit_->removeEventFilter(this);
}

void TRapido::setCampoEdit(QLineEdit *edit)
{
    QLineEdit *anterior = edit_;
    if (anterior == edit)
        return;
    if (anterior)
        anterior->removeEventFilter(this);
    edit_ = edit;
    if (edit) {
        // Beside the edit when both stand in the same parent and no layout places the button.
        const bool enLayout = parentWidget() && parentWidget()->layout() &&
                              parentWidget()->layout()->indexOf(this) >= 0;
        if (edit->parentWidget() == parentWidget() && !enLayout)
            setGeometry(edit->x() + edit->width(), edit->y(), edit->height(), edit->height());
        edit->installEventFilter(this);
    }
    Enlazado(anterior);
}

void TRapido::EnfocarEdit()
{
    if (edit_ && edit_->isEnabled() && edit_->isVisible())
        edit_->setFocus(Qt::OtherFocusReason);
}

bool TRapido::eventFilter(QObject *objeto, QEvent *evento)
{
    // An edit being destroyed is no longer a line edit: nothing of it may be read.
    if (objeto != edit_ || !edit_ || !qobject_cast<QLineEdit *>(objeto))
        return QToolButton::eventFilter(objeto, evento);
    try {
        if (evento->type() == QEvent::KeyPress)
            return TeclaEdit(static_cast<QKeyEvent *>(evento));
        if (evento->type() == QEvent::FocusOut && !saliendo_) {
            // Leaving, not a window or a pop-up taking the focus for a while (the calendar, the
            // calculator, a message box): the edit's own handling runs first, then the button's.
            const auto razon = static_cast<QFocusEvent *>(evento)->reason();
            if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
                return false;
            saliendo_ = true;
            struct Fin {
                bool &b;
                ~Fin() { b = false; }
            } fin{saliendo_};
            QPointer<QLineEdit> edit = edit_;
            edit->event(evento);
            if (edit)
                SalidaEdit();
            return true;
        }
    } catch (...) {
        MostrarFallo();
        return evento->type() == QEvent::KeyPress;
    }
    return false;
}

// ---- TRFecha ----

TRFecha::TRFecha(QWidget *parent) : TRapido(parent)
{
    setObjectName(QStringLiteral("RFecha"));
    setText(QStringLiteral("▦"));
    setToolTip(QStringLiteral("Calendario (Ctrl+Intro)"));
}

QDate TRFecha::HoyForzado() const
{
    const QDate hoy = Hoy();
    if (!forzarAno_)
        return hoy;
    return QDate(forzarAno_, hoy.month(), std::min(hoy.day(), DiasDelMes(forzarAno_, hoy.month())));
}

void TRFecha::Pulsado()
{
    QLineEdit *edit = CampoEdit();
    if (!edit)
        return;
    EnfocarEdit();
    TVCalendario calendario(this);
    QDate inicio = TextoAFecha(NormalizarFecha(edit->text(), true, forzarAno_));
    calendario.FijarFecha(inicio.isValid() ? inicio : Hoy());
    SituarDesplegable(&calendario, edit, edit->rect());
    if (calendario.exec() == QDialog::Accepted && CampoEdit()) {
        edit->setText(FechaATexto(calendario.Fecha()));
        edit->setModified(true);
    }
    EnfocarEdit();
}

bool TRFecha::TeclaEdit(QKeyEvent *tecla)
{
    QLineEdit *edit = CampoEdit();
    if (EsIntro(tecla) && ConCtrl(tecla)) {
        click();
        return true;
    }
    const int k = tecla->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_End || k == Qt::Key_Home) {
        const QDate d = TextoAFecha(NormalizarFecha(edit->text(), false, forzarAno_));
        if (!d.isValid())
            return false;
        const bool ctrl = ConCtrl(tecla);
        const bool mayus = tecla->modifiers() & Qt::ShiftModifier;
        QString texto;
        if (k == Qt::Key_Up || k == Qt::Key_Down) {
            const int paso = k == Qt::Key_Up ? 1 : -1;
            texto = FechaATexto(ctrl ? d.addMonths(paso) : d.addDays(paso));
        } else if (!ctrl) {
            return false; // End and Home move the caret
        } else if (k == Qt::Key_End) {
            texto = mayus ? QStringLiteral("31/12/") + QString::number(d.year())
                          : QStringLiteral("%1/%2/%3")
                                .arg(d.daysInMonth())
                                .arg(d.month(), 2, 10, QLatin1Char('0'))
                                .arg(d.year());
        } else {
            texto = mayus ? QStringLiteral("1/01/") + QString::number(d.year())
                          : QStringLiteral("1/%1/%2")
                                .arg(d.month(), 2, 10, QLatin1Char('0'))
                                .arg(d.year());
        }
        edit->setText(texto);
        edit->setModified(true);
        if (k == Qt::Key_Up || k == Qt::Key_Down)
            edit->selectAll();
        return true;
    }
    const QString t = tecla->text();
    if (t.size() != 1 || !t.at(0).isPrint() || ConCtrl(tecla) ||
        (tecla->modifiers() & Qt::AltModifier))
        return false; // not a character: the edit's own keys
    const QChar c = t.at(0);
    if (c >= u'-' && c <= u'9')
        return false;
    if (c == u'H' || c == u'h') {
        edit->setText(FechaATexto(HoyForzado()));
        edit->setModified(true);
        edit->selectAll();
        return true;
    }
    QChar nula = c;
    AnularTecla(nula);
    return true;
}

void TRFecha::SalidaEdit()
{
    QLineEdit *edit = CampoEdit();
    const QString texto = NormalizarFecha(edit->text(), true, forzarAno_);
    if (texto != edit->text())
        edit->setText(texto);
}

// ---- TRNumero ----

TRNumero::TRNumero(QWidget *parent) : TRapido(parent)
{
    setObjectName(QStringLiteral("RNumero"));
    setText(QStringLiteral("±"));
    setToolTip(QStringLiteral("Calculadora (Ctrl+Intro)"));
}

void TRNumero::Pulsado()
{
    QLineEdit *edit = CampoEdit();
    if (!edit)
        return;
    EnfocarEdit();
    double valor = TextoAReal(edit->text());
    TVCalculadora calculadora(this);
    SituarDesplegable(&calculadora, edit, edit->rect());
    if (calculadora.Calcular(valor) && CampoEdit()) {
        const QString texto = FormatoNumeroSinMiles(moNinguna, valor);
        // A result longer than the edit takes is dropped.
        if (texto.size() <= edit->maxLength()) {
            edit->setText(texto);
            edit->setModified(true);
            edit->selectAll();
        }
    }
    EnfocarEdit();
}

bool TRNumero::TeclaEdit(QKeyEvent *tecla)
{
    if (EsIntro(tecla) && ConCtrl(tecla)) {
        click();
        return true;
    }
    return false;
}

// ---- TRBase ----

TRBase::TRBase(QWidget *parent) : TRapido(parent)
{
    setObjectName(QStringLiteral("RBase"));
    setText(QStringLiteral("…"));
    setArchivo(arClientes);
}

void TRBase::setArchivo(TArchivo archivo)
{
    archivo_ = archivo;
    setToolTip(QStringLiteral("Buscar en ") + NombreArchivo(archivo).remove(u'_').toLower() +
               QStringLiteral(" (Ctrl+Intro)"));
    ActualizarHabilitado();
}

void TRBase::ActualizarHabilitado()
{
    // Without its browse window the button has nothing to pick from.
    setEnabled(ClaseVentanaFichero(archivo_) != nullptr);
}

void TRBase::showEvent(QShowEvent *event)
{
    ActualizarHabilitado();
    TRapido::showEvent(event);
}

bool TRBase::Modificado() const
{
    return modificado_ || (CampoEdit() && CampoEdit()->isModified());
}

void TRBase::setModificado(bool modificado)
{
    modificado_ = modificado;
    if (!modificado && CampoEdit())
        CampoEdit()->setModified(false);
}

void TRBase::Enlazado(QLineEdit *anterior)
{
    disconnect(tecleo_);
    modificado_ = false;
    if (auto *p = dynamic_cast<TEditConPropuesta *>(anterior); p && p->BotonFichero() == this)
        p->setBotonFichero(nullptr);
    if (QLineEdit *edit = CampoEdit()) {
        tecleo_ = connect(edit, &QLineEdit::textEdited, this, [this] { modificado_ = true; });
        if (auto *p = dynamic_cast<TEditConPropuesta *>(edit))
            p->setBotonFichero(this);
    }
}

void TRBase::mousePressEvent(QMouseEvent *event)
{
    pulsacion_ = event->modifiers();
    TRapido::mousePressEvent(event);
}

void TRBase::Pulsado()
{
    if (!CampoEdit() || !DM1)
        return;
    EnfocarEdit();
    const bool tomar = pulsacion_ & Qt::AltModifier;
    pulsacion_ = {};
    if (tomar ? DM1->TomarDeFichero(this) : DM1->BuscarEnFichero(this))
        emit OnSelecciona();
}

bool TRBase::TeclaEdit(QKeyEvent *tecla)
{
    if (!EsIntro(tecla))
        return false;
    if (ConCtrl(tecla)) {
        pulsacion_ = {};
        if (isEnabled())
            click();
        else
            MostrarError(TextoSinVentanaFichero());
        return true;
    }
    if (tecla->modifiers() & Qt::AltModifier) {
        // A key proposal of the edit comes first; without one, the browse window's record.
        if (auto *p = dynamic_cast<TEditConPropuesta *>(CampoEdit()); p && p->TomarPropuesta())
            return true;
        if (DM1 && DM1->TomarDeFichero(this))
            emit OnSelecciona();
        return false;
    }
    return false;
}

void TRBase::SalidaEdit()
{
    if (DM1 && DM1->ValidarCodigo(this))
        emit OnSelecciona();
}
