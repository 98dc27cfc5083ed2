#include "output/listado.h"

#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "output/selimpresora.h"
#include "platform/report/preview.h"
#include "platform/text/numformat.h"

#include <QTabBar>
#include <QVariantList>

#include <cmath>

namespace {

constexpr double kAltoLineaParametros = 5.03; // millimetres a line of the conditions text takes
constexpr double kArribaParametros = 17.0;
constexpr int kMaxParametrosHTML = 255;
const QColor kGris(0x80, 0x80, 0x80);
const QString kInicioTabla =
    QStringLiteral("<TABLE WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>");
const QString kNoHayRegistros =
    QStringLiteral("No hay registros que cumplan las condiciones especificadas.");

QFont Arial(double puntos, bool cursiva = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(puntos);
    f.setItalic(cursiva);
    return f;
}

QFont FuenteParametros() { return Arial(12, true); }

template <class T>
T *Anadir(report::Band *banda, QRectF rect, double puntos, int alineacion = 0)
{
    T *c = banda->add<T>();
    c->geometry = rect;
    c->Font = Arial(puntos);
    c->Alineacion = alineacion;
    return c;
}

QDate FechaDelInforme(const report::Report *r)
{
    return r && r->now.isValid() ? r->now.date() : Hoy();
}

// The company the main window's caption shows between its first "[" and the following "]".
QString EmpresaDelTitulo()
{
    QWidget *principal = VentanaPrincipal();
    if (!principal)
        return {};
    const QString titulo = principal->windowTitle();
    const qsizetype abre = titulo.indexOf(u'[');
    if (abre < 0)
        return {};
    const qsizetype cierra = titulo.indexOf(u']', abre + 1);
    return titulo.mid(abre + 1, cierra < 0 ? -1 : cierra - abre - 1);
}

// The runs of the escaped text as HTML pieces: a tag, an entity or one character each, so that
// the page is cut between pieces.
QStringList PiezasHTML(const QString &t)
{
    QStringList piezas;
    bool resaltado = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'<') {
            const qsizetype fin = t.indexOf(u'>', i);
            if (fin > i) {
                piezas += t.mid(i, fin - i + 1);
                i = fin;
                continue;
            }
        } else if (c == u'&') {
            qsizetype fin = i + 1;
            while (fin < t.size() && fin - i <= 10 &&
                   (t.at(fin).isLetterOrNumber() || t.at(fin) == u'#'))
                ++fin;
            if (fin < t.size() && t.at(fin) == u';' && fin > i + 1) {
                piezas += t.mid(i, fin - i + 1);
                i = fin;
                continue;
            }
        } else if (c == u'\n') {
            piezas += QStringLiteral("<BR>");
            continue;
        } else if (c == u'\\') {
            if (i + 1 < t.size() && t.at(i + 1) == u'\\') {
                piezas += QStringLiteral("\\");
                ++i;
            } else {
                resaltado = !resaltado;
                piezas +=
                    resaltado ? QStringLiteral("<SPAN ID=tnegro>") : QStringLiteral("</SPAN>");
            }
            continue;
        }
        piezas += QString(c);
    }
    return piezas;
}

} // namespace

// ---- Controls of the title block ----

void TQRSysData::print(report::Page &page, QPointF origin, const report::PrintContext &context)
{
    switch (Data) {
    case Fecha:
        Caption = Text + FechaDelInforme(context.report).toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case NumeroPagina:
        Caption = Text + QString::number(context.pageNumber);
        break;
    case TituloInforme:
        Caption = Text + (context.report ? context.report->title : QString());
        break;
    }
    ImprimirTexto(page, origin, Caption, 0);
}

void TQRParametros::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    const QFont fuente = FuenteParametros();
    const QRectF r = geometry.translated(origin);
    double y = r.top();
    for (const QList<TListado::Tramo> &linea : TListado::Tramos(Texto)) {
        double x = r.left();
        for (const TListado::Tramo &tramo : linea) {
            const double ancho = report::textWidth(fuente, tramo.texto);
            report::TextItem item;
            item.rect = QRectF(x, y, std::max(0.0, std::min(ancho + 1, r.right() - x)),
                               kAltoLineaParametros);
            item.lines = {tramo.texto};
            item.font = fuente;
            item.color = tramo.resaltado ? QColor(Qt::black) : kGris;
            if (item.rect.width() > 0)
                page.items.push_back(std::move(item));
            x += ancho;
        }
        y += kAltoLineaParametros;
    }
}

