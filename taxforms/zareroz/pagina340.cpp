// The page of form 340 of the quarterly forms' window: the books to include, the headings whose
// invoices without VAT count, the substitutive declaration, the writing of the file and its
// summary.
#include "core/basico.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "taxforms/common/comun.h"
#include "taxforms/zareroz/controles.h"
#include "taxforms/zareroz/vmods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the notice shown on ticking the box and by the question asked before writing.
const QString TextoBienesFueraDePeriodo =
    QStringLiteral("Los bienes de inversión sólo pueden presentarse antes del último período en "
                   "caso de cese de la actividad.");

// The period items whose records may carry the capital goods: "4T" and "12".
bool UltimoPeriodo(int item) { return item == 3 || item == 15; }

} // namespace

// Builds the page's controls and connections; captions of the headings, period and company data
// come later from Preparar340, which needs these widgets to exist.
QWidget *TVMods::CrearPagina340()
{
    auto *p = new QWidget(this);
    p->setObjectName(QStringLiteral("Pagina340"));
    auto *caja = new QVBoxLayout(p);
    auto *libros = new QGroupBox(QStringLiteral("Libros registro"), p);
    auto *gl = new QGridLayout(libros);
    // Takes the member pointer by reference so that the box it creates is stored there, and places
    // it in the given cell of the grid.
    auto caja340 = [&](QCheckBox *&c, const char *nombre, const QString &texto, int f, int col) {
        c = new QCheckBox(texto, libros);
        c->setObjectName(QString::fromLatin1(nombre));
        gl->addWidget(c, f, col);
    };
    caja340(CheckFacEmi, "CheckFacEmi", QStringLiteral("&Facturas emitidas"), 0, 0);
    caja340(CheckFactRec, "CheckFactRec", QStringLiteral("Fa&cturas recibidas"), 1, 0);
    caja340(CheckTiques, "CheckTiques", QStringLiteral("&Tiques"), 0, 1);
    caja340(CheckBienes, "CheckBienes", QStringLiteral("&Bienes de inversión"), 1, 1);
    caja->addWidget(libros);
    // Issued and received invoices are compulsory: both boxes start ticked and a click puts the
    // tick back.
    for (QCheckBox *c : {CheckFacEmi, CheckFactRec}) {
        c->setChecked(true);
        connect(c, &QCheckBox::clicked, this, [this, c] { CheckFacEmiClick(c); });
    }
    // Connected to clicked, which a tick set by code does not emit, so MarcarBienes340 can change
    // the box without bringing up the notice.
    connect(CheckBienes, &QCheckBox::clicked, this, &TVMods::CheckBienesClick);

    auto *epigrafes =
        new QGroupBox(QStringLiteral("Epígrafes que pueden tener facturas sin IVA / IGIC"), p);
    auto *ge = new QGridLayout(epigrafes);
    // Ten boxes in two columns of five: number 7 goes to row 2 of the second column. The array
    // index is the heading number that Datos340 passes on.
    for (int n = 0; n < 10; ++n) {
        Epi[n] = new QCheckBox(epigrafes);
        Epi[n]->setObjectName(QStringLiteral("epi%1").arg(n));
        ge->addWidget(Epi[n], n % 5, n / 5);
    }
    caja->addWidget(epigrafes);

    auto *sust = new QHBoxLayout;
    CheckSust340 = new QCheckBox(QStringLiteral("Declaración &sustitutiva"), p);
    CheckSust340->setObjectName(QStringLiteral("CheckSust340"));
    // The limit of 13 matches the 13 characters of this field in the record.
    EditSust340 = Texto(p, QStringLiteral("EditSust340"), 13);
    Filtrar(EditSust340, QStringLiteral("[0-9]*"));
    LabelSust340 = new QLabel(QStringLiteral("Nº"), p);
    LabelSust340->setObjectName(QStringLiteral("LabelSust340"));
    LabelSust340->setBuddy(EditSust340);
    sust->addWidget(CheckSust340);
    sust->addWidget(LabelSust340);
    sust->addWidget(EditSust340);
    sust->addStretch();
    caja->addLayout(sust);
    caja->addStretch();
    connect(CheckSust340, &QCheckBox::toggled, this, &TVMods::CheckSust340Click);
    // The toggled signal comes just with a change, so the first state of the number box has to be
    // set by hand.
    CheckSust340Click();
    return p;
}

