// The pages of forms 111, 115 and 130 of the quarterly forms' window: their boxes, the chains
// that recompute them on every change and the payment sections they share.
#include "core/reloj.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/zareroz/controles.h"
#include "taxforms/zareroz/vmods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A null companion leaves the label without a buddy, as page 130 needs for its computed rows. With
// a companion, the letter after & in the text moves the focus to that box. The label belongs to
// padre, which deletes it.
QLabel *Etiqueta(const QString &texto, QWidget *companero, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    if (companero)
        l->setBuddy(companero);
    return l;
}

// The pattern pads day and month with zeros, so 5 March 2024 gives 05/03/2024, ten characters.
QString Hoy10() { return Hoy().toString(QStringLiteral("dd/MM/yyyy")); }

// A figure placed by the caller as if typed and left: rounded to cents in a rounded box, so the
// box, its labels and the record hold the same cents.
void Poner(TDLLNum *e, double valor)
{
    // The rounding follows the box's own currency; a box whose Entero() is false receives the
    // value untouched.
    e->AsignarValor(e->Entero() ? RedondearImporte(e->Moneda(), valor) : valor);
}

} // namespace

// Builds the payment grid and leaves its widgets in s. The lambdas below hold s by reference, so
// it must live as long as the widgets do. The combos stay empty until the first PonerTipo. With
// complementaria false, Comp, Just and Deduc are not created; Datos111, Datos115 and Datos130 read
// them without a null test, so their pages must pass true.
QGridLayout *TVMods::CrearSeccionPago(QWidget *p, TSeccionPago &s, const QString &sufijo,
                                      bool complementaria)
{
    auto *g = new QGridLayout;
    s.Res = new QComboBox(p);
    s.Res->setObjectName(QStringLiteral("ComboRes") + sufijo);
    s.Pago = new QComboBox(p);
    s.Pago->setObjectName(QStringLiteral("ComboPago") + sufijo);
    s.CCC = CajaCuenta(p, QStringLiteral("EditCCC") + sufijo);
    s.LabelCCC = Etiqueta(QStringLiteral("Número de cuen&ta"), s.CCC, p);
    s.LabelCCC->setObjectName(QStringLiteral("LabelCCC") + sufijo);
    g->addWidget(Etiqueta(QStringLiteral("Resultado"), s.Res, p), 0, 0);
    g->addWidget(s.Res, 1, 0);
    g->addWidget(Etiqueta(QStringLiteral("Forma de pago"), s.Pago, p), 0, 1);
    g->addWidget(s.Pago, 1, 1);
    g->addWidget(s.LabelCCC, 0, 2);
    g->addWidget(s.CCC, 1, 2);
    // QComboBox::activated comes from the user's choice and not from setCurrentIndex, so PonerTipo
    // has to call ComboPagoClick itself after it changes the list.
    connect(s.Pago, &QComboBox::activated, this, [this, &s] { ComboPagoClick(s); });
    if (complementaria) {
        s.Comp = new QCheckBox(QStringLiteral("De&claración complementaria"), p);
        s.Comp->setObjectName(QStringLiteral("CheckComp") + sufijo);
        s.Just = Texto(p, QStringLiteral("EditJust") + sufijo, 13, false);
        Filtrar(s.Just, QStringLiteral("[0-9]*"));
        s.LabelJust = Etiqueta(QStringLiteral("Nº &Justificante"), s.Just, p);
        s.LabelJust->setObjectName(QStringLiteral("LabelJust") + sufijo);
        s.Deduc = Importe(p, QStringLiteral("EditDeduc") + sufijo, true);
        s.LabelDeduc = Etiqueta(QStringLiteral("A ded&ucir"), s.Deduc, p);
        s.LabelDeduc->setObjectName(QStringLiteral("LabelDeduc") + sufijo);
        g->addWidget(s.Comp, 2, 0);
        g->addWidget(s.LabelJust, 2, 1);
        g->addWidget(s.Just, 3, 1);
        g->addWidget(s.LabelDeduc, 2, 2);
        g->addWidget(s.Deduc, 3, 2);
        // They start hidden because the check box starts unticked; CheckCompClick shows and hides
        // the same four. The casts give the braced list a single element type, which the loop
        // needs.
        for (QWidget *w : {static_cast<QWidget *>(s.LabelJust), static_cast<QWidget *>(s.Just),
                           static_cast<QWidget *>(s.LabelDeduc), static_cast<QWidget *>(s.Deduc)})
            w->hide();
        // clicked is raised by the user and not by setChecked, so code that ticks the box must
        // also call CheckCompClick to keep the four widgets in step.
        connect(s.Comp, &QCheckBox::clicked, this, [this, &s] { CheckCompClick(s); });
    }
    return g;
}

