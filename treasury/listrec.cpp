/*
 * Gathers instalments into receipts and prints them, lists them or writes them to a file for the
 * bank. A search fills the Disponibles grid; rows pass from there, or from the form for new
 * receipts, to RecibosSeleccionados, which the outputs and the undo read back through Recibos().
 * The grids are the only store of these rows: hidden columns travel with the visible texts, so
 * both grids must keep one column layout. A successful file, or a print run that marked
 * instalments, enables the undo button. Code that changes a grid's rows must call
 * ActualizarBotones() afterwards, because the buttons depend on which grids are empty.
 */
#include "treasury/listrec.h"

#include "core/barraestado.h"
#include "core/cursorespera.h"
#include "core/basico.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "treasury/imprec.h"
#include "treasury/lrecibos.h"
#include "treasury/recibos.h"
#include "treasury/vaeb.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Hidden columns of a grid row: what ties it to its instalment.
constexpr int kColEnlace = 4;
// Recibos() takes the date from this column, not from the text shown in column 0.
constexpr int kColFecha = 5;
constexpr int kColCif = 6;
// Columns 0 to 3 are visible and 4 to 6 hidden. A further hidden column needs this count raised, a
// write in AgregarFilas() and a read in Recibos(); BitBtn3Click() copies up to this count and
// needs no change.
constexpr int kColumnas = 7;

// Both grids are made here, so that a row can be copied from one to the other column by column.
THintStringGrid *Rejilla(QWidget *padre)
{
    auto *g = new THintStringGrid(padre);
    g->setColCount(kColumnas);
    g->setFixedCols(0);
    g->setFixedRows(1);
    const char *titulos[4] = {"Vto.", "Nombre", "Concepto", "Importe"};
    const int anchos[4] = {50, 160, 160, 96};
    for (int c = 0; c < 4; ++c) {
        g->setCells(c, 0, QString::fromUtf8(titulos[c]));
        g->setColWidths(c, anchos[c]);
    }
    for (int c = 4; c < kColumnas; ++c)
        g->setColumnHidden(c, true);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->Vaciar();
    return g;
}

// Runs a step of a button, showing what fails.
template <class F>
void Atrapar(F &&paso)
{
    // Only these two kinds of error are shown; others pass on to the caller. What the step did
    // before it failed is not undone, so steps leave their lasting changes on the screen until the
    // risky call has returned.
    try {
        paso();
    } catch (const EQuantoria &e) {
        MostrarError(e.mensaje());
    } catch (const db::EngineError &e) {
        MostrarError(e.message());
    }
}

} // namespace

