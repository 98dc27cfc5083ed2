/*
 * Lists the issued invoices, substitute documents or received invoices between two dates, with an
 * amount column for each VAT and surcharge rate found in them, and holds the dialog that asks for
 * the data. Preparar reads the documents into docs_ and has CrearColumnas derive the columns from
 * them, both once per listing. After that needData moves actual_ on, Linea writes that document's
 * captions and leaves its amounts in pendientes_, and Sumar adds them to Totales. On paper Sumar
 * waits until the line is laid out; in HTML DetalleHTML calls it straight after Linea.
 */
#include "treasury/librocontable.h"

#include "core/barraestado.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "platform/db/table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

const QString TextoDemasiadasColumnas =
    QStringLiteral("El listado contiene más columnas de las que se pueden mostrar.");

namespace {

// In millimetres: Derecha is the right edge of the last column, from which CrearColumnas works
// leftwards.
constexpr double Derecha = 190, AnchoColumna = 15, AltoLinea = 4.2;

TQRLabel *Etiqueta(report::Band *banda, double x, double y, double ancho, const QString &texto,
                   int alineacion = 0, bool negrita = false)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = QRectF(x, y, ancho, AltoLinea);
    l->Font = QFont(QStringLiteral("Arial"), 8);
    l->Font.setBold(negrita);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

// Keeps the rates ascending and without repeats; rate 0 gets no column. Adding 4 to {10, 21} gives
// {4, 10, 21}, and adding it again changes nothing.
void Insertar(QList<double> &lista, double tipo)
{
    if (tipo == 0 || lista.contains(tipo))
        return;
    lista.insert(std::lower_bound(lista.begin(), lista.end(), tipo) - lista.begin(), tipo);
}

} // namespace

// Lays out just the fixed labels: the amount columns depend on the rates in the documents, so
// CrearColumnas adds them later.
TLCont::TLCont(TLibroIVA libro, const QDate &inicial, const QDate &final_, TMoneda moneda,
               bool resaltar, const QString &serie)
        : libro_(libro), inicial_(inicial), final_(final_), resaltar_(resaltar), serie_(serie)
{
    title = QStringLiteral("Libro para el contable");
    Moneda = moneda;
    Parametros->enabled = false;
    report::Band *c = ColumnHeaderBand1;
    c->height = AltoLinea + 2;
    Etiqueta(c, 0, 0.5, 20, QStringLiteral("Número"), 0, true);
    Etiqueta(c, 21, 0.5, 17, QStringLiteral("Fecha"), 0, true);
    QRLabel3 = Etiqueta(c, 39, 0.5, 60, QStringLiteral("Cliente"), 0, true);
    DetailBand1->height = AltoLinea + 0.3;
    CNumero = Etiqueta(DetailBand1, 0, 0, 20, {});
    CFecha = Etiqueta(DetailBand1, 21, 0, 17, {});
    // A provisional width, 190 - 39 - 15 - 1 = 135 mm; CrearColumnas narrows it when the amounts
    // share the line.
    CCliente = Etiqueta(DetailBand1, 39, 0, Derecha - 39 - AnchoColumna - 1, {});
    CCliente->WordWrap = true;
    PageFooterBand1->height = AltoLinea + 2;
    QRLabel6 = Etiqueta(PageFooterBand1, 0, 1, 60, QStringLiteral("Acumulado ..........."));
    needData = [this] {
        if (cursor_ >= docs_.size())
            return HayMasDatos(false);
        // Moves on for paper and HTML alike: Linea reads docs_[actual_] and never advances by
        // itself.
        actual_ = cursor_++;
        // The captions now, so that the band takes the height of the party's wrapped name; the
        // sums and the shading once the line is laid out, on the page it really goes to.
        if (!Publicando())
            Linea();
        return HayMasDatos(true);
    };
    onStartPage = [this] { gris_ = false; };
    DetailBand1->beforePrint = [this](const report::PrintContext &) {
        Sumar();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        // Pie and Totales run in parallel, one place apart: column 0 shows Totales[1].
        for (int i = 0; i < Pie.size(); ++i)
            Pie[i]->Caption = FormatoNumero(Moneda, Totales[size_t(i + 1)]);
        return true;
    };
}