void TVMods::ComboPagoClick(TSeccionPago &s)
{
    // The kind is tested first: for other kinds PonerTipo leaves the payment combo at -1, and that
    // index is then not passed to PagoConCuenta.
    const bool ver = TipoResultado == trIngresar && PagoConCuenta(s.Pago->currentIndex());
    s.CCC->setVisible(ver);
    s.LabelCCC->setVisible(ver);
}

void TVMods::CheckCompClick(TSeccionPago &s)
{
    const bool ver = s.Comp->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(s.LabelJust), static_cast<QWidget *>(s.Just),
                       static_cast<QWidget *>(s.LabelDeduc), static_cast<QWidget *>(s.Deduc)})
        w->setVisible(ver);
    // Hidden boxes are still read by the Datos methods, so unticking has to empty them: 50,00 left
    // in Deduc would still reach the calculation as Deducir, with nothing on screen to show it.
    if (!ver) {
        s.Just->clear();
        s.Deduc->AsignarValor(0); // recomputes the result
    }
}

void TVMods::PonerTipo(TSeccionPago &s, int tipo)
{
    // This runs after each recompute, so an unchanged kind must leave the combos alone: refilling
    // them would throw away the user's choice whenever an amount is edited.
    if (tipo == TipoResultado)
        return;
    // Stored before the combos are refilled because ComboPagoClick, called at the end, reads it to
    // decide on the account box.
    TipoResultado = tipo;
    s.Res->clear();
    s.Res->addItems(ListaResultadoRetencion(tipo));
    s.Res->setCurrentIndex(0);
    s.Pago->clear();
    s.Pago->addItems(ListaPagoRetencion(tipo));
    // Only a result to pay in has a payment to choose. Filling an empty combo selects its first
    // entry, so the other kinds need an explicit -1; the Datos methods turn it into 0.
    s.Pago->setCurrentIndex(tipo == trIngresar ? 0 : -1);
    s.Pago->setVisible(tipo == trIngresar);
    ComboPagoClick(s);
}

// ---- Form 111 ----

QWidget *TVMods::CrearPagina111()
{
    // Sections 1 to 4 give two rows each and section 5 gives one, so nine rows are stored in
    // Casillas110. Members with 110 in their names belong to this page of form 111.
    auto *p = new QWidget(this);
    auto *caja = new QVBoxLayout(p);
    static const char *const secciones[] = {
        " &1. Rendimientos del trabajo ",
        " &2. Rendimientos de actividades económicas ",
        " &3. Premios ",
        " &4. Ganancias patrimoniales derivadas de los aprovechamientos forestales ",
        "&5. Derechos de imagen",
    };
    for (int s = 0; s < 5; ++s) {
        auto *grupo = new QGroupBox(QString::fromUtf8(secciones[s]), p);
        auto *g = new QGridLayout(grupo);
        g->setContentsMargins(6, 2, 6, 2);
        g->setVerticalSpacing(1);
        g->addWidget(new QLabel(QStringLiteral("Nº Per."), grupo), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Percepciones"), grupo), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Retenciones"), grupo), 0, 3);
        const int filas = s == 4 ? 1 : 2;
        for (int k = 0; k < filas; ++k) {
            // Row number over the whole form: the second line of section 2 is 1 * 2 + 1 = 3 and
            // the single line of section 5 is 4 * 2 + 0 = 8. Preparar111 and Datos111 address the
            // boxes by this number, so adding a section or a line affects them too.
            const int f = s * 2 + k;
            if (filas == 2)
                g->addWidget(
                    new QLabel(k == 0 ? QStringLiteral("DINERARIOS") : QStringLiteral("EN ESPECIE"),
                               grupo),
                    k + 1, 0);
            for (int c = 0; c < 3; ++c) {
                const QString nombre =
                    QString::fromLatin1(NombresFila111[f]) + QString::number(c + 1);
                TDLLNum *e = c == 0 ? Cantidad(grupo, nombre) : Importe(grupo, nombre, true);
                Casillas110[f][c] = e;
                g->addWidget(e, k + 1, c + 1);
                // Only the withheld amounts start a recompute. The number of recipients and the
                // base are picked up when Datos111 next reads the boxes.
                if (c == 2)
                    connect(e, &QLineEdit::textChanged, this, &TVMods::Calc110Total);
            }
        }
        g->setColumnStretch(2, 1);
        g->setColumnStretch(3, 1);
        caja->addWidget(grupo);
    }
    auto *totales = new QGridLayout;
    Label110Total = Calculado(p, QStringLiteral("Label110Total"));
    LabelResultado110 = Calculado(p, QStringLiteral("LabelResultado110"));
    totales->addWidget(new QLabel(QStringLiteral("Total liquidación"), p), 0, 0);
    totales->addWidget(Label110Total, 0, 1);
    totales->addWidget(new QLabel(QStringLiteral("Resultado"), p), 0, 2);
    totales->addWidget(LabelResultado110, 0, 3);
    caja->addLayout(totales);
    caja->addLayout(CrearSeccionPago(p, Pago110, QStringLiteral("110"), true));
    // Deduc is created by CrearSeccionPago, so this connection has to follow that call.
    connect(Pago110.Deduc, &QLineEdit::textChanged, this, &TVMods::Calc110Resultado);
    caja->addStretch();
    return p;
}