TVListRec::TVListRec(QWidget *parent)
        : TVDialogo0(parent), Formato(QStringLiteral("Recibo"), CatalogoRecibos())
{
    setObjectName(QStringLiteral("VListRec"));
    setWindowTitle(QStringLiteral("Impresión de recibos"));
    // Amounts are in euros: the currency panel shows them, and F5 switches nothing here.
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    BarraDeEstado1->setConvierte(false);

    auto *principal = new QVBoxLayout(Panel1);
    PageControl1 = new QTabWidget(Panel1);
    principal->addWidget(PageControl1);

    // ---- "Plazos existentes" ----
    auto *existentes = new QWidget(PageControl1);
    auto *le = new QGridLayout(existentes);
    auto *deCliente = new QGroupBox(QStringLiteral("Ver los de un cliente"), existentes);
    auto *lc = new QHBoxLayout(deCliente);
    auto *etCliente = new QLabel(QStringLiteral("&Cliente:"), deCliente);
    EditCliente = new QLineEdit(deCliente);
    etCliente->setBuddy(EditCliente);
    RCliente = new TRBase(deCliente);
    RCliente->setArchivo(arClientes);
    RCliente->setIndice(QStringLiteral("CODIGO"));
    RCliente->setDevuelve(QStringLiteral("NOMBREF"));
    RCliente->setCampoEdit(EditCliente);
    BtnBuscarCliente = new QPushButton(QStringLiteral("&Buscar"), deCliente);
    lc->addWidget(etCliente);
    lc->addWidget(EditCliente, 1);
    lc->addWidget(RCliente);
    lc->addWidget(BtnBuscarCliente);
    auto *vencidos = new QGroupBox(QStringLiteral("Ver los vencidos"), existentes);
    auto *lv = new QHBoxLayout(vencidos);
    auto *etFecha = new QLabel(QStringLiteral("&Fecha:"), vencidos);
    EditFecha = new QLineEdit(vencidos);
    etFecha->setBuddy(EditFecha);
    RFecha = new TRFecha(vencidos);
    RFecha->setCampoEdit(EditFecha);
    BtnBuscarFecha = new QPushButton(QStringLiteral("B&uscar"), vencidos);
    lv->addWidget(etFecha);
    lv->addWidget(EditFecha, 1);
    lv->addWidget(RFecha);
    lv->addWidget(BtnBuscarFecha);
    le->addWidget(deCliente, 0, 0);
    le->addWidget(vencidos, 0, 1);

    auto *disponibles = new QGroupBox(QStringLiteral("&Disponibles"), existentes);
    auto *ld = new QVBoxLayout(disponibles);
    Disponibles = Rejilla(disponibles);
    ld->addWidget(Disponibles, 1);
    auto *bd = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("&Añadir"), disponibles);
    BitBtn4 = new QPushButton(QStringLiteral("&Marcar todos"), disponibles);
    bd->addStretch(1);
    bd->addWidget(BitBtn3);
    bd->addWidget(BitBtn4);
    ld->addLayout(bd);
    auto *seleccionados = new QGroupBox(QStringLiteral("&Seleccionados"), existentes);
    auto *ls = new QVBoxLayout(seleccionados);
    RecibosSeleccionados = Rejilla(seleccionados);
    ls->addWidget(RecibosSeleccionados, 1);
    auto *bs = new QHBoxLayout;
    BitBtn5 = new QPushButton(QStringLiteral("&Eliminar"), seleccionados);
    BitBtn6 = new QPushButton(QStringLiteral("Marcar &todos"), seleccionados);
    bs->addStretch(1);
    bs->addWidget(BitBtn5);
    bs->addWidget(BitBtn6);
    ls->addLayout(bs);
    le->addWidget(disponibles, 1, 0);
    le->addWidget(seleccionados, 1, 1);
    le->setRowStretch(1, 1);

    auto *acciones = new QHBoxLayout;
    CheckResaltar = new QCheckBox(QStringLiteral("Líneas resaltadas"), existentes);
    CheckIgnorar = new QCheckBox(QStringLiteral("I&gnorar sin IBAN/BIC"), existentes);
    // Ticked at the start, so searches leave out instalments without IBAN or BIC; Buscar() says so
    // when it happens.
    CheckIgnorar->setChecked(true);
    BtnListar = new QPushButton(QStringLiteral("&Listar"), existentes);
    BitBtn7 = new QPushButton(QStringLiteral("&Imprimir"), existentes);
    BtnADisco = new QPushButton(QStringLiteral("A disc&o..."), existentes);
    BtnDeshacer = new QPushButton(QStringLiteral("Des&hacer"), existentes);
    BitBtn9 = new QPushButton(QStringLiteral("Co&nfigurar"), existentes);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), existentes);
    acciones->addWidget(CheckResaltar);
    acciones->addWidget(CheckIgnorar);
    acciones->addStretch(1);
    for (QPushButton *b : {BtnListar, BitBtn7, BtnADisco, BtnDeshacer, BitBtn9, cancelar})
        acciones->addWidget(b);
    le->addLayout(acciones, 2, 0, 1, 2);
    PageControl1->addTab(existentes, QStringLiteral("Plazos existentes"));

    // ---- "Nuevos" ----
    auto *nuevos = new QWidget(PageControl1);
    auto *ln = new QVBoxLayout(nuevos);
    auto *datos = new QGroupBox(QStringLiteral("Datos del nuevo recibo"), nuevos);
    auto *lg = new QGridLayout(datos);
    EditVencimiento = new QLineEdit(datos);
    auto *rv = new TRFecha(datos);
    rv->setCampoEdit(EditVencimiento);
    EditNuevoCliente = new QLineEdit(datos);
    auto *rc = new TRBase(datos);
    rc->setArchivo(arClientes);
    rc->setIndice(QStringLiteral("CODIGO"));
    rc->setDevuelve(QStringLiteral("NOMBREF"));
    rc->setCampoEdit(EditNuevoCliente);
    EditConcepto = new QLineEdit(datos);
    EditConcepto->setMaxLength(30);
    EditImporte = new TEditNum(datos);
    EditImporte->setMoneda(moEuros);
    // No negative amounts here, and ActualizarNuevo() also refuses zero, so a new receipt has a
    // positive amount.
    EditImporte->setNegativo(false);
    EditImporte->setValor(0);
    // One entry for each row of the form: caption, control and the lookup button beside it, or
    // null for none. The loop below runs over exactly four, and BitBtn13 takes grid row 4, right
    // under them, so a new entry changes both numbers.
    const struct {
        const char *titulo;
        QWidget *control;
        QWidget *boton;
    } filas[] = {{"&Vencimiento", EditVencimiento, rv},
                 {"&Cliente", EditNuevoCliente, rc},
                 {"C&oncepto", EditConcepto, nullptr},
                 {"&Importe", EditImporte, nullptr}};
    for (int f = 0; f < 4; ++f) {
        auto *l = new QLabel(QString::fromUtf8(filas[f].titulo), datos);
        l->setBuddy(filas[f].control);
        lg->addWidget(l, f, 0);
        lg->addWidget(filas[f].control, f, 1);
        if (filas[f].boton)
            lg->addWidget(filas[f].boton, f, 2);
    }
    BitBtn13 = new QPushButton(QStringLiteral("&Añadir"), datos);
    lg->addWidget(BitBtn13, 4, 1, Qt::AlignRight);
    ln->addWidget(datos);
    ln->addStretch(1);
    PageControl1->addTab(nuevos, QStringLiteral("Nuevos"));

    BitBtn7->setEnabled(false);
    BtnDeshacer->setEnabled(false);

    connect(BtnBuscarCliente, &QPushButton::clicked, this, &TVListRec::VerDeCliente);
    connect(BtnBuscarFecha, &QPushButton::clicked, this, &TVListRec::VerVencidos);
    connect(BitBtn3, &QPushButton::clicked, this, &TVListRec::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, Disponibles, &THintStringGrid::SeleccionarTodo);
    connect(BitBtn5, &QPushButton::clicked, this, &TVListRec::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, RecibosSeleccionados,
            &THintStringGrid::SeleccionarTodo);
    connect(BitBtn13, &QPushButton::clicked, this, &TVListRec::BitBtn13Click);
    connect(BtnADisco, &QPushButton::clicked, this, &TVListRec::ADisco);
    connect(BtnDeshacer, &QPushButton::clicked, this, &TVListRec::Deshacer);
    connect(BtnListar, &QPushButton::clicked, this, &TVListRec::Listar);
    connect(BitBtn7, &QPushButton::clicked, this, &TVListRec::BitBtn7Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TVListRec::BitBtn9Click);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditCliente, &QLineEdit::textChanged, this, &TVListRec::ActualizarBotones);
    connect(EditFecha, &QLineEdit::textChanged, this, &TVListRec::ActualizarBotones);
    // The concept is not watched because it does not decide whether the receipt can be added: it
    // may be empty.
    for (QLineEdit *e : {EditVencimiento, EditNuevoCliente, static_cast<QLineEdit *>(EditImporte)})
        connect(e, &QLineEdit::textChanged, this, &TVListRec::ActualizarNuevo);
    // The grids are filtered for their add and remove keys, and Disponibles and the two search
    // boxes for the focus, which moves the default button.
    Disponibles->installEventFilter(this);
    RecibosSeleccionados->installEventFilter(this);
    EditCliente->installEventFilter(this);
    EditFecha->installEventFilter(this);

    // ADisco() opens the remittance dialog through this member, so the way of showing it can be
    // replaced without touching ADisco(). False stops the run before any file is made.
    MostrarDialogoRemesa = [](TVAEB &d) { return d.exec() == QDialog::Accepted; };
    FijarTamanoDiseno(QSize(760, 480));
    // These two set the first state of the buttons. They read the grids and the edits of both
    // tabs, so they come after everything has been built.
    ActualizarBotones();
    ActualizarNuevo();
}

