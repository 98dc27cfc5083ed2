/*
 * Traces one batch of an article through the line records, shows its movements in a grid and
 * prints the same rows. The dialog passes article and batch to TrazarLote, which returns rows
 * grouped into entries and exits; the model holds them for the grid, and CrearListado hands them
 * to the report. A change of article or batch text goes through ValidarTrazar to Plegar, which
 * hides the grid and disables the output buttons. Printing therefore needs a successful trace
 * first, and the rows printed belong to the article and batch still in the dialog.
 */
#include "listings/trzlot.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "listings/listadofilas.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kLineas = QStringLiteral("CONTENI");
const QString kEntradas = QStringLiteral("ENTRADAS");
const QString kSalidas = QStringLiteral("SALIDAS");

// Tabla(kLineas, u'1') gives "CONTENI1.dbf": the digit picks which set of tables is read.
QString Tabla(const QString &base, QChar digito) { return base + digito + QStringLiteral(".dbf"); }

void Abrir(db::Table &t, const QString &carpeta, const QString &nombre, const QString &indice)
{
    t.open(carpeta, nombre, indice, db::Table::Access::ReadOnly);
}

} // namespace

// ---- The trace ----

std::vector<TFilaTraza> TrazarLote(const QString &carpeta, QChar digito, const QString &codigo,
                                   const QString &lote)
{
    db::Table lineas, ingresos, albaranes, gastos, pedidos;
    // The lines are opened on CODIGO so that one article's records come together, and the header
    // tables on NUMERO because the name lookup below searches them by document number.
    Abrir(lineas, carpeta, Tabla(kLineas, digito), QStringLiteral("CODIGO"));
    Abrir(ingresos, carpeta, Tabla(QStringLiteral("INGRESO"), digito), QStringLiteral("NUMERO"));
    Abrir(albaranes, carpeta, Tabla(QStringLiteral("ALBARAN"), digito), QStringLiteral("NUMERO"));
    Abrir(gastos, carpeta, Tabla(QStringLiteral("GASTOS"), digito), QStringLiteral("NUMERO"));
    Abrir(pedidos, carpeta, Tabla(QStringLiteral("PEDIDOS"), digito), QStringLiteral("NUMERO"));
    const db::Field &fCodigo = lineas.fieldByName(QStringLiteral("CODIGO"));
    const db::Field *fLote = lineas.findField(QStringLiteral("LOTE"));
    const db::Field &fStock = lineas.fieldByName(QStringLiteral("VALESTOCK"));
    const db::Field &fRfalin = lineas.fieldByName(QStringLiteral("RFALIN"));
    const db::Field &fFecha = lineas.fieldByName(QStringLiteral("FECHA"));
    const db::Field &fCantidad = lineas.fieldByName(QStringLiteral("CANTIDAD"));
    if (!fLote) // a company that never used batches has none to trace
        return {};

    // A line whose header record is gone still gets its row, with a marker in place of the name,
    // and its quantity still counts in the total.
    const auto nombre = [](db::Table &cabeceras, const QString &numero) {
        return cabeceras.findKey({numero})
                   ? cabeceras.fieldByName(QStringLiteral("NOMBREF")).asString()
                   : QStringLiteral("*** no encontrado ***");
    };
    std::vector<TFilaTraza> entradas, salidas;
    double totalEntradas = 0, totalSalidas = 0;
    if (lineas.findKey({codigo})) {
        // The tag keeps the article's lines together, so the walk can stop at the first other code
        // instead of reading the whole table. The comparison is exact: a code that differs in
        // letter case ends it.
        for (; !lineas.eof() && fCodigo.asString() == codigo; lineas.next()) {
            // The batch must match exactly, and lines with VALESTOCK false are left out of both
            // the rows and the totals.
            if (fLote->asString() != lote || !fStock.asBoolean())
                continue;
            const QString rfalin = fRfalin.asString();
            if (rfalin.isEmpty())
                continue;
            // RFALIN holds a letter for the kind of document followed by up to ten characters of
            // its number: "A0000001234" splits into 'A' and "0000001234". The empty test above has
            // to come first, since at(0) needs a character.
            const QChar letra = rfalin.at(0);
            const QString numero = rfalin.mid(1, 10);
            const double cantidad = fCantidad.asFloat();
            TFilaTraza f;
            f.Numero = NumeroConSerie(numero);
            f.Fecha = FechaATexto(fFecha.asDate());
            f.Cantidad = FormatoCantidad(cantidad);
            switch (letra.unicode()) {
            case 'D':
                f.Doc = QStringLiteral("Ped");
                f.Nombre = nombre(pedidos, numero);
                break;
            case 'G':
                f.Doc = QStringLiteral("Gas");
                f.Nombre = nombre(gastos, numero);
                break;
            case 'F':
                f.Doc = QStringLiteral("Fra");
                f.Nombre = nombre(ingresos, numero);
                break;
            case 'A':
                f.Doc = QStringLiteral("Alb");
                f.Nombre = nombre(albaranes, numero);
                break;
            // Any other letter lands here without a header lookup, and is counted with the exits
            // below.
            default:
                f.Doc = QStringLiteral("Tiq");
                f.Nombre = QStringLiteral("Compra anónima");
            }
            // Only D and G count as entries. Quantities are added with the sign they are stored
            // with, so entries of 10 and -2 total 8.
            if (letra == u'D' || letra == u'G') {
                totalEntradas += cantidad;
                entradas.push_back(std::move(f));
            } else {
                totalSalidas += cantidad;
                salidas.push_back(std::move(f));
            }
        }
    }
    std::vector<TFilaTraza> filas;
    const auto bloque = [&filas](const QString &titulo, double total,
                                 std::vector<TFilaTraza> &lista) {
        // A block without lines gets no heading. Entries of 10 and 5 with no exits give three
        // rows, a heading with the total 15 and the two lines; with neither block the result is
        // empty, which BtnTrazarClick takes as nothing found.
        if (lista.empty())
            return;
        TFilaTraza t;
        t.Titulo = true;
        t.Nombre = titulo;
        t.Cantidad = FormatoCantidad(total);
        filas.push_back(t);
        for (TFilaTraza &f : lista)
            filas.push_back(std::move(f));
    };
    bloque(kEntradas, totalEntradas, entradas);
    bloque(kSalidas, totalSalidas, salidas);
    return filas;
}