// The order matters: PrepararPagina sets Pagina, the boxes are filled in silence, the company data
// come in, and one last calculation fills the labels and combos. Calc110Resultado returns at once
// unless Pagina is pm111, so the page has to be chosen first.
void TVMods::Preparar111(const QString &raiz, const QString &empresa, int ano, int trimestre,
                         int perceptoresTrabajo, double baseTrabajo, double retenidoTrabajo,
                         int perceptoresActividades, double baseActividades,
                         double retenidoActividades, const QString &impresora)
{
    // The period combo counts from 0, so quarter 1 goes in as index 0 and quarter 4 as index 3.
    PrepararPagina(pm111, QStringLiteral("Validación del modelo 111"), false, false, ano,
                   trimestre - 1);
    // Filling a box raises textChanged; the flag keeps those signals from computing a half-loaded
    // form. It must be false again before Calc110Total, which would otherwise return without
    // showing anything.
    calculando_ = true;
    Casillas110[0][0]->AsignarValorEntero(perceptoresTrabajo);
    Poner(Casillas110[0][1], baseTrabajo);
    Poner(Casillas110[0][2], retenidoTrabajo);
    // Row 2 is the first line of the second section, 1 * 2 + 0. The rows not named here keep what
    // they hold.
    Casillas110[2][0]->AsignarValorEntero(perceptoresActividades);
    Poner(Casillas110[2][1], baseActividades);
    Poner(Casillas110[2][2], retenidoActividades);
    calculando_ = false;
    Impresora = impresora;
    BtnImprimir->setToolTip(impresora);
    CargarDatosEmpresa(raiz, empresa, Pago110.CCC);
    // PonerTipo skips a kind equal to the current one. Putting 255 here makes the first
    // calculation fill this page's combos even if the form shown before ended with the same kind.
    TipoResultado = 255;
    Calc110Total();
}

// Both the calculation on screen and the record written by GrabarFichero start from this reading
// of the boxes, so a new box has to be added here to reach either of them.
TDatos111 TVMods::Datos111() const
{
    TDatos111 d;
    d.Cif = EditCIF->text();
    d.Apellidos = EditApellidos->text();
    d.Nombre = EditNombre->text();
    d.Ejercicio = EditEjercicio->text();
    d.Trimestre = qMax(0, ComboPeriodo->currentIndex());
    for (int f = 0; f < Filas111; ++f) {
        d.Perceptores[f] = Casillas110[f][0]->ValorEntero();
        d.Percepciones[f] = Casillas110[f][1]->Valor();
        d.Retenciones[f] = Casillas110[f][2]->Valor();
    }
    d.Deducir = Pago110.Deduc->Valor();
    d.Complementaria = Pago110.Comp->isChecked();
    d.Justificante = Pago110.Just->text();
    d.Pago = qMax(0, Pago110.Pago->currentIndex());
    // Underscores in the account box's text are taken out so that none reaches the record.
    d.Cuenta = Pago110.CCC->text().remove(QLatin1Char('_'));
    return d;
}

