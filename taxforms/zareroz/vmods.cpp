/*
 * Runs the tax forms' dialog: it builds the window, loads a form into it, and writes, prints or
 * exports the result. A Preparar method must come first: it chooses the page through
 * PrepararPagina, fills the boxes with calculando_ set, loads the company data and ends with a
 * calculation. From then on a change in a connected box gathers the page into a Datos structure,
 * computes it and refreshes the labels. Printing and exporting turn the same structure into a
 * record through GrabarFichero and pass it to the tax agency's Java module; the company details
 * are saved only after that succeeds. Pagina, TipoResultado and calculando_ are shared by the
 * pages, so they must describe the form on screen.
 */
#include "taxforms/zareroz/vmods.h"

#include "core/basico.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/mensajes.h"
#include "platform/db/table.h"
#include "platform/report/print.h"
#include "platform/text/inifile.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/common/errores.h"
#include "taxforms/zareroz/controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The page number is the position in the table, so the table must keep the order of the pm
// constants. Out of range numbers are clamped: -1 gives 111 and 7 gives 340.
QString CodigoModelo(int pagina)
{
    static const char *codigos[] = {"111", "115", "130", "303", "340"};
    return QString::fromLatin1(codigos[qBound(0, pagina, 4)]);
}

namespace {

// CargarDatosEmpresa and GuardarDatosEmpresa use the same section, so what one saves the other
// finds the next time.
const QString Seccion = QStringLiteral("Zareroz");
const QString TextoModuloImposible = QStringLiteral(
    "Ha sido imposible ejecutar el programa de la AEAT.\rRepita la instalación de dicho módulo.");

// filas counts the heading as a row, so 4 makes a grid with three data rows. The size is fixed to
// show the whole grid, since the scroll bars are turned off.
QTableWidget *Rejilla(QWidget *padre, const QString &nombre, int columnas, int filas,
                      const QStringList &cabeceras)
{
    auto *g = new QTableWidget(filas - 1, columnas, padre);
    g->setObjectName(nombre);
    g->setHorizontalHeaderLabels(cabeceras);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->horizontalHeader()->setDefaultSectionSize(80);
    // In a three-column grid the middle column holds the rate, which needs less room than an
    // amount.
    if (columnas == 3)
        g->setColumnWidth(1, 44);
    for (int f = 0; f < filas - 1; ++f)
        for (int c = 0; c < columnas; ++c) {
            // A new QTableWidget has no items, and item() gives null for such cells. Creating them
            // here also sets the right alignment that figures need.
            auto *it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(f, c, it);
        }
    g->setTabKeyNavigation(true);
    FiltrarTeclasRejilla(g);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int ancho = g->verticalHeader()->sizeHint().width() + 4;
    for (int c = 0; c < columnas; ++c)
        ancho += g->columnWidth(c);
    // Height is the heading plus 18 pixels for each data row and 4 to spare: with filas 4, 18 * 3
    // + 4 = 58 below the heading's own height. The 18 must match the section size set above, or
    // rows would be cut off.
    g->setFixedSize(ancho, g->horizontalHeader()->sizeHint().height() + 18 * (filas - 1) + 4);
    return g;
}

// The cell text of a grid (row r from 0 for the first data row).
QString Celda(const QTableWidget *g, int r, int c)
{
    const QTableWidgetItem *it = g->item(r, c);
    // A cell without an item reads as empty text, so callers need no null test.
    return it ? it->text() : QString();
}

// Setting the text raises itemChanged once the grid is connected, so callers hold calculando_
// while they write; CeldaCambiada would otherwise start a recompute for each cell.
void PonerCelda(QTableWidget *g, int r, int c, const QString &texto)
{
    if (!g->item(r, c))
        g->setItem(r, c, new QTableWidgetItem);
    g->item(r, c)->setText(texto);
}

// A caller's grid copied: the header always, the rows only when shown; each cell as its value's
// text without thousands points (the rate column with no currency).
void CopiarRejilla(QTableWidget *destino, const QnTablaModelo *origen, int columnas)
{
    // With no table, no rows or no cells, the destination keeps its headings and contents.
    if (!origen || origen->Filas < 1 || !origen->Celdas)
        return;
    const int n = qMin(origen->Columnas, columnas);
    QStringList cabeceras;
    for (int c = 0; c < n; ++c)
        cabeceras << QString::fromUtf8(origen->Celdas[c]);
    // Columns that the source lacks keep the heading they already have, because
    // setHorizontalHeaderLabels renames columns from the first one on.
    for (int c = n; c < columnas; ++c)
        cabeceras << destino->horizontalHeaderItem(c)->text();
    destino->setHorizontalHeaderLabels(cabeceras);
    if (!origen->Mostrada)
        return;
    // Source row 0 is the heading, so source row f goes to grid row f - 1. Rows that do not fit in
    // the grid are dropped.
    for (int f = 1; f < origen->Filas && f <= destino->rowCount(); ++f)
        for (int c = 0; c < n; ++c) {
            // Celdas is one flat list, row after row. The step is the source's own column count,
            // not n: with 3 columns, row 2, column 1 is 2 * 3 + 1 = 7, even when only two columns
            // are copied.
            const double v =
                TextoAReal(QString::fromUtf8(origen->Celdas[f * origen->Columnas + c]));
            const TMoneda m = (columnas == 3 && c == 1) ? moNinguna : moEuros;
            // A zero, or a text that reads as zero, leaves the cell empty instead of showing 0.
            PonerCelda(destino, f - 1, c, v == 0 ? QString() : FormatoNumeroSinMiles(m, v));
        }
}

} // namespace