QStringList LotesDeArticulo(const QString &carpeta, QChar digito, const QString &codigo)
{
    db::Table lineas;
    Abrir(lineas, carpeta, Tabla(kLineas, digito), QStringLiteral("CODIGO"));
    const db::Field *fLote = lineas.findField(QStringLiteral("LOTE"));
    QStringList lotes;
    // The null test comes first, so the loop below can use fLote freely. A missing LOTE field and
    // an unknown article both give an empty list.
    if (!fLote || !lineas.findKey({codigo}))
        return lotes;
    const db::Field &fCodigo = lineas.fieldByName(QStringLiteral("CODIGO"));
    for (; !lineas.eof() && fCodigo.asString() == codigo; lineas.next()) {
        const QString lote = fLote->asString();
        // Each batch is listed once, however many lines carry it. VALESTOCK and RFALIN are not
        // looked at here, so a batch in this list can still have an empty trace.
        if (!lote.isEmpty() && !lotes.contains(lote))
            lotes << lote;
    }
    lotes.sort();
    return lotes;
}

// ---- The model ----

void TModeloTraza::Poner(std::vector<TFilaTraza> filas)
{
    // The reset pair must enclose the swap, so that attached views drop their old indexes and read
    // the row count again.
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

// Shared by the grid and the report, so a column shows the same text in both; the quantity is the
// default case.
QString TModeloTraza::Celda(const TFilaTraza &fila, int columna)
{
    switch (columna) {
    case 0:
        return fila.Doc;
    case 1:
        return fila.Numero;
    case 2:
        return fila.Fecha;
    case 3:
        return fila.Nombre;
    default:
        return fila.Cantidad;
    }
}

int TModeloTraza::rowCount(const QModelIndex &padre) const
{
    // Rows have no children, so a valid parent gives 0, as Qt expects of a table model.
    return padre.isValid() ? 0 : int(filas_.size());
}

int TModeloTraza::columnCount(const QModelIndex &padre) const { return padre.isValid() ? 0 : 5; }

QVariant TModeloTraza::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || size_t(indice.row()) >= filas_.size())
        return {};
    const TFilaTraza &f = filas_[size_t(indice.row())];
    switch (rol) {
    case Qt::DisplayRole:
        return Celda(f, indice.column());
    case Qt::TextAlignmentRole:
        return indice.column() == 4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Heading rows are white on black, matching what Colocar does on paper.
    case Qt::BackgroundRole:
        return f.Titulo ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::ForegroundRole:
        return f.Titulo ? QVariant(QColor(Qt::white)) : QVariant();
    default:
        return {};
    }
}

