/*
 * Lists an activity's capital goods for one year, on paper or as HTML, and holds the dialog that
 * asks for the year and the options. CrearListado builds a TLBienes, whose Preparar reads the
 * table whole into lineas_, so nothing later goes back to the database. Linea moves cursor_
 * through that list and fills the labels, leaving the amounts in pendiente_ until Sumar adds them
 * to Totales. On paper needData calls Linea, while shading and sums wait for the band to be laid
 * out; in HTML DetalleHTML calls it and Linea does both at once.
 */
#include "treasury/librobienes.h"

#include "core/barraestado.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "platform/db/table.h"
#include "treasury/amortizacion.h"
#include "treasury/bienes.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kItem = QStringLiteral("LibroBienes1");
constexpr double AltoLinea = 4.2;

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

// A year typed in two digits: 90..99 the nineteen hundreds, 0..89 the two thousands.
int AnoCompleto(int ano)
{
    // A negative number or a year written in full passes unchanged: 2024 stays 2024, while 95
    // becomes 1995 and 7 becomes 2007.
    if (ano < 0 || ano >= 100)
        return ano;
    return ano >= 90 ? 1900 + ano : 2000 + ano;
}

} // namespace

// Builds the bands and their callbacks without reading data; Preparar has to fill lineas_ before
// needData can deliver a line.
TLBienes::TLBienes(int ano, bool soloAmortizaciones, bool resaltar, TMoneda moneda)
        : ano_(ano), solo_(soloAmortizaciones), resaltar_(resaltar)
{
    title = QStringLiteral("Libro de bienes de inversión");
    Moneda = moneda;
    setup.paper = QSizeF(297, 210);
    Parametros->enabled = false;
    // Columns, left to right (millimetres on the landscape page).
    report::Band *c = ColumnHeaderBand1;
    // Room for two lines of captions: 2 * 4.2 + 2 = 10.4 mm, the second line starting at 4.7 mm.
    c->height = 2 * AltoLinea + 2;
    const double y2 = AltoLinea + 0.5;
    Etiqueta(c, 0, 0.5, 8, QStringLiteral("Nº"), 1, true);
    Etiqueta(c, 9, 0.5, 80, QStringLiteral("INMOVILIZADO MATERIAL E INMATERIAL"), 0, true);
    Etiqueta(c, 9, y2, 80, QStringLiteral("(Descripción del bien)"), 0, true);
    Etiqueta(c, 90, 0.5, 44, QStringLiteral("VALOR ADQUISICIÓN"), 2, true);
    Etiqueta(c, 90, y2, 22, QStringLiteral("Base"), 1, true);
    QRLabel4 = Etiqueta(c, 112, y2, 22, NombreIVA + u' ', 1, true);
    Etiqueta(c, 135, 0.5, 18, QStringLiteral("Comienzo"), 2, true);
    Etiqueta(c, 135, y2, 18, QStringLiteral("de uso"), 2, true);
    // The space at the end marks a caption still without its year; Preparar tests for it before
    // adding the number.
    TituloAno = Etiqueta(c, 154, 0.5, 80, QStringLiteral("AMORTIZACIÓN DEL AÑO "), 2, true);
    Etiqueta(c, 154, y2, 22, QStringLiteral("Anterior"), 1, true);
    Etiqueta(c, 176, y2, 12, QStringLiteral("%"), 1, true);
    Etiqueta(c, 188, y2, 22, QStringLiteral("Cuota"), 1, true);
    Etiqueta(c, 210, y2, 24, QStringLiteral("Acumulada"), 1, true);
    Etiqueta(c, 235, 0.5, 42, QStringLiteral("BAJA"), 2, true);
    Etiqueta(c, 235, y2, 18, QStringLiteral(" Fecha"), 0, true);
    Etiqueta(c, 254, y2, 23, QStringLiteral("Motivo"), 0, true);

    DetailBand1->height = AltoLinea + 0.3;
    // The detail labels repeat the x and the width of the captions above, and the foot repeats
    // them below, so a column has to be moved in all three bands.
    CNum = Etiqueta(DetailBand1, 0, 0, 8, {}, 1);
    CDescripcion = Etiqueta(DetailBand1, 9, 0, 80, {});
    CBase = Etiqueta(DetailBand1, 90, 0, 22, {}, 1);
    CIva = Etiqueta(DetailBand1, 112, 0, 22, {}, 1);
    CComienzo = Etiqueta(DetailBand1, 135, 0, 18, {}, 2);
    CAnterior = Etiqueta(DetailBand1, 154, 0, 22, {}, 1);
    CPct = Etiqueta(DetailBand1, 176, 0, 12, {}, 1);
    CCuota = Etiqueta(DetailBand1, 188, 0, 22, {}, 1);
    CAcumulado = Etiqueta(DetailBand1, 210, 0, 24, {}, 1);
    CBaja = Etiqueta(DetailBand1, 235, 0, 18, {});
    CMotivo = Etiqueta(DetailBand1, 254, 0, 23, {});

    PageFooterBand1->height = AltoLinea + 2;
    ABase = Etiqueta(PageFooterBand1, 90, 1, 22, {}, 1, true);
    AIva = Etiqueta(PageFooterBand1, 112, 1, 22, {}, 1, true);
    AAnterior = Etiqueta(PageFooterBand1, 154, 1, 22, {}, 1, true);
    ACuota = Etiqueta(PageFooterBand1, 188, 1, 22, {}, 1, true);
    AAcumulado = Etiqueta(PageFooterBand1, 210, 1, 24, {}, 1, true);

    needData = [this] {
        // A blank line between groups leaves cursor_ where it was, so the end comes just after the
        // last good.
        if (cursor_ >= lineas_.size())
            return HayMasDatos(false);
        // In HTML DetalleHTML calls Linea itself; a second call here would move cursor_ twice for
        // one row and lose goods.
        if (!Publicando())
            Linea();
        return HayMasDatos(true);
    };
    // Sombrear turns the flag before it colours, so false here makes the page's first line grey.
    onStartPage = [this] { gris_ = false; };
    DetailBand1->beforePrint = [this](const report::PrintContext &) {
        Sombrear();
        Sumar();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        ABase->Caption = FormatoNumero(Moneda, Totales[1]);
        AIva->Caption = FormatoNumero(Moneda, Totales[2]);
        AAnterior->Caption = FormatoNumero(Moneda, Totales[3]);
        ACuota->Caption = FormatoNumero(Moneda, Totales[4]);
        // The accumulated total has no slot of its own: it is what was amortised before the year
        // plus the year's amount.
        AAcumulado->Caption = FormatoNumero(Moneda, Totales[3] + Totales[4]);
        return true;
    };
}

