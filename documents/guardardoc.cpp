/*
 * Checks a document before it is stored and then stores it whole. GrabarDocumento posts the
 * header, has its caller write lines and instalments under the number the header ended with, and
 * commits them as one group; on failure it puts the editor back as it was and rethrows. The
 * earlier checks answer false and take the user to the control or cell at fault, except a taken
 * number, which throws. The last two functions carry header values into the instalments object and
 * its results back to the controls.
 */
#include "documents/guardardoc.h"

#include "documents/editorfapm.h"
#include "documents/lineasdoc.h"
#include "documents/plazos.h"
#include "documents/rejillaplazos.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QVariant>

// The currency is tested first, so a document that breaks both rules reports Pesetas. An invalid
// date breaks neither rule. In pesetas, 31/12/2001 passes and 01/01/2002 fails; an operation on
// the document's own date passes.
TFalloFechas ComprobarFechasDocumento(TMoneda moneda, const QDate &fecha, const QDate &opera)
{
    if (moneda == moPesetas && fecha.isValid() && fecha >= QDate(2002, 1, 1))
        return TFalloFechas::Pesetas;
    if (opera.isValid() && fecha.isValid() && opera > fecha)
        return TFalloFechas::Operacion;
    return TFalloFechas::Ninguno;
}

QString TextoFalloFechas(TFalloFechas fallo)
{
    switch (fallo) {
    case TFalloFechas::Pesetas:
        return QStringLiteral("Los documentos con fecha 01/01/2002 o posterior sólo pueden ser "
                              "almacenados en euros.");
    case TFalloFechas::Operacion:
        return QStringLiteral(
            "La fecha de la operación no puede ser posterior a la fecha del documento.");
    case TFalloFechas::Ninguno:
        break;
    }
    return QString();
}

// The operation's date follows the document's unless it was set apart from it and still fits. With
// the document moved from 10 to 12 May, an operation of 5 May stays, while one of 10 May becomes
// 12 May. Moved to 3 May instead, the operation of 5 May would be later than the document, so it
// becomes 3 May.
QDate FechaOperacionTrasFecha(const QDate &anterior, const QDate &nueva, const QDate &opera)
{
    if (!nueva.isValid())
        return QDate();
    if (opera.isValid() && opera != anterior && opera <= nueva)
        return opera;
    return nueva;
}

// Searches with a cursor of its own, read-only, so the record being edited in `cabecera` is
// neither moved nor left. The number is brought to the key's width of 10, three of series and
// seven of number.
bool NumeroOcupado(const db::Table &cabecera, const QString &numero)
{
    db::Table otra;
    otra.open(cabecera.databaseName(), cabecera.tableName(), QStringLiteral("NUMERO"),
              db::Table::Access::ReadOnly);
    return otra.findKey({AjustarAncho(numero, 10)});
}

QString TextoNumeroOcupado(const QString &numero)
{
    return QStringLiteral("Otro usuario de la red ha almacenado un documento con el número %1 "
                          "mientras usted editaba éste. El documento no se ha almacenado: "
                          "escriba otro número.")
        .arg(numero);
}