QVariant TModeloTraza::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    static const char *const kTitulos[] = {"Doc", "Número", "Fecha", "Nombre", "Cantidad"};
    // Vertical headers, other roles and sections outside 0 to 4 go to the base class.
    if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < 5)
        return QString::fromUtf8(kTitulos[seccion]);
    return QAbstractTableModel::headerData(seccion, orientacion, rol);
}

// ---- The report ----

namespace {

TQRLabel *Etiqueta(report::Band *banda, QRectF rect, const QString &texto = {}, int alineacion = 0)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = rect;
    l->Font = QFont(QStringLiteral("Arial"), 9);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

const QColor kGris(0xF0, 0xF0, 0xF0);

} // namespace

TLTrzLot::TLTrzLot()
{
    Moneda = moNinguna;
    // Left edges and widths, column by column, leaving a gap between neighbours: the second ends
    // at 12 + 23 = 35 and the third starts at 36. A change to one array usually needs one in the
    // other.
    const double x[] = {0, 12, 36, 58, 160};
    const double w[] = {11, 23, 21, 100, 30};
    const char *const titulos[] = {"Doc", "Número", "Fecha", "Nombre", "Cantidad"};
    // Holds the addresses of the member pointers, so the loop below sets QRLabel0 to QRLabel4
    // themselves; Colocar and DetalleHTML use them later.
    TQRLabel **celdas[] = {&QRLabel0, &QRLabel1, &QRLabel2, &QRLabel3, &QRLabel4};
    for (int i = 0; i < 5; ++i) {
        const int alineacion = i == 4 ? 1 : 0;
        Cabeceras[i] = Etiqueta(ColumnHeaderBand1, QRectF(x[i], 0.5, w[i], 5),
                                QString::fromUtf8(titulos[i]), alineacion);
        Cabeceras[i]->Font.setBold(true);
        *celdas[i] = Etiqueta(DetailBand1, QRectF(x[i], 0.5, w[i], 4.5), {}, alineacion);
    }
    PageFooterBand1->enabled = false;
    // Gives the report one row per call: the labels are filled from the current row and fila_
    // moves on, until Filas is used up.
    needData = [this] {
        if (fila_ >= Filas.size())
            return HayMasDatos(false);
        Colocar(Filas[fila_++]);
        return HayMasDatos(true);
    };
}

bool TLTrzLot::Preparar()
{
    TListadoAct::Preparar();
    fila_ = 0;
    gris_ = false;
    // With no rows the answer is false, as there is nothing to list.
    return !Filas.empty();
}