// ---- TListado ----

TListado::TListado()
{
    const TCursorEspera espera;
    title = QStringLiteral("Título");
    setup.paper = QSizeF(210, 297);
    setup.margins = QMarginsF(10, 10, 10, 10);
    const double ancho = setup.paper.width() - setup.margins.left() - setup.margins.right();

    pageHeader = std::make_unique<report::Band>();
    TitleBand1 = pageHeader.get();
    Empresa = Anadir<TQRLabel>(TitleBand1, QRectF(0, 0, 105, 8), 18);
    NumPagina = Anadir<TQRSysData>(TitleBand1, QRectF(ancho - 45, 0.5, 45, 7), 14, 1);
    NumPagina->Data = TQRSysData::NumeroPagina;
    NumPagina->Text = QStringLiteral("Página ");
    Titulo = Anadir<TQRSysData>(TitleBand1, QRectF(0, 9, ancho - 50, 6), 14);
    Titulo->Data = TQRSysData::TituloInforme;
    MonedaLabel = Anadir<TQRLabel>(TitleBand1, QRectF(ancho - 50, 10.5, 50, 4.5), 10, 1);
    QRShape1 = TitleBand1->add<TQRShape>();
    QRShape1->Shape = 3; // horizontal line
    QRShape1->PenWidth = 2;
    QRShape1->geometry = QRectF(0, 15.2, ancho, 1);
    Parametros = TitleBand1->add<TQRParametros>();
    Parametros->geometry = QRectF(0, kArribaParametros, ancho - 62, kAltoLineaParametros);
    FechaImpresion =
        Anadir<TQRSysData>(TitleBand1, QRectF(ancho - 62, kArribaParametros, 62, 6), 12, 1);
    FechaImpresion->Data = TQRSysData::Fecha;
    FechaImpresion->Text = QStringLiteral("Fecha: ");
    AsignarParametros(QString());

    columnHeader = std::make_unique<report::Band>();
    ColumnHeaderBand1 = columnHeader.get();
    ColumnHeaderBand1->height = 6;
    detail = std::make_unique<report::Band>();
    DetailBand1 = detail.get();
    DetailBand1->height = 5;
    pageFooter = std::make_unique<report::Band>();
    PageFooterBand1 = pageFooter.get();
    PageFooterBand1->height = 6;

    beforePrint = [this] { stopRun = !ListadoBeforePrint(); };
}

TListado::~TListado() = default;

bool TListado::Preparar()
{
    Totales.fill(0);
    return true;
}

bool TListado::ListadoBeforePrint()
{
    if (report::previewPrinting()) {
        // Printed again from the preview: the data starts over and the printer is the station's.
        Preparar();
        AplicarImpresoraListados(printer);
    } else if (!publicando_) {
        AplicarImpresoraListados(printer);
    }
    printer.jobTitle = title;
    Empresa->Caption = EmpresaDelTitulo();
    MonedaLabel->Caption = TextoMonedaListado(Moneda);
    MonedaLabel->enabled = Moneda != moNinguna;
    QRShape1->geometry.setWidth(setup.paper.width() - setup.margins.left() - setup.margins.right());
    if (MargenExtraInferior > 0 && !publicando_) {
        const int margen = MargenExtraInferior;
        if (setup.paper.width() <= setup.paper.height()) {
            setup.margins.setBottom(margen + 10);
        } else if (margen <= 15) {
            setup.margins.setLeft(15 - margen);
            setup.margins.setRight(margen + 10);
        }
    }
    return true;
}

bool TListado::Ejecutar(bool vistaPrevia)
{
    if (!Preparar()) {
        MostrarInformacion(kNoHayRegistros);
        if (afterRun)
            afterRun();
        return false;
    }
    if (publicando_) {
        PublicarHTML();
        return true;
    }
    if (vistaPrevia)
        return report::previewWhileLaying(*this);
    QString error;
    if (print(&error) == 0 && !stopRun)
        throw EQuantoria(error);
    return !stopRun;
}

bool TListado::Publicar(QStringList &lineas)
{
    lineas.clear();
    struct Bandera {
        TListado &l;
        Bandera(TListado &listado, QStringList &lineas) : l(listado)
        {
            l.publicando_ = true;
            l.lineas_ = &lineas;
        }
        ~Bandera()
        {
            l.publicando_ = false;
            l.lineas_ = nullptr;
        }
    } bandera(*this, lineas);
    Ejecutar(false);
    return !lineas.isEmpty();
}