// Builds the window once with its five pages; it shows no form until a Preparar method is called.
// The widgets are children of the dialog or of its pages and are deleted with it.
TVMods::TVMods(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("VMods"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *caja = new QVBoxLayout(this);
    auto *cabeza = new QGridLayout;
    // Puts the label in row 0 and its control in row 1 of the same column, and returns the label
    // so that the caller can name it.
    auto etiqueta = [&](const QString &texto, QWidget *control, int columna) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(control);
        cabeza->addWidget(l, 0, columna);
        cabeza->addWidget(control, 1, columna);
        return l;
    };
    EditDelegacion = Texto(this, QStringLiteral("EditDelegacion"), 5, false);
    EditEjercicio = Texto(this, QStringLiteral("EditEjercicio"), 4, false);
    EditEjercicio->setInputMask(QString());
    ComboPeriodo = new QComboBox(this);
    ComboPeriodo->setObjectName(QStringLiteral("ComboPeriodo"));
    EditCIF = Texto(this, QStringLiteral("EditCIF"), 9);
    // Wide enough for eight digits and a letter, the longest text the box takes, plus 16 pixels
    // for the frame and margins.
    EditCIF->setMinimumWidth(EditCIF->fontMetrics().horizontalAdvance(QStringLiteral("00000000W")) +
                             16);
    EditApellidos = Texto(this, QStringLiteral("EditApellidos"), 40);
    EditNombre = Texto(this, QStringLiteral("EditNombre"), 15);
    BitBtn1 = new QPushButton(QStringLiteral(">"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Pasar la primera palabra de los apellidos al nombre"));
    // The object name is needed, not decorative: PrepararPagina finds this label by it and uses
    // the result without a null test, so both texts must change together.
    etiqueta(QStringLiteral("&Delegac."), EditDelegacion, 0)
        ->setObjectName(QStringLiteral("LabelDelegacion"));
    etiqueta(QStringLiteral("&Ejercicio"), EditEjercicio, 1);
    etiqueta(QStringLiteral("&Período"), ComboPeriodo, 2);
    etiqueta(QStringLiteral("&NIF"), EditCIF, 3);
    etiqueta(QStringLiteral("&Apellidos o Razón social"), EditApellidos, 4);
    cabeza->addWidget(BitBtn1, 1, 5);
    etiqueta(QStringLiteral("N&ombre"), EditNombre, 6);
    Filtrar(EditDelegacion, QStringLiteral("[0-9]*"));
    Filtrar(EditEjercicio, QStringLiteral("[0-9]*"));
    // A letter only after digits alone (a natural person's NIF) or first (a company's).
    Filtrar(EditCIF, QStringLiteral("[0-9]*([A-Z][0-9]*)?"));
    Filtrar(EditNombre, Clase(CaracteresNombre + CaracteresNombre.toLower()));
    Filtrar(EditApellidos, Clase(CaracteresRazonSocial + CaracteresRazonSocial.toLower()));
    cabeza->setColumnStretch(4, 2);
    cabeza->setColumnStretch(6, 1);
    caja->addLayout(cabeza);
    connect(BitBtn1, &QPushButton::clicked, this, &TVMods::BitBtn1Click);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // The position in the stack has to equal the pm constant, since PrepararPagina passes pagina
    // straight to setCurrentIndex. ComboPeriodo must exist by now because CrearPagina130 connects
    // to it.
    for (int p = 0; p < 5; ++p)
        Notebook1->addWidget(p == pm111   ? CrearPagina111()
                             : p == pm115 ? CrearPagina115()
                             : p == pm130 ? CrearPagina130()
                             : p == pm303 ? CrearPagina303()
                                          : CrearPagina340());
    caja->addWidget(Notebook1, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    BtnImprimir = new QPushButton(QStringLiteral("Val&idar"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    // Being the default button, it also answers to Enter in the edit boxes, which is why its
    // handler takes the focus first.
    BtnImprimir->setDefault(true);
    BtnExportar = new QPushButton(QStringLiteral("Internet"), this);
    BtnExportar->setObjectName(QStringLiteral("BtnExportar"));
    Button3 = new QPushButton(QStringLiteral("Ayuda"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // the help of the forms comes with the help system
    Button4 = new QPushButton(QStringLiteral("Salir"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton *b : {BtnImprimir, BtnExportar, Button3, Button4})
        botones->addWidget(b);
    caja->addLayout(botones);
    connect(BtnImprimir, &QPushButton::clicked, this, &TVMods::BtnImprimirClick);
    connect(BtnExportar, &QPushButton::clicked, this, &TVMods::BtnExportarClick);
    // Leaving this way saves nothing: GuardarDatosEmpresa is called only after a successful print
    // or export.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the form's grids and boxes and connects them at the end, once the labels that the
// calculation writes to exist.
QWidget *TVMods::CrearPagina303()
{
    auto *p = new QWidget(this);
    auto *g = new QGridLayout(p);
    // ancho is the number of columns the title spans; the returned label lets the caller attach a
    // grid as its buddy.
    auto titulo = [&](const QString &t, int f, int c, int ancho = 1) {
        auto *l = new QLabel(t, p);
        g->addWidget(l, f, c, 1, ancho);
        return l;
    };
    const QStringList tres = {QStringLiteral("Base"), QStringLiteral("%"), QStringLiteral("Cuota")};
    const QStringList dos = {QStringLiteral("Base"), QStringLiteral("Cuota")};
    // The first two grids have three data rows of base, rate and quota; the other three have two
    // data rows of base and quota. Datos303 loops over these same sizes.
    StringGrid1 = Rejilla(p, QStringLiteral("StringGrid1"), 3, 4, tres);
    StringGrid2 = Rejilla(p, QStringLiteral("StringGrid2"), 3, 4, tres);
    StringGrid3 = Rejilla(p, QStringLiteral("StringGrid3"), 2, 3, dos);
    StringGrid4 = Rejilla(p, QStringLiteral("StringGrid4"), 2, 3, dos);
    StringGrid5 = Rejilla(p, QStringLiteral("StringGrid5"), 2, 3, dos);
    for (QTableWidget *t : {StringGrid3, StringGrid4, StringGrid5})
        t->setVerticalHeaderLabels({QStringLiteral("Corr."), QStringLiteral("B. Inv.")});
    titulo(QStringLiteral("IVA devengado"), 0, 0, 2);
    titulo(QStringLiteral("&Régimen General"), 1, 0)->setBuddy(StringGrid1);
    g->addWidget(StringGrid1, 2, 0);
    titulo(QStringLiteral("Recargo E&quivalencia"), 1, 1)->setBuddy(StringGrid2);
    g->addWidget(StringGrid2, 2, 1);
    EditDevIntBase = Importe(p, QStringLiteral("EditDevIntBase"), false);
    EditDevIntCuota = Importe(p, QStringLiteral("EditDevIntCuota"), false);
    LabelDevengado = Calculado(p, QStringLiteral("LabelDevengado"));
    auto *fila = new QGridLayout;
    fila->addWidget(new QLabel(QStringLiteral("Adq&uisiciones Intracomunitarias"), p), 0, 0);
    fila->addWidget(new QLabel(QStringLiteral("Base imponible"), p), 1, 0);
    fila->addWidget(EditDevIntBase, 1, 1);
    fila->addWidget(new QLabel(QStringLiteral("Cuota"), p), 1, 2);
    fila->addWidget(EditDevIntCuota, 1, 3);
    fila->addWidget(new QLabel(QStringLiteral("Total"), p), 1, 4);
    fila->addWidget(LabelDevengado, 1, 5);
    g->addLayout(fila, 3, 0, 1, 2);

    titulo(QStringLiteral("IVA deducible"), 4, 0, 2);
    auto *ded = new QGridLayout;
    ded->addWidget(new QLabel(QStringLiteral("Opera&ciones interiores"), p), 0, 0);
    ded->addWidget(StringGrid3, 1, 0);
    ded->addWidget(new QLabel(QStringLiteral("I&mportaciones"), p), 0, 1);
    ded->addWidget(StringGrid4, 1, 1);
    ded->addWidget(new QLabel(QStringLiteral("Adqui&siciones intracomunitarias"), p), 0, 2);
    ded->addWidget(StringGrid5, 1, 2);
    g->addLayout(ded, 5, 0, 1, 2);

    auto *resto = new QGridLayout;
    int r = 0;
    // Places a label and its widget in columns col and col + 1 of the current row. r is captured
    // by reference and is not advanced here, so two calls can share a row and the ++r between them
    // starts the next.
    auto linea = [&](const QString &t, QWidget *w, int col) {
        auto *l = new QLabel(t, p);
        l->setBuddy(w);
        resto->addWidget(l, r, col);
        resto->addWidget(w, r, col + 1);
    };
    EditComp = Importe(p, QStringLiteral("EditComp"), true);
    EditRegul = Importe(p, QStringLiteral("EditRegul"), true);
    EditProrrata = Importe(p, QStringLiteral("EditProrrata"), true);
    LabelDeducible = Calculado(p, QStringLiteral("LabelDeducible"));
    LabelDiferencia = Calculado(p, QStringLiteral("LabelDiferencia"));
    // Made by hand instead of with Importe because it holds a percentage: its unit is % and not a
    // currency.
    EditAtribuible = new TDLLNum(p);
    EditAtribuible->setObjectName(QStringLiteral("EditAtribuible"));
    EditAtribuible->setUnidades(QStringLiteral("%"));
    EditAtribuible->setNegativo(false);
    EditAtribuible->setMaxLength(12);
    LabelAtribuible = Calculado(p, QStringLiteral("LabelAtribuible"));
    EditAComp = Importe(p, QStringLiteral("EditAComp"), true);
    EditEntregas = Importe(p, QStringLiteral("EditEntregas"), true);
    EditExportaciones = Importe(p, QStringLiteral("EditExportaciones"), true);
    EditOpNoSuj = Importe(p, QStringLiteral("EditOpNoSuj"), true);
    EditDipFor = Importe(p, QStringLiteral("EditDipFor"), true);
    LabelTotal = Calculado(p, QStringLiteral("LabelTotal"));
    linea(QStringLiteral("Comp. ré&gimen especial A. G. y P."), EditComp, 0);
    linea(QStringLiteral("Entregas intracomunitarias"), EditEntregas, 2);
    ++r;
    linea(QStringLiteral("Regularización inversiones"), EditRegul, 0);
    linea(QStringLiteral("Exportaciones y operaciones asimiladas"), EditExportaciones, 2);
    ++r;
    linea(QStringLiteral("Reg. aplic. del porc. def. de prorrata"), EditProrrata, 0);
    linea(QStringLiteral("Operaciones no sujetas"), EditOpNoSuj, 2);
    ++r;
    linea(QStringLiteral("Total"), LabelDeducible, 0);
    linea(QStringLiteral("Diferencia"), LabelDiferencia, 2);
    ++r;
    linea(QStringLiteral("Atri&buible a la administración del Estado"), EditAtribuible, 0);
    resto->addWidget(LabelAtribuible, r, 2, 1, 2, Qt::AlignRight);
    ++r;
    linea(QStringLiteral("A compensar de períodos anteriores"), EditAComp, 0);
    linea(QStringLiteral("E&xclusivamente tributación conjunta"), EditDipFor, 2);
    ++r;
    linea(QStringLiteral("Total"), LabelTotal, 2);
    ++r;
    // Both combos stay empty until Calc300Total knows the kind of result, since their entries
    // depend on it.
    ComboRes300 = new QComboBox(p);
    ComboRes300->setObjectName(QStringLiteral("ComboRes300"));
    ComboPago300 = new QComboBox(p);
    ComboPago300->setObjectName(QStringLiteral("ComboPago300"));
    EditCCC300 = CajaCuenta(p, QStringLiteral("EditCCC300"));
    LabelCCC300 = new QLabel(QStringLiteral("Número de cuen&ta"), p);
    LabelCCC300->setBuddy(EditCCC300);
    resto->addWidget(ComboRes300, r, 0);
    resto->addWidget(ComboPago300, r, 1);
    resto->addWidget(LabelCCC300, r, 2);
    resto->addWidget(EditCCC300, r, 3);
    ++r;
    EditFecha300 = CajaFecha(p, QStringLiteral("EditFecha300"));
    EditLocalidad300 = Texto(p, QStringLiteral("EditLocalidad300"), 16);
    linea(QStringLiteral("Fec&ha"), EditFecha300, 0);
    linea(QStringLiteral("&Localidad"), EditLocalidad300, 2);
    ++r;
    CheckRegistro =
        new QCheckBox(QStringLiteral("Inscrito en el registro de &devolución mensual"), p);
    CheckRegistro->setObjectName(QStringLiteral("CheckRegistro"));
    resto->addWidget(CheckRegistro, r, 0, 1, 4);
    g->addLayout(resto, 6, 0, 1, 2);

    connect(StringGrid1, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *it) { CeldaCambiada(StringGrid1, it); });
    connect(StringGrid2, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *it) { CeldaCambiada(StringGrid2, it); });
    // t is captured by value because it changes on each turn of the loop; by reference, the
    // handlers would be left with a variable that no longer exists.
    for (QTableWidget *t : {StringGrid3, StringGrid4, StringGrid5})
        connect(t, &QTableWidget::itemChanged, this,
                [this, t](QTableWidgetItem *it) { CeldaCambiada(t, it); });
    // Only the quota takes part in the chain. The base beside it is not connected and is read by
    // Datos303 the next time it runs.
    connect(EditDevIntCuota, &QLineEdit::textChanged, this, &TVMods::Calc300Devengado);
    for (TDLLNum *e : {EditComp, EditRegul, EditProrrata})
        connect(e, &QLineEdit::textChanged, this, &TVMods::Calc300Deducible);
    connect(EditAtribuible, &QLineEdit::textChanged, this, &TVMods::Calc300Atribuible);
    for (TDLLNum *e : {EditAComp, EditDipFor})
        connect(e, &QLineEdit::textChanged, this, &TVMods::Calc300Total);
    // activated is raised by the user's choice alone; when Calc300Total refills the combos it has
    // to call MostrarCuenta itself.
    connect(ComboRes300, &QComboBox::activated, this, &TVMods::MostrarCuenta);
    connect(ComboPago300, &QComboBox::activated, this, &TVMods::MostrarCuenta);
    return p;
}

void TVMods::CeldaCambiada(QTableWidget *grid, QTableWidgetItem *item)
{
    if (calculando_)
        return;
    // A change of base or rate rewrites the quota of that row. A quota typed directly in column 2
    // is kept until the base or the rate of its row changes again.
    if ((grid == StringGrid1 || grid == StringGrid2) && item->column() < 2) {
        const int f = item->row();
        const double cuota = Cuota303(TextoAReal(Celda(grid, f, 0)), TextoAReal(Celda(grid, f, 1)));
        // Writing the quota raises itemChanged for that cell and would enter this method again;
        // with the flag set that call returns at once, and the single recompute below covers both
        // changes.
        calculando_ = true;
        PonerCelda(grid, f, 2, FormatoNumero(moEuros, cuota));
        calculando_ = false;
    }
    if (grid == StringGrid1 || grid == StringGrid2)
        Calc300Devengado();
    else
        Calc300Deducible();
}

// Grid cells go out as the text they hold and the boxes as numbers, so the reading of a cell's
// text is left to the code that receives the structure.
TDatos303 TVMods::Datos303() const
{
    TDatos303 d;
    d.Cif = EditCIF->text();
    d.Apellidos = EditApellidos->text();
    d.Nombre = EditNombre->text();
    d.Registro = CheckRegistro->isChecked();
    d.Ejercicio = EditEjercicio->text();
    d.Periodo = ComboPeriodo->currentText();
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 3; ++c) {
            d.Devengado[f][c] = Celda(StringGrid1, f, c);
            d.Recargo[f][c] = Celda(StringGrid2, f, c);
        }
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 2; ++c) {
            d.Interiores[f][c] = Celda(StringGrid3, f, c);
            d.Importaciones[f][c] = Celda(StringGrid4, f, c);
            d.Intracomunitarias[f][c] = Celda(StringGrid5, f, c);
        }
    d.DevIntBase = EditDevIntBase->Valor();
    d.DevIntCuota = EditDevIntCuota->Valor();
    d.Comp = EditComp->Valor();
    d.Regul = EditRegul->Valor();
    d.Prorrata = EditProrrata->Valor();
    d.Atribuible = EditAtribuible->Valor();
    d.AComp = EditAComp->Valor();
    d.Entregas = EditEntregas->Valor();
    d.Exportaciones = EditExportaciones->Valor();
    d.OpNoSuj = EditOpNoSuj->Valor();
    d.DipFor = EditDipFor->Valor();
    // A combo with no choice has index -1, as ComboPago300 has when there is nothing to pay; the
    // record gets 0 in its place.
    d.Resultado = qMax(0, ComboRes300->currentIndex());
    d.Pago = qMax(0, ComboPago300->currentIndex());
    d.Cuenta = EditCCC300->text().replace(QLatin1Char('_'), QString());
    d.Localidad = EditLocalidad300->text();
    d.Fecha = EditFecha300->text();
    return d;
}

// The whole chain runs from the figures; each label shows its step's value.
void TVMods::Calc300Devengado() { Calc300Total(); }
void TVMods::Calc300Deducible() { Calc300Total(); }
void TVMods::Calc300Atribuible() { Calc300Total(); }

void TVMods::Calc300Total()
{
    // LabelTotal is tested so that a call made before the page has its labels does nothing; it is
    // the last computed label that CrearPagina303 creates.
    if (calculando_ || !LabelTotal)
        return;
    const TTotales303 t = Calcular303(Datos303());
    LabelDevengado->setText(FormatoImporte(moEuros, t.Devengado));
    LabelDeducible->setText(FormatoImporte(moEuros, t.Deducible));
    LabelDiferencia->setText(FormatoImporte(moEuros, t.Diferencia));
    LabelAtribuible->setText(FormatoImporte(moEuros, t.Atribuible));
    LabelTotal->setText(FormatoImporte(moEuros, t.Total));
    // The combos are refilled only when the kind changes, so the user's choice survives while
    // figures are edited. Preparar303 sets TipoResultado to 255 to make the first calculation fill
    // them.
    if (t.Tipo != TipoResultado) {
        TipoResultado = t.Tipo;
        ComboRes300->clear();
        ComboRes300->addItems(ListaResultado303(t.Tipo));
        ComboRes300->setCurrentIndex(0);
        ComboPago300->clear();
        ComboPago300->addItems(ListaPago303(t.Tipo));
        // addItems on an empty combo selects the first entry, so the kinds without a payment have
        // to clear it explicitly.
        ComboPago300->setCurrentIndex(t.Tipo == t303Positivo ? 0 : -1);
        ComboPago300->setVisible(t.Tipo == t303Positivo);
        MostrarCuenta();
    }
}

// The account box shows in two cases: a negative result with the second entry of the result list,
// or a positive one with the first or second way of payment. These indexes depend on the order in
// ListaResultado303 and ListaPago303.
void TVMods::MostrarCuenta()
{
    bool ver = false;
    if (TipoResultado == t303Negativo)
        ver = ComboRes300->currentIndex() == 1;
    else if (TipoResultado == t303Positivo)
        ver = ComboPago300->currentIndex() == 0 || ComboPago300->currentIndex() == 1;
    EditCCC300->setVisible(ver);
    LabelCCC300->setVisible(ver);
}

void TVMods::Preparar303(const QString &raiz, const QString &empresa, int ano, int periodo,
                         const QnTablaModelo *devengado, const QnTablaModelo *recargo,
                         const QnTablaModelo *deducible, double compensar, double exportaciones,
                         const QString &impresora)
{
    // periodo counts from 1 and the combo from 0: 1 selects 1T, 4 selects 4T and 5 selects the
    // first month.
    PrepararPagina(pm303, QStringLiteral("Validación del modelo 303"), false, true, ano,
                   periodo - 1);
    // From here to the reset of the flag, filling grids and boxes raises signals that must not
    // compute a half-loaded form.
    calculando_ = true;
    CopiarRejilla(StringGrid1, devengado, 3);
    CopiarRejilla(StringGrid2, recargo, 3);
    CopiarRejilla(StringGrid3, deducible, 2);
    // Starts with the whole amount attributed to the State; the user lowers it when the tax is
    // shared with another administration.
    EditAtribuible->AsignarValor(100);
    EditAComp->AsignarValor(compensar);
    EditExportaciones->AsignarValor(exportaciones);
    EditFecha300->setText(Hoy().toString(QStringLiteral("dd/MM/yyyy")));
    calculando_ = false;
    Impresora = impresora;
    BtnImprimir->setToolTip(impresora);
    CargarDatosEmpresa(raiz, empresa, EditCCC300);
    TipoResultado = 255;
    Calc300Total();
}

// Sets up what the forms share: visible page, window size, title, heading boxes and period list.
// periodo is an index into that list, counted from 0, so callers that receive a number from 1
// subtract one.
void TVMods::PrepararPagina(int pagina, const QString &titulo, bool delegacion, bool meses, int ano,
                            int periodo)
{
    // Set before the period combo is touched, because refilling it raises a signal whose handler
    // on page 130 looks at Pagina.
    Pagina = pagina;
    Notebook1->setCurrentIndex(pagina);
    // The window takes the size of its page alone, not of the largest one.
    for (int i = 0; i < Notebook1->count(); ++i)
        Notebook1->widget(i)->setSizePolicy(
            i == pagina ? QSizePolicy::Preferred : QSizePolicy::Ignored,
            i == pagina ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The policies have to be set before this: an Ignored page no longer counts in the stack's
    // size hint. The stack shrinks to its page first, then the dialog to the stack.
    Notebook1->adjustSize();
    adjustSize();
    // The width of each form's window, at least.
    static const int anchos[] = {548, 548, 538, 578, 548};
    // adjustSize may leave the window narrower than the minimum for its form, so the larger of
    // both is taken: a window of 500 pixels on page 130 grows to 538. The height is left as it is.
    resize(qMax(width(), anchos[qBound(0, pagina, 4)]), height());
    setWindowTitle(titulo);
    EditDelegacion->setVisible(delegacion);
    findChild<QLabel *>(QStringLiteral("LabelDelegacion"))->setVisible(delegacion);
    // Pages 115 and 130 close after printing, while BtnImprimirClick goes on to offer the export
    // for the others.
    BtnImprimir->setText(pagina == pm111 || pagina == pm303 ? QStringLiteral("Val&idar")
                                                            : QStringLiteral("&Imprimir"));
    EditEjercicio->setText(QString::number(ano));
    ComboPeriodo->clear();
    ComboPeriodo->addItems(
        {QStringLiteral("1T"), QStringLiteral("2T"), QStringLiteral("3T"), QStringLiteral("4T")});
    // The months follow the quarters, so a monthly form has 16 entries: indexes 0 to 3 are
    // quarters and 4 to 15 are months 1 to 12.
    if (meses)
        for (int m = 1; m <= 12; ++m)
            ComboPeriodo->addItem(RellenarCeros(QString::number(m), 2));
    // An index outside the list is clamped: with quarters alone, 7 selects 4T and -1 selects 1T.
    ComboPeriodo->setCurrentIndex(qBound(0, periodo, ComboPeriodo->count() - 1));
}

// Fills the heading and, when cuenta is not null, the account box from the company's row, and then
// applies what was saved in the company's INI file. If the company is not found, the boxes taken
// from the table keep their contents and the INI values still apply.
void TVMods::CargarDatosEmpresa(const QString &raiz, const QString &empresa, QLineEdit *cuenta)
{
    TEstadoComun &e = Comun();
    QString delegacion;
    {
        // The inner block ends the table's life before the INI file is read; only delegacion is
        // carried out of it.
        db::Table t;
        t.open(raiz, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        if (t.findKey({empresa})) {
            const QString nif = LimpiarNIF(t.fieldByName(QStringLiteral("CIF")).asString());
            EditCIF->setText(nif);
            const QString nombre = t.fieldByName(QStringLiteral("NOMBRE")).asString();
            // A first letter marks a company and a first digit a person: B12345678 is cleaned as a
            // company name, 12345678Z as a person's name. An empty NIF is treated as a person's.
            const bool juridica =
                !nif.isEmpty() && nif.at(0) >= QLatin1Char('A') && nif.at(0) <= QLatin1Char('Z');
            EditApellidos->setText(juridica ? TextoRazonSocial(nombre) : TextoNombre(nombre));
            // With a CIUDAD field the delegation comes from its postal code, and the account is
            // looked up only in this case; without it, PROVINCIA is used as it stands. findField
            // gives null for a field the table lacks, so tables of both layouts can be read.
            if (db::Field *ciudad = t.findField(QStringLiteral("CIUDAD"))) {
                delegacion = ProvinciaDeCodigoPostal(ciudad->asString());
                if (cuenta)
                    if (db::Field *ccc = t.findField(QStringLiteral("CCC")))
                        cuenta->setText(CCCDeIBANModelo(ccc->asString().trimmed()));
            } else if (db::Field *p = t.findField(QStringLiteral("PROVINCIA"))) {
                delegacion = p->asString();
            }
        }
    }
    // No separator is added between raiz and empresa, so raiz must already end in one: "datos/"
    // and "001" give "datos/001/".
    DirDatos = raiz + empresa + QLatin1Char('/');
    // The path is kept in the common state because GuardarDatosEmpresa writes back to the same
    // file.
    e.FicheroEmpresaIni = FicheroEmpresaIni();
    text::IniFile ini(e.FicheroEmpresaIni);
    // The delegation worked out from the table is only the fallback; one saved earlier takes its
    // place.
    e.ModDelegacion = ini.readString(Seccion, QStringLiteral("Delegación"), delegacion);
    e.ModNombre = ini.readString(Seccion, QStringLiteral("Nombre"));
    e.ModLocalidad = ini.readString(Seccion, QStringLiteral("Localidad"));
    e.ModContacto = ini.readString(Seccion, QStringLiteral("Contacto"));
    e.ModTelefono = ini.readString(Seccion, QStringLiteral("Teléfono"));
    e.ModLetras = ini.readString(Seccion, QStringLiteral("Letras"));
    EditDelegacion->setText(e.ModDelegacion);
    const QString apellidos = EditApellidos->text();
    // The saved first name is taken off the surnames only as a whole word ("JUAN" is not the
    // start of "JUANA PEREZ").
    if (!e.ModNombre.isEmpty() && apellidos.startsWith(e.ModNombre + QLatin1Char(' '))) {
        // The space goes with the name: with JUAN saved, "JUAN PEREZ" is cut at 4 + 1 and leaves
        // PEREZ in the surnames.
        EditNombre->setText(e.ModNombre);
        EditApellidos->setText(apellidos.mid(e.ModNombre.size() + 1));
    }
    // Both pages get the town whichever form is loading, so the page in use needs no test here.
    EditLocalidad300->setText(e.ModLocalidad);
    EditLocalidad130->setText(e.ModLocalidad);
}

// Saves the heading's details for the next form of this company. The button handlers ignore the
// result: a failure to write shows its message but does not undo the print or export already done.
bool TVMods::GuardarDatosEmpresa()
{
    TEstadoComun &e = Comun();
    // The path is set by CargarDatosEmpresa; without it there is no file to write to.
    if (e.FicheroEmpresaIni.isEmpty())
        return false;
    text::IniFile ini(e.FicheroEmpresaIni);
    ini.writeString(Seccion, QStringLiteral("Delegación"), EditDelegacion->text());
    ini.writeString(Seccion, QStringLiteral("Nombre"), EditNombre->text());
    // Only these two pages have a box for the town. Saving it from another page would write a text
    // the user did not see there.
    if (Pagina == pm303 || Pagina == pm130)
        ini.writeString(Seccion, QStringLiteral("Localidad"),
                        (Pagina == pm303 ? EditLocalidad300 : EditLocalidad130)->text());
    // These three have no box in this window, so they are written from the common state.
    ini.writeString(Seccion, QStringLiteral("Contacto"), e.ModContacto);
    ini.writeString(Seccion, QStringLiteral("Teléfono"), e.ModTelefono);
    ini.writeString(Seccion, QStringLiteral("Letras"), e.ModLetras);
    if (!ini.updateFile()) {
        MostrarError(ini.errorString());
        return false;
    }
    return true;
}

// Moves the first word of the surnames to the end of the first name, so repeated clicks move a
// compound name: "JOSE LUIS PEREZ" gives JOSE, and then JOSE LUIS with PEREZ left.
void TVMods::BitBtn1Click()
{
    QString ap = EditApellidos->text();
    const int b = ap.indexOf(QLatin1Char(' '));
    // With a single word, or one word and a single trailing space, nothing moves, since no surname
    // would be left.
    if (b < 0 || b == ap.size() - 1)
        return;
    const QString palabra = ap.left(b);
    int i = b;
    // Skips the whole run of spaces, so that "JUAN  PEREZ" leaves PEREZ without a leading space.
    while (i < ap.size() && ap.at(i) == QLatin1Char(' '))
        ++i;
    QString nombre = EditNombre->text();
    if (!nombre.isEmpty())
        nombre += QLatin1Char(' ');
    EditNombre->setText(nombre + palabra);
    EditApellidos->setText(ap.mid(i));
}

// Turns the page on screen into its record and writes it to ruta. It shows the error itself, so a
// caller that gets false just stops.
bool TVMods::GrabarFichero(const QString &ruta, const TDatosInternet &internet)
{
    TRegistroAEAT r;
    switch (Pagina) {
    case pm111:
        r = Registro111(Datos111(), internet);
        break;
    case pm115:
        r = Registro115(Datos115(), internet);
        break;
    case pm130:
        r = Registro130(Datos130(), internet);
        break;
    case pm303:
        // Unlike the records of 111, 115 and 130, this one takes nothing from internet.
        r = Registro303(Datos303());
        break;
    case pm340:
        // Form 340 writes its own file and reports its own outcome, so it skips the common check
        // and writing below.
        return Grabar340(ruta, internet);
    default:
        MostrarErrorExportacion(QStringLiteral("este modelo no está disponible"));
        return false;
    }
    // The record is checked before the file is opened for writing, so invalid data leave whatever
    // is at ruta as it was.
    if (!r.Valido()) {
        MostrarErrorExportacion(r.Error());
        return false;
    }
    QString error;
    if (!GrabarFicheroAEAT(ruta, r.Bytes(), &error)) {
        MostrarErrorExportacion(error);
        return false;
    }
    return true;
}

// Runs the agency's Java program on the file entrada and waits for it. Success means that it ran
// and left no error report. With comprobar true the /V:S option is added; pdf may be null when the
// caller does not need the document's path.
bool TVMods::EjecutarModuloAEAT(bool comprobar, const QString &entrada, QString *pdf)
{
    const TEstadoComun &e = Comun();
    const QString errores = e.DirAEAT + QStringLiteral("ERRORES.TXT");
    const QString fichero = e.DirAEAT + QStringLiteral("mod") + CodigoModelo(Pagina) +
                            QLatin1Char('-') + EditEjercicio->text() + QStringLiteral(".pdf");
    // The path is handed over before the program runs, so it is set even when the method returns
    // false; the caller must look at the result before using it.
    if (pdf)
        *pdf = fichero;
    QStringList args = {QStringLiteral("-Xmx256m"),
                        QStringLiteral("-classpath"),
                        e.DirAEAT + QStringLiteral("mipf13pdf.jar"),
                        QStringLiteral("es.aeat.mipf.mi13.Mipfj"),
                        QStringLiteral("/E:") + entrada,
                        QStringLiteral("/R:") + errores,
                        QStringLiteral("/P:") + fichero};
    if (comprobar)
        args << QStringLiteral("/V:S");
    // A report left by an earlier run says nothing of this one.
    QFile::remove(errores);
    // The conditions are tested in this order so that nothing is launched without a valid Java or
    // a registered folder.
    if (!e.JavaValida || e.DirAEAT.isEmpty() || !EjecutarYEsperar(e.RutaJava, args)) {
        MostrarError(TextoModuloImposible);
        return false;
    }
    // The program tells of rejected data by leaving this file, so its mere presence is a failure,
    // and its contents are shown to the user.
    if (QFile::exists(errores)) {
        TVErrores v(this);
        v.MostrarErrores(errores);
        return false;
    }
    return true;
}

// Goes through record file, agency program, PDF and printer, and stops at the first step that
// fails. The steps show their own message, so false needs no further notice.
bool TVMods::Imprimir()
{
    if (Comun().DirAEAT.isEmpty()) {
        // No agency folder registered: the module cannot be there either.
        MostrarError(TextoModuloImposible);
        return false;
    }
    // The working file sits in the agency's folder and is named after the year alone, so a later
    // form of the same year overwrites it: 2024 gives RT2024.
    const QString entrada = Comun().DirAEAT + QStringLiteral("RT") + EditEjercicio->text();
    if (!GrabarFichero(entrada))
        return false;
    QString pdf;
    if (!EjecutarModuloAEAT(false, entrada, &pdf))
        return false;
    QFile f(pdf);
    QString error;
    if (!f.open(QIODevice::ReadOnly)) {
        MostrarError(QStringLiteral("No se puede leer el documento \"%1\" que ha creado el "
                                    "programa de la AEAT.")
                         .arg(pdf));
        return false;
    }
    const QByteArray documento = f.readAll();
    // Whatever the module left that is not a PDF is not sent to the printer.
    if (!documento.startsWith("%PDF-")) {
        MostrarError(QStringLiteral("El documento \"%1\" que ha creado el programa de la AEAT no "
                                    "es un PDF válido.")
                         .arg(pdf));
        return false;
    }
    // A count of zero or less means that nothing was printed; error then goes into the message,
    // where \r separates the lines.
    if (report::printPdf(documento, Impresora, windowTitle(), &error) <= 0) {
        MostrarError(QStringLiteral("No se ha podido imprimir el modelo:\r\r%1").arg(error));
        return false;
    }
    return true;
}

void TVMods::BtnImprimirClick()
{
    // Enter presses the default button without moving the focus. Taking it here makes the box
    // being edited lose it, so its handling on leaving is done before the figures are read.
    BtnImprimir->setFocus();
    if (!Imprimir())
        return;
    GuardarDatosEmpresa();
    // For these two forms printing is the end of the work. For the others the window stays open,
    // and closes only if the export that follows succeeds.
    if (Pagina == pm115 || Pagina == pm130) {
        accept();
        return;
    }
    // The export is started through a zero timer, so this handler returns before the other
    // button's click runs instead of nesting one inside the other.
    if (Confirmar(QStringLiteral("Los datos son válidos.\r¿Desea exportar el fichero para "
                                 "imprimirlo con la aplicación de la AEAT o para su presentación "
                                 "telemática?")))
        QTimer::singleShot(0, BtnExportar, &QPushButton::click);
}

// Asks for the destination and presentation data, writes the record there and has the agency's
// program check it. Cancelling the dialog returns false just as an error does, and the window
// stays open.
bool TVMods::Exportar()
{
    TVDatInt d(this);
    // A first name is taken as the sign of a natural person, so for 115, 130 and 303 this follows
    // EditNombre; for 111 and 340 it is false whatever the box holds.
    const bool fisica = !EditNombre->text().isEmpty() && Pagina != pm111 && Pagina != pm340;
    bool complementaria = false;
    if (Pagina == pm115)
        complementaria = Pago115.Comp->isChecked();
    else if (Pagina == pm130)
        complementaria = Pago130.Comp->isChecked();
    if (!d.Ejecutar(Pagina, ComboPeriodo->currentText(), fisica, complementaria,
                    EditEjercicio->text()))
        return false;
    if (!GrabarFichero(d.Ruta, d.Datos()))
        return false;
    // The program runs with comprobar true and without a pdf argument, since the file itself is
    // what is wanted here and no document is read back.
    return EjecutarModuloAEAT(true, d.Ruta);
}

void TVMods::BtnExportarClick()
{
    // Takes the focus for the same reason as BtnImprimirClick: when the click comes from the timer
    // or from code, no mouse has moved it.
    BtnExportar->setFocus();
    if (!Exportar())
        return;
    GuardarDatosEmpresa();
    // Closes on every page, but only after a good export; a failed one leaves the figures in place
    // to be corrected.
    accept();
}