void TVMods::Calc110Total() { Calc110Resultado(); }

void TVMods::Calc110Resultado()
{
    // The page is tested as well as the flag because TipoResultado is shared: a signal from this
    // page's boxes while another form is showing would replace that form's kind of result.
    if (calculando_ || Pagina != pm111)
        return;
    const TTotales111 t = Calcular111(Datos111());
    Label110Total->setText(FormatoImporte(moEuros, t.Total));
    LabelResultado110->setText(FormatoImporte(moEuros, t.Resultado));
    PonerTipo(Pago110, t.Tipo);
}

// ---- Form 115 ----

QWidget *TVMods::CrearPagina115()
{
    // Same scheme as page 111 with one row of three boxes. RIC3 and the amount to deduct start a
    // recompute; RIC1 and RIC2 are read along with them by Datos115.
    auto *p = new QWidget(this);
    auto *caja = new QVBoxLayout(p);
    auto *grupo = new QGroupBox(QStringLiteral(" Retenciones e ingresos a cuenta "), p);
    auto *g = new QGridLayout(grupo);
    RIC1 = Cantidad(grupo, QStringLiteral("RIC1"));
    RIC2 = Importe(grupo, QStringLiteral("RIC2"), true);
    RIC3 = Importe(grupo, QStringLiteral("RIC3"), true);
    g->addWidget(Etiqueta(QStringLiteral("Nº de per&ceptores"), RIC1, grupo), 0, 0);
    g->addWidget(RIC1, 1, 0);
    g->addWidget(Etiqueta(QStringLiteral("&Base de las retenciones"), RIC2, grupo), 0, 1);
    g->addWidget(RIC2, 1, 1);
    g->addWidget(Etiqueta(QStringLiteral("&Retenciones"), RIC3, grupo), 0, 2);
    g->addWidget(RIC3, 1, 2);
    caja->addWidget(grupo);
    auto *r = new QHBoxLayout;
    LabelResultado115 = Calculado(p, QStringLiteral("LabelResultado115"));
    EditFecha115 = CajaFecha(p, QStringLiteral("EditFecha115"));
    r->addWidget(new QLabel(QStringLiteral("Resultado"), p));
    r->addWidget(LabelResultado115);
    r->addStretch();
    r->addWidget(Etiqueta(QStringLiteral("Fec&ha"), EditFecha115, p));
    r->addWidget(EditFecha115);
    caja->addLayout(r);
    caja->addLayout(CrearSeccionPago(p, Pago115, QStringLiteral("115"), true));
    caja->addStretch();
    connect(RIC3, &QLineEdit::textChanged, this, &TVMods::Calc115Resultado);
    connect(Pago115.Deduc, &QLineEdit::textChanged, this, &TVMods::Calc115Resultado);
    return p;
}

void TVMods::Preparar115(const QString &raiz, const QString &empresa, int ano, int periodo,
                         int perceptores, double base, double retenido, const QString &impresora)
{
    // The combo lists the months after the four quarters here, and periodo is used as its index as
    // it comes: 0 selects 1T, 3 selects 4T and 4 selects the first month.
    PrepararPagina(pm115, QStringLiteral("Impresión del modelo 115"), true, true, ano, periodo);
    calculando_ = true;
    RIC1->AsignarValorEntero(perceptores);
    Poner(RIC2, base);
    Poner(RIC3, retenido);
    EditFecha115->setText(Hoy10());
    calculando_ = false;
    Impresora = impresora;
    BtnImprimir->setToolTip(impresora);
    CargarDatosEmpresa(raiz, empresa, Pago115.CCC);
    TipoResultado = 255;
    Calc115Resultado();
}

TDatos115 TVMods::Datos115() const
{
    TDatos115 d;
    d.Delegacion = EditDelegacion->text();
    d.Cif = EditCIF->text();
    d.Apellidos = EditApellidos->text();
    d.Nombre = EditNombre->text();
    d.Ejercicio = EditEjercicio->text();
    // The period goes as text because this combo mixes quarters and months; the text tells them
    // apart without knowing the order of the list.
    d.Periodo = ComboPeriodo->currentText();
    d.Perceptores = RIC1->ValorEntero();
    d.Base = RIC2->Valor();
    d.Retenciones = RIC3->Valor();
    d.Deducir = Pago115.Deduc->Valor();
    d.Complementaria = Pago115.Comp->isChecked();
    d.Justificante = Pago115.Just->text();
    d.Pago = qMax(0, Pago115.Pago->currentIndex());
    d.Cuenta = Pago115.CCC->text().remove(QLatin1Char('_'));
    d.Fecha = EditFecha115->text();
    return d;
}

