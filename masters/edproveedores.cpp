/*
 * Builds the supplier editor's own controls on the two pages its base made and binds them to the
 * table, so that most values travel through the data source alone. The expense heading is the
 * exception: the visible combo is not bound, and a hidden edit bound to EPIGRAFE stands between it
 * and the record. A choice in the combo writes its index to the field, and a change of the hidden
 * edit's text selects the matching heading. The lists depend on the company and are filled each
 * time the editor is shown, not at construction. Aceptar checks the required fields before the
 * base takes over.
 */
#include "masters/edproveedores.h"

#include "core/basico.h"
#include "core/editnum.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The company's ten headings; the default names while no company gave its own.
QStringList Epigrafes()
{
    // The length decides: a list with any other number of entries, the empty one included, is
    // replaced whole, so a stored index finds a caption in either case.
    return ListaEpigrafes.size() == EpigrafesPorOmision.size() ? ListaEpigrafes
                                                               : EpigrafesPorOmision;
}

} // namespace

TEdPro::TEdPro(QWidget *propietario)
        : TEdTercero(propietario, QStringLiteral("PROVEEDO.DBF"),
                     QStringLiteral("Edición de Proveedores"), 360, 104)
{
    // ---- Datos generales ----
    QWidget *p = TabSheet1;
    EditFAX = Edit(p, "FAX", QStringLiteral("&Fax"), {392, 104, 128, 21});
    EditMOVIL = Edit(p, "MOVIL", QStringLiteral("&Móvil"), {392, 146, 128, 21});
    EditCONTACTO = Edit(p, "CONTACTO", QStringLiteral("C&ontacto"), {392, 188, 128, 21});
    CrearContacto(262);

    // ---- Datos comerciales ----
    p = TabSheet2;
    // The field holds a number and the combo shows captions, so the combo cannot be bound
    // directly. The hidden edit below receives the field's text and signals its changes.
    EditEPIGRAFE = new QComboBox(p);
    EditEPIGRAFE->setGeometry(8, 20, 300, 21);
    EditEPIGRAFE->setMaxVisibleItems(10);
    Etiqueta(QStringLiteral("Epí&grafe de gasto más frecuente"), p, {8, 4}, EditEPIGRAFE);
    EditEPIReal = Enlazar(new db::DBEdit(p), "EPIGRAFE");
    EditEPIReal->hide();
    auto *retencion = Enlazar(new TDBEditNum(p), "RETENCION");
    retencion->setUnidades(QStringLiteral("%"));
    retencion->setNegativo(false);
    retencion->setGeometry(8, 62, 80, 21);
    Etiqueta(QStringLiteral("&Retención que repercute"), p, {8, 46}, retencion);
    EditRETENCION = retencion;
    EditEXENTO = Enlazar(new db::DBCheckBox(QStringLiteral("&Factura sin IVA"), p), "EXENTO");
    EditEXENTO->setGeometry(200, 62, 300, 20);

    auto *pago = new QGroupBox(QStringLiteral("Forma de pago"), p);
    pago->setGeometry(8, 92, 512, 64);
    EditFORMAPAGO = Enlazar(new TDBComboLista(pago), "FORMAPAGO");
    EditFORMAPAGO->setGeometry(8, 36, 160, 21);
    Etiqueta(QStringLiteral("A&plazamiento"), pago, {8, 20}, EditFORMAPAGO);
    EditDIASPAGO = Edit(pago, "DIASPAGO", QStringLiteral("Día&s de pago"), {176, 36, 80, 21});

    CrearLibres(164);

    // The two directions do not chase each other: activated is emitted for a choice by the user,
    // not for the setCurrentIndex that EditEPIRealChange makes.
    connect(EditEPIReal, &QLineEdit::textChanged, this, [this] { EditEPIRealChange(); });
    connect(EditEPIGRAFE, &QComboBox::activated, this, [this](int i) { EditEPIGRAFEChange(i); });

    // Must come after CrearContacto, because EditDORIZEV and EditURL are null until it has made
    // them. Each pair links one edit to the next, hence the loop starts at 1.
    QWidget *orden[] = {EditCODIGO, EditNOMBRE,   EditCIF,     EditDIRECCION,  EditTELEFONO,
                        EditCIUDAD, EditFAX,      EditNOMBREF, EditDIRECCIONF, EditCIUDADF,
                        EditMOVIL,  EditCONTACTO, EditDORIZEV, EditURL};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

// The other fields stay as the appended record has them; a blank EPIGRAFE shows as the first
// heading.
void TEdPro::ValoresIniciales() { Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false); }

void TEdPro::AlMostrar()
{
    EditFORMAPAGO->FijarLista(ListaFormasPago);
    {
        // Clearing and refilling move the current index; the blocker hides those passing values
        // from whoever listens to the combo.
        const QSignalBlocker bloqueo(EditEPIGRAFE);
        EditEPIGRAFE->clear();
        EditEPIGRAFE->addItems(Epigrafes());
        // Refilling loses the selection, and the hidden edit sends no signal if its text has not
        // changed, so the heading is selected here. The index is clamped to the list: with ten
        // headings, 12 selects the last one, 9.
        EditEPIGRAFE->setCurrentIndex(
            qBound(0, TextoAEntero(EditEPIReal->text()), EditEPIGRAFE->count() - 1));
    }
    EditEXENTO->setText(QStringLiteral("&Factura sin ") + NombreIVA);
    PageControl1->setCurrentIndex(0);
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
}

void TEdPro::EditEPIRealChange()
{
    // Blank text counts as heading 0, and so does text that is no number, since toInt then gives
    // 0. An index outside the list leaves the selection alone, as happens while the combo is still
    // empty before the first showing.
    const QString texto = EditEPIReal->text().trimmed();
    const int indice = texto.isEmpty() ? 0 : texto.toInt();
    if (indice != EditEPIGRAFE->currentIndex() && indice >= 0 && indice < EditEPIGRAFE->count())
        EditEPIGRAFE->setCurrentIndex(indice);
}

void TEdPro::EditEPIGRAFEChange(int indice)
{
    // The combo stays usable whatever the table's state, so a record that is only being viewed
    // must be protected here: outside Edit and Insert nothing is written.
    const auto estado = Tabla.state();
    if (indice < 0 || (estado != db::Table::State::Edit && estado != db::Table::State::Insert))
        return;
    try {
        Tabla.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(indice);
    } catch (...) {
        // Writing the field may throw, and an exception must not leave a slot for Qt's event loop,
        // so it is shown to the user here.
        MostrarFallo();
    }
}

void TEdPro::BtnAceptarClick()
{
    // Moving the focus makes the edit being typed in run its exit work first, such as filling the
    // code with zeros; only then are the controls' values sent to the record and checked.
    BtnAceptar->setFocus();
    Fuente->updateRecord();
    if (!Obligatorios({{EditCODIGO, QStringLiteral("Código")},
                       {EditNOMBRE, QStringLiteral("Nombre")},
                       {EditDIRECCION, QStringLiteral("Dirección")},
                       {EditCIUDAD, QStringLiteral("Ciudad")},
                       {EditCIF, QStringLiteral("CIF")},
                       {EditNOMBREF, QStringLiteral("Nombre fiscal")},
                       {EditDIRECCIONF, QStringLiteral("Dirección fiscal")},
                       {EditCIUDADF, QStringLiteral("Ciudad fiscal")}})) {
        // Cancels the closing of a modal editor, so the user can fill in the field just reported.
        ModalResult = mrNone;
        return;
    }
    TEdMaestro::BtnAceptarClick();
}
