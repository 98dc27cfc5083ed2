/*
 * Builds two modal dialogs over one bank account table, and the table model that feeds the
 * statement's grid. In both, a change of date or currency leads to a check of the input, which
 * creates a calculation object and starts a TPasos; that calls Paso, which advances the
 * calculation and returns false once it is finished. Each dialog remembers which date or period
 * its finished figures belong to, and an invalid QDate there means that nothing finished is on
 * screen. FijarCuenta must supply an account before any calculation can start.
 */
#include "treasury/vsaldos.h"

#include "core/barraestado.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "frame/qn.h"
#include "treasury/lextractos.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The minimum width is measured on a long sample amount, so the layout does not move as figures of
// different lengths replace one another.
QLabel *Importe(QWidget *padre)
{
    auto *l = new QLabel(padre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("999.999.999,99 Euros")));
    return l;
}

QWidget *PropietarioDialogos() { return TVQN::VQN(); }

} // namespace

// The statement's rows as the grid shows them: one empty row while there is none.
class TModeloExtracto : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Vaciar()
    {
        beginResetModel();
        lineas_.clear();
        endResetModel();
    }
    // Takes the whole list so far, not just the new rows, and relies on the rows already held
    // being unchanged at its start. A list that has not grown leaves the grid alone.
    void Anadir(const QList<TLineaExtracto> &todas, TMoneda moneda)
    {
        moneda_ = moneda;
        if (todas.size() <= lineas_.size())
            return;
        const int desde = int(lineas_.size());
        // With no lines the model still reports one empty row. Announcing an insertion would count
        // that row as well as the new ones, so the first batch resets the model instead.
        if (desde == 0) {
            beginResetModel();
            lineas_ = todas;
            endResetModel();
            return;
        }
        // Going from 20 lines to 35 announces rows 20 to 34, and the view keeps its scroll
        // position and selection, which a reset would lose.
        beginInsertRows({}, desde, int(todas.size()) - 1);
        lineas_ = todas;
        endInsertRows();
    }
    int rowCount(const QModelIndex &padre = {}) const override
    {
        return padre.isValid() ? 0 : std::max(1, int(lineas_.size()));
    }
    int columnCount(const QModelIndex &padre = {}) const override
    {
        return padre.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex &i, int rol) const override
    {
        if (rol == Qt::TextAlignmentRole && i.column() >= 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // This also covers the empty row: with no lines, row 0 is not below the size of 0, so its
        // cells stay blank and lineas_ is not indexed.
        if (rol != Qt::DisplayRole || i.row() >= lineas_.size())
            return {};
        const TLineaExtracto &l = lineas_[i.row()];
        switch (i.column()) {
        case 0:
            return FechaATexto(l.fecha);
        case 1:
            return l.concepto;
        case 2:
            // The sign chooses the column and is not printed: -12.50 appears as 12.50 under
            // "Cargo", while a positive amount or zero goes under "Abono".
            return l.importe < 0 ? FormatoNumero(moneda_, -l.importe) : QString();
        case 3:
            return l.importe >= 0 ? FormatoNumero(moneda_, l.importe) : QString();
        default:
            return FormatoNumero(moneda_, l.saldo);
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int rol) const override
    {
        static const char *titulos[] = {"Fecha", "Concepto", "Cargo", "Abono", "Saldo"};
        if (o == Qt::Horizontal && rol == Qt::DisplayRole && s >= 0 && s < 5)
            return QString::fromLatin1(titulos[s]);
        return QAbstractTableModel::headerData(s, o, rol);
    }
    // The real number of lines, 0 when rowCount reports 1 for the empty row.
    int Filas() const { return int(lineas_.size()); }

private:
    QList<TLineaExtracto> lineas_;
    TMoneda moneda_ = moEuros;
};

// ---- TVSaldo ----

TVSaldo::TVSaldo(QWidget *parent) : TVDialogo0(parent)
{
    setObjectName(QStringLiteral("VSaldo"));
    setProperty("HelpContext", 553);
    pasos_ = new TPasos([this] { return Paso(); }, this);
    // A failed step drops the calculation and forgets the date shown, so entering the same date
    // again is not taken as already answered.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        calculo_.reset();
        LabelSaldo->clear();
        ultima_ = QDate();
        MostrarFallo(fallo);
    };
    auto *l = new QGridLayout(Panel1);
    auto *etFecha = new QLabel(QStringLiteral("&Fecha:"), Panel1);
    EditFecha = new QLineEdit(Panel1);
    etFecha->setBuddy(EditFecha);
    auto *rFecha = new TRFecha(Panel1);
    rFecha->setCampoEdit(EditFecha);
    LabelSaldo = Importe(Panel1);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), Panel1);
    cerrar->setDefault(true);
    auto *ayuda = new QPushButton(QStringLiteral("A&yuda"), Panel1);
    ayuda->setEnabled(false);
    l->addWidget(etFecha, 0, 0);
    l->addWidget(EditFecha, 0, 1);
    l->addWidget(rFecha, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("Saldo:"), Panel1), 1, 0);
    l->addWidget(LabelSaldo, 1, 1, 1, 2);
    l->addWidget(cerrar, 0, 3);
    l->addWidget(ayuda, 1, 3);
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    connect(EditFecha, &QLineEdit::textChanged, this, &TVSaldo::Calcular);
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, &TVSaldo::CambioMoneda);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    FijarTamanoDiseno(QSize(330, 110));
}