void TVMods::Calc115Resultado()
{
    if (calculando_ || Pagina != pm115)
        return;
    const TTotales115 t = Calcular115(Datos115());
    LabelResultado115->setText(FormatoImporte(moEuros, t.Resultado));
    PonerTipo(Pago115, t.Tipo);
}

// ---- Form 130 ----

QWidget *TVMods::CrearPagina130()
{
    auto *p = new QWidget(this);
    auto *caja = new QVBoxLayout(p);
    // Adds one row and returns its label, so that LabelPorc can be kept and reworded later.
    // qobject_cast gives null for a computed QLabel, and Etiqueta then sets no buddy. The parent
    // of w is used so that label and widget share the same group.
    auto fila = [&](QGridLayout *g, int f, const QString &texto, QWidget *w) {
        auto *l = Etiqueta(texto, qobject_cast<QLineEdit *>(w), w->parentWidget());
        g->addWidget(l, f, 0);
        g->addWidget(w, f, 1);
        return l;
    };
    auto *ae = new QGroupBox(QStringLiteral(" Actividades econónicas "), p);
    auto *g1 = new QGridLayout(ae);
    AEIng = Importe(ae, QStringLiteral("AEIng"), true);
    AEGas = Importe(ae, QStringLiteral("AEGas"), true);
    LabelAERend = Calculado(ae, QStringLiteral("LabelAERend"));
    LabelAE20 = Calculado(ae, QStringLiteral("LabelAE20"));
    AEPag = Importe(ae, QStringLiteral("AEPag"), true);
    AEReten = Importe(ae, QStringLiteral("AEReten"), true);
    LabelAETotal = Calculado(ae, QStringLiteral("LabelAETotal"));
    fila(g1, 0, QStringLiteral("Ing&resos computables"), AEIng);
    fila(g1, 1, QStringLiteral("&Gastos deducibles"), AEGas);
    fila(g1, 2, QStringLiteral("Rendimiento"), LabelAERend);
    fila(g1, 3, QStringLiteral("20% del rendimiento"), LabelAE20);
    fila(g1, 4, QStringLiteral("Pago&s fraccionados anteriores"), AEPag);
    fila(g1, 5, QStringLiteral("Reten&ciones"), AEReten);
    fila(g1, 6, QStringLiteral("Pago fraccionado"), LabelAETotal);
    auto *aa =
        new QGroupBox(QStringLiteral(" Act. agrícolas, ganaderas, forestales y pesqueras"), p);
    auto *g2 = new QGridLayout(aa);
    AAIng = Importe(aa, QStringLiteral("AAIng"), true);
    LabelAA2 = Calculado(aa, QStringLiteral("LabelAA2"));
    AARet = Importe(aa, QStringLiteral("AARet"), true);
    LabelAATotal = Calculado(aa, QStringLiteral("LabelAATotal"));
    fila(g2, 0, QStringLiteral("&Volumen de ingresos"), AAIng);
    // This text is a starting value; Preparar130 rewrites it with the percentage of the regime.
    LabelPorc = fila(g2, 1, QStringLiteral("2% de los ingresos"), LabelAA2);
    LabelPorc->setObjectName(QStringLiteral("LabelPorc"));
    fila(g2, 2, QStringLiteral("Re&tenciones"), AARet);
    fila(g2, 3, QStringLiteral("Pago fraccionado"), LabelAATotal);
    // The group beside this one has seven rows against four here. The empty fifth row takes the
    // spare height, so the others stay together at the top.
    g2->setRowStretch(4, 1);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(ae);
    arriba->addWidget(aa);
    caja->addLayout(arriba);
    auto *tl = new QGroupBox(QStringLiteral(" Total liquidación "), p);
    auto *g3 = new QGridLayout(tl);
    LabelTLSuma = Calculado(tl, QStringLiteral("LabelTLSuma"));
    TLMinoracion = Importe(tl, QStringLiteral("TLMinoracion"), true);
    TLMinoracion->setNegativo(false);
    LabelTLDiferencia = Calculado(tl, QStringLiteral("LabelTLDiferencia"));
    TLResNeg = Importe(tl, QStringLiteral("TLResNeg"), true);
    TLAdqViv = Importe(tl, QStringLiteral("TLAdqViv"), true);
    LabelTotal130 = Calculado(tl, QStringLiteral("LabelTotal130"));
    LabelResultado130 = Calculado(tl, QStringLiteral("LabelResultado130"));
    fila(g3, 0, QStringLiteral("Suma de pagos fraccionados del trimestre"), LabelTLSuma);
    fila(g3, 1, QStringLiteral("Minoración"), TLMinoracion);
    fila(g3, 2, QStringLiteral("Diferencia"), LabelTLDiferencia);
    fila(g3, 3, QStringLiteral("Res&ultados negativos de trimestres anteriores"), TLResNeg);
    fila(g3, 4, QStringLiteral("Por préstamos para vivienda &habitual"), TLAdqViv);
    fila(g3, 5, QStringLiteral("Total liquidación"), LabelTotal130);
    fila(g3, 6, QStringLiteral("Resultado"), LabelResultado130);
    caja->addWidget(tl);
    caja->addLayout(CrearSeccionPago(p, Pago130, QStringLiteral("130"), true));
    // The section's usual caption would claim Alt+U, which the label of TLResNeg already uses on
    // this page; the same letter twice makes the shortcut ambiguous.
    Pago130.LabelDeduc->setText(QStringLiteral("A deducir"));
    auto *abajo = new QHBoxLayout;
    EditFecha130 = CajaFecha(p, QStringLiteral("EditFecha130"));
    EditLocalidad130 = Texto(p, QStringLiteral("EditLocalidad130"), 16);
    Filtrar(EditLocalidad130, Clase(CaracteresNombre + CaracteresNombre.toLower()));
    abajo->addWidget(Etiqueta(QStringLiteral("&Fecha"), EditFecha130, p));
    abajo->addWidget(EditFecha130);
    abajo->addWidget(Etiqueta(QStringLiteral("Localidad"), EditLocalidad130, p));
    abajo->addWidget(EditLocalidad130);
    caja->addLayout(abajo);
    caja->addStretch();

    // A box that counts in the result has to be connected here, or the labels would stay behind
    // until some other box changes.
    connect(AEIng, &QLineEdit::textChanged, this, &TVMods::CalcAERend);
    connect(AEGas, &QLineEdit::textChanged, this, &TVMods::CalcAERend);
    connect(AEPag, &QLineEdit::textChanged, this, &TVMods::CalcAE);
    connect(AEReten, &QLineEdit::textChanged, this, &TVMods::CalcAE);
    connect(AAIng, &QLineEdit::textChanged, this, &TVMods::CalcAA2);
    connect(AARet, &QLineEdit::textChanged, this, &TVMods::CalcAA);
    connect(TLMinoracion, &QLineEdit::textChanged, this, &TVMods::TLMinoracionChange);
    connect(TLResNeg, &QLineEdit::textChanged, this, &TVMods::Calc130Total);
    connect(TLAdqViv, &QLineEdit::textChanged, this, &TVMods::Calc130Total);
    connect(Pago130.Deduc, &QLineEdit::textChanged, this, &TVMods::Calc130Resultado);
    // The kind of a negative result depends on the quarter: a fourth quarter cannot carry it.
    connect(ComboPeriodo, &QComboBox::currentIndexChanged, this, [this] {
        // ComboPeriodo is shared by the pages, hence the test. PrepararPagina refills it after
        // setting Pagina, so this already runs while form 130 is loading; the later reset of
        // TipoResultado to 255 makes the last pass rebuild the combos.
        if (Pagina == pm130)
            Calc130Resultado();
    });
    return p;
}