QList<TQRLabel *> TLBienes::Detalle() const
{
    // The order is that of the eleven cells in DetalleHTML's row, which takes these captions one
    // after another.
    return {CNum, CDescripcion, CBase,      CIva,  CComienzo, CAnterior,
            CPct, CCuota,       CAcumulado, CBaja, CMotivo};
}

// Reads the goods afresh on each call and works out their figures for ano_. False means there is
// nothing to list: the activity has no table, or no good passes the filters.
bool TLBienes::Preparar()
{
    TListado::Preparar();
    // Once the year is added the caption ends in a digit, so preparing the same listing again does
    // not add it twice.
    if (TituloAno->Caption.endsWith(u' '))
        TituloAno->Caption += QString::number(ano_);
    QRLabel4->Caption = NombreIVA + u' ';
    lineas_.clear();
    const bool euros = Moneda != moPesetas;
    const TMoneda monedaLibro = euros ? moEuros : moPesetas;
    const QString nombre = QStringLiteral("bienes") + DigitoActividad + QStringLiteral(".dbf");
    // The second search leaves out CaseSensitive and so finds the name in any mix of cases.
    // Without a file the listing ends here as empty, before the table is opened.
    if (QDir(DirDatos).entryList({nombre}, QDir::Files | QDir::CaseSensitive).isEmpty() &&
        QDir(DirDatos).entryList({nombre.toUpper()}, QDir::Files).isEmpty())
        return false;
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(nombre);
    t.setReadOnly(true);
    t.open();
    const QDate fin(ano_, 12, 31);
    for (t.first(); !t.eof(); t.next()) {
        const QDate comienzo = t.fieldByName(QStringLiteral("FCOMIENZO")).asDate();
        // A good first used on 31 December still belongs to the year; one without a valid start
        // date is left out.
        if (!comienzo.isValid() || comienzo > fin)
            continue;
        const QList<TFilaAmortizacion> filas =
            LeerLinea(t.fieldByName(QStringLiteral("LINEA")).asString());
        // A good without a schedule is not listed; the call to filas.last() below also relies on
        // there being a row.
        if (filas.isEmpty())
            continue;
        TLineaBien l;
        // The rows have to come in year order, because the loop stops at the first one that is not
        // earlier than ano_. For 2023, with 100 in 2021, 200 in 2022 and 200 in 2023, Anterior
        // becomes 300 and Cuota 200.
        for (const TFilaAmortizacion &f : filas) {
            if (f.Ano < ano_) {
                l.Anterior += f.Cuota;
            } else {
                l.Cuota = f.Cuota;
                l.Porcentaje = f.Porcentaje;
                break;
            }
        }
        // When the last row is earlier than the year, the loop above never reached its else
        // branch, so Cuota and Porcentaje are still 0.
        const bool amortizado = filas.last().Ano < ano_;
        if (amortizado && solo_)
            continue;
        const bool euroBien = t.fieldByName(QStringLiteral("EURO")).asBoolean();
        const TMoneda monedaBien = euroBien ? moEuros : moPesetas;
        // Amounts already in the book's currency pass as they are; the others are converted and
        // rounded to the book's currency.
        auto convertir = [&](double v) {
            return euroBien == euros
                       ? v
                       : RedondearImporte(monedaLibro, ConvertirMoneda(euroBien, euros, v));
        };
        const double base = t.fieldByName(QStringLiteral("BASE")).asFloat();
        const double iva = t.fieldByName(QStringLiteral("IVA")).asFloat();
        // The field holds a percentage. The VAT is rounded in the good's own currency first and
        // converted afterwards: 16% of 100,000 pesetas gives 16,000 pesetas, and that figure is
        // what gets converted.
        l.Iva = convertir(RedondearImporte(monedaBien, iva * base / 100));
        l.Base = convertir(base);
        // The earlier years are converted as one sum, which rounds once and not year by year.
        l.Anterior = convertir(l.Anterior);
        l.Cuota = convertir(l.Cuota);
        l.Descripcion = t.fieldByName(QStringLiteral("DESCRIPCIO")).asString();
        l.Comienzo = comienzo;
        const QDate baja = t.fieldByName(QStringLiteral("FBAJA")).asDate();
        // A disposal after the year is not shown: a good dropped in 2023 appears in the 2022 book
        // as still in use. One dropped in an earlier year stays listed, with its date.
        if (baja.isValid() && baja.year() <= ano_) {
            l.Baja = baja;
            // Code 1 has a fixed text; with another code the reason is the one written in OTRO.
            l.Motivo = t.fieldByName(QStringLiteral("MOTIVO")).asInteger() == 1
                           ? QStringLiteral("Venta del bien")
                           : t.fieldByName(QStringLiteral("OTRO")).asString();
        }
        lineas_ << l;
    }
    t.close();
    // In the order of the start of use (the table's index), a stable order for equal dates.
    std::stable_sort(lineas_.begin(), lineas_.end(), [](const TLineaBien &a, const TLineaBien &b) {
        return a.Comienzo < b.Comienzo;
    });
    if (lineas_.isEmpty())
        return false;
    cursor_ = 0;
    numero_ = 0;
    pendiente_ = {};
    // Starting from the first good's own year keeps Linea from opening the book with a blank line.
    grupo_ = lineas_.first().Comienzo.year();
    gris_ = false;
    int grupos = 1;
    // A group starts where the year differs from that of the good before, which works because the
    // list is sorted by date. Starts in 2019, 2019, 2021 and 2022 make 3 groups, so 4 goods and 2
    // blank lines: 6 details.
    for (int i = 1; i < lineas_.size(); ++i)
        grupos += lineas_[i].Comienzo.year() != lineas_[i - 1].Comienzo.year();
    expectedDetails = int(lineas_.size()) + grupos - 1;
    return true;
}