// Gives one amount per title, in the order of titulos_, so CrearColumnas must have run. With VAT
// rates {10, 21}, one surcharge rate and a withholding, the bases are at 0, VAT at 1 and 2, the
// surcharge at 3, the withholding at 4 and the total at 5.
QList<double> TLCont::Importes(const TDocumentoLibro &d) const
{
    QList<double> r(titulos_.size(), 0.0);
    const int nIVA = int(tiposIVA_.size()), nRE = int(tiposRE_.size());
    for (const TGrupoLibro &g : d.Grupos) {
        // The same test as in CrearColumnas. A group skipped there may have a rate without a
        // column, and indexOf would then return -1 and send its VAT to the bases.
        if (g.Base == 0)
            continue;
        r[0] += g.Base;
        // Added, not assigned, since two groups of a document may share a rate. A group at rate 0
        // counts in the bases alone.
        if (g.TipoIVA != 0)
            r[1 + tiposIVA_.indexOf(g.TipoIVA)] += g.CuotaIVA;
        if (g.TipoRE != 0 && libro_ != TLibroIVA::Sustitutivos)
            r[1 + nIVA + tiposRE_.indexOf(g.TipoRE)] += g.CuotaRE;
    }
    if (conRetencion_)
        r[1 + nIVA + nRE] = d.Retenido;
    // The last column is what remains after the withholding: a total of 1210 with 150 withheld
    // gives 1060. Substitute documents have no withholding column and nothing is taken off.
    r.last() =
        RedondearImporte(moEuros, d.Total() - (libro_ == TLibroIVA::Sustitutivos ? 0 : d.Retenido));
    // Rounded after the groups are added, so that amounts cancelling each other come to exactly 0,
    // the value Linea tests to leave a cell empty.
    for (double &v : r)
        v = RedondearImporte(moEuros, v);
    return r;
}

// Collects the rates in use, then adds a label per column to the heading, detail and foot bands.
// It must not run twice on one listing, as the labels and lists would be doubled. False when the
// columns do not fit.
bool TLCont::CrearColumnas()
{
    for (const TDocumentoLibro &d : docs_) {
        for (const TGrupoLibro &g : d.Grupos) {
            if (g.Base == 0)
                continue;
            Insertar(tiposIVA_, g.TipoIVA);
            if (libro_ != TLibroIVA::Sustitutivos)
                Insertar(tiposRE_, g.TipoRE);
        }
        // A single document with a withholding is enough for the whole listing to have the column.
        conRetencion_ |= libro_ != TLibroIVA::Sustitutivos && d.Retenido != 0;
    }
    // Bases, VAT rates, surcharge rates, withholding, total: Importes computes its positions from
    // this order, so the two change together.
    titulos_ = {QStringLiteral("Bases")};
    for (double t : tiposIVA_)
        titulos_ << NombreIVA + u' ' + FormatoCantidad(t);
    for (double t : tiposRE_)
        titulos_ << NombreRE + u' ' + FormatoCantidad(t);
    if (conRetencion_)
        titulos_ << QStringLiteral("Ret.");
    titulos_ << QStringLiteral("Total");
    construidas_ = true;
    // Bases and total take two of the eight places. Four VAT rates and three surcharge rates would
    // need nine columns, and the listing is refused.
    if (titulos_.size() > 8) {
        MostrarError(TextoDemasiadasColumnas);
        return false;
    }
    // Right to left, each column 15 mm left of the one at its right, the withholding 5 mm more.
    const int n = int(titulos_.size());
    // Beyond four columns the amounts go on a second line, under the party's name.
    const bool dosLineas = n > 4;
    double derecha = Derecha;
    QList<double> izquierdas(n);
    for (int i = n - 1; i >= 0; --i) {
        // The total is last, so the withholding, when there is one, is at n - 2. With four columns
        // including it, the left edges come out, from right to left, at 175, 155, 140 and 125 mm.
        const double extra = conRetencion_ && i == n - 2 ? 5 : 0;
        derecha -= extra;
        izquierdas[i] = derecha - AnchoColumna;
        derecha -= AnchoColumna;
    }
    for (int i = 0; i < n; ++i) {
        // Starting 2 mm further left with 2 mm more width keeps the right edge in place and gives
        // longer figures some room.
        Etiqueta(ColumnHeaderBand1, izquierdas[i] - 2, 0.5, AnchoColumna + 2, titulos_[i], 1, true);
        Detalle << Etiqueta(DetailBand1, izquierdas[i] - 2, dosLineas ? AltoLinea + 0.3 : 0,
                            AnchoColumna + 2, {}, 1);
        Pie << Etiqueta(PageFooterBand1, izquierdas[i] - 2, 1, AnchoColumna + 2, {}, 1);
        celdasTitulo_ << FormatoHTML(QStringLiteral("<TH WIDTH=5%% ID=d>%s</TH>"), {titulos_[i]});
    }
    // The caption is 60 mm wide, so this makes it end where the first total's label begins.
    QRLabel6->geometry.moveLeft(std::max(0.0, izquierdas[0] - 62));
    // Substitute documents are listed without a party, so its caption and label are switched off.
    if (libro_ == TLibroIVA::Sustitutivos) {
        CCliente->enabled = QRLabel3->enabled = false;
    } else if (dosLineas) {
        DetailBand1->height *= 2;
    } else {
        // On a single line the name takes what the amounts leave: with the first column at 130 mm,
        // 130 - 2 - 39 - 1 = 88 mm.
        CCliente->geometry.setWidth(std::max(20.0, izquierdas[0] - 2 - 39 - 1));
    }
    return true;
}