// An empty grid still has its row 1, blank, so the row count cannot tell. The due date's text is
// the mark: the first row must have it, or the whole grid counts as empty.
bool TVListRec::Vacia(const THintStringGrid &g) { return g.Cells(0, 1).isEmpty(); }

QList<ReciboRemesa> TVListRec::Recibos(const THintStringGrid &g) const
{
    QList<ReciboRemesa> r;
    if (Vacia(g))
        return r;
    // Row 0 holds the headings. The amount stays the formatted text of the grid, while the date is
    // turned back into a QDate.
    for (int f = 1; f < g.RowCount(); ++f) {
        ReciboRemesa recibo;
        recibo.vencimiento = TextoAFecha(g.Cells(kColFecha, f));
        recibo.nombre = g.Cells(1, f);
        recibo.concepto = g.Cells(2, f);
        recibo.importe = g.Cells(3, f);
        recibo.enlacePlazo = g.Cells(kColEnlace, f);
        recibo.cif = g.Cells(kColCif, f);
        r.append(recibo);
    }
    return r;
}

void TVListRec::AgregarFila(THintStringGrid &g, const ReciboRemesa &recibo)
{
    AgregarFilas(g, {recibo});
}

void TVListRec::AgregarFilas(THintStringGrid &g, const QList<ReciboRemesa> &recibos)
{
    if (recibos.isEmpty())
        return;
    // The grid grows once for all the rows.
    const int primera = Vacia(g) ? 1 : g.RowCount();
    g.setRowCount(primera + int(recibos.size()));
    for (int i = 0; i < recibos.size(); ++i) {
        const ReciboRemesa &recibo = recibos[i];
        const int fila = primera + i;
        // The texts come in the order of the visible columns, and at least four are expected.
        const QStringList textos = TextosRecibo(recibo);
        for (int c = 0; c < 4; ++c)
            g.setCells(c, fila, textos[c]);
        g.setCells(kColEnlace, fila, recibo.enlacePlazo);
        g.setCells(kColFecha, fila, FechaATexto(recibo.vencimiento));
        g.setCells(kColCif, fila, recibo.cif);
    }
}