TVSaldo *TVSaldo::Instancia()
{
    // The QPointer becomes null if the owner destroys the dialog, and the next call then makes a
    // new one instead of returning a dangling pointer.
    static QPointer<TVSaldo> dialogo;
    if (!dialogo)
        dialogo = new TVSaldo(PropietarioDialogos());
    return dialogo;
}

void TVSaldo::FijarCuenta(const QString &fichero)
{
    if (fichero == fichero_)
        return;
    fichero_ = fichero;
    // Forgets the date because the balance belonged to another account. Nothing is computed here;
    // AlMostrar does that when the dialog is shown.
    ultima_ = QDate();
    setWindowTitle(QStringLiteral("Saldo en ") + NombreDeCuenta(fichero));
}

void TVSaldo::Mostrar(const QString &fichero)
{
    FijarCuenta(fichero);
    exec();
}

void TVSaldo::AlMostrar()
{
    // Going through CambioMoneda forces a new calculation at each showing, even with the same
    // account and date, so movements entered meanwhile are counted.
    CambioMoneda();
    EditFecha->setFocus();
}

void TVSaldo::CambioMoneda()
{
    ultima_ = QDate();
    Calcular();
}

void TVSaldo::Calcular()
{
    // The steps are stopped before the calculation is destroyed, so that none is left scheduled
    // for the old date.
    pasos_->Detener();
    calculo_.reset();
    const QString texto = NormalizarFecha(EditFecha->text(), false);
    if (texto.isEmpty()) {
        LabelSaldo->clear();
        ultima_ = QDate();
        return;
    }
    const QDate fecha = TextoAFecha(texto);
    if (fecha == ultima_ || fichero_.isEmpty())
        return;
    LabelSaldo->setText(QStringLiteral("Calculando..."));
    fecha_ = fecha;
    moneda_ = BarraDeEstado1->Euros() ? moEuros : moPesetas;
    try {
        // The constructor may throw; calculo_ then stays null from the reset above, and the steps
        // are not started.
        calculo_ = std::make_unique<TCalculoSaldo>(fichero_, fecha_, moneda_);
    } catch (...) {
        LabelSaldo->clear();
        MostrarFallo();
        return;
    }
    pasos_->Iniciar();
}

bool TVSaldo::Paso()
{
    if (!calculo_)
        return false;
    if (calculo_->Paso())
        return true;
    // The balance is read before the reset destroys the object holding it, and the date is
    // recorded once its figure is complete.
    LabelSaldo->setText(FormatoImporte(moneda_, calculo_->Saldo()));
    ultima_ = fecha_;
    calculo_.reset();
    return false;
}

bool TVSaldo::Calculando() const { return calculo_ != nullptr; }

void TVSaldo::Completar()
{
    if (calculo_)
        pasos_->Completar();
}

// ---- TVExtracto ----