// Fills the labels for the next detail, which is either a good or the blank line before a new
// group. There must be a good left at cursor_, as needData checks.
void TLBienes::Linea()
{
    const TLineaBien &l = lineas_[cursor_];
    // While printing, the line is shaded when it is laid out, on the page it goes to: the first
    // line of every page grey.
    if (Publicando())
        Sombrear();
    // cursor_ stays put, and grupo_ already holds the new year, so the next call goes past this
    // branch and takes the good.
    if (l.Comienzo.year() != grupo_) {
        // A blank line between start years; the good follows on the next line.
        grupo_ = l.Comienzo.year();
        blanco_ = true;
        for (TQRLabel *e : Detalle())
            e->Caption.clear();
        pendiente_ = {};
        return;
    }
    blanco_ = false;
    ++cursor_;
    // Numbers count goods, not lines: a blank line does not use one up.
    CNum->Caption = QString::number(++numero_);
    CDescripcion->Caption = l.Descripcion;
    CBase->Caption = FormatoNumero(Moneda, l.Base);
    CIva->Caption = FormatoNumero(Moneda, l.Iva);
    CComienzo->Caption = FechaATexto(l.Comienzo);
    CAnterior->Caption = FormatoNumero(Moneda, l.Anterior);
    CPct->Caption = FormatoCantidad(l.Porcentaje);
    CCuota->Caption = FormatoNumero(Moneda, l.Cuota);
    CAcumulado->Caption = FormatoNumero(Moneda, l.Anterior + l.Cuota);
    CBaja->Caption = l.Baja.isValid() ? FechaATexto(l.Baja) : QString();
    CMotivo->Caption = l.Baja.isValid() ? l.Motivo : QString();
    // Sumar adds these to Totales[1] to Totales[4] by position, so this order has to agree with
    // the one the foot reads.
    pendiente_ = {l.Base, l.Iva, l.Anterior, l.Cuota};
    // While printing, the line adds to the sums when it is laid out: a line moved to the next
    // page does not count in this page's foot.
    if (Publicando())
        Sumar();
}