bool TLTrzLot::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    title = QStringLiteral("Trazado del lote ") + LoteTrazado;
    AsignarParametros(QStringLiteral("Artículo ") + TListadoFilas::Resaltado(CodigoArticulo));
    // Rewound here as well as in Preparar: needData only moves fila_ forward, so a pass begun
    // without this would find no rows left after an earlier one.
    fila_ = 0;
    gris_ = false;
    return true;
}

void TLTrzLot::Colocar(const TFilaTraza &fila)
{
    titulo_ = fila.Titulo;
    QColor texto = Qt::black;
    if (fila.Titulo) {
        DetailBand1->color = Qt::black;
        texto = Qt::white;
        gris_ = true; // the next line row is white
    } else {
        // The flag flips before it is used. A heading leaves it true, so the first line under it
        // turns it false and stays plain, the second is grey, the third plain, and each block
        // starts the same way. It flips even with highlighting off, when the colour is left
        // invalid.
        gris_ = !gris_;
        DetailBand1->color = LineasResaltadas && gris_ ? kGris : QColor();
    }
    TQRLabel *celdas[] = {QRLabel0, QRLabel1, QRLabel2, QRLabel3, QRLabel4};
    for (int i = 0; i < 5; ++i) {
        celdas[i]->Caption = TModeloTraza::Celda(fila, i);
        celdas[i]->Color = texto;
    }
}

QString TLTrzLot::EstiloHTML()
{
    return QStringLiteral("    #nfon {color:#ffffff; font-size:10pt; font-weight:bold; "
                          "background-color:#000000}");
}

