/*
 * Lists the batches with stock left that expire by a limit date, and offers the dialog that sets
 * that limit in days and the families. CrearListado copies the dialog's choices into a new TLCad,
 * whose PrepararDatos opens the tables and moves to the first row that qualifies. SiguienteFila
 * then copies the current row into the detail labels and moves on. Both rely on SaltarLotes, which
 * holds all the row tests, to leave the table on a row to print or at its end. The HTML form reads
 * the same label captions, so a row must be loaded before DetalleHTML is asked for it.
 */
#include "listings/cadlot.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// ---- The report ----

TLCad::TLCad()
{
    title = QStringLiteral("Caducidad de lotes");
    Moneda = moNinguna;
    // The header labels and the detail labels below repeat the same left edges and widths (26 and
    // 40 for the code), so a change to a column has to be made in both sets.
    QRLabel5 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 24, 5), QStringLiteral("Caducidad"));
    QRLabel6 = Etiqueta(ColumnHeaderBand1, QRectF(26, 0.5, 40, 5), QStringLiteral("Código"));
    QRLabel7 = Etiqueta(ColumnHeaderBand1, QRectF(68, 0.5, 30, 5), QStringLiteral("Lote"));
    QRLabel8 =
        Etiqueta(ColumnHeaderBand1, QRectF(100, 0.5, 30, 5), QStringLiteral("Existencias"), 1);
    for (TQRLabel *l : {QRLabel5, QRLabel6, QRLabel7, QRLabel8})
        l->Font.setBold(true);
    QRLabel1 = Etiqueta(DetailBand1, QRectF(0, 0.5, 24, 4.5));
    QRLabel2 = Etiqueta(DetailBand1, QRectF(26, 0.5, 40, 4.5));
    QRLabel3 = Etiqueta(DetailBand1, QRectF(68, 0.5, 30, 4.5));
    QRLabel4 = Etiqueta(DetailBand1, QRectF(100, 0.5, 30, 4.5), {}, 1);
    PageFooterBand1->enabled = false;
}

bool TLCad::PrepararDatos()
{
    lotes_ = &AbrirTabla(DirDatos, QStringLiteral("trazabil.dbf"), QStringLiteral("CADUCIDAD"));
    codigo_ = &lotes_->fieldByName(QStringLiteral("CODIGO"));
    lote_ = &lotes_->fieldByName(QStringLiteral("LOTE"));
    caducidad_ = &lotes_->fieldByName(QStringLiteral("CADUCIDAD"));
    stock_ = &lotes_->fieldByName(QStringLiteral("STOCK"));
    // Opened only when there is a family filter; a null articulos_ is how SaltarLotes knows that
    // it must not look at families.
    articulos_ = TodasFamilias ? nullptr
                               : &AbrirTabla(DirDatos, QStringLiteral("articulo.dbf"),
                                             QStringLiteral("CODIGO"));
    // The tag keeps the rows in expiry order, those without a date first: the rows past the
    // limit never need reading.
    lotes_->setRange({}, {FechaLimite});
    // Puts the first printable row under the cursor before SiguienteFila is called. Reaching the
    // end here means that no batch qualifies, and the result is false.
    SaltarLotes();
    return !lotes_->eof();
}

// Stays where it is if the current row already qualifies, so a caller that has used the row must
// call next() first.
void TLCad::SaltarLotes()
{
    const db::Field *familia =
        articulos_ ? &articulos_->fieldByName(QStringLiteral("FAMILIA")) : nullptr;
    for (; !lotes_->eof(); lotes_->next()) {
        if (lote_->asString().isEmpty() || stock_->isNull() || stock_->asFloat() <= 0)
            continue;
        // A row without a date passes; the comparison is made only with a real one.
        if (!caducidad_->isNull() && caducidad_->asDate() > FechaLimite)
            continue;
        if (articulos_) {
            // The lookup has to come before familia is read, because that field gives the value of
            // the article table's current record.
            if (!articulos_->findKey({codigo_->asString()}))
                continue;
            // Both sides must be folded the same way: CrearListado has already done it for the
            // chosen names, and here it is done for the article's.
            if (!FamiliasElegidas.contains(NormalizarBusqueda(familia->asString())))
                continue;
        }
        return;
    }
}