void TListado::AsignarParametros(const QString &texto)
{
    Parametros->Texto = texto.left(kMaxParametrosHTML);
    const int lineas = 1 + int(Parametros->Texto.count(u'\n'));
    Parametros->geometry.setHeight(lineas * kAltoLineaParametros);
    TitleBand1->height = Parametros->geometry.height() + Parametros->geometry.top() + 0.79;
}

QList<QList<TListado::Tramo>> TListado::Tramos(const QString &texto)
{
    QList<QList<Tramo>> lineas(1);
    bool resaltado = false;
    QString actual;
    auto cerrar = [&] {
        if (!actual.isEmpty())
            lineas.last().append({actual, resaltado});
        actual.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\\') {
            if (i + 1 < texto.size() && texto.at(i + 1) == u'\\') {
                actual += u'\\';
                ++i;
            } else {
                cerrar();
                resaltado = !resaltado;
            }
        } else if (c == u'\n') {
            cerrar();
            lineas.append(QList<Tramo>());
        } else if (c != u'\r') {
            actual += c;
        }
    }
    cerrar();
    return lineas;
}

QString TListado::ParametrosHTML(const QString &texto)
{
    const QString cerrarSpan = QStringLiteral("</SPAN>");
    QString html;
    bool abierto = false;
    for (const QString &pieza : PiezasHTML(FormatoHTML(QStringLiteral("%s"), {texto}))) {
        bool abreTras = abierto;
        if (pieza == QLatin1String("<SPAN ID=tnegro>"))
            abreTras = true;
        else if (pieza == cerrarSpan)
            abreTras = false;
        if (html.size() + pieza.size() + (abreTras ? cerrarSpan.size() : 0) > kMaxParametrosHTML)
            break;
        html += pieza;
        abierto = abreTras;
    }
    if (abierto)
        html += cerrarSpan;
    return html;
}

int TListado::ContarLineas(const QString &texto, const QFont &fuente, double ancho)
{
    medidas_ = report::wrapText(fuente, texto.left(kMaxParametrosHTML), ancho);
    return int(medidas_.size());
}

QString TListado::Linea(int n) const
{
    return n >= 1 && n <= medidas_.size() ? medidas_.at(n - 1) : QString();
}

bool TListado::HayMasDatos(bool valor)
{
    if (!publicando_ && valor && !finished() &&
        std::lround(roomLeft()) < std::lround(DetailBand1->height))
        newColumn();
    return valor;
}

namespace {

constexpr int kMarcables = 256;

// An argument of FormatoHTML appended to the page as it goes in: an empty cell (%c) as "&nbsp;";
// unless raw (%x), "<" as "&lt;" and a negative number kept on one line.
void AnadirArgumentoHTML(QString &html, const QString &a, bool celda, bool crudo)
{
    if (celda && a.isEmpty()) {
        html += QLatin1String("&nbsp;");
        return;
    }
    if (crudo) {
        html += a;
        return;
    }
    // A '<' in the second place is no digit either before or after it becomes "&lt;".
    const bool negativo = a.size() > 1 && a.at(0) == u'-' && a.at(1).isDigit();
    if (negativo)
        html += QLatin1String("<NOBR>");
    qsizetype desde = 0;
    for (qsizetype i = a.indexOf(u'<'); i >= 0; i = a.indexOf(u'<', desde)) {
        html.append(a.constData() + desde, i - desde);
        html += QLatin1String("&lt;");
        desde = i + 1;
    }
    html.append(a.constData() + desde, a.size() - desde);
    if (negativo)
        html += QLatin1String("</NOBR>");
}

QString ArgumentoHTML(const QString &a, bool celda, bool crudo)
{
    QString html;
    AnadirArgumentoHTML(html, a, celda, crudo);
    return html;
}

// FormatoHTML when every specifier is a bare %s, %c or %x with its argument (what the rows of
// most listings use): each argument put in its place, as text::format would put it. False for
// any other format, left to the general way.
bool FormatoHTMLDirecto(const QString &formato, const QStringList &argumentos, QString &html)
{
    html.reserve(formato.size() + 16 * argumentos.size());
    int siguiente = 0;
    qsizetype i = 0;
    while (i < formato.size()) {
        // The plain text up to the next specifier in one piece.
        qsizetype j = formato.indexOf(u'%', i);
        if (j < 0)
            j = formato.size();
        html.append(formato.constData() + i, j - i);
        if (j == formato.size())
            break;
        if (j + 1 >= formato.size())
            return false;
        const QChar tipo = formato.at(j + 1).toLower();
        i = j + 2;
        if (tipo == u'%') {
            html += u'%';
            continue;
        }
        if ((tipo != u's' && tipo != u'c' && tipo != u'x') || siguiente >= argumentos.size() ||
            siguiente >= kMarcables)
            return false;
        AnadirArgumentoHTML(html, argumentos.at(siguiente), tipo == u'c', tipo == u'x');
        ++siguiente;
    }
    return true;
}

} // namespace