// May run more than once on the same listing: documents and columns are kept from the first time,
// and just the position and the shading start again. False when there are no documents or the
// columns did not fit.
bool TLCont::Preparar()
{
    TListado::Preparar();
    if (!leido_) {
        const TLectorLibro lector(libro_, Moneda, serie_);
        docs_ = lector.Documentos(inicial_, final_, true);
        if (libro_ != TLibroIVA::Sustitutivos) {
            QRLabel3->Caption = libro_ == TLibroIVA::Recibidas ? QStringLiteral("Proveedor")
                                                               : QStringLiteral("Cliente");
            const QString nombre = libro_ == TLibroIVA::Recibidas ? QStringLiteral("proveedo.dbf")
                                                                  : QStringLiteral("cliente.dbf");
            db::Table t;
            t.setDatabaseName(DirDatos);
            t.setTableName(nombre);
            t.setReadOnly(true);
            // A company without the party file lists names and tax ids alone.
            const QDir carpeta(DirDatos);
            if (!carpeta.entryList({nombre}, QDir::Files).isEmpty()) {
                t.open();
                // The documents carry the party's name and not its code, so the codes are kept by
                // name; of two parties with the same name, the last one read counts.
                for (t.first(); !t.eof(); t.next())
                    codigos_.insert(t.fieldByName(QStringLiteral("NOMBREF")).asString(),
                                    t.fieldByName(QStringLiteral("CODIGO")).asString());
                t.close();
            }
        }
        // Set at the end, so a reading broken off by an exception is tried again on the next call.
        leido_ = true;
    }
    if (docs_.isEmpty() || fallo_)
        return false;
    if (!construidas_ && !CrearColumnas()) {
        // Remembered so that later calls stop at the test above, without showing the error again
        // or listing with half-built columns.
        fallo_ = true;
        return false;
    }
    cursor_ = 0;
    actual_ = -1;
    // Amounts left from an earlier run must not reach the new sums.
    pendientes_.clear();
    gris_ = false;
    expectedDetails = int(docs_.size());
    return true;
}

// Writes the captions of docs_[actual_] without moving on or summing. needData must have set
// actual_, which is -1 after Preparar.
void TLCont::Linea()
{
    const TDocumentoLibro &d = docs_[actual_];
    CNumero->Caption = NumeroConSerie(d.Numero);
    CFecha->Caption = FechaATexto(d.Fecha);
    if (libro_ != TLibroIVA::Sustitutivos) {
        QString cliente = d.NombreF + QStringLiteral(" · ") + d.Cif;
        const auto it = codigos_.constFind(d.NombreF);
        // A party found in the file shows as code · name · tax id; otherwise the name and tax id
        // stand alone.
        if (it != codigos_.constEnd())
            cliente = it.value() + QStringLiteral(" · ") + cliente;
        CCliente->Caption = cliente;
    }
    pendientes_ = Importes(d);
    for (int i = 0; i < pendientes_.size(); ++i) {
        // Bases and total are shown even at 0; the columns between them stay empty at 0. The
        // caption is cleared as well, because the HTML row prints captions without looking at
        // enabled.
        const bool siempre = i == 0 || i == pendientes_.size() - 1;
        Detalle[i]->enabled = siempre || pendientes_[i] != 0;
        Detalle[i]->Caption =
            Detalle[i]->enabled ? FormatoNumero(Moneda, pendientes_[i]) : QString();
    }
}