bool TLCad::SiguienteFila()
{
    // lotes_ is null until PrepararDatos has run.
    if (!lotes_ || lotes_->eof())
        return false;
    // A batch without a date shows an empty date, never the engine's zero date.
    QRLabel1->Caption = caducidad_->isNull() ? QString() : FechaATexto(caducidad_->asDate());
    QRLabel2->Caption = codigo_->asString();
    QRLabel3->Caption = lote_->asString();
    QRLabel4->Caption = FormatoCantidad(stock_->asFloat());
    // Only after the captions are filled, since the fields read whatever record is current.
    lotes_->next();
    SaltarLotes();
    return true;
}

bool TLCad::ListadoBeforePrint()
{
    if (!TListadoFilas::ListadoBeforePrint())
        return false;
    AsignarParametros(QStringLiteral("Lotes que caducan el ") +
                      Resaltado(FechaATexto(FechaLimite)) + QStringLiteral(" o antes"));
    return true;
}

QString TLCad::CabeceraHTML()
{
    // Leaves the TABLE element open for the rows that DetalleHTML returns.
    return QStringLiteral("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n") +
           FormatoHTML(
               QStringLiteral("<TR><TH>%s</TH><TH>%s</TH><TH>%s</TH><TH ID=d>%s</TH></TR>"),
               {QRLabel5->Caption, QRLabel6->Caption, QRLabel7->Caption, QRLabel8->Caption}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(4);
}

QString TLCad::DetalleHTML()
{
    // The first %s sits inside the opening TR tag, so what ClaseFila returns becomes an attribute
    // of the row and not text in a cell.
    return FormatoHTML(
        QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD><TD>%s</TD><TD ID=d>%s</TD></TR>"),
        {ClaseFila(), QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption});
}

// ---- The dialog ----

TVCadLot::TVCadLot(QWidget *parent) : TVDialogoListado(parent, QStringLiteral("Lín&eas resaltadas"))
{
    setWindowTitle(QStringLiteral("Caducidad de lotes"));
    BarraDeEstado1->setConversor(false);
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *fila = new QHBoxLayout;
    EditNum1 = new TEditNum(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    EditNum1->setEntero(true);
    EditNum1->setNegativo(false);
    EditNum1->setUnidades(QStringLiteral("días"));
    // Supplies arrows for the number in EditNum1, which holds the value the report uses. Making it
    // as wide as it is high leaves little more than the arrows in view.
    UpDown1 = new QSpinBox(Cuerpo);
    UpDown1->setRange(0, 365);
    UpDown1->setValue(30);
    UpDown1->setFixedWidth(UpDown1->sizeHint().height());
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto *etiqueta = new QLabel(QStringLiteral("&Lotes que caducan en"), Cuerpo);
    etiqueta->setBuddy(EditNum1);
    Label5 = new QLabel(Cuerpo);
    fila->addWidget(etiqueta);
    fila->addWidget(EditNum1);
    fila->addWidget(UpDown1);
    fila->addWidget(Label5);
    fila->addStretch(1);
    principal->addLayout(fila);

    RadioButton1 = new QRadioButton(QStringLiteral("&Todas las familias"), Cuerpo);
    RadioButton2 = new QRadioButton(QStringLiteral("&Sólo familias seleccionadas:"), Cuerpo);
    RadioButton1->setChecked(true);
    principal->addWidget(RadioButton1);
    principal->addWidget(RadioButton2);
    CheckListBox1 = new QListWidget(Cuerpo);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    principal->addWidget(CheckListBox1, 1);
    auto *enlaces = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("<a href=\"#\">todas</a>"), Cuerpo);
    Label4 = new QLabel(QStringLiteral("<a href=\"#\">ninguna</a>"), Cuerpo);
    for (QLabel *l : {Label3, Label4}) {
        l->setCursor(Qt::PointingHandCursor);
        enlaces->addWidget(l);
    }
    enlaces->addStretch(1);
    principal->addLayout(enlaces);
    principal->addWidget(CheckLineas);

    EditNum1->setValor(30);
    connect(EditNum1, &QLineEdit::textChanged, this, &TVCadLot::EditNum1Change);
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int dias) {
        // Ends the round trip between the two controls. An arrow click to 31 writes 31 in the
        // edit, whose handler finds the spin box already at 31 and changes nothing.
        if (qint64(EditNum1->Valor()) != dias)
            EditNum1->setValor(dias);
    });
    // The two radio buttons exclude each other, so the toggling of the first one reports both
    // choices.
    connect(RadioButton1, &QRadioButton::toggled, this, &TVCadLot::RadioButtonClick);
    connect(Label3, &QLabel::linkActivated, this, &TVCadLot::Label3Click);
    connect(Label4, &QLabel::linkActivated, this, &TVCadLot::Label4Click);
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TVCadLot::Valida);
    FijarTamanoDiseno(QSize(380, 330));
    // The value and the checked button were set before the connections existed, so the date text,
    // the enabled state and the validation are brought into line by hand.
    EditNum1Change();
    RadioButtonClick();
}