void TVMods::Preparar130(const QString &raiz, const QString &empresa, int ano, int trimestre,
                         int regimen, double ingresos, double gastos, double anteriores,
                         double retenciones, double negativos, double minoracion,
                         const QString &impresora)
{
    // trimestre goes in directly as the combo's index, counted from 0, without the subtraction
    // that Preparar111 makes.
    PrepararPagina(pm130, QStringLiteral("Impresión del modelo 130"), true, false, ano, trimestre);
    calculando_ = true;
    // Regime 0 loads the economic activities group. Any other value loads the farming group, which
    // has boxes for income and withholdings only.
    if (regimen == 0) {
        Poner(AEIng, ingresos);
        Poner(AEGas, gastos);
        Poner(AEPag, anteriores);
        Poner(AEReten, retenciones);
    } else {
        Poner(AAIng, ingresos);
        Poner(AARet, retenciones);
    }
    // Datos130 hands this to the calculation, so it must be set before CalcAERend. The label shows
    // the same figure: with 2, arg replaces %1 and leaves the next % alone, giving "2% de los
    // ingresos".
    Porcentaje130 = PorcentajeRegimen130(regimen);
    LabelPorc->setText(QStringLiteral("%1% de los ingresos").arg(Porcentaje130));
    Poner(TLMinoracion, minoracion);
    Poner(TLResNeg, negativos);
    EditFecha130->setText(Hoy10());
    calculando_ = false;
    Impresora = impresora;
    BtnImprimir->setToolTip(impresora);
    CargarDatosEmpresa(raiz, empresa, Pago130.CCC);
    TipoResultado = 255;
    CalcAERend();
}

