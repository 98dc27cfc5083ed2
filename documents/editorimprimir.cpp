// TVEditorFAPM's printing, for the kinds that print (sales documents, orders to suppliers): the
// copies, "I&mprimir", "Config." with "Formato..." and "Impresora", and the "Previsualizar" page,
// where the document being typed is laid out by its kind's format before it is stored.
//
// The preview asks the editor, not the tables, for every value: _NDE answers the document's codes
// from the header being edited, the total labels, the instalments grid and two records opened for
// the rendering (the party by its fiscal name and the company); _ORE answers the lines from the
// lines grid, wrapping a long description with the report's own line breaking, so the page shown
// is the page printed.
#include "documents/editorfapm.h"

#include "core/aplicacion.h"
#include "core/bancos.h"
#include "core/barraestado.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/iniprograma.h"
#include "core/series.h"
#include "core/tallasycolores.h"

#include "output/impresor.h"
#include "output/vistapagina.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/datasource.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Ends an item, the last one included, in the codes that return a list: two items give
// "a\r\nb\r\n".
const QString kFinItem = QStringLiteral("\r\n");

} // namespace

// Runs once the window's buttons, pages and grids exist, since it connects and resizes them
// directly. The viewer is created before the closing MostrarFormato call, which uses it. The slots
// that open tables, print or configure catch their own failures because Qt does not support an
// exception leaving a slot.
void TVEditorFAPM::ConstruirImpresion()
{
    VistaPagina = new TVistaPagina(TabSheet3);
    VistaPagina->MargenInferior = 2 * BtnAceptar->height();
    VistaPagina->setGeometry(TabSheet3->rect());
    TabSheet3->installEventFilter(this);
    connect(VistaPagina, &TVistaPagina::guardarComoPDF, this, [this] {
        try {
            ToolButton6Click();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int indice) {
        try {
            PageControl1Change(indice);
        } catch (...) {
            MostrarFallo();
        }
    });
    EditCopias->setRange(0, 999);
    connect(EditCopias, &QSpinBox::valueChanged, this, [this] { EditCopiasChange(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] {
        // Cleared first so that a result left by an earlier action cannot close the window. The
        // editor closes below when BtnImprimirClick has set a result, and stays open when storing
        // was refused.
        ModalResult = mrNone;
        try {
            BtnImprimirClick();
        } catch (...) {
            // A failure may come after something has already set a result; without this reset the
            // window would close behind the error message.
            ModalResult = mrNone;
            MostrarFallo();
        }
        if (ModalResult != mrNone)
            done(ModalResult);
    });
    connect(BtnConfigurar, &QPushButton::clicked, this, [this] {
        try {
            BtnConfigurarClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(Formato1, &QAction::triggered, this, [this] {
        try {
            Formato1Click();
        } catch (...) {
            MostrarFallo();
        }
    });
    // The application announces format changes for any printer number, so those of other document
    // kinds are filtered out here.
    connect(&Aplicacion(), &TAplicacion::formatoCambiado, this, [this](int impresor) {
        if (impresor == TipoImpresor())
            MostrarFormato();
    });
    const bool imprime = ImpresorDocumento() != nullptr;
    EditCopias->setEnabled(imprime);
    BtnConfigurar->setEnabled(imprime);
    Formato1->setEnabled(imprime);
    PageControl1->setTabEnabled(2, imprime);
    // Called by hand because the buttons must match the copies from the start, before any
    // valueChanged signal arrives.
    EditCopiasChange();
    MostrarFormato();
}

bool TVEditorFAPM::eventFilter(QObject *objeto, QEvent *evento)
{
    // The preview fills its page.
    if (objeto == TabSheet3 && evento->type() == QEvent::Resize)
        VistaPagina->setGeometry(TabSheet3->rect());
    // The resize is passed on rather than consumed, so the page still handles it itself.
    return TVEditor::eventFilter(objeto, evento);
}

int TVEditorFAPM::CopiasFormato() const
{
    TImpresorE *i = ImpresorDocumento();
    return i ? i->NumCopias() : 0;
}

// ---- Format and printer ----

void TVEditorFAPM::MostrarFormato()
{
    TImpresorE *i = ImpresorDocumento();
    const QString nombre =
        i ? QStringLiteral(" \"") + i->NombreFormato() + QLatin1Char('"') : QString();
    BtnImprimir->setToolTip(QStringLiteral("Imprimir con") + nombre);
    BtnConfigurar->setToolTip(QStringLiteral("Configurar") + nombre);
    // The tooltips above are updated even when there is no preview page.
    if (!TabSheet3)
        return;
    const bool paginado = i && i->FormatoPaginado(5);
    // The preview page is left before its tab is hidden, so the editor lands on the first page and
    // not on whichever tab Qt would pick.
    if (!paginado && PageControl1->currentIndex() == 2)
        PageControl1->setCurrentIndex(0);
    PageControl1->setTabVisible(2, paginado);
    // RenderizarVista reopens the viewer's current page, and a page number reached with the
    // previous format may not exist in the new one.
    VistaPagina->FijarPaginaActual(0);
}

QString TVEditorFAPM::LeerImpresora()
{
    TImpresorE *i = ImpresorDocumento();
    if (!i)
        return QString();
    // A format that names no printer prints on the system's default one: that one is checked.
    const QString impresora = i->LeerImpresora();
    return impresora.isEmpty() ? ImpresorasInstaladas().PorOmision : impresora;
}

void TVEditorFAPM::AsignarImpresora(const QString &impresora)
{
    if (TImpresorE *i = ImpresorDocumento())
        i->AsignarImpresora(impresora);
}

void TVEditorFAPM::BtnConfigurarClick()
{
    if (TImpresorE *i = ImpresorDocumento())
        i->ConfigurarFormato();
}

void TVEditorFAPM::Formato1Click()
{
    if (TImpresorE *i = ImpresorDocumento())
        i->ElegirFormato();
}

// ---- Printing ----

void TVEditorFAPM::EditCopiasChange()
{
    // The Enter key follows the copies. With a printer and 2 copies, "I&mprimir" is enabled and is
    // the default button; with 0 copies, or no printer for the kind, it is disabled and BtnAceptar
    // becomes the default.
    const bool imprimir = ImpresorDocumento() && EditCopias && EditCopias->value() > 0;
    BtnImprimir->setEnabled(imprimir);
    BtnImprimir->setDefault(imprimir);
    // In a dialog an autoDefault button can take over as the default when it gets the focus, so
    // this must change together with the default mark.
    BtnImprimir->setAutoDefault(imprimir);
    BtnAceptar->setDefault(!imprimir);
}

void TVEditorFAPM::BtnImprimirClick()
{
    TImpresorE *i = ImpresorDocumento();
    if (!i || EditCopias->value() <= 0)
        return;
    // Taking the focus makes the edit being typed in run its exit handling before the document is
    // stored. Enter or a shortcut would otherwise leave the focus, and the pending text, in that
    // edit.
    BtnImprimir->setFocus();
    // A refused store has already shown its message, so nothing is printed and no result is set.
    if (!Almacenar())
        return;
    ImprimirAlmacenado(EditCopias->value());
    // Set last: if printing throws, the document is already stored but the window stays open.
    ModalResult = mrOk;
}

// ---- Preview ----

void TVEditorFAPM::PageControl1Change(int indice)
{
    // Index 2 is the preview. Page changes made while the window is still hidden render nothing,
    // as the document may not be loaded yet.
    if (indice != 2 || !TabSheet3 || !isVisible() || !ImpresorDocumento())
        return;
    RenderizarVista();
}

void TVEditorFAPM::RenderizarVista()
{
    TImpresorE *i = ImpresorDocumento();
    // What is being typed in a header edit belongs to the document shown.
    const auto estado = Tabla.state();
    // Pushes the text pending in the linked controls into the record's fields, which _NDE reads.
    // It applies to a record being edited or inserted, the states in which fields accept changes.
    if (estado == db::Table::State::Edit || estado == db::Table::State::Insert)
        Fuente->updateRecord();
    TInformeFormato *informe = nullptr;
    // Kept outside the try because AbrirTablasVista closes whatever it opened before it throws.
    // The tables stay open while GenerarPaginas runs, since the callbacks read them.
    AbrirTablasVista();
    try {
        informe = i->GenerarPaginas(
            BarraDeEstado1->MonedaActual(),
            [this](TQRLabel *objeto, int peticion, int maximo, QString &valor,
                   const QString &codigo,
                   bool &sinMas) { _ORE(objeto, peticion, maximo, valor, codigo, sinMas); },
            [this](const QString &codigo, QString &valor, int maximo) {
                _NDE(codigo, valor, maximo);
            });
    } catch (...) {
        CerrarTablasVista();
        // The last rendering's pictures are freed: the page shows nothing until the next one.
        VistaPagina->VaciaWmfs();
        VistaPagina->MostrarPagina(VistaPagina->PaginaActual());
        throw;
    }
    CerrarTablasVista();
    // The new pictures replace the old in one step, so the page shown keeps its scroll.
    if (informe) {
        VistaPagina->FijarPaginas(informe->Informe.pages());
        // The report lets go of its list once the viewer has received the pages, so the same
        // pictures are not left in both.
        informe->Informe.clearPages();
    } else {
        VistaPagina->VaciaWmfs();
    }
    // The page number survives a new rendering, so someone correcting page 3 comes back to page 3.
    MostrarPagina(VistaPagina->PaginaActual());
    VistaPagina->AjustaImagen();
    PageControl1->setFocus();
}

void TVEditorFAPM::MostrarPagina(int pagina)
{
    VistaPagina->MostrarPagina(pagina);
    // Without the PDF writer there is no "Guardar como PDF".
    if (!ServiciosImpresores().GuardarPDF)
        VistaPagina->ToolButton6->setEnabled(false);
}

void TVEditorFAPM::ToolButton6Click()
{
    const TServiciosImpresores &s = ServiciosImpresores();
    // The viewer has no pages before the first rendering or after a failed one, which empties it.
    if (!s.GuardarPDF || VistaPagina->NumPaginas() == 0)
        return;
    s.GuardarPDF(VistaPagina->Paginas(), Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
                 IndicePDF());
}

bool TVEditorFAPM::TeclaVista(QKeyEvent *evento)
{
    // The order of the tests matters: the viewer is offered the key last, when its page is both
    // current and visible, so keys typed on the other pages are not taken by it.
    return TabSheet3 && PageControl1->currentIndex() == 2 && PageControl1->isTabVisible(2) &&
           VistaPagina->Tecla(evento);
}

void TVEditorFAPM::AbrirTablasVista()
{
    // Starts from closed tables, so a record found for an earlier rendering cannot be reused for a
    // different party.
    CerrarTablasVista();
    const QString nombre = Tabla.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed();
    try {
        const QString parte = TablaParteVista();
        // A missing party table is tolerated: its codes come out empty and the preview goes on.
        // The folder and name are joined without a separator, so DirDatos must end in one.
        if (!parte.isEmpty() && QFileInfo::exists(DirDatos + parte)) {
            parteVista_.open(DirDatos, parte, QStringLiteral("NOMBREF"),
                             db::Table::Access::ReadOnly);
            // A party that is not found leaves the table closed instead of standing on some other
            // record, whose data would then be shown. TextoCampo turns the closed table into empty
            // text.
            if (nombre.isEmpty() || !parteVista_.findKey({nombre}))
                parteVista_.close();
        }
        empresaVista_.open(DirRed, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"),
                           db::Table::Access::ReadOnly);
        if (!empresaVista_.findKey({EmpresaCodigo}))
            empresaVista_.close();
    } catch (...) {
        CerrarTablasVista();
        throw;
    }
}

void TVEditorFAPM::CerrarTablasVista()
{
    // Tables already closed are skipped, so this can be called at any point, including halfway
    // through a failed opening.
    for (db::Table *t : {&parteVista_, &empresaVista_})
        if (t->isOpen())
            t->close();
}

// ---- The document's values ----

namespace {

QString TextoCampo(const db::Table &t, const QString &campo)
{
    // A closed table, a position past the end and an unknown field all give empty text, so a
    // format may name fields that this company's tables lack.
    if (!t.isOpen() || t.eof())
        return QString();
    const db::Field *f = t.findField(campo);
    return f ? f->displayText() : QString();
}

} // namespace

void TVEditorFAPM::_NDE(const QString &codigo, QString &valor, int maximo)
{
    // QString::left returns the whole string for a negative length, so the maximum is raised to 0
    // to get empty text in that case.
    valor = ValorDocumento(codigo).left(qMax(0, maximo));
}

// Resolves a code by trying the cases in order. The special "F>" codes must come before the
// general prefix branch, which would return the raw field; the kind's own codes are asked last, so
// they cannot replace the ones above. A code nobody knows gives empty text.
QString TVEditorFAPM::ValorDocumento(const QString &codigo)
{
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    const TTotalesDocumento &t = calculo_.Totales();
    const bool retiene = EditRETIENE->isChecked();
    auto cabecera = [this](const char *campo) {
        return Tabla.fieldByName(QString::fromLatin1(campo)).asString();
    };
    // Without the withholding tick the result is a formatted zero, whatever the label still shows.
    if (codigo == QLatin1String("F>RETENIDO"))
        return retiene ? LabelRet->text() : FormatoImporte(moneda, 0);
    if (codigo == QLatin1String("F>RETENCION"))
        return retiene ? FormatoCantidad(Tabla.fieldByName(QStringLiteral("RETENCION")).asFloat())
                       : QStringLiteral("0");
    if (codigo == QLatin1String("F>NUMERO"))
        return NumeroConSerie(cabecera("NUMERO"));
    if (codigo == QLatin1String("NUM"))
        return QuitarSerie(cabecera("NUMERO"));
    if (codigo == QLatin1String("SER"))
        return NombreSerie(cabecera("NUMERO"));
    // Splits a code such as "E>NOMBRE" into the prefix E and the field NOMBRE; the prefix may be
    // in lower case. A prefix no branch accepts falls through to the codes below.
    if (codigo.size() >= 2 && codigo[1] == QLatin1Char('>')) {
        const QChar p = codigo[0].toUpper();
        const QString campo = codigo.mid(2);
        // The party's prefix depends on the kind, and a null one means it has none. It is tested
        // first, so it wins over the company and header prefixes.
        if (!PrefijoParte().isNull() && p == PrefijoParte())
            return TextoCampo(parteVista_, campo);
        if (p == QLatin1Char('E')) {
            // The company's access password is kept as a hash: no format prints it.
            if (campo.trimmed().compare(QLatin1String("CLAVE"), Qt::CaseInsensitive) == 0)
                return QString();
            return TextoCampo(empresaVista_, campo);
        }
        if (PrefijoCabecera(p)) {
            // The header as typed, stored or not.
            const db::Field *f = Tabla.isOpen() ? Tabla.findField(campo) : nullptr;
            return f ? f->displayText() : QString();
        }
    }
    auto grupos = [](const std::array<QLabel *, 3> &etiquetas) {
        QString v;
        for (QLabel *l : etiquetas) {
            // The first blank label ends the list, so the tax groups must fill the labels from the
            // first one on: "100,00", "50,00" and a blank give "100,00\r\n50,00\r\n".
            if (l->text().trimmed().isEmpty())
                break;
            v += l->text() + kFinItem;
        }
        return v;
    };
    if (codigo == QLatin1String("BASE_DOC"))
        return grupos(LabelBI);
    if (codigo == QLatin1String("%IVA_DOC"))
        return grupos(LabelPI);
    if (codigo == QLatin1String("IVA_DOC"))
        return grupos(LabelIVA);
    if (codigo == QLatin1String("%RE_DOC"))
        return grupos(LabelPR);
    if (codigo == QLatin1String("RE_DOC"))
        return grupos(LabelRE);
    const int columnaPlazo = codigo == QLatin1String("FECH_PLAZ")   ? 1
                             : codigo == QLatin1String("CONC_PLAZ") ? 2
                             : codigo == QLatin1String("IMPO_PLAZ") ? 3
                                                                    : -1;
    if (columnaPlazo > 0) {
        QString v;
        for (int row = GridPlazos->FixedRows(); row < GridPlazos->RowCount(); ++row) {
            // Rows marked "1" in column 0 are left out of the date, concept and amount lists
            // alike.
            if (GridPlazos->Cells(0, row).trimmed() == QLatin1String("1"))
                continue;
            bool vacia = true;
            for (int c = 1; c < 4; ++c)
                vacia = vacia && GridPlazos->Cells(c, row).trimmed().isEmpty();
            // A row counts if any of its three columns has text, and then it adds an item to each
            // list even where its own cell is blank. The three lists therefore keep the same rows
            // side by side.
            if (!vacia)
                v += GridPlazos->Cells(columnaPlazo, row) + kFinItem;
        }
        return v;
    }
    if (codigo == QLatin1String("TOTAL_PAG") || codigo == QLatin1String("TOTALODOC"))
        return LabelTotal->text();
    // Adds the withheld amount back to the total: a Total of 1060 with 150 withheld gives 1210.
    if (codigo == QLatin1String("TOTAL_DOC"))
        return FormatoImporte(moneda, t.Total + t.Retenido);
    if (codigo == QLatin1String("SUBTOT"))
        return FormatoImporte(moneda, t.Bruto);
    if (codigo == QLatin1String("DTOTOT"))
        return FormatoImporte(moneda, t.ImporteDescuento);
    QString propio;
    if (ValorDocumentoPropio(codigo, propio))
        return propio;
    return QString();
}

// ---- The lines' values ----

int TVEditorFAPM::UltimaFilaVista() const
{
    // A blank row left at the end for typing is not part of the document: storing drops it.
    int ultima = GridCont->RowCount() - 1;
    while (ultima > GridCont->FixedRows()) {
        bool vacia = true;
        for (int c = 1; c < GridCont->ColCount() && vacia; ++c)
            vacia = GridCont->Cells(c, ultima).trimmed().isEmpty();
        if (!vacia)
            break;
        --ultima;
    }
    return ultima;
}

void TVEditorFAPM::_ORE(TQRLabel *objeto, int peticion, int maximo, QString &valor,
                        const QString &codigo, bool &sinMas)
{
    // The report drives this by request number: 0 goes to the first line, 1 moves on to the next
    // band, and 2 asks for one field of the current band. The row, the carried text and the
    // continuation flag persist between calls, so a rendering has to begin with request 0.
    const int ultima = UltimaFilaVista();
    if (peticion == 0) {
        filaVista_ = GridCont->FixedRows();
        continuandoVista_ = false;
        arrastreVista_.clear();
    } else if (peticion == 1 && !continuandoVista_) {
        // The row does not advance while a description is being continued, so its remainder gets a
        // band of its own under the same line.
        ++filaVista_;
    }
    if (peticion != 2) {
        // The band of a continued description: every other field of it stays empty, whatever
        // the order the report asks its fields in.
        bandaContinuada_ = continuandoVista_;
        // Text carried from the last line still needs a band, so the report ends when the rows and
        // the carried text are both used up.
        sinMas = filaVista_ > ultima && arrastreVista_.isEmpty();
        return;
    }
    const int row = filaVista_;
    const bool enLinea = row <= ultima;
    sinMas = !enLinea && arrastreVista_.isEmpty();
    if (PermitirConcatenar && objeto) {
        if (codigo != QLatin1String("CONCEPTO")) {
            // Quantity, price and the other fields were already shown in the line's first band;
            // repeating them beside the remainder would look like a second line.
            if (bandaContinuada_ || !enLinea) {
                valor.clear();
                return;
            }
        } else {
            ConceptoVista(objeto, row, enLinea, valor);
            valor = valor.left(qMax(0, maximo));
            // Worked out again because ConceptoVista may have just filled or emptied the carried
            // text.
            sinMas = filaVista_ > ultima && arrastreVista_.isEmpty();
            return;
        }
    }
    if (!enLinea) {
        valor.clear();
        return;
    }
    auto celda = [this, row](int col) {
        // A column that the grid does not have, negative or past the last, reads as blank.
        return col >= 0 && col < GridCont->ColCount() ? GridCont->Cells(col, row) : QString();
    };
    QString v;
    if (codigo == QLatin1String("CODIGO"))
        v = celda(1);
    else if (codigo == QLatin1String("CONCEPTO"))
        v = celda(2);
    else if (codigo == QLatin1String("CANTIDAD"))
        v = celda(ColCantidad);
    else if (codigo == QLatin1String("PRECIO"))
        v = celda(ColPrecio);
    else if (codigo == QLatin1String("DESCUENTO"))
        v = celda(ColDescuento);
    else if (codigo == QLatin1String("IVA"))
        v = celda(ColIVA);
    else if (codigo == QLatin1String("LOTE"))
        v = UsarTrazabilidad ? celda(ColTallaLote) : QString();
    else if (codigo == QLatin1String("CADUCIDAD"))
        v = UsarTrazabilidad ? celda(ColColorCaducidad) : QString();
    else if (codigo == QLatin1String("TALLA")) {
        // Lot and size share a column, as do expiry and colour. Traceability decides which meaning
        // applies, so at most one of the two codes returns text. A cell of "####" counts as no
        // size.
        const QString talla = celda(ColTallaLote).trimmed();
        v = UsarTallas && !UsarTrazabilidad && talla != QLatin1String("####") ? talla : QString();
    } else if (codigo == QLatin1String("COLOR")) {
        const QString color = celda(ColColorCaducidad);
        v = UsarColores && !UsarTrazabilidad && color != QLatin1String("#######")
                ? NombreColor(color)
                : QString();
    } else if (codigo == QLatin1String("IMPORTE")) {
        // A line without a price is plain text, so its amount stays blank instead of showing zero.
        if (celda(ColPrecio).trimmed().isEmpty()) {
            v.clear();
        } else {
            const TMoneda moneda = BarraDeEstado1->MonedaActual();
            // Computed from the cells as typed and rounded once, at the end, to the currency
            // shown: 3 units at 10 with a 15 discount give 30 * 0.85 = 25.5.
            const double importe = TextoAReal(celda(ColCantidad)) * TextoAReal(celda(ColPrecio)) *
                                   (1 - TextoAReal(celda(ColDescuento)) / 100);
            v = FormatoImporte(moneda, RedondearImporte(moneda, importe));
        }
    } else if (!ValorLineaPropio(codigo, row, v)) {
        return; // a field the editor does not know keeps what it had
    }
    valor = v.left(qMax(0, maximo));
}

// Shows the description except its last wrapped line, which is carried over. After a priced line
// the remainder goes into a band of its own; after an unpriced one it is put in front of the next
// row's text, so consecutive text rows flow as one paragraph.
void TVEditorFAPM::ConceptoVista(TQRLabel *objeto, int row, bool enLinea, QString &valor)
{
    // Hands out the remainder whole and clears both the text and the flag, so the next request 1
    // moves on to a new row. It also covers text left over after the last row.
    if (continuandoVista_ || !enLinea) {
        valor = arrastreVista_;
        arrastreVista_.clear();
        continuandoVista_ = false;
        return;
    }
    const QString concepto = GridCont->Cells(2, row).trimmed();
    const bool conPrecio = !GridCont->Cells(ColPrecio, row).trimmed().isEmpty();
    valor = arrastreVista_ + concepto;
    auto *campo = dynamic_cast<TQRDBCampo *>(objeto);
    // Other label classes cannot break lines here, so they get the text unsplit.
    if (!campo)
        return;
    if (concepto.isEmpty() && !arrastreVista_.isEmpty()) {
        // An empty line ends the paragraph.
        valor += QLatin1Char('\r');
        arrastreVista_.clear();
        return;
    }
    campo->FijarTexto(valor);
    QStringList lineas = campo->Lineas(valor);
    // Nothing is carried when the text fits on one line, nor for an unpriced row of up to 80
    // characters, which is shown whole even if it wraps. The length counts the row's own text,
    // without what was carried into it.
    if (lineas.size() < 2 || (!conPrecio && concepto.size() <= 80)) {
        arrastreVista_.clear();
        return;
    }
    // Wrapped lines "A", "B" and "C" leave "A B" in this band and carry "C ". The trailing space
    // separates it from the next row's text when the two are joined.
    arrastreVista_ = lineas.takeLast() + QLatin1Char(' ');
    valor = lineas.join(QLatin1Char(' '));
    // True makes _ORE stay on this row for one more band; false lets it advance, and the next row
    // picks up the carried text.
    continuandoVista_ = conPrecio;
}