// Closes a line: adds its amounts, clears them so they cannot count twice, and turns the shade.
// Since a page starts with gris_ false, its first line comes out grey.
void TLCont::Sumar()
{
    for (int i = 0; i < pendientes_.size(); ++i)
        Totales[size_t(i + 1)] = RedondearImporte(moEuros, Totales[size_t(i + 1)] + pendientes_[i]);
    pendientes_.clear();
    gris_ = !gris_;
    DetailBand1->color = resaltar_ && gris_ ? QColor(0xF0, 0xF0, 0xF0) : QColor();
}

QString TLCont::CabeceraHTML()
{
    QString r = FormatoHTML(QStringLiteral("<TR><TH>%s</TH>"), {QStringLiteral("Número")});
    if (libro_ == TLibroIVA::Sustitutivos)
        r += FormatoHTML(QStringLiteral("<TH WIDTH=60%%>%s</TH>"), {QStringLiteral("Fecha")});
    else
        r += FormatoHTML(QStringLiteral("<TH>%s</TH><TH WIDTH=60%%>%s</TH>"),
                         {QStringLiteral("Fecha"), QRLabel3->Caption});
    r += celdasTitulo_.join(QString()) + QStringLiteral("</TR>\r\n");
    // Number, date and party make three cells besides the amounts; substitute documents have no
    // party, hence one fewer.
    r += FilaEspacioHTML(3 + int(titulos_.size()) - (libro_ == TLibroIVA::Sustitutivos ? 1 : 0));
    return r;
}

QString TLCont::DetalleHTML()
{
    Linea();
    // No band is laid out for an HTML row, so the sums and the shade are done here, before gris_
    // is read for the row.
    Sumar();
    QString r = FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD>"),
                            {resaltar_ && gris_ ? QStringLiteral(" ID=g") : QString(),
                             CNumero->Caption, CFecha->Caption});
    if (libro_ != TLibroIVA::Sustitutivos)
        r += FormatoHTML(QStringLiteral("<TD>%s</TD>"), {CCliente->Caption});
    for (TQRLabel *l : Detalle)
        r += FormatoHTML(QStringLiteral("<TD ID=d>%s</TD>"), {l->Caption});
    return r + QStringLiteral("</TR>\r\n");
}

QString TLCont::PieHTML()
{
    QString r =
        FilaEspacioHTML(3 + int(titulos_.size()) - (libro_ == TLibroIVA::Sustitutivos ? 1 : 0)) +
        QStringLiteral("\r\n");
    // The caption spans the cells before the amounts. The totals after it come from the labels in
    // Pie, which the foot's beforePrint fills, so that has to have run.
    r += FormatoHTML(libro_ == TLibroIVA::Sustitutivos
                         ? QStringLiteral("<TR><TD COLSPAN=2 ID=d>%s</TD>")
                         : QStringLiteral("<TR><TD COLSPAN=3 ID=d>%s</TD>"),
                     {QRLabel6->Caption});
    for (TQRLabel *l : Pie)
        r += FormatoHTML(QStringLiteral("<TD ID=d>%s</TD>"), {l->Caption});
    return r + QStringLiteral("</TR>\r\n");
}

// ---- TVLibCont ----

