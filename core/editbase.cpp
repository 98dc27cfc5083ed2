#include "core/editbase.h"

#include "core/colores.h"
#include "core/controleshint.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

const QString kPrefijo = QStringLiteral("Alt+Intro = ");

bool EsAltIntro(const QKeyEvent *tecla)
{
    return (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
           (tecla->modifiers() & Qt::AltModifier);
}

// True when the value, folded for searching, begins with the folded text.
bool Empieza(const QString &valor, const QString &plegado, qsizetype largo)
{
    return NormalizarBusqueda(valor.left(largo)) == plegado;
}

} // namespace

TEditConPropuesta::TEditConPropuesta(QLineEdit *edit) : edit_(edit) {}

TEditConPropuesta::~TEditConPropuesta() = default;

void TEditConPropuesta::EntrarPropuesta()
{
    tabla_.reset();
    QObject::disconnect(cambio_);
    // Connected at each entry, so the window's own handlers of a change run first.
    cambio_ = QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
        try {
            CambioPropuesta();
        } catch (...) {
            MostrarFallo();
        }
    });
    if (!boton_ || ArchivoDeActividad(boton_->Archivo()) || boton_->Devuelve().isEmpty())
        return;
    const QString fichero = FicheroArchivo(boton_->Archivo());
    const QString ruta = BuscarFichero(IncluirBarra(DirDatos), fichero);
    if (ruta.isEmpty() || !ExisteFichero(ruta))
        return;
    auto tabla = std::make_unique<db::Table>();
    try {
        tabla->open(DirDatos, fichero, boton_->Devuelve(), db::Table::Access::ReadOnly);
    } catch (const db::EngineError &) {
        // A table that cannot be read (or lacks the tag) only gives no proposals; the lookup
        // itself reports it when the user leaves the edit.
        return;
    }
    tabla_ = std::move(tabla);
}

void TEditConPropuesta::SalirPropuesta()
{
    QObject::disconnect(cambio_);
    OcultarSugerenciaCelda();
    propuesta_.clear();
    tabla_.reset();
}

void TEditConPropuesta::CambioPropuesta()
{
    const QString texto = edit_->text();
    if (edit_->hasFocus() && texto.size() > 2 && PuedeProponer() && Buscar(texto))
        return;
    OcultarSugerenciaCelda();
    propuesta_.clear();
}

bool TEditConPropuesta::Buscar(const QString &texto)
{
    if (!boton_)
        return false;
    const QString campo = boton_->Devuelve();
    const QString plegado = NormalizarBusqueda(texto);
    if (const TClaseVentanaFichero *clase = ClaseVentanaFichero(boton_->Archivo());
        clase && clase->Abierta) {
        if (TVentanaElegir *ventana = clase->Abierta()) {
            db::Table &t = ventana->TablaFichero();
            if (t.isOpen() && !t.isEmpty()) {
                if (db::Field *f = t.findField(campo)) {
                    const QString valor = QuitarBlancosDerecha(f->asString());
                    if (Empieza(valor, plegado, texto.size()) && valor != texto) {
                        Proponer(valor);
                        return true;
                    }
                }
            }
        }
    }
    if (!tabla_)
        return false;
    tabla_->findNearest({texto});
    if (tabla_->eof())
        return false;
    const QString valor = QuitarBlancosDerecha(tabla_->fieldByName(campo).asString());
    if (!Empieza(valor, plegado, texto.size()) || valor == texto)
        return false;
    // Unique only when the next entry does not begin with the text too.
    tabla_->next();
    if (!tabla_->eof() &&
        Empieza(QuitarBlancosDerecha(tabla_->fieldByName(campo).asString()), plegado, texto.size()))
        return false;
    Proponer(valor);
    return true;
}

void TEditConPropuesta::Proponer(const QString &valor)
{
    if (valor == propuesta_)
        return;
    propuesta_ = valor;
    if (SugerenciasFichero) {
        const QRect cliente = edit_->rect();
        MostrarSugerenciaCelda(edit_, cliente.translated(0, edit_->height()), false,
                               kPrefijo + valor, clInfoBk);
    }
}

bool TEditConPropuesta::TomarPropuesta()
{
    if (!boton_ || propuesta_.isEmpty())
        return false;
    const QString valor = propuesta_;
    EscribirPropuesta(valor);
    edit_->selectAll();
    if (boton_)
        emit boton_->OnSelecciona();
    return true;
}

// ---- TEditBase ----

TEditBase::TEditBase(QWidget *parent) : QLineEdit(parent), TEditConPropuesta(this) {}

void TEditBase::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    EntrarPropuesta();
}

void TEditBase::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    SalirPropuesta();
}

void TEditBase::keyPressEvent(QKeyEvent *event)
{
    if (EsAltIntro(event) && TomarPropuesta())
        return;
    QLineEdit::keyPressEvent(event);
}

void TEditBase::EscribirPropuesta(const QString &valor) { setText(valor); }

// ---- TDBEditBase ----

TDBEditBase::TDBEditBase(QWidget *parent) : db::DBEdit(parent), TEditConPropuesta(this) {}

void TDBEditBase::focusInEvent(QFocusEvent *event)
{
    db::DBEdit::focusInEvent(event);
    EntrarPropuesta();
}

void TDBEditBase::focusOutEvent(QFocusEvent *event)
{
    db::DBEdit::focusOutEvent(event);
    SalirPropuesta();
}

void TDBEditBase::keyPressEvent(QKeyEvent *event)
{
    if (EsAltIntro(event) && TomarPropuesta())
        return;
    db::DBEdit::keyPressEvent(event);
}

bool TDBEditBase::PuedeProponer() const
{
    const db::DataSource *fuente = dataSource();
    const db::Table *t = fuente ? fuente->table() : nullptr;
    return t && (t->state() == db::Table::State::Edit || t->state() == db::Table::State::Insert);
}

void TDBEditBase::EscribirPropuesta(const QString &valor)
{
    if (db::Field *f = field()) {
        f->setText(valor);
        return;
    }
    setText(valor);
}