void TVListRec::ActualizarBotones()
{
    const bool hayDisponibles = !Vacia(*Disponibles);
    const bool haySeleccionados = !Vacia(*RecibosSeleccionados);
    BitBtn3->setEnabled(hayDisponibles);
    BitBtn4->setEnabled(hayDisponibles);
    for (QPushButton *b : {BitBtn5, BitBtn6, BtnADisco, BtnListar, BitBtn7})
        b->setEnabled(haySeleccionados);
    // The undo button is only switched off here. Turning it on belongs to ADisco() and
    // BitBtn7Click(), once there is something to undo, so emptying the selection and filling it
    // again does not bring it back.
    if (!haySeleccionados)
        BtnDeshacer->setEnabled(false);
    BtnBuscarCliente->setEnabled(!EditCliente->text().trimmed().isEmpty());
    BtnBuscarFecha->setEnabled(!EditFecha->text().trimmed().isEmpty());
}

void TVListRec::ActualizarNuevo()
{
    if (cargando_)
        return;
    // A date that normalises to empty text is not valid. The check runs on each change of the
    // three watched fields, while BitBtn13Click() normalises the date again and writes it back.
    const bool listo = !NormalizarFecha(EditVencimiento->text(), false).isEmpty() &&
                       !EditNuevoCliente->text().trimmed().isEmpty() && EditImporte->Valor() > 0;
    BitBtn13->setEnabled(listo);
    if (listo)
        BitBtn13->setDefault(true);
}