// Readies the page for one company and activity, resetting the period and the heading boxes.
void TVMods::Preparar340(const QString &raiz, const QString &empresa, int actividad,
                         const QStringList &epigrafes, int sueldos, int seguridadSocial, bool igic,
                         const QString &impresora)
{
    int ano = 0, periodo = 0;
    PeriodoPorDefecto340(Hoy(), &ano, &periodo);
    PrepararPagina(pm340, QStringLiteral("Presentación del modelo 340"), false, true, ano, periodo);
    // raiz is joined to the company name as it is, so it must bring its own trailing separator.
    Carpeta340 = raiz + empresa + QLatin1Char('/');
    // The number becomes part of the table names, so it is kept within 1 to 3.
    Actividad340 = QString::number(qBound(1, actividad, 3));
    Igic340 = igic;
    Impresora = impresora;
    CargarDatosEmpresa(raiz, empresa, nullptr);
    for (int n = 0; n < 10; ++n) {
        // The shortcut digits run 1 to 9 and then 0 for the tenth heading. A list with fewer than
        // ten names leaves the remaining captions without a name, since value() returns an empty
        // string there.
        Epi[n]->setText(QStringLiteral("&%1. %2").arg((n + 1) % 10).arg(epigrafes.value(n)));
        Epi[n]->setChecked(false);
        // A heading not found (10) disables none of the boxes.
        Epi[n]->setEnabled(n != sueldos && n != seguridadSocial);
    }
    // This page writes a file, so printing is hidden and exporting becomes the default button.
    BtnImprimir->hide();
    BtnImprimir->setDefault(false);
    BtnExportar->setDefault(true);
    // The unique connection stops a second preparation of the page from adding a duplicate
    // handler.
    connect(ComboPeriodo, &QComboBox::currentIndexChanged, this, &TVMods::MarcarBienes340,
            Qt::UniqueConnection);
    // The period was chosen before the signal was connected, so the box is matched to it
    // explicitly.
    MarcarBienes340();
}

// Runs on every change of period and overwrites the user's own tick: moving from "4T" to "1T"
// clears it, and moving to "12" sets it.
void TVMods::MarcarBienes340()
{
    CheckBienes->setChecked(UltimoPeriodo(ComboPeriodo->currentIndex()));
}

// Undoes the click. The box is a parameter so that one handler serves both compulsory books;
// setting the tick does not emit clicked, so the handler does not call itself.
void TVMods::CheckFacEmiClick(QCheckBox *caja) { caja->setChecked(true); }

// This is a notice and the tick stays, because ceasing activity is a valid reason; Grabar340 asks
// again before writing.
void TVMods::CheckBienesClick()
{
    if (CheckBienes->isChecked() && !UltimoPeriodo(ComboPeriodo->currentIndex()))
        MostrarInformacion(TextoBienesFueraDePeriodo);
}

// Hiding keeps whatever was typed. Datos340 still passes it on, but Escribir340 ignores it unless
// the box is ticked.
void TVMods::CheckSust340Click()
{
    LabelSust340->setVisible(CheckSust340->isChecked());
    EditSust340->setVisible(CheckSust340->isChecked());
}

// Gathers the run's data from three places: what Preparar340 stored, the boxes of the window, and
// the contact details from the argument.
TDatos340 TVMods::Datos340(const TDatosInternet &i) const
{
    TDatos340 d;
    d.Carpeta = Carpeta340;
    d.Actividad = Actividad340;
    d.Igic = Igic340;
    d.Cif = EditCIF->text();
    d.Apellidos = EditApellidos->text();
    d.Nombre = EditNombre->text();
    d.Ano = int(TextoAEntero(EditEjercicio->text()));
    // A list with no selection has index -1, which is taken as the first quarter.
    d.Periodo = qMax(0, ComboPeriodo->currentIndex());
    d.Tiques = CheckTiques->isChecked();
    d.Bienes = CheckBienes->isChecked();
    // Preparar340 leaves the headings of wages and social security unticked and disabled, so they
    // arrive here as false.
    for (int n = 0; n < 10; ++n)
        d.Epigrafes[size_t(n)] = Epi[n]->isChecked();
    d.Sustitutiva = CheckSust340->isChecked();
    d.NumeroSustituida = EditSust340->text();
    d.Contacto = i.Contacto;
    d.Telefono = i.Telefono;
    return d;
}