TVExtracto::TVExtracto(QWidget *parent) : TVDialogo2(parent)
{
    setObjectName(QStringLiteral("VExtracto"));
    setProperty("HelpContext", 555);
    pasos_ = new TPasos([this] { return Paso(); }, this);
    // Forgetting the period lets the same dates start a new run after a failure, since Validar
    // skips a period that it believes is shown.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        calculo_.reset();
        desdeMostrado_ = hastaMostrado_ = QDate();
        MostrarFallo(fallo);
    };
    auto *cuerpo = new QVBoxLayout(Cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    auto *arriba = new QHBoxLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *gp = new QGridLayout(periodo);
    auto *etInicial = new QLabel(QStringLiteral("Fecha i&nicial:"), periodo);
    EditInicial = new QLineEdit(periodo);
    etInicial->setBuddy(EditInicial);
    auto *rInicial = new TRFecha(periodo);
    rInicial->setCampoEdit(EditInicial);
    auto *etFinal = new QLabel(QStringLiteral("Fecha &final:"), periodo);
    EditFinal = new QLineEdit(periodo);
    etFinal->setBuddy(EditFinal);
    auto *rFinal = new TRFecha(periodo);
    rFinal->setCampoEdit(EditFinal);
    gp->addWidget(etInicial, 0, 0);
    gp->addWidget(EditInicial, 0, 1);
    gp->addWidget(rInicial, 0, 2);
    gp->addWidget(etFinal, 0, 3);
    gp->addWidget(EditFinal, 0, 4);
    gp->addWidget(rFinal, 0, 5);
    CheckResaltar = new QCheckBox(QStringLiteral("&Lineas resaltadas"), Cuerpo);
    arriba->addWidget(periodo, 1);
    arriba->addWidget(CheckResaltar);
    cuerpo->addLayout(arriba);

    Modelo = new TModeloExtracto(this);
    Rejilla = new QTableView(Cuerpo);
    Rejilla->setModel(Modelo);
    Rejilla->verticalHeader()->hide();
    Rejilla->verticalHeader()->setDefaultSectionSize(Rejilla->fontMetrics().height() + 4);
    Rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int anchos[] = {65, 236, 76, 74, 77};
    for (int c = 0; c < 5; ++c)
        Rejilla->setColumnWidth(c, anchos[c]);
    // The concept column takes the spare width, so its 236 in the list above gives way to the
    // stretching while the other four keep theirs.
    Rejilla->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    cuerpo->addWidget(Rejilla, 1);

    auto *abajo = new QGridLayout;
    LabelAnterior = Importe(Cuerpo);
    LabelFinal = Importe(Cuerpo);
    BtnAgilizar = new QPushButton(QStringLiteral("Agili&zar"), Cuerpo);
    abajo->addWidget(BtnAgilizar, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    abajo->setColumnStretch(1, 1);
    abajo->addWidget(new QLabel(QStringLiteral("Saldo anterior..."), Cuerpo), 0, 2);
    abajo->addWidget(LabelAnterior, 0, 3);
    abajo->addWidget(new QLabel(QStringLiteral("Saldo final..."), Cuerpo), 1, 2);
    abajo->addWidget(LabelFinal, 1, 3);
    cuerpo->addLayout(abajo);

    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    connect(EditInicial, &QLineEdit::textChanged, this, &TVExtracto::Validar);
    connect(EditFinal, &QLineEdit::textChanged, this, &TVExtracto::Validar);
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, &TVExtracto::CambioMoneda);
    connect(BtnAgilizar, &QPushButton::clicked, this, &TVExtracto::Agilizar);
    FijarTamanoDiseno(QSize(600, 420));
}

TVExtracto::~TVExtracto() = default;

TVExtracto *TVExtracto::Instancia()
{
    static QPointer<TVExtracto> dialogo;
    if (!dialogo)
        dialogo = new TVExtracto(PropietarioDialogos());
    return dialogo;
}

void TVExtracto::FijarCuenta(const QString &fichero)
{
    if (fichero == fichero_)
        return;
    fichero_ = fichero;
    desdeMostrado_ = hastaMostrado_ = QDate();
    setWindowTitle(QStringLiteral("Extracto de ") + NombreDeCuenta(fichero));
}

void TVExtracto::Mostrar(const QString &fichero, const QString &fechaInicial)
{
    // The account goes first because setText can fire Validar at once, which would otherwise start
    // a run on the previous account. Such a run is restarted anyway when AlMostrar calls
    // CambioMoneda.
    FijarCuenta(fichero);
    if (!fechaInicial.isEmpty())
        EditInicial->setText(fechaInicial);
    exec();
}

void TVExtracto::AlMostrar()
{
    CheckResaltar->setChecked(OpcionesDM.ResaltarLineas);
    CambioMoneda();
    EditInicial->setFocus();
}