TVLibCont::TVLibCont(QWidget *parent) : TVDialogo2(parent)
{
    setWindowTitle(QStringLiteral("Libros para el contable"));
    setObjectName(QStringLiteral("VLibCont"));
    auto *raiz = new QVBoxLayout(Cuerpo);
    auto *grupo = new QGroupBox(QStringLiteral("Libro"), Cuerpo);
    auto *gl = new QVBoxLayout(grupo);
    RadioLibro = new QButtonGroup(this);
    const char *textos[] = {"Facturas emi&tidas", "&Documentos sustitutivos",
                            "Facturas &recibidas"};
    // The ids 0 to 2 are later cast to TLibroIVA, so the order of the texts has to follow that
    // type's values.
    for (int i = 0; i < 3; ++i) {
        Libros[i] = new QRadioButton(QString::fromUtf8(textos[i]), grupo);
        Libros[i]->setObjectName(QStringLiteral("RadioLibroItem%1").arg(i));
        RadioLibro->addButton(Libros[i], i);
        gl->addWidget(Libros[i]);
    }
    Libros[0]->setChecked(true);
    raiz->addWidget(grupo);
    auto *datos = new QGridLayout;
    raiz->addLayout(datos);
    auto fila = [&](int f, const QString &texto, QWidget *w) {
        auto *l = new QLabel(texto, Cuerpo);
        // The buddy makes the label's marked letter move the focus to the field.
        l->setBuddy(w);
        datos->addWidget(l, f, 0);
        datos->addWidget(w, f, 1);
    };
    ComboSerie = new QComboBox(Cuerpo);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    ComboSerie->setEditable(true);
    fila(0, QStringLiteral("&Serie"), ComboSerie);
    EditInicial = new QLineEdit(Cuerpo);
    EditInicial->setObjectName(QStringLiteral("EditInicial"));
    fila(1, QStringLiteral("Fecha &inicial"), EditInicial);
    EditFinal = new QLineEdit(Cuerpo);
    EditFinal->setObjectName(QStringLiteral("EditFinal"));
    fila(2, QStringLiteral("Fecha &final"), EditFinal);
    CheckResaltar = new QCheckBox(QStringLiteral("Lín&eas resaltadas"), Cuerpo);
    CheckResaltar->setObjectName(QStringLiteral("CheckResaltar"));
    raiz->addWidget(CheckResaltar);
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    connect(RadioLibro, &QButtonGroup::idClicked, this, [this](int) { RadioLibroClick(); });
    connect(EditInicial, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(EditFinal, &QLineEdit::textChanged, this, [this] { Valida(); });
    // Gives the buttons their first state, as no text has changed yet.
    Valida();
}

void TVLibCont::AlMostrar()
{
    CheckResaltar->setChecked(OpcionesDM.ResaltarLineas);
    // Fills the series for the book already chosen, since no click has happened when the dialog
    // opens.
    RadioLibroClick();
    if (QAbstractButton *b = RadioLibro->checkedButton())
        b->setFocus();
}

void TVLibCont::done(int resultado)
{
    // Kept for the next time whether the dialog is accepted or cancelled.
    OpcionesDM.ResaltarLineas = CheckResaltar->isChecked();
    TVDialogo2::done(resultado);
}

void TVLibCont::RadioLibroClick()
{
    // Runs as a slot, and an exception must not travel through Qt's event loop, so a failure is
    // shown here.
    try {
        // checkedId is -1 when no button is checked; the first book is taken then.
        LlenarSeries(ComboSerie, TipoSerieLibro(TLibroIVA(std::max(0, RadioLibro->checkedId()))));
    } catch (...) {
        MostrarFallo(std::current_exception());
    }
}

void TVLibCont::Valida()
{
    QDate inicial, final_;
    // The dates are compared just when both could be read; equal ones are valid and list a single
    // day.
    HabilitarBotones(
        LeerFechaOpcional(inicial, EditInicial->text(), QStringLiteral("01/01/1000")) &&
        LeerFechaOpcional(final_, EditFinal->text(), QStringLiteral("31/12/9999")) &&
        inicial <= final_);
}

std::unique_ptr<TListado> TVLibCont::CrearListado()
{
    QDate inicial, final_;
    // The results are not tested again, because Valida enables the buttons just for readable dates
    // in order. The limits passed have to be the same as there, or the range listed would differ
    // from the one accepted.
    LeerFechaOpcional(inicial, EditInicial->text(), QStringLiteral("01/01/1000"));
    LeerFechaOpcional(final_, EditFinal->text(), QStringLiteral("31/12/9999"));
    TMoneda moneda = BarraDeEstado1->MonedaActual();
    // When the status bar gives no currency, the book is made in euros.
    if (moneda == moNinguna)
        moneda = moEuros;
    return std::make_unique<TLCont>(TLibroIVA(std::max(0, RadioLibro->checkedId())), inicial,
                                    final_, moneda, CheckResaltar->isChecked(),
                                    AjustarAncho(ComboSerie->currentText(), 3));
}

void RegistrarLibrosContable()
{
    RegistrarDialogo(QStringLiteral("LibCont1"),
                     [](QWidget *propietario) { return new TVLibCont(propietario); });
}