QString TListado::FormatoHTML(const QString &formato, const QStringList &argumentos)
{
    if (QString html; FormatoHTMLDirecto(formato, argumentos, html))
        return html;
    QString f;
    f.reserve(formato.size());
    QList<bool> crudo(argumentos.size(), false);
    QList<bool> celda(argumentos.size(), false);
    int siguiente = 0;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato.at(i);
        f += c;
        if (c != u'%')
            continue;
        if (i + 1 < formato.size() && formato.at(i + 1) == u'%') {
            f += u'%';
            ++i;
            continue;
        }
        // The specifier's flags, width and precision up to its type letter.
        qsizetype j = i + 1;
        while (j < formato.size() && !formato.at(j).isLetter())
            f += formato.at(j++);
        if (j >= formato.size())
            break;
        const QChar tipo = formato.at(j).toLower();
        if (siguiente < argumentos.size() && siguiente < kMarcables) {
            if (tipo == u'c')
                celda[siguiente] = true;
            else if (tipo == u'x')
                crudo[siguiente] = true;
        }
        f += tipo == u'c' || tipo == u'x' ? QChar(u's') : formato.at(j);
        ++siguiente;
        i = j;
    }
    QVariantList args;
    for (qsizetype n = 0; n < argumentos.size(); ++n)
        args.append(ArgumentoHTML(argumentos.at(n), celda.at(n), crudo.at(n)));
    return text::format(f, args);
}

QString TListado::FilaEspacioHTML(int columnas)
{
    return QStringLiteral("<TR><TD HEIGHT=8 COLSPAN=%1></TD></TR>").arg(columnas);
}

QString TListado::FilaRayaHTML(int columnas)
{
    return QStringLiteral("<TR><TD COLSPAN=%1><HR COLOR=BLACK SIZE=1></TD></TR>").arg(columnas);
}

