// The storing and deleting of the sales-document editor: the checks before the group of writes,
// the group itself and what follows its commit.
#include "documents/edfap.h"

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
#include "platform/db/writegroup.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

QString TEdFAP::TextoNumeroOcupado(const QString &numero)
{
    return QStringLiteral("Otro usuario de la red ha almacenado un documento con el número %1 "
                          "mientras usted editaba éste. El documento no se ha almacenado: "
                          "escriba otro número.")
        .arg(numero);
}

void TEdFAP::ComprobarNumeroCambiado()
{
    if (Tabla.state() != db::Table::State::Edit)
        return;
    const QString numero = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    if (numero == AjustarAncho(NumeroInicial, 10))
        return;
    db::Table otra;
    otra.open(Tabla.databaseName(), Tabla.tableName(), QStringLiteral("NUMERO"),
              db::Table::Access::ReadOnly);
    if (otra.findKey({numero}))
        throw EQuantoria(TextoNumeroOcupado(QuitarSerie(numero).trimmed()));
}

// ---- Storing ----

bool TEdFAP::ComprobarFechas()
{
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    if (BarraDeEstado1->MonedaActual() == moPesetas && fecha >= QDate(2002, 1, 1)) {
        MostrarError(QStringLiteral("Los documentos con fecha 01/01/2002 o posterior sólo pueden "
                                    "ser almacenados en euros."));
        PageControl1->setCurrentIndex(0);
        EditFECHA->setFocus();
        return false;
    }
    const QDate opera = Tabla.fieldByName(QStringLiteral("FECHAOPERA")).asDate();
    if (opera.isValid() && fecha.isValid() && opera > fecha) {
        MostrarError(QStringLiteral(
            "La fecha de la operación no puede ser posterior a la fecha del documento."));
        PageControl1->setCurrentIndex(1);
        EditFECHAOPERA->setFocus();
        return false;
    }
    return true;
}

bool TEdFAP::Almacenar()
{
    auto rechazar = [this] {
        ModalResult = mrNone;
        return false;
    };
    EditNUMEROExit();
    Fuente->updateRecord();
    {
        const QString forma = EditFORMAPAGO->currentText();
        if (Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString() != forma)
            Tabla.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(forma);
    }
    const std::pair<QWidget *, const char *> obligatorios[] = {{EditNUMERO, "Número"},
                                                               {EditFECHA, "Fecha"},
                                                               {EditFECHAOPERA, "Fecha operación"},
                                                               {EditNOMBREF, "Cliente"},
                                                               {EditDIRECCIONF, "Dirección"},
                                                               {EditCIUDADF, "CP y Población"},
                                                               {EditCIF, "CIF"}};
    for (const auto &[control, titulo] : obligatorios)
        if (CampoObligatorio(control, QString::fromUtf8(titulo)))
            return rechazar();
    auto irACelda = [this](const TCeldaRejilla &celda) {
        PageControl1->setCurrentIndex(0);
        GridCont->setFocus();
        if (celda.Fila >= 0)
            IrACelda(qMax(1, celda.Columna), int(celda.Fila) + GridCont->FixedRows());
    };
    TFilasTexto filas = Filas();
    TCeldaRejilla celda;
    const bool validas = ValidarLineas(filas, &celda);
    DesactivaEventos();
    PonerFilas(filas);
    ActivaEventos();
    if (!validas) {
        irACelda(celda);
        return rechazar();
    }
    // A line of a fourth VAT rate would be left out of the header's bases.
    Calcula();
    if (!calculo_.Totales().Almacenable()) {
        const int fila = calculo_.Totales().LineasFueraDeTotales.first();
        irACelda({fila, ColIVA});
        return rechazar();
    }
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    if (UsarTrazabilidad) {
        if (!ComprobarLotes(filas, false, insertando, &celda)) {
            PonerFilas(filas);
            irACelda(celda);
            return rechazar();
        }
    }
    if (DM1 && DM1->ComprobarExistencias(*GridCont, Tabla.state() == db::Table::State::Edit))
        return rechazar();
    if (!ComprobarFechas())
        return rechazar();
    const bool iban = !Tabla.fieldByName(QStringLiteral("CCC")).asString().trimmed().isEmpty();
    const bool bic = !Tabla.fieldByName(QStringLiteral("BIC")).asString().trimmed().isEmpty();
    if (iban != bic) {
        MostrarError(
            QStringLiteral("IBAN y BIC deben estar los dos rellenos o los dos en blanco."));
        PageControl1->setCurrentIndex(1);
        EditCCC->setFocus();
        return rechazar();
    }
    if (!EditRETIENE->isChecked())
        Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(0);
    GuardarDatosContables();

    // What the editor holds before the group, to come back to when the group rolls back.
    QList<QVariant> valores;
    for (int i = 0; i < Tabla.fieldCount(); ++i)
        valores.append(Tabla.field(i).value());
    const QString numeroInicial = NumeroInicial;
    const bool valeStock = TipoDocumento == tdIngresos ? true
                           : TipoDocumento == tdPresupuestos
                               ? false
                               : !Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    bool confirmando = false;
    try {
        TGrabacionDocumento grabacion(Tabla);
        Tabla.post();
        const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        // Nothing of this document is stored yet under the number an insert began with: only a
        // document being modified moves its lines and instalments from its old number.
        const QString anterior = insertando ? QString() : NumeroInicial;
        db::Table lineas;
        GuardarLineasDocumento(lineas, filas, moneda != moPesetas, fecha, numero, anterior,
                               Tipo().Letra, valeStock, true, false);
        plazos_.Numero = numero;
        plazos_.Moneda = moneda;
        plazos_.GuardarPlazos(anterior);
        confirmando = true;
        grabacion.Confirmar();
    } catch (...) {
        // A commit that failed after its commit point is stored all the same (the journal holds
        // it and the next opener finishes it): storing it again would make a second document.
        if (confirmando && db::commitFailedAfterCommitPoint()) {
            MostrarFallo();
            return Almacenado(insertando);
        }
        NumeroInicial = numeroInicial;
        try {
            const Suspension suspension(this);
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
            EditNUMERO->setText(
                QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
            DibujaEstado();
        } catch (...) {
            // The failure that stopped the store is the one to show.
        }
        throw;
    }
    return Almacenado(insertando);
}

bool TEdFAP::Almacenado(bool insertando)
{
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    if (Tabla.Renumerado())
        MostrarAviso(TEdTable::TextoRenumerado(
            QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()).trimmed()));
    if (insertando)
        OpcionesDM.IvaIncluidoFAP = Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
    // The document is stored: a failure of what only shows it elsewhere is shown and the editor
    // closes all the same, so that it is never stored a second time.
    try {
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
    for (const QString &nombre : {TablaLineas(), TablaPlazos()}) {
        db::Table t;
        t.open(DirDatos, nombre, {}, db::Table::Access::ReadOnly);
        ReabrirVistasTabla(t);
    }
}

void TEdFAP::BtnAceptarClick()
{
    BtnAceptar->setFocus();
    if (Almacenar())
        ModalResult = mrOk;
}

void TEdFAP::BtnBorrarClick()
{
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    {
        TGrabacionDocumento grabacion(Tabla);
        db::Table lineas, plazos;
        BorrarLineasDocumento(lineas, Tipo().Letra, numero);
        BorrarPlazosDocumento(plazos, Tipo().Letra, numero);
        BorrarConEspera(Tabla);
        grabacion.Confirmar();
    }
}
