// The data module's lookups for the quick lookup buttons: the modal pick, the current record of a
// browse window and the check of a typed code.
#include "core/dm1.h"

#include "core/estado.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"

#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QLineEdit>

namespace {

QLineEdit *EditEnfocado(TRBase *boton)
{
    QLineEdit *edit = boton->CampoEdit();
    if (edit && edit->isEnabled() && edit->isVisible())
        edit->setFocus(Qt::OtherFocusReason);
    return edit;
}

void SeleccionarSiEnfocado(QLineEdit *edit)
{
    if (edit && edit->hasFocus())
        edit->selectAll();
}

// Writes a text into the field of a bound edit, starting the record's change when needed.
void EscribirCampo(db::FieldLink &enlace, db::Field &campo, const QString &texto)
{
    db::Table &t = *enlace.dataSource()->table();
    if (t.state() == db::Table::State::Browse)
        enlace.dataSource()->edit();
    campo.setText(texto);
}

// The value of a record of `tabla` into the button's edit (see TDM1's header).
void EscribirValor(TRBase *boton, db::Table &tabla)
{
    QLineEdit *edit = boton->CampoEdit();
    if (!edit)
        return;
    if (db::FieldLink *enlace = db::FieldLink::of(edit); enlace && enlace->field()) {
        db::Field &campo = *enlace->field();
        const QString origen = campo.hasOnChange() ? boton->Indice() : boton->Devuelve();
        EscribirCampo(*enlace, campo, QuitarBlancosDerecha(tabla.fieldByName(origen).asString()));
        return;
    }
    QString valor = QuitarBlancosDerecha(tabla.fieldByName(boton->Devuelve()).asString());
    if (tabla.filtered() && !tabla.filter().isEmpty())
        valor = QuitarSerie(valor);
    edit->setText(valor);
}

const TClaseVentanaFichero *ClaseOError(TRBase *boton)
{
    const TClaseVentanaFichero *clase = ClaseVentanaFichero(boton->Archivo());
    if (!clase)
        MostrarError(TextoSinVentanaFichero());
    return clase;
}

} // namespace

bool TDM1::BuscarEnFichero(TRBase *boton)
{
    if (!boton || !boton->CampoEdit())
        return false;
    QLineEdit *edit = EditEnfocado(boton);
    const TClaseVentanaFichero *clase = ClaseOError(boton);
    if (!clase)
        return false;
    TVentanaElegir *ventana = clase->Abrir();
    if (!ventana)
        return false;
    const QString devuelve = boton->Devuelve().toUpper();
    const int banda = devuelve == u"CODIGO" || devuelve == u"NUMERO" ? 1 : 2;
    bool elegido = false;
    if (ventana->ElegirRegistro(banda, edit->text().left(255))) {
        EscribirValor(boton, ventana->TablaFichero());
        boton->setModificado(false);
        elegido = true;
    }
    SeleccionarSiEnfocado(edit);
    return elegido;
}

bool TDM1::TomarDeFichero(TRBase *boton)
{
    if (!boton || !boton->CampoEdit())
        return false;
    QLineEdit *edit = EditEnfocado(boton);
    const TClaseVentanaFichero *clase = ClaseOError(boton);
    if (!clase)
        return false;
    TVentanaElegir *ventana = clase->Abierta ? clase->Abierta() : nullptr;
    if (!ventana) {
        ventana = clase->Abrir();
        if (!ventana)
            return false;
        ventana->Relegar();
    }
    bool tomado = false;
    db::Table &tabla = ventana->TablaFichero();
    if (tabla.isOpen() && !tabla.isEmpty() &&
        !EnBlanco(tabla.fieldByName(boton->Devuelve()).asString())) {
        EscribirValor(boton, tabla);
        boton->setModificado(false);
        tomado = true;
    }
    SeleccionarSiEnfocado(edit);
    return tomado;
}

bool TDM1::ValidarCodigo(TRBase *boton)
{
    if (!boton || !boton->CampoEdit())
        return false;
    QLineEdit *edit = boton->CampoEdit();
    const QString texto = edit->text();
    if (texto.isEmpty())
        return false;
    db::Table tabla;
    tabla.open(DirDatos, FicheroArchivo(boton->Archivo()), boton->Indice(),
               db::Table::Access::ReadOnly);
    QString clave = texto;
    const TArchivo archivo = boton->Archivo();
    // Codes of agents, customers and suppliers are digits right-aligned with zeros; a name
    // looked up in the same files is taken as typed.
    if ((archivo == arAgentes || archivo == arClientes || archivo == arProveedores) &&
        SoloDigitos(clave))
        clave = RellenarCeros(clave, tabla.fieldByName(boton->Indice()).size());

    if (boton->Devuelve().compare(boton->Indice(), Qt::CaseInsensitive) != 0) {
        if (!tabla.findKey({clave}))
            return false;
        EscribirValor(boton, tabla);
        boton->setModificado(false);
        return true;
    }
    // The change mark is read before the padded code is written, which is no change of the
    // user's.
    const bool modificado = boton->Modificado();
    if (clave != texto) {
        db::FieldLink *enlace = db::FieldLink::of(edit);
        if (enlace && enlace->field())
            EscribirCampo(*enlace, *enlace->field(), clave);
        else
            edit->setText(clave);
    }
    if (!modificado || !tabla.findKey({clave}))
        return false;
    boton->setModificado(false);
    return true;
}