QString TLTrzLot::CabeceraHTML()
{
    return FormatoHTML(QStringLiteral("<TR><TH>%s</TH><TH>%s</TH><TH>%s</TH><TH WIDTH=100%%>%s</TH>"
                                      "<TH ID=d>%s</TH></TR>"),
                       {Cabeceras[0]->Caption, Cabeceras[1]->Caption, Cabeceras[2]->Caption,
                        Cabeceras[3]->Caption, Cabeceras[4]->Caption}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(5);
}

QString TLTrzLot::DetalleHTML()
{
    QString clase;
    // The heading test must come first: a heading's band is black, which is also a valid colour,
    // and would otherwise be marked as a grey row. Both values are those Colocar set for the
    // current row.
    if (titulo_)
        clase = QStringLiteral(" ID=nfon");
    else if (DetailBand1->color.isValid())
        clase = QStringLiteral(" ID=g");
    return FormatoHTML(QStringLiteral("<TR%x><TD>%s</TD><TD>%s</TD><TD>%s</TD><TD>%s</TD>"
                                      "<TD ID=d>%s</TD></TR>"),
                       {clase, QRLabel0->Caption, QRLabel1->Caption, QRLabel2->Caption,
                        QRLabel3->Caption, QRLabel4->Caption});
}

// ---- The dialog ----

TVTrzLot::TVTrzLot(QWidget *parent) : TVDialogoListado(parent, QStringLiteral("Lín&eas resaltadas"))
{
    setWindowTitle(QStringLiteral("Trazar un lote"));
    BarraDeEstado1->setConversor(false);
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *rejilla = new QGridLayout;
    Edit1 = new TEditBase(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(14);
    Edit1->setValidator(new TMayusculas(Edit1));
    RBase1 = new TRBase(Cuerpo);
    RBase1->setArchivo(arArticulos);
    RBase1->setDevuelve(QStringLiteral("CODIGO"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit1);
    auto *etiquetaCodigo = new QLabel(QStringLiteral("&Código"), Cuerpo);
    etiquetaCodigo->setBuddy(Edit1);
    rejilla->addWidget(etiquetaCodigo, 0, 0);
    rejilla->addWidget(Edit1, 0, 1);
    rejilla->addWidget(RBase1, 0, 2);
    Edit2 = new QLineEdit(Cuerpo);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(10);
    Edit2->setValidator(new TMayusculas(Edit2));
    ComboBox1 = new QComboBox(Cuerpo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setVisible(false);
    LabelLote = new QLabel(QStringLiteral("&Lote"), Cuerpo);
    LabelLote->setBuddy(Edit2);
    BtnVer = new QPushButton(QStringLiteral("ver l&otes"), Cuerpo);
    BtnVer->setEnabled(false);
    BtnTrazar = new QPushButton(QStringLiteral("&Trazar"), Cuerpo);
    BtnTrazar->setEnabled(false);
    rejilla->addWidget(LabelLote, 1, 0);
    rejilla->addWidget(Edit2, 1, 1);
    // Shares its cell with Edit2; Edit1Change and BtnVerClick show one and hide the other.
    rejilla->addWidget(ComboBox1, 1, 1);
    rejilla->addWidget(BtnVer, 1, 2);
    rejilla->addWidget(BtnTrazar, 1, 3);
    rejilla->setColumnStretch(1, 1);
    principal->addLayout(rejilla);
    principal->addWidget(CheckLineas);

    Resultado = new QWidget(Cuerpo);
    auto *lr = new QVBoxLayout(Resultado);
    lr->setContentsMargins(0, 0, 0, 0);
    Modelo = new TModeloTraza(this);
    Grid = new QTableView(Resultado);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Modelo);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    // The name takes what the other columns leave; they fit their texts.
    for (int i = 0; i < 5; ++i)
        Grid->horizontalHeader()->setSectionResizeMode(i, i == 3 ? QHeaderView::Stretch
                                                                 : QHeaderView::ResizeToContents);
    lr->addWidget(Grid);
    principal->addWidget(Resultado, 1);
    Resultado->setVisible(false);

    connect(Edit1, &QLineEdit::textChanged, this, &TVTrzLot::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TVTrzLot::ValidarTrazar);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TVTrzLot::ValidarTrazar);
    // Exceptions from the table reads are caught inside the slot, because they must not pass
    // through Qt's event loop.
    connect(BtnVer, &QPushButton::clicked, this, [this] {
        try {
            BtnVerClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(BtnTrazar, &QPushButton::clicked, this, [this] {
        try {
            BtnTrazarClick();
        } catch (...) {
            // A trace that fails halfway must not leave an earlier result on show or its output
            // buttons enabled.
            Plegar();
            MostrarFallo();
        }
    });
    FijarTamanoDiseno(QSize(600, 154));
    Plegar();
}

void TVTrzLot::AlMostrar()
{
    Plegar();
    // The folded height is taken once, after Plegar has hidden the grid, and is what the dialog
    // returns to on each later fold. While it is 0, neither Plegar nor BtnTrazarClick changes the
    // height.
    if (alturaPlegada_ == 0)
        alturaPlegada_ = height();
    Edit1->setFocus();
}

bool TVTrzLot::Trazado() const { return trazado_; }

QString TVTrzLot::Lote() const
{
    // The combo is read when it shows, and also when neither field does, which includes a dialog
    // that is itself hidden. Typed text is trimmed, but a batch picked from the list is passed on
    // as it was read, since TrazarLote compares it exactly.
    return ComboBox1->isVisible() || !Edit2->isVisible() ? ComboBox1->currentText()
                                                         : Edit2->text().trimmed();
}

void TVTrzLot::Plegar()
{
    trazado_ = false;
    HabilitarBotones(false);
    Grid->setEnabled(false);
    // isHidden looks at the widget's own flag, so the test also works while the dialog is not on
    // screen, where isVisible would be false regardless.
    if (!Resultado->isHidden()) {
        Resultado->setVisible(false);
        if (alturaPlegada_ > 0)
            setFixedHeight(alturaPlegada_);
    }
}

void TVTrzLot::Edit1Change()
{
    // The list of batches belongs to the previous article, so it is dropped and the dialog goes
    // back to typing the batch.
    Edit2->setVisible(true);
    BtnVer->setVisible(true);
    ComboBox1->setVisible(false);
    ComboBox1->clear();
    LabelLote->setBuddy(Edit2);
    BtnVer->setEnabled(!EnBlanco(Edit1->text()));
    // Called outright because clearing a combo that was already empty emits no change of text.
    ValidarTrazar();
}

void TVTrzLot::ValidarTrazar()
{
    // Folding comes first, so a result on show never outlives the article and batch it was made
    // for.
    Plegar();
    const bool listo = !EnBlanco(Edit1->text()) && !EnBlanco(Lote());
    BtnTrazar->setEnabled(listo);
    // The Enter key traces once both fields are filled, and until then belongs to BtnVisualizar.
    BtnTrazar->setDefault(listo);
    BtnVisualizar->setDefault(!listo);
}

void TVTrzLot::BtnVerClick()
{
    Edit2->setVisible(false);
    Edit2->clear();
    BtnVer->setVisible(false);
    ComboBox1->setVisible(true);
    LabelLote->setBuddy(ComboBox1);
    QStringList lotes;
    {
        // The inner block ends the wait cursor before the list drops down.
        const TCursorEspera espera;
        lotes = LotesDeArticulo(DirDatos, DigitoActividad, Edit1->text().trimmed());
    }
    // Filling the combo changes its current text, and each change would run ValidarTrazar; with
    // the signals blocked it runs once, below, when the list is complete.
    const QSignalBlocker bloqueo(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(lotes);
    // Without batches the current text stays empty, so ValidarTrazar leaves BtnTrazar disabled.
    ComboBox1->setCurrentIndex(lotes.isEmpty() ? -1 : 0);
    ValidarTrazar();
    ComboBox1->setFocus();
    if (!lotes.isEmpty() && isVisible())
        ComboBox1->showPopup();
}

void TVTrzLot::BtnTrazarClick()
{
    std::vector<TFilaTraza> filas;
    {
        const TCursorEspera espera;
        filas = TrazarLote(DirDatos, DigitoActividad, Edit1->text().trimmed(), Lote());
    }
    if (filas.empty()) {
        // The model is emptied too, so that no rows of an earlier trace remain in it.
        Modelo->Poner({});
        Plegar();
        MostrarError(QStringLiteral("No se pudieron hallar trazas de ese lote."));
        return;
    }
    Modelo->Poner(std::move(filas));
    trazado_ = true;
    Grid->setEnabled(true);
    HabilitarBotones(true);
    // Tracing again with the same values finds the grid already open, so the dialog is neither
    // resized nor moved.
    if (Resultado->isHidden()) {
        Resultado->setVisible(true);
        if (alturaPlegada_ > 0) {
            // The grid's area below the choices, the dialog in the middle of the screen.
            const int alto = qMax(458, alturaPlegada_ + 200);
            // A folded height of 154 gives the larger of 458 and 354, so 458; one of 300 gives
            // 500. The move then centres the dialog vertically and keeps its horizontal position:
            // with 1000 pixels available from the top at 0, it goes to (1000 - 458) / 2 = 271.
            setFixedHeight(alto);
            if (QScreen *s = screen())
                move(x(),
                     s->availableGeometry().top() + (s->availableGeometry().height() - alto) / 2);
        }
    }
}

std::unique_ptr<TListado> TVTrzLot::CrearListado()
{
    auto l = std::make_unique<TLTrzLot>();
    // Article and batch are read from the fields again; they still match the model's rows because
    // changing either one folds the result.
    l->CodigoArticulo = Edit1->text();
    l->LoteTrazado = Lote();
    l->Filas = Modelo->Filas();
    l->LineasResaltadas = CheckLineas->isChecked();
    return l;
}

void RegistrarTrazarLote()
{
    // Only the factory is registered here; the dialog itself is built when the lambda is called,
    // with the given widget as its parent.
    RegistrarDialogo(QStringLiteral("TrzLot1"),
                     [](QWidget *propietario) { return new TVTrzLot(propietario); });
}