void TVExtracto::done(int resultado)
{
    // Accepting and rejecting a QDialog both pass through done, so the choice is kept however the
    // dialog is closed, and AlMostrar reads it back next time.
    OpcionesDM.ResaltarLineas = CheckResaltar->isChecked();
    TVDialogo2::done(resultado);
}

void TVExtracto::CambioMoneda()
{
    // With the period forgotten, Validar cannot take its early exit, so a valid period is computed
    // again even if neither dates nor currency changed.
    desdeMostrado_ = hastaMostrado_ = QDate();
    Validar();
}

void TVExtracto::Validar()
{
    QDate desde, hasta;
    // A blank end takes its default, so two blanks cover the whole range. From 01/03/2024 to
    // 28/02/2024 both dates read well but the order fails, and the period is invalid.
    const bool valido =
        LeerFechaOpcional(desde, EditInicial->text(), QStringLiteral("01/01/1000")) &&
        LeerFechaOpcional(hasta, EditFinal->text(), QStringLiteral("31/12/9999")) && desde <= hasta;
    HabilitarBotones(valido);
    // An invalid period leaves the last figures on screen.
    if (!valido || fichero_.isEmpty())
        return;
    desde_ = desde;
    hasta_ = hasta;
    const TMoneda moneda = BarraDeEstado1->Euros() ? moEuros : moPesetas;
    if (desde_ == desdeMostrado_ && hasta_ == hastaMostrado_ && moneda == moneda_)
        return;
    // Stopping comes before the currency changes, since a step of the old run would format its
    // amounts with the new moneda_. The red zeros then mark balances still pending until Paso
    // writes the real ones in the normal colour.
    pasos_->Detener();
    moneda_ = moneda;
    anteriorMostrado_ = false;
    PonerSaldo(LabelAnterior, 0, true);
    PonerSaldo(LabelFinal, 0, true);
    Modelo->Vaciar();
    desdeMostrado_ = hastaMostrado_ = QDate();
    try {
        calculo_ = std::make_unique<TCalculoExtracto>(fichero_, desde_, hasta_, moneda_);
    } catch (...) {
        // The assignment replaces the old calculation only once the new one is built. If building
        // throws, the old one is still there and must be dropped, or Calculando would report a run
        // and Agilizar would resume it.
        calculo_.reset();
        MostrarFallo();
        return;
    }
    pasos_->Iniciar();
}

void TVExtracto::PonerSaldo(QLabel *l, double valor, bool rojo)
{
    l->setText(FormatoImporte(moneda_, valor));
    l->setStyleSheet(rojo ? QStringLiteral("color: red") : QString());
}

bool TVExtracto::Paso()
{
    if (!calculo_)
        return false;
    const bool mas = calculo_->Paso();
    // The previous balance can be ready before the lines are finished, so it is shown as soon as
    // it is known; the flag keeps later steps from writing it again.
    if (calculo_->AnteriorListo() && !anteriorMostrado_) {
        anteriorMostrado_ = true;
        PonerSaldo(LabelAnterior, calculo_->SaldoAnterior(), false);
    }
    // Runs before the test for more work, so the lines added by the last step also reach the grid.
    Modelo->Anadir(calculo_->Lineas(), moneda_);
    if (mas)
        return true;
    PonerSaldo(LabelFinal, calculo_->SaldoFinal(), false);
    // Recorded at the end, so a period interrupted halfway does not count as shown and is computed
    // again when it is asked for.
    desdeMostrado_ = desde_;
    hastaMostrado_ = hasta_;
    calculo_.reset();
    return false;
}

void TVExtracto::Agilizar()
{
    if (calculo_)
        pasos_->Completar();
}

bool TVExtracto::Calculando() const { return calculo_ != nullptr; }

std::unique_ptr<TListado> TVExtracto::CrearListado()
{
    // The dates are read again from the fields, with the same defaults as Validar. The report
    // receives the account and the period, not the grid's rows, so it does not depend on the run
    // on screen having finished.
    QDate desde, hasta;
    LeerFechaOpcional(desde, EditInicial->text(), QStringLiteral("01/01/1000"));
    LeerFechaOpcional(hasta, EditFinal->text(), QStringLiteral("31/12/9999"));
    return std::make_unique<TLExtracto>(fichero_, desde, hasta, CheckResaltar->isChecked(),
                                        BarraDeEstado1->Euros() ? moEuros : moPesetas);
}