void TLBienes::Sombrear()
{
    // The flag turns even when shading is off, and blank lines count in the alternation; an
    // invalid QColor leaves the band without a colour.
    gris_ = !gris_;
    DetailBand1->color = resaltar_ && gris_ ? QColor(0xF0, 0xF0, 0xF0) : QColor();
}

void TLBienes::Sumar()
{
    const TMoneda m = Moneda == moPesetas ? moPesetas : moEuros;
    // Rounding after each addition keeps binary fractions from building up over a long book.
    for (size_t i = 0; i < pendiente_.size(); ++i)
        Totales[i + 1] = RedondearImporte(m, Totales[i + 1] + pendiente_[i]);
    // With the amounts cleared, a repeated call before the next Linea adds nothing.
    pendiente_ = {};
}

QString TLBienes::EstiloHTML()
{
    // The ids below draw the heading's borders: thick above the first row and below the second,
    // thin at the sides of each group of columns.
    const QString b = QStringLiteral(" solid black");
    return QStringLiteral(
        "    #c { text-align: center }\r\n"
        "    #bs { text-align: center; border-top: 2px solid black; border-left: 1px solid black; "
        "border-right: 1px solid black }\r\n"
        "    #bidi { border-bottom: 2px solid black; border-left: 1px solid black; border-right: "
        "1px solid black }\r\n"
        "    #bid { border-bottom: 2px solid black; border-right: 1px solid black }\r\n"
        "    #bii { border-bottom: 2px solid black; border-left: 1px solid black }\r\n"
        "    #bi { border-bottom: 2px solid black }\r\n"
        "    #bidr { border-bottom: 2px solid black; border-right: 1px solid black; text-align: "
        "right }\r\n"
        "    #biir { border-bottom: 2px solid black; border-left: 1px solid black; text-align: "
        "right }\r\n"
        "    #bir { border-bottom: 2px solid black; text-align: right }\r\n");
}