QDate TVCadLot::FechaLimite() const { return Hoy().addDays(qint64(EditNum1->Valor())); }

void TVCadLot::EditNum1Change()
{
    Label5->setText(QStringLiteral("(El %1 o antes)").arg(FechaATexto(FechaLimite())));
    // The clamp limits the arrows, not the limit date: typing 400 leaves the spin box at 365 while
    // FechaLimite still adds 400 days. Without the blocker, valueChanged would write 365 over what
    // was typed.
    const int dias = int(qBound(qint64(0), qint64(EditNum1->Valor()), qint64(365)));
    if (UpDown1->value() != dias) {
        const QSignalBlocker bloqueo(UpDown1);
        UpDown1->setValue(dias);
    }
}

void TVCadLot::AlMostrar()
{
    QStringList actuales;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        actuales << CheckListBox1->item(i)->text();
    // The list is rebuilt only if the families have changed, so the user's ticks survive closing
    // and showing the dialog again. A rebuilt list starts with everything ticked.
    if (actuales != ListaFamilias) {
        const QSignalBlocker bloqueo(CheckListBox1);
        CheckListBox1->clear();
        for (const QString &f : ListaFamilias) {
            // Passing the list as parent adds the item to it and makes the list its owner.
            auto *item = new QListWidgetItem(f, CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    // With no families to choose from, the filter is switched off and the report goes back to
    // covering all of them.
    if (ListaFamilias.isEmpty()) {
        RadioButton2->setEnabled(false);
        RadioButton1->setChecked(true);
    } else {
        RadioButton2->setEnabled(true);
    }
    RadioButtonClick();
    EditNum1Change();
    EditNum1->setFocus();
}

void TVCadLot::RadioButtonClick()
{
    const bool elegir = RadioButton2->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(CheckListBox1), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(Label4)})
        w->setEnabled(elegir);
    Valida();
}

void TVCadLot::Label3Click()
{
    {
        // Holds back itemChanged, which would run Valida once per item; the block ends before the
        // single call below. Label4Click works the same way.
        const QSignalBlocker bloqueo(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
    Valida();
}

void TVCadLot::Label4Click()
{
    {
        const QSignalBlocker bloqueo(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i)
            CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    }
    Valida();
}

// In family mode at least one tick is needed: with an empty filter SaltarLotes would reject every
// batch.
bool TVCadLot::Completo() const
{
    if (RadioButton1->isChecked())
        return true;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

std::unique_ptr<TListado> TVCadLot::CrearListado()
{
    // The report gets copies of the choices and does not look at the dialog again, so later
    // changes in the controls do not alter it. The caller owns it.
    auto l = std::make_unique<TLCad>();
    l->FechaLimite = FechaLimite();
    l->TodasFamilias = RadioButton1->isChecked();
    if (!l->TodasFamilias)
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (CheckListBox1->item(i)->checkState() == Qt::Checked)
                l->FamiliasElegidas << NormalizarBusqueda(CheckListBox1->item(i)->text());
    l->LineasResaltadas = CheckLineas->isChecked();
    return l;
}

void RegistrarCaducidadLotes()
{
    RegistrarDialogo(QStringLiteral("CadLot1"),
                     [](QWidget *propietario) { return new TVCadLot(propietario); });
}