void TListado::PublicarHTML()
{
    if (!lineas_)
        return;
    const TCursorEspera espera;
    QStringList &l = *lineas_;
    if (!ListadoBeforePrint())
        return;
    const report::PrintContext contexto{this, 1, 0};
    l << QStringLiteral("<HTML>") << QStringLiteral("<HEAD>")
      << QStringLiteral(
             "  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">")
      << FormatoHTML(QStringLiteral("  <META NAME=\"GENERATOR\" CONTENT=\"%s\">"), {NombreProducto})
      << QStringLiteral("  <META NAME=\"AUTHOR\" CONTENT=\"Verozera\">")
      << FormatoHTML(QStringLiteral("  <TITLE>%s</TITLE>"), {title})
      << QStringLiteral("  <STYLE TYPE=text/css>")
      << QStringLiteral("    TD,TH,P,BODY {font-size:9pt; font-family:Arial,Sans-Serif}")
      << QStringLiteral("    TH {font-weight:bold; text-align:left}")
      << QStringLiteral("    BODY {background-color:white}")
      << QStringLiteral("    #g {background-color:#e0e0e0; font-size:10pt}")
      << QStringLiteral("    #tgris {color:#808080; font-size:12pt; font-weight:bold; "
                        "font-style:italic}")
      << QStringLiteral("    #tnegro {color:black; font-size:12pt; font-weight:bold}")
      << QStringLiteral("    #t8 {font-size:8pt}")
      << QStringLiteral("    #t9 {font-size:9pt}\r\n    TD.lin {border-top-width:2px; "
                        "border-top-style:solid; border-color:black;}")
      << QStringLiteral("    #t16 {font-size:16pt}\r\n    #t12 {font-size:10pt}")
      << QStringLiteral("    #t20 {font-size:18pt; font-weight:bold}")
      << QStringLiteral("    #d {text-align:right}");
    const QString estilo = EstiloHTML();
    if (!estilo.isEmpty())
        l << estilo;
    l << QStringLiteral("  </STYLE>") << QStringLiteral("</HEAD>") << QStringLiteral("<BODY>")
      << kInicioTabla;

    if (!TitleBand1->beforePrint || TitleBand1->beforePrint(contexto)) {
        l << FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2 ID=t20>%s</TD></TR>"),
                         {Empresa->Caption});
        if (Actividad && Actividad->enabled)
            l << FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2 ID=t16><B><I>%s</I></B></TD></TR>"),
                             {Actividad->Caption});
        l << FormatoHTML(
            QStringLiteral("<TR><TD CLASS=lin ID=t16><B>%s</B></TD><TD ALIGN=RIGHT "
                           "CLASS=lin ID=t12>%s</TD></TR>"),
            {title, MonedaLabel->enabled ? MonedaLabel->Caption : QStringLiteral("&nbsp;")});
        l << QStringLiteral("<TR><TD ID=tgris>") + ParametrosHTML(Parametros->Texto) +
                 QStringLiteral("</TD>");
        if (FechaImpresion->enabled)
            l << QStringLiteral("<TD ALIGN=RIGHT VALIGN=BOTTOM ID=tnegro>Fecha: %1</TD></TR>")
                     .arg(FechaDelInforme(this).toString(QStringLiteral("dd/MM/yyyy")));
        else
            l << QStringLiteral("<TD></TD></TR>");
        l << QStringLiteral("</TABLE>") << QStringLiteral("<HR COLOR=BLACK WIDTH=100% SIZE=4><BR>")
          << QString();
        if (TitleBand1->afterPrint)
            TitleBand1->afterPrint(contexto);
    }

    if (onStartPage)
        onStartPage();
    QString cabecera;
    if (!ColumnHeaderBand1->enabled) {
        cabecera = CabeceraHTML();
    } else if (!ColumnHeaderBand1->beforePrint || ColumnHeaderBand1->beforePrint(contexto)) {
        cabecera = CabeceraHTML();
        if (ColumnHeaderBand1->afterPrint)
            ColumnHeaderBand1->afterPrint(contexto);
    }
    if (!cabecera.toUpper().startsWith(QLatin1String("<TABLE")))
        l << kInicioTabla;
    if (!cabecera.isEmpty())
        l << cabecera;

    if (needData) {
        bool mas = needData();
        while (mas) {
            const QString detalle = DetalleHTML();
            if (!detalle.isEmpty())
                l << detalle;
            const QString subdetalle = SubdetalleHTML();
            if (!subdetalle.isEmpty())
                l << subdetalle;
            mas = needData();
        }
    }

    if (onEndPage)
        onEndPage();
    QString pie;
    if (!PageFooterBand1->enabled) {
        pie = PieHTML();
    } else if (!PageFooterBand1->beforePrint || PageFooterBand1->beforePrint(contexto)) {
        pie = PieHTML();
        if (PageFooterBand1->afterPrint)
            PageFooterBand1->afterPrint(contexto);
    }
    if (!pie.isEmpty())
        l << pie;
    if (afterRun)
        afterRun();
    l << QStringLiteral("</TABLE>") << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
}

// ---- TListadoAct ----

TListadoAct::TListadoAct()
{
    const double ancho = setup.paper.width() - setup.margins.left() - setup.margins.right();
    Actividad = Anadir<TQRLabel>(TitleBand1, QRectF(105, 1, ancho - 150, 7), 15, 2);
    Actividad->Caption = QStringLiteral("(Actividad)");
}

bool TListadoAct::ListadoBeforePrint()
{
    if (!TListado::ListadoBeforePrint())
        return false;
    QString pestana;
    if (QWidget *principal = VentanaPrincipal())
        if (auto *pestanas = principal->findChild<QTabBar *>(QStringLiteral("TabControl1")))
            pestana = pestanas->tabText(pestanas->currentIndex());
    Actividad->Caption = QLatin1Char('(') + pestana + QLatin1Char(')');
    return true;
}

QString TextoMonedaListado(TMoneda moneda)
{
    if (moneda == moNinguna)
        return {};
    return QLatin1Char('(') + QString(NombresMoneda[nmLargo][moneda]) + QLatin1Char(')');
}
