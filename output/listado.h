// Unit Listado: TListado and TListadoAct, the report every listing of the program derives from.
//
// A listing is a band report (platform/report) with the same title block on every page (company,
// title, page number, currency, the conditions text with its highlighted parts, the print date,
// a rule), a column header, a detail band and a page footer for totals. It prints on the station's
// printer for listings (output/selimpresora.h) and publishes itself as one HTML page whose head,
// style sheet and title block are written here, the rows coming from the listing's overrides
// (CabeceraHTML, DetalleHTML, SubdetalleHTML, PieHTML), each built with FormatoHTML.
//
// What a listing does: sets Moneda, the title and the conditions (AsignarParametros) before
// running; overrides Preparar (open and filter its tables, false when nothing qualifies) and the
// HTML rows; sets needData to move to its next record and answer through HayMasDatos; adds its
// controls to ColumnHeaderBand1, DetailBand1 and PageFooterBand1; keeps running totals in Totales.
// Its dialog (output/dialogo2.h) creates it for one run and frees it after.
#pragma once

#include "core/basico.h"
#include "output/imprformctrls.h"
#include "platform/report/report.h"

#include <QStringList>

#include <array>

// A system datum of the title block with its leading text ("Página ", "Fecha: ").
class TQRSysData : public TQRLabel {
public:
    enum TDato { Fecha, NumeroPagina, TituloInforme };
    TDato Data = Fecha;
    QString Text;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

// The conditions text of the title block, in Arial 12 italic: grey, with the parts between single
// backslashes black (TListado::Tramos).
class TQRParametros : public report::Control {
public:
    QString Texto;
    void print(report::Page &page, QPointF origin, const report::PrintContext &context) override;
};

class TListado : public report::Report {
public:
    // Shows the hourglass while it builds the report: A4 portrait, the title "Título", the bands
    // and the title block's controls.
    TListado();
    virtual ~TListado();

    // ---- Components ----
    report::Band *TitleBand1; // the page header: the title block
    report::Band *ColumnHeaderBand1;
    report::Band *DetailBand1;
    report::Band *PageFooterBand1;
    TQRLabel *Empresa;
    TQRSysData *Titulo;
    TQRSysData *NumPagina;
    TQRSysData *FechaImpresion;
    TQRLabel *MonedaLabel;
    TQRParametros *Parametros;
    TQRShape *QRShape1;
    TQRLabel *Actividad = nullptr; // TListadoAct's

    // ---- State ----
    TMoneda Moneda = moEuros;
    bool PrimeraVez = true; // until the listing first configures its columns
    std::array<double, 11> Totales{}; // 1..10; cleared by Preparar

    // ---- Running ----
    // Prepares the data; when nothing qualifies shows "No hay registros que cumplan las
    // condiciones especificadas." once, runs afterRun and returns false. Otherwise publishes
    // (inside Publicar), previews (the preview window opens on the first page while the rest is
    // laid out) or prints, and returns true; a refused print job throws EQuantoria with the
    // reason.
    virtual bool Ejecutar(bool vistaPrevia);
    // Clears Totales and returns true; listings open and filter their tables and return false
    // when nothing qualifies.
    virtual bool Preparar();
    // Empties the lines and fills them with the listing's HTML page; true when it holds a line.
    // The publishing flag is on only while it runs, also when a failure passes through.
    bool Publicar(QStringList &lineas);
    bool Publicando() const { return publicando_; }

    // ---- Before each run ----
    // The title block and the printer: listings that have their own call this first. While the
    // preview prints the report again it prepares the data again (Preparar). False stops the run
    // (nothing printed or published).
    virtual bool ListadoBeforePrint();

    // ---- The conditions text ----
    // Puts the text (up to 255 characters; a single "\" switches the highlight, "\\" writes one
    // "\") into Parametros and sizes the title block to its lines.
    void AsignarParametros(const QString &texto);
    const QString &TextoParametros() const { return Parametros->Texto; }
    struct Tramo {
        QString texto;
        bool resaltado = false;
        bool operator==(const Tramo &) const = default;
    };
    // The text's lines, each as its runs of grey and highlighted (black) text.
    static QList<QList<Tramo>> Tramos(const QString &texto);
    // The text as HTML for the page's title block: "<" escaped, lines joined by "<BR>", the
    // highlighted runs inside "<SPAN ID=tnegro>" and "</SPAN>"; at most 255 characters, cut
    // before a tag or an entity, never inside one, a highlight left open closed within them.
    static QString ParametrosHTML(const QString &texto);

    // ---- Lines of a wrapped text, as they print ----
    // The number of lines the text takes wrapped in that width (millimetres) with the font.
    int ContarLineas(const QString &texto, const QFont &fuente, double ancho);
    // Line n (from 1) of the text last counted; empty beyond its lines.
    QString Linea(int n) const;

    // ---- The data callback's answer ----
    // What a listing's needData returns: `valor` (a record follows). While printing, when less
    // room than the detail band's height (in whole millimetres) is left on the page, the next
    // detail starts a new column or page.
    bool HayMasDatos(bool valor);

    // ---- The HTML page ----
    // Writes the whole page into the publishing lines; the base is complete.
    virtual void PublicarHTML();
    // Extra style-sheet lines; the column header row(s); the current record's row(s) and its
    // second row(s); the footer rows. Empty (nothing written) in the base.
    virtual QString EstiloHTML() { return {}; }
    virtual QString CabeceraHTML() { return {}; }
    virtual QString DetalleHTML() { return {}; }
    virtual QString SubdetalleHTML() { return {}; }
    virtual QString PieHTML() { return {}; }

    // The format routine of the rows: the standard format (platform/text) with every argument
    // a text whose "<" becomes "&lt;" and which, when it looks like a negative number ("-"
    // and a digit), is kept on one line inside "<NOBR>"; "%c" is "%s" giving "&nbsp;" for an
    // empty argument (an empty cell); "%x" is "%s" with the argument passed as HTML untouched;
    // "%%" takes no argument.
    static QString FormatoHTML(const QString &formato, const QStringList &argumentos);
    static QString FilaEspacioHTML(int columnas);
    static QString FilaRayaHTML(int columnas);

protected:
    QStringList *lineas_ = nullptr; // the page while publishing (the caller's)

private:
    bool publicando_ = false;
    QStringList medidas_; // the lines of the text last counted
};

// The same base with the current activity beside the company in the title block.
class TListadoAct : public TListado {
public:
    TListadoAct();
    // The base's, then Actividad = "(" + the main window's selected activity tab + ")".
    bool ListadoBeforePrint() override;
};

// The currency's name for the title block: "(Euros)", "(Pesetas)"; empty for moNinguna.
QString TextoMonedaListado(TMoneda moneda);
