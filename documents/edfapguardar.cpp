// The storing and deleting of the sales-document editor: the checks before the group of writes,
// the group itself and what follows its commit.
#include "documents/edfap.h"
#include "documents/guardardoc.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

QString TEdFAP::TextoNumeroOcupado(const QString &numero) { return ::TextoNumeroOcupado(numero); }

void TEdFAP::ComprobarNumeroCambiado() { ::ComprobarNumeroCambiado(Tabla, NumeroInicial); }

// ---- Storing ----

bool TEdFAP::Almacenar()
{
    // Each refusal clears ModalResult as well as returning false, so a modal editor stays open
    // with the typed document.
    auto rechazar = [this] {
        ModalResult = mrNone;
        return false;
    };
    if (!ComenzarAlmacenar({{EditNUMERO, "Número"},
                            {EditFECHA, "Fecha"},
                            {EditFECHAOPERA, "Fecha operación"},
                            {EditNOMBREF, "Cliente"},
                            {EditDIRECCIONF, "Dirección"},
                            {EditCIUDADF, "CP y Población"},
                            {EditCIF, "CIF"}}))
        return rechazar();
    TFilasTexto filas = Filas();
    // Read now because posting takes the table out of its insert state, while Almacenado still has
    // to know afterwards whether the document was new.
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    if (!ComprobarLineasAlmacenar(filas, false, insertando))
        return rechazar();
    // This check answers the other way round from its neighbours: true means refuse.
    if (DM1 && DM1->ComprobarExistencias(*GridCont, Tabla.state() == db::Table::State::Edit))
        return rechazar();
    if (!ComprobarFechas())
        return rechazar();
    // Blanks count as empty. An IBAN with an empty BIC gives true against false and is refused;
    // both filled or both empty pass.
    const bool iban = !Tabla.fieldByName(QStringLiteral("CCC")).asString().trimmed().isEmpty();
    const bool bic = !Tabla.fieldByName(QStringLiteral("BIC")).asString().trimmed().isEmpty();
    if (iban != bic) {
        MostrarError(
            QStringLiteral("IBAN y BIC deben estar los dos rellenos o los dos en blanco."));
        // The page comes to the front before its control takes the focus, so the user sees where
        // to type.
        PageControl1->setCurrentIndex(1);
        EditCCC->setFocus();
        return rechazar();
    }
    if (!EditRETIENE->isChecked())
        Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(0);
    GuardarDatosContables();

    // Invoices pass true and quotes false. A delivery note passes true until its FACTURADO mark is
    // set, so one already invoiced goes to the line writer with false.
    const bool valeStock = TipoDocumento == tdIngresos ? true
                           : TipoDocumento == tdPresupuestos
                               ? false
                               : !Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    // A commit failed past its commit point has stored the document too: both close as stored.
    GrabarDocumento(
        [&](const QString &numero, const QString &anterior) {
            db::Table lineas;
            GuardarLineasDocumento(lineas, filas, moneda != moPesetas, fecha, numero, anterior,
                                   Tipo().Letra, valeStock, true, false);
            // The schedule gets the number and currency of this store before it writes; the
            // previous number goes to it and to the line writer alike.
            plazos_.Numero = numero;
            plazos_.Moneda = moneda;
            plazos_.GuardarPlazos(anterior);
        },
        [this] {
            EditNUMERO->setText(
                QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
        });
    return Almacenado(insertando);
}

bool TEdFAP::Almacenado(bool insertando)
{
    // The stored number, padded to 10 characters, becomes the one a later change is compared with
    // in ComprobarNumeroCambiado.
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    if (Tabla.Renumerado())
        MostrarAviso(TEdTable::TextoRenumerado(
            QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()).trimmed()));
    // A new document leaves its VAT-included choice as the current option; modifying an old one
    // does not touch it.
    if (insertando)
        OpcionesDM.IvaIncluidoFAP = Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
    // The document is stored: a failure of what only shows it elsewhere is shown and the editor
    // closes all the same, so that it is never stored a second time.
    try {
        // The browse is moved only when Tabla stands on a record. Its table is refreshed first, so
        // that the bookmark of a record just added can be found there.
        if (Fichero && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof()) {
            db::Table &t = Fichero->TablaFichero();
            t.refresh();
            t.gotoBookmark(Tabla.bookmark());
        }
        if (insertando)
            ReabrirVistas();
    } catch (...) {
        MostrarFallo();
    }
    AbrirCajonTrasAlmacenar();
    return true;
}

void TEdFAP::ReabrirVistas()
{
    ReabrirVistasTabla(Tabla);
    // The lines and instalments tables are opened read-only just long enough to name them to
    // ReabrirVistasTabla.
    for (const QString &nombre : {TablaLineas(), TablaPlazos()}) {
        db::Table t;
        t.open(DirDatos, nombre, {}, db::Table::Access::ReadOnly);
        ReabrirVistasTabla(t);
    }
}

void TEdFAP::BtnAceptarClick()
{
    // Taking the focus out of the control being typed in runs its exit handling, and the grid's
    // SalirGrid, before Almacenar reads the document.
    BtnAceptar->setFocus();
    if (Almacenar())
        ModalResult = mrOk;
}

void TEdFAP::BtnBorrarClick()
{
    // Kept in a variable because the lines and instalments are found by this number.
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    {
        // Lines, instalments and header go in one group. An exception from any of them leaves the
        // block before Confirmar, so the deletion is not confirmed in part.
        TGrabacionDocumento grabacion(Tabla);
        db::Table lineas, plazos;
        BorrarLineasDocumento(lineas, Tipo().Letra, numero);
        BorrarPlazosDocumento(plazos, Tipo().Letra, numero);
        BorrarConEspera(Tabla);
        grabacion.Confirmar();
    }
}