void TVListRec::Buscar(bool vencidos)
{
    ResultadoBusqueda r;
    if (vencidos) {
        // The normalised date goes back to the box, so the user sees the date searched for. An
        // empty result ends here and leaves the rows already found in place.
        const QString fecha = NormalizarFecha(EditFecha->text(), true);
        EditFecha->setText(fecha);
        if (fecha.isEmpty())
            return;
        r = BuscarVencidos(TextoAFecha(fecha), CheckIgnorar->isChecked());
    } else {
        r = BuscarDeCliente(EditCliente->text().trimmed(), CheckIgnorar->isChecked());
    }
    // The grid is emptied only after the search has returned: if it throws, the earlier results
    // stay.
    Disponibles->Vaciar();
    for (const QString &perdida : r.facturasPerdidas)
        MostrarError(perdida);
    AgregarFilas(*Disponibles, r.filas);
    ActualizarBotones();
    // The whole result ends up selected, and the focus makes BitBtn3 the default button through
    // eventFilter(), so Enter adds all the rows at once.
    if (!r.filas.isEmpty()) {
        Disponibles->setRow(1);
        Disponibles->setFocus();
        Disponibles->SeleccionarTodo();
    }
    if (r.sinIndiceFecha)
        MostrarAviso(TextoSinIndiceFecha);
    // The notice comes after the rows are shown, and also when every instalment was ignored, which
    // explains an empty grid.
    if (r.ignorados)
        MostrarAviso((vencidos ? QStringLiteral("Hay plazos que han sido ignorados por carecer de "
                                                "IBAN o BIC.")
                               : QStringLiteral("El cliente tiene plazos que han sido ignorados "
                                                "por carecer de IBAN o BIC.")) +
                     QStringLiteral("\rSi quiere que aparezcan, desactive la casilla 'Ignorar "
                                    "sin IBAN/BIC'."));
}

void TVListRec::VerVencidos()
{
    Atrapar([this] { Buscar(true); });
}

void TVListRec::VerDeCliente()
{
    if (!EditCliente->text().trimmed().isEmpty())
        Atrapar([this] { Buscar(false); });
}

bool TVListRec::PlazoYaSeleccionado(const QStringList &fila) const
{
    if (Vacia(*RecibosSeleccionados))
        return false;
    // Rows are the same when their four visible texts match. The hidden link is not compared, so
    // two instalments with equal date, name, concept and amount are asked about as well.
    for (int f = 1; f < RecibosSeleccionados->RowCount(); ++f)
        if (RecibosSeleccionados->Rows(f).mid(0, 4) == fila.mid(0, 4))
            return true;
    return false;
}

void TVListRec::BitBtn3Click()
{
    if (Vacia(*Disponibles))
        return;
    const TGridRect s = Disponibles->Selection();
    // The selection is clamped to the data rows: a Top of 0 becomes 1, which keeps the headings
    // from being copied or removed.
    const int desde = std::max(1, s.Top), hasta = std::min(Disponibles->RowCount() - 1, s.Bottom);
    for (int f = desde; f <= hasta; ++f) {
        const QStringList fila = Disponibles->Rows(f);
        // Rows accepted earlier in this same loop are already in the other grid, so a repeat
        // inside the selection is asked about too.
        if (PlazoYaSeleccionado(fila) &&
            !Confirmar(QStringLiteral("El plazo con el siguiente concepto:\r\r") + fila[2] +
                       QStringLiteral("\r\rya está seleccionado. ¿Desea repetirlo?")))
            continue;
        // The first receipt uses the blank row 1 of an empty grid; only later ones add a row.
        int destino = 1;
        if (!Vacia(*RecibosSeleccionados)) {
            destino = RecibosSeleccionados->RowCount();
            RecibosSeleccionados->setRowCount(destino + 1);
        }
        // The hidden columns are copied too; without them Recibos() would lose the instalment's
        // link, its date and its CIF.
        for (int c = 0; c < kColumnas; ++c)
            RecibosSeleccionados->setCells(c, destino, fila.value(c));
    }
    // The whole range leaves, the rows answered No too.
    Disponibles->setSelection({0, desde, kColumnas - 1, hasta});
    Disponibles->BorrarSeleccion();
    Disponibles->SeleccionarPrimeraFila();
    RecibosSeleccionados->SeleccionarPrimeraFila();
    ActualizarBotones();
}

void TVListRec::BitBtn5Click()
{
    if (Vacia(*RecibosSeleccionados))
        return;
    // The rows are dropped, not returned to Disponibles: another search is needed to see them
    // there again.
    RecibosSeleccionados->BorrarSeleccion();
    ActualizarBotones();
}