QString TLBienes::CabeceraHTML()
{
    // Six captions over the columns, then the ten under them (the first cell is empty).
    return FormatoHTML(
               QStringLiteral(
                   "<TR><TH ID=bs>%s</TH><TH NOWRAP ID=bs>%s</TH><TH COLSPAN=2 NOWRAP "
                   "ID=bs>%s</TH><TH ID=bs>%s</TH><TH COLSPAN=4 NOWRAP ID=bs>%s</TH><TH "
                   "COLSPAN=2 NOWRAP ID=bs>%s</TH></TR>\r\n"
                   "<TR><TH ID=bidi>&nbsp;</TH><TH ID=bidi><CENTER>%s</CENTER></TH><TH "
                   "ID=biir>%s</TH><TH ID=bidr>%s</TH><TH ID=bidi><CENTER>%s</CENTER></TH><TH "
                   "ID=biir>%s</TH><TH ID=bir>%s</TH><TH ID=bir>%s</TH><TH ID=bidr>%s</TH><TH "
                   "ID=bii>%s</TH><TH ID=bid>%s</TH></TR>\r\n"),
               {QStringLiteral("Nº"), QStringLiteral("INMOVILIZADO MATERIAL E INMATERIAL"),
                QStringLiteral("VALOR ADQUISICIÓN"), QStringLiteral("Comienzo"), TituloAno->Caption,
                QStringLiteral("BAJA"), QStringLiteral("(Descripción del bien)"),
                QStringLiteral("Base"), QRLabel4->Caption, QStringLiteral("de uso"),
                QStringLiteral("Anterior"), QStringLiteral("%"), QStringLiteral("Cuota"),
                QStringLiteral("Acumulada"), QStringLiteral(" Fecha"), QStringLiteral("Motivo")}) +
           FilaEspacioHTML(11);
}

// Each call uses up a line of the book, so it has to run once per row.
QString TLBienes::DetalleHTML()
{
    Linea();
    // Read after Linea, which has just turned the flag for this row.
    const QString gris = resaltar_ && gris_ ? QStringLiteral(" ID=g") : QString();
    if (blanco_)
        return FormatoHTML(QStringLiteral("<TR%s><TD COLSPAN=11>&nbsp;</TD></TR>\r\n"), {gris});
    // The first argument goes inside the TR tag, the other eleven into the cells.
    QStringList args{gris};
    for (TQRLabel *e : Detalle())
        args << e->Caption;
    return FormatoHTML(
        QStringLiteral("<TR%s><TD ID=d>%s</TD><TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD>%s</"
                       "TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD>%"
                       "s</TD><TD>%s</TD></TR>\r\n"),
        args);
}

QString TLBienes::PieHTML()
{
    // The spans 3 + 1 + 2 + 2 + 1 + 2 cover the eleven columns, and right alignment puts each
    // total under its own amounts. Linea has already summed the rows by then.
    return FilaEspacioHTML(11) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=3 ID=d><B>%s</B></TD><TD ID=d><B>%s</B></"
                                      "TD><TD COLSPAN=2 ID=d><B>%s</B></TD><TD COLSPAN=2 "
                                      "ID=d><B>%s</B></TD><TD ID=d><B>%s</B></TD><TD "
                                      "COLSPAN=2>&nbsp;</TD></TR>\r\n"),
                       {FormatoNumero(Moneda, Totales[1]), FormatoNumero(Moneda, Totales[2]),
                        FormatoNumero(Moneda, Totales[3]), FormatoNumero(Moneda, Totales[4]),
                        FormatoNumero(Moneda, Totales[3] + Totales[4])});
}

// ---- TVLibroBienes ----