// Asks, builds, writes and then shows the summary. False means that the user declined, which shows
// no error, or that building or writing failed, which does.
bool TVMods::Grabar340(const QString &ruta, const TDatosInternet &i)
{
    if (CheckBienes->isChecked() && !UltimoPeriodo(ComboPeriodo->currentIndex()) &&
        !Confirmar(TextoBienesFueraDePeriodo + QStringLiteral("\r¿Está seguro de querer "
                                                              "continuar?")))
        return false;
    QByteArray bytes;
    TResumen340 resumen;
    QString error;
    // The file is written after all the records have been built, since the second call does not
    // run if the first fails. Both report through the same text.
    if (!Escribir340(Datos340(i), &bytes, &resumen, &error) ||
        !GrabarFicheroAEAT(ruta, bytes, &error)) {
        MostrarErrorExportacion(error);
        return false;
    }
    MostrarResumen340(resumen);
    return true;
}

// The dialog lives on the stack and exec() blocks until it is closed, so the reference to the
// summary need not last longer.
void TVMods::MostrarResumen340(const TResumen340 &r)
{
    TRes340 v(r, this);
    v.exec();
}

// Lays out a grid with the column heads in row 0, the four books in rows 1-4, the total in row 5
// and the regularisation in row 6. The amounts arrive in cents and are divided by 100 for display.
TRes340::TRes340(const TResumen340 &r, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Res340"));
    setWindowTitle(QStringLiteral("Resumen de la información incluida en el fichero"));
    auto *caja = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    const QStringList columnas = {QStringLiteral("Nº Reg"), QStringLiteral("Base"),
                                  QStringLiteral("Cuota"), QStringLiteral("Total")};
    for (int c = 0; c < 4; ++c) {
        auto *l = new QLabel(columnas[c], this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, 0, c + 1);
    }
    // Adds one row and names its four labels by prefix and suffix: "LB2" is the base of received
    // invoices and "LTT" the grand total. The last column is worked out here as base plus quota,
    // not stored in the summary.
    auto fila = [&](int f, const QString &titulo, const QString &sufijo, qint64 n, qint64 base,
                    qint64 cuota) {
        g->addWidget(new QLabel(titulo, this), f, 0);
        const QString textos[] = {FormatoCantidad(double(n)),
                                  FormatoNumero(moEuros, double(base) / 100),
                                  FormatoNumero(moEuros, double(cuota) / 100),
                                  FormatoNumero(moEuros, double(base + cuota) / 100)};
        static const char *prefijos[] = {"LN", "LB", "LC", "LT"};
        for (int c = 0; c < 4; ++c) {
            auto *l = new QLabel(textos[c], this);
            l->setObjectName(QString::fromLatin1(prefijos[c]) + sufijo);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->addWidget(l, f, c + 1);
        }
    };
    const QString libros[] = {QStringLiteral("Facturas emitidas"),
                              QStringLiteral("Facturas recibidas"), QStringLiteral("Tiques"),
                              QStringLiteral("Bienes de inversión")};
    // The captions must follow the order of TLibro340, because the same index picks the counters;
    // row and suffix are one higher, since row 0 holds the heads.
    for (int b = 0; b < 4; ++b)
        fila(b + 1, libros[b], QString::number(b + 1), r.Registros[size_t(b)], r.Bases[size_t(b)],
             r.Cuotas[size_t(b)]);
    fila(5, QStringLiteral("TOTAL"), QStringLiteral("T"), r.TotalRegistros(), r.TotalBase(),
         r.TotalCuota());
    g->addWidget(new QLabel(QStringLiteral("Amortización"), this), 6, 0);
    auto *amor = new QLabel(FormatoNumero(moEuros, double(r.Regularizacion) / 100), this);
    amor->setObjectName(QStringLiteral("LAmor"));
    amor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stands under the base column but below the total, which does not include it.
    g->addWidget(amor, 6, 2);
    caja->addLayout(g);
    auto *botones = new QDialogButtonBox(this);
    QPushButton *aceptar =
        botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("Aceptar"));
    aceptar->setDefault(true);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    caja->addWidget(botones);
}