void TVListRec::BitBtn13Click()
{
    const QString fecha = NormalizarFecha(EditVencimiento->text(), true);
    EditVencimiento->setText(fecha);
    if (fecha.isEmpty())
        return;
    // A receipt typed by hand has no instalment behind it, so enlacePlazo and cif stay empty.
    ReciboRemesa r;
    r.vencimiento = TextoAFecha(fecha);
    r.nombre = EditNuevoCliente->text().trimmed();
    r.concepto = EditConcepto->text();
    // The amount is rounded before it is formatted, since the grid keeps only this text and the
    // outputs start from it.
    r.importe = FormatoImporte(moEuros, RedondearImporte(moEuros, EditImporte->Valor()));
    AgregarFila(*RecibosSeleccionados, r);
    RecibosSeleccionados->SeleccionarUltimaFila();
    ActualizarBotones();
    // The first tab comes forward because the selected grid is there. The form keeps its values,
    // so the next receipt can start from them.
    PageControl1->setCurrentIndex(0);
    RecibosSeleccionados->setFocus();
}

void TVListRec::ADisco()
{
    Atrapar([this] {
        db::Table empresa;
        empresa.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"),
                     db::Table::Access::ReadOnly);
        // The throw leaves the lambda and Atrapar() shows its message; nothing has been created
        // yet.
        if (!empresa.findKey({EmpresaCodigo}))
            throw EQuantoria(QStringLiteral("La empresa %1 no está en el fichero de empresas.")
                                 .arg(EmpresaCodigo));
        auto campo = [&](const char *nombre) {
            return empresa.fieldByName(QString::fromLatin1(nombre)).asString().trimmed();
        };
        DatosRemesa inicial;
        // These are starting values for the dialog. The presenter and the payee both begin as the
        // company's name, and the province code as the first nine characters of CIUDAD.
        inicial.presentador = inicial.ordenante = EmpresaNombre;
        inicial.nif = campo("CIF");
        inicial.sufijo = SufijoRecibos;
        inicial.iban = campo("CCC");
        inicial.codigoProvincia = campo("CIUDAD").left(9);
        inicial.cpPoblacion = campo("CIUDAD");
        const QString bic = campo("BIC");
        // The table is closed before the dialog opens, so it is not held while the user types.
        empresa.close();
        DatosRemesa datos;
        {
            // The block destroys the dialog before the file is made; its answers outlive it in
            // datos. Cancelling returns from the lambda with the selection and the undo button as
            // they were.
            TVAEB dialogo(this);
            dialogo.Poner(inicial, bic);
            if (!MostrarDialogoRemesa(dialogo))
                return;
            datos = dialogo.Datos();
        }
        QString error;
        {
            // Tables opened for the run live in this block. After a success origen is gone before
            // the information message waits for the user.
            OrigenRemesaTablas origen;
            if (!CrearRemesa(datos, Recibos(*RecibosSeleccionados), origen, error)) {
                MostrarError(error);
                return;
            }
        }
        MostrarInformacion(QStringLiteral("El fichero \"%1\" ya está listo para presentar en su "
                                          "banco o caja.\r\rSería recomendable que sacara una "
                                          "relación de los recibos incluidos con la opción "
                                          "'Listar'.")
                               .arg(datos.fichero));
        // Reached only when CrearRemesa() succeeded: a cancelled dialog, a reported error or an
        // exception leaves the button as it was.
        BtnDeshacer->setEnabled(true);
    });
}

void TVListRec::Deshacer()
{
    if (!Confirmar(QStringLiteral(
            "Esta opción devolverá al estado de NO PAGADOS los plazos seleccionados. Así, los "
            "plazos que hayan podido ser marcados por error como pagados al emitir recibos, "
            "quedarán en su estado original, es decir, como pendientes de pago.\r\r¿Desea "
            "continuar?")))
        return;
    // The undo takes the receipts in the selected grid now, not a record of the last run: a row
    // removed since then is left out. The button goes off only after the call returns, so a
    // failure leaves it ready for another try.
    Atrapar([this] {
        DeshacerPagados(Recibos(*RecibosSeleccionados));
        BtnDeshacer->setEnabled(false);
    });
}

void TVListRec::Listar()
{
    QList<QStringList> filas;
    for (const ReciboRemesa &r : Recibos(*RecibosSeleccionados))
        filas.append(TextosRecibo(r));
    // With nothing selected no listing is built.
    if (filas.isEmpty())
        return;
    Atrapar([&] {
        TLRec listado(filas, CheckResaltar->isChecked());
        listado.Ejecutar(false);
    });
}