// Acts only on a document being modified. An unchanged number must return early: the search would
// find the document's own record and report it as taken. Both sides are compared at width 10, so
// padding does not count as a change.
void ComprobarNumeroCambiado(const db::Table &cabecera, const QString &numeroInicial)
{
    if (cabecera.state() != db::Table::State::Edit)
        return;
    const QString numero =
        AjustarAncho(cabecera.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    if (numero == AjustarAncho(numeroInicial, 10))
        return;
    if (NumeroOcupado(cabecera, numero))
        throw EQuantoria(TextoNumeroOcupado(QuitarSerie(numero).trimmed()));
}

// ---- The store of the lines editors ----

TVEditorFAPM::TResultadoGrabacion
TVEditorFAPM::GrabarDocumento(const std::function<void(const QString &, const QString &)> &escribir,
                              const std::function<void()> &restaurado)
{
    // What the editor holds before the group, to come back to when the group rolls back.
    QList<QVariant> valores;
    for (int i = 0; i < Tabla.fieldCount(); ++i)
        valores.append(Tabla.field(i).value());
    const QString numeroInicial = NumeroInicial;
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    bool confirmando = false;
    try {
        // Declared inside the try, so it is already destroyed when the handler starts and the
        // restoring below works outside this group.
        TGrabacionDocumento grabacion(Tabla);
        Tabla.post();
        const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        // Nothing of this document is stored yet under the number an insert began with: only a
        // document being modified moves its lines and instalments from its old number.
        escribir(numero, insertando ? QString() : NumeroInicial);
        // Set just before the commit, so that the handler asks about the commit point only when
        // the failure came from the commit itself.
        confirmando = true;
        grabacion.Confirmar();
    } catch (...) {
        // A commit that failed after its commit point is stored all the same (the journal holds
        // it and the next opener finishes it): storing it again would make a second document.
        if (confirmando && db::commitFailedAfterCommitPoint()) {
            MostrarFallo();
            return TResultadoGrabacion::AlmacenadoConFallo;
        }
        // Undoes any change made to it during the store: the next attempt gives it to `escribir`
        // as the number the lines move from.
        NumeroInicial = numeroInicial;
        try {
            DesactivaEventos();
            // Turns the events on again however the block is left, also when a refresh or the
            // record wait throws.
            struct Reanudar {
                TVEditorFAPM *e;
                ~Reanudar() { e->ActivaEventos(); }
            } reanudar{this};
            // Browse means the post had gone through, so there is no record under edit to give the
            // values back to. An insert gets a new one; a modified document is sought by its
            // initial number, the one stored again after the rollback. If it is not found the
            // table stays in Browse and the values below are skipped.
            if (Tabla.state() == db::Table::State::Browse) {
                if (insertando) {
                    Tabla.append();
                } else {
                    Tabla.refresh();
                    if (Tabla.findKey({AjustarAncho(numeroInicial, 10)}))
                        EditarConEspera(Tabla);
                }
            }
            if (Tabla.state() != db::Table::State::Browse)
                for (int i = 0; i < Tabla.fieldCount() && i < valores.size(); ++i)
                    Tabla.field(i).setValue(valores[i]);
            if (restaurado)
                restaurado();
            DibujaEstado();
        } catch (...) {
            // The failure that stopped the store is the one to show.
        }
        // The inner handler has finished by now, so this rethrows the failure of the store and not
        // one met while restoring.
        throw;
    }
    return TResultadoGrabacion::Almacenado;
}

// ---- Steps the descendants' storing shares ----

bool TVEditorFAPM::ComprobarFechas()
{
    const TFalloFechas fallo = ComprobarFechasDocumento(
        BarraDeEstado1->MonedaActual(), Tabla.fieldByName(QStringLiteral("FECHA")).asDate(),
        Tabla.fieldByName(QStringLiteral("FECHAOPERA")).asDate());
    if (fallo == TFalloFechas::Ninguno)
        return true;
    MostrarError(TextoFalloFechas(fallo));
    const bool pesetas = fallo == TFalloFechas::Pesetas;
    // FECHA is on page 0 and FECHAOPERA on page 1; the page is changed first because a control on
    // a hidden page cannot take the focus.
    PageControl1->setCurrentIndex(pesetas ? 0 : 1);
    (pesetas ? EditFECHA : EditFECHAOPERA)->setFocus();
    return false;
}

bool TVEditorFAPM::ComenzarAlmacenar(
    std::initializer_list<std::pair<QWidget *, const char *>> obligatorios)
{
    // Storing can start with the cursor still in a control, so pending input is brought to the
    // record before any field is read.
    EditNUMEROExit();
    Fuente->updateRecord();
    const QString forma = EditFORMAPAGO->currentText();
    // Written only when different, so an equal value does not touch the record. The loop after it
    // stops at the first empty control, which makes the order of the list the order in which they
    // are reported.
    if (Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString() != forma)
        Tabla.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(forma);
    for (const auto &[control, titulo] : obligatorios)
        if (CampoObligatorio(control, QString::fromUtf8(titulo)))
            return false;
    return true;
}

bool TVEditorFAPM::ComprobarLineasAlmacenar(TFilasTexto &filas, bool compra, bool insertando)
{
    auto irACelda = [this](const TCeldaRejilla &celda) {
        PageControl1->setCurrentIndex(0);
        GridCont->setFocus();
        if (celda.Fila >= 0)
            IrACelda(qMax(1, celda.Columna), int(celda.Fila) + GridCont->FixedRows());
    };
    TCeldaRejilla celda;
    const bool validas = ValidarLineas(filas, &celda);
    DesactivaEventos();
    // The rows go back to the grid even when validation fails, so that the cell pointed at shows
    // what was checked. Events are off meanwhile, and Calcula below does the totals once for all
    // the rows.
    PonerFilas(filas);
    ActivaEventos();
    if (!validas) {
        irACelda(celda);
        return false;
    }
    // A line of a fourth VAT rate would be left out of the header's bases.
    Calcula();
    if (!calculo_.Totales().Almacenable()) {
        irACelda({calculo_.Totales().LineasFueraDeTotales.first(), ColIVA});
        return false;
    }
    if (UsarTrazabilidad && !ComprobarLotes(filas, compra, insertando, &celda)) {
        PonerFilas(filas);
        irACelda(celda);
        return false;
    }
    return true;
}

// ---- Instalments ----

void TVEditorFAPM::EntradasPlazosDe(TPlazosDocumento &plazos)
{
    plazos.Moneda = BarraDeEstado1->MonedaActual();
    plazos.FormaPago = Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString();
    plazos.DiasPago = Tabla.fieldByName(QStringLiteral("DIASPAGO")).asString();
    plazos.Numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    plazos.Fecha = EditFECHA->text();
    // The control's text is only the fallback: a valid date in the record replaces it.
    if (Tabla.fieldByName(QStringLiteral("FECHA")).asDate().isValid())
        plazos.Fecha = FechaATexto(Tabla.fieldByName(QStringLiteral("FECHA")).asDate());
    plazos.FormularioVisible = isVisible();
}

void TVEditorFAPM::MostrarPlazosDe(TPlazosDocumento &plazos, TRejillaPlazos &rejilla,
                                   QLabel *adeudado)
{
    rejilla.Mostrar();
    adeudado->setText(plazos.TextoAdeudado());
    // isVisibleTo tells whether BtnBorrar would show with the editor open, so the answer also
    // holds while the editor itself is still hidden.
    BitBtn6->setEnabled(plazos.Habilitado() && !BtnBorrar->isVisibleTo(this));
    // Without blocking, setChecked would emit its signals as if the user had ticked the box. The
    // earlier state is put back instead of a plain false, so a caller that had them blocked finds
    // them still blocked.
    const bool bloqueado = EditPAGADO1->signalsBlocked();
    EditPAGADO1->blockSignals(true);
    EditPAGADO2->blockSignals(true);
    EditPAGADO1->setChecked(plazos.Pagado());
    EditPAGADO2->setChecked(plazos.Pagado());
    EditPAGADO1->blockSignals(bloqueado);
    EditPAGADO2->blockSignals(bloqueado);
}