TVLibroBienes::TVLibroBienes(QWidget *parent) : TVDialogo2(parent)
{
    setWindowTitle(QStringLiteral("Libro de bienes de inversión"));
    setObjectName(QStringLiteral("VLibroBienes"));
    auto *raiz = new QVBoxLayout(Cuerpo);
    auto *datos = new QGridLayout;
    raiz->addLayout(datos);
    EditNum1 = new QLineEdit(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    EditNum1->setMaxLength(5);
    EditNum1->setValidator(new QIntValidator(0, 99999, EditNum1));
    auto *etiqueta = new QLabel(QStringLiteral("&Ejercicio"), Cuerpo);
    etiqueta->setBuddy(EditNum1);
    datos->addWidget(etiqueta, 0, 0);
    datos->addWidget(EditNum1, 0, 1);
    datos->setColumnStretch(2, 1);
    EditNum1->setMaximumWidth(EditNum1->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                              16);
    CheckSolo = new QCheckBox(QStringLiteral("&Sólo amortizaciones"), Cuerpo);
    CheckSolo->setObjectName(QStringLiteral("CheckSolo"));
    raiz->addWidget(CheckSolo);
    CheckLineas = new QCheckBox(QStringLiteral("Lín&eas resaltadas"), Cuerpo);
    CheckLineas->setObjectName(QStringLiteral("CheckLineas"));
    raiz->addWidget(CheckLineas);
    raiz->addStretch(1);
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    connect(EditNum1, &QLineEdit::textChanged, this, [this] { EditNum1Change(); });
    connect(EditNum1, &QLineEdit::editingFinished, this, [this] { EditNum1Exit(); });
    // Comes after the connections, so the change of text also sets the buttons' first state.
    PonerAno(QDate::currentDate().year());
}

void TVLibroBienes::PonerAno(int ano) { EditNum1->setText(QString::number(ano)); }

// An empty field gives 0, which EditNum1Change takes as no year.
int TVLibroBienes::Ano() const { return EditNum1->text().trimmed().toInt(); }

void TVLibroBienes::EditNum1Change() { HabilitarBotones(Ano() > 0); }

void TVLibroBienes::EditNum1Exit()
{
    // Without this test an empty field would read as 0 and turn into 2000. A typed "00" does
    // become 2000 on leaving the field, which enables the buttons again.
    if (EditNum1->text().trimmed().isEmpty())
        return;
    const int ano = Ano();
    if (ano < 100)
        PonerAno(AnoCompleto(ano));
}

void TVLibroBienes::AlMostrar()
{
    // The shading option is shared through OpcionesDM; done writes it back.
    CheckLineas->setChecked(OpcionesDM.ResaltarLineas);
    EditNum1->setFocus();
    EditNum1->selectAll();
}

void TVLibroBienes::done(int resultado)
{
    // Saved whatever the result, so cancelling the dialog keeps the choice too.
    OpcionesDM.ResaltarLineas = CheckLineas->isChecked();
    TVDialogo2::done(resultado);
}

std::unique_ptr<TListado> TVLibroBienes::CrearListado()
{
    // Completes a two-digit year that has not yet been through editingFinished, so the listing
    // never gets 23 for 2023.
    EditNum1Exit();
    TMoneda moneda = BarraDeEstado1->MonedaActual();
    if (moneda == moNinguna)
        moneda = moEuros;
    return std::make_unique<TLBienes>(Ano(), CheckSolo->isChecked(), CheckLineas->isChecked(),
                                      moneda);
}

void RegistrarLibroBienes()
{
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVLibroBienes(propietario); });
    // Puts the opener in a shared hook, so a caller can ask for the book on a given year without
    // knowing this dialog. With no main window the call does nothing.
    LibroBienesConAno() = [](int ano) {
        if (TVQN *principal = TVQN::VQN())
            principal->AbrirDialogoPreparado(kItem, [ano](QDialog *d) {
                if (auto *libro = qobject_cast<TVLibroBienes *>(d))
                    libro->PonerAno(ano);
            });
    };
}