void TVListRec::BitBtn7Click()
{
    // The receipts are copied out of the grid once, so the whole run works on the same list.
    const QList<ReciboRemesa> recibos = Recibos(*RecibosSeleccionados);
    if (recibos.isEmpty())
        return;
    Atrapar([&] {
        TResultadoRecibos r;
        {
            // The block ends the wait cursor before any message appears.
            const TCursorEspera espera;
            r = ImprimirRecibos(Formato, recibos);
        }
        if (!r.Avisos.isEmpty())
            MostrarAviso(r.Avisos.join(u'\r'));
        // There are three outcomes. Printed with instalments marked enables the undo; printed with
        // none marked, as when Marcados is 0, says nothing and leaves the button alone; not
        // printed gives the notice.
        if (r.Impreso && r.Marcados > 0)
            BtnDeshacer->setEnabled(true);
        else if (!r.Impreso)
            MostrarAviso(QStringLiteral("Los recibos no se han impreso: no se ha marcado ningún "
                                        "plazo como pagado."));
    });
}

void TVListRec::BitBtn9Click()
{
    Formato.Configurar(this);
    // The configuration may have changed the format, so the hints of the print and configure
    // buttons are renewed.
    ActualizarSugerencias();
}

void TVListRec::ActualizarSugerencias() { Formato.Sugerencias(BitBtn7, BitBtn9); }

void TVListRec::ReiniciarFormato() { Formato.Reiniciar(); }

void TVListRec::Vaciar()
{
    Disponibles->Vaciar();
    RecibosSeleccionados->Vaciar();
    // The undo reads the selected grid, so once that is emptied there is nothing left for it to
    // act on.
    BtnDeshacer->setEnabled(false);
    ActualizarBotones();
}

void TVListRec::AlMostrar()
{
    // The first tab is chosen before the focus is set, because EditCliente is on it.
    PageControl1->setCurrentIndex(0);
    ActualizarSugerencias();
    // The tick comes from the shared options, where done() stores it when the dialog closes.
    CheckResaltar->setChecked(OpcionesDM.ResaltarLineas);
    EditCliente->setFocus();
    ActualizarBotones();
    // A run of this workstation cut between its marks and its file is settled first.
    const QString resuelta = ResolverRemesaInterrumpida();
    if (!resuelta.isEmpty())
        MostrarInformacion(resuelta);
}

void TVListRec::done(int resultado)
{
    // accept() and reject() both end in done(), so the choice is kept after Cancelar too.
    OpcionesDM.ResaltarLineas = CheckResaltar->isChecked();
    TVDialogo0::done(resultado);
}

void TVListRec::keyPressEvent(QKeyEvent *event)
{
    // The dialog's common keys are tried first; a key they handle goes no further.
    if (FormKeyDown(event->key()))
        return;
    TVDialogo0::keyPressEvent(event);
}

bool TVListRec::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (objeto == Disponibles || objeto == RecibosSeleccionados) {
            // Plus and minus are recognised by their text, so the main keys and the numeric pad
            // both work. Either grid takes all four keys: Insert adds from Disponibles even when
            // the focus is in the selected grid.
            const bool anadir = tecla->text() == u"+" || tecla->key() == Qt::Key_Insert;
            const bool eliminar = tecla->text() == u"-" || tecla->key() == Qt::Key_Delete;
            // The keys follow the button's state, so they do nothing that a click could not.
            // Returning true keeps the key from the grid; when the button is off, the key goes on
            // to the base.
            if (anadir && BitBtn3->isEnabled()) {
                BitBtn3Click();
                return true;
            }
            if (eliminar && BitBtn5->isEnabled()) {
                BitBtn5Click();
                return true;
            }
        }
    } else if (evento->type() == QEvent::FocusIn) {
        // Enter presses the default button, so the default moves with the focus: each search box
        // gets its own button and Disponibles gets the one that adds.
        if (objeto == EditCliente)
            BtnBuscarCliente->setDefault(true);
        else if (objeto == EditFecha)
            BtnBuscarFecha->setDefault(true);
        else if (objeto == Disponibles)
            BitBtn3->setDefault(true);
    }
    return TVDialogo0::eventFilter(objeto, evento);
}

void RegistrarRecibos()
{
    // What is registered is a function that builds the dialog with the given owner as its parent,
    // so no window is created at this point.
    RegistrarDialogo(QStringLiteral("ListRec1"),
                     [](QWidget *propietario) { return new TVListRec(propietario); });
}