TDatos130 TVMods::Datos130() const
{
    TDatos130 d;
    d.Delegacion = EditDelegacion->text();
    d.Cif = EditCIF->text();
    d.Apellidos = EditApellidos->text();
    d.Nombre = EditNombre->text();
    d.Ejercicio = EditEjercicio->text();
    // PrepararPagina empties the combo while Pagina is already pm130, and that signal leads here
    // with index -1. It counts as 0, the first quarter, until the list is filled again.
    d.Trimestre = qMax(0, ComboPeriodo->currentIndex());
    d.Porcentaje = Porcentaje130;
    d.AEIng = AEIng->Valor();
    d.AEGas = AEGas->Valor();
    d.AEPag = AEPag->Valor();
    d.AEReten = AEReten->Valor();
    d.AAIng = AAIng->Valor();
    d.AARet = AARet->Valor();
    d.TLMinoracion = TLMinoracion->Valor();
    d.TLResNeg = TLResNeg->Valor();
    d.TLAdqViv = TLAdqViv->Valor();
    d.Deducir = Pago130.Deduc->Valor();
    d.Complementaria = Pago130.Comp->isChecked();
    d.Justificante = Pago130.Just->text();
    d.Pago = qMax(0, Pago130.Pago->currentIndex());
    d.Cuenta = Pago130.CCC->text().remove(QLatin1Char('_'));
    d.Localidad = EditLocalidad130->text();
    d.Fecha = EditFecha130->text();
    return d;
}

// Every step shows the whole chain from the boxes: each label is the two-decimal figure that
// the step before it shows.
void TVMods::CalcAERend() { Mostrar130(); }
void TVMods::CalcAE() { Mostrar130(); }
void TVMods::CalcAA2() { Mostrar130(); }
void TVMods::CalcAA() { Mostrar130(); }
void TVMods::TLMinoracionChange() { Mostrar130(); }
void TVMods::Calc130Total() { Mostrar130(); }
void TVMods::Calc130Resultado() { Mostrar130(); }

// Reads the boxes once and writes the labels from that single result, so they cannot show figures
// of two different moments. It changes labels and the payment section's combos but none of the
// connected boxes, so it does not set itself off again.
void TVMods::Mostrar130()
{
    if (calculando_ || Pagina != pm130)
        return;
    const TTotales130 t = Calcular130(Datos130());
    const struct {
        QLabel *etiqueta;
        double valor;
    } cifras[] = {
        {LabelAERend, t.AERend},
        {LabelAE20, t.AE20},
        {LabelAETotal, t.AETotal},
        {LabelAA2, t.AA2},
        {LabelAATotal, t.AATotal},
        {LabelTLSuma, t.TLSuma},
        {LabelTLDiferencia, t.TLDiferencia},
        {LabelTotal130, t.Total},
        {LabelResultado130, t.Resultado},
    };
    for (const auto &c : cifras)
        c.etiqueta->setText(FormatoImporte(moEuros, c.valor));
    PonerTipo(Pago130, t.Tipo);
}
