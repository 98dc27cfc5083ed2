/*
 * Turns a format file into a report of bands and controls, fills that report from the caller's
 * callbacks or data set, and sends the pages to a printer, to a mail outbox or back to the caller.
 * ImprimirFormato drives it all: it loads the report when the caller holds none, points the shared
 * QREventos() object at this call's callbacks, and lays the report out once per copy. During
 * layout the report calls back into PedirLinea or SiguienteRegistro for lines and into
 * LlenarCampos for document fields. Printer, outbox, label question and text printer are
 * replaceable hooks, to be installed before the call that needs them.
 */
#include "output/imprform.h"

#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/labelhtml.h"
#include "core/reloj.h"
#include "output/edprocs.h"
#include "output/fuentes.h"
#include "output/imprformfilacol.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Longest value, in characters, asked of the callbacks. PedirLinea and LlenarCampos also cut the
// answer to it, so a callback that ignores the limit cannot overfill a control.
constexpr int kLongitudValor = 255;

TSalidaImpresora &SalidaImpresora()
{
    // The hooks are function-local statics, built on first use, so one can be installed even from
    // another file's static initialisation. Until then the function is empty, which callers test
    // before calling.
    static TSalidaImpresora salida;
    return salida;
}

TAbrirBandeja &AbrirBandeja()
{
    static TAbrirBandeja abrir;
    return abrir;
}

TPreguntarPosicion &PreguntaPosicion()
{
    static TPreguntarPosicion preguntar;
    return preguntar;
}

TImpresionTexto &ImpresionTexto()
{
    static TImpresionTexto imprimir;
    return imprimir;
}

// Returns a pointer into the caller's catalogue, valid only while that list is unchanged; the
// loader copies the flags it needs and keeps no pointer. With duplicate codes the first entry
// wins.
const TEntradaCatalogo *BuscarEntrada(const TCatalogo &catalogo, const QString &codigo)
{
    for (const TEntradaCatalogo &e : catalogo)
        if (e.Codigo == codigo)
            return &e;
    return nullptr;
}

report::Quality CalidadDe(int calidad)
{
    switch (calidad) {
    case 0:
        return report::Quality::Draft;
    case 1:
        return report::Quality::Low;
    case 3:
        return report::Quality::High;
    // Takes in 2 as well as any value out of range, so an odd number in the file still gives a
    // usable quality.
    default:
        return report::Quality::Medium;
    }
}

template <class T>
void LeerTexto(T &control, const TObjetoFormato &o, bool grafico)
{
    control.Alineacion = o.Alineacion;
    // Text formats ignore the file's font name and size, and just the style's low three bits are
    // kept from it; graphic formats take all three from the object.
    control.Font = grafico ? FuenteWindows(o.FNombre, o.FTamano, o.Estilo & 7)
                           : FuenteWindows(QStringLiteral("Courier New"), 12, o.Estilo & 7);
    control.Color = ColorWindows(o.FColor);
    control.AutoSize = o.AutoAncho;
    control.Tag = o.TipoTexto;
}

// The band an object of the format goes in, or null when the format has no such band.
report::Band *BandaDe(report::Report &r, bool etiquetas, int banda)
{
    // Label reports are built with no header or footer, so band 0 is the one place their objects
    // can go; objects of other bands are dropped by the loader.
    if (etiquetas)
        return banda == 0 ? r.detail.get() : nullptr;
    switch (banda) {
    case bfCabecera:
        return r.pageHeader.get();
    case bfDetalle:
        return r.detail.get();
    case bfPie:
        return r.pageFooter.get();
    default:
        return nullptr;
    }
}

// Reads the file, fills `estado`, sets up page, bands and printer, and then adds the objects. On a
// read failure it shows the message and returns null before touching `estado`, which keeps its
// earlier contents.
std::unique_ptr<TInformeFormato> CargarFormato(const QString &ruta, const QString &documento,
                                               TEstadoFormato &estado, bool etiquetas,
                                               const TCatalogo &catalogo)
{
    auto informe = std::make_unique<TInformeFormato>();
    TFormato &f = informe->Formato;
    const TFalloFormato fallo = LeerFormatoFichero(ruta, etiquetas, f);
    if (fallo != ffNinguno) {
        MostrarError(MensajeFalloFormato(fallo, ruta, documento));
        return nullptr;
    }
    const bool grafico = !f.Texto;
    // Starts from the defaults so that nothing of a previously loaded format survives, such as the
    // port or commands of a text format when a graphic one follows.
    estado = TEstadoFormato();
    estado.Grafico = grafico;
    if (!grafico) {
        estado.Puerto = f.Puerto;
        estado.Ilimitado = f.Ilimitado;
        // A command that cannot be decoded is emptied, so no half-decoded bytes are left for the
        // text printer.
        for (int i = 0; i < 9; ++i)
            if (!LeerComando(f.Comandos[i], estado.Comandos[i], 20))
                estado.Comandos[i].clear();
        estado.SaltoPagina = f.SaltoPagina;
        // Clamped before narrowing to a byte: 300 becomes 255, where a bare cast would wrap it to
        // 44.
        estado.LineasBlanco = quint8(std::clamp(f.LineasBlanco, 0, 255));
    }
    estado.Copias = quint8(std::clamp(f.NumCopias, 0, 255));
    estado.Preguntar = f.Etiquetas && f.Preguntar;

    report::Report &r = informe->Informe;
    r.title = documento.toUpper();
    r.setup.paper = f.TamanoPagina();
    // The endless flag comes from a different setting in each kind of format. ImprimirFormato
    // relies on it to refuse roll paper by e-mail.
    r.setup.endless = grafico ? f.Rollo : f.Ilimitado;
    r.setup.margins = QMarginsF(f.Izquierdo, f.Superior, f.Derecho, f.Inferior);
    // At least one column, even if the file says 0 or less. The label position question also uses
    // this number.
    r.setup.columns = f.Etiquetas ? std::max(1, f.NumColumnas) : 1;
    r.detail = std::make_unique<report::Band>();
    if (!f.Etiquetas) {
        r.pageHeader = std::make_unique<report::Band>();
        r.pageHeader->height = f.Alto[bfCabecera];
        r.pageFooter = std::make_unique<report::Band>();
        r.pageFooter->height = f.Alto[bfPie];
        // The tag carries a bit mask of the pages the footer belongs to; the footer's beforePrint
        // in ImprimirFormato tests it.
        r.pageFooter->tag = f.PagImpresion;
    }
    r.detail->height = f.Alto[f.BandaDetalle()];

    // Printer: the format's when installed, else the system's default.
    const TImpresorasSistema impresoras = ImpresorasInstaladas();
    informe->Impresion.printer =
        impresoras.Nombres.contains(f.Impresora) ? f.Impresora : impresoras.PorOmision;
    informe->Impresion.color = f.Color != 1;
    informe->Impresion.quality = CalidadDe(f.Calidad);
    informe->Impresion.paperSource = f.Origen;
    informe->Impresion.landscape = f.Orientacion == 1;

    // Pictures are also sought beside the format file, so the folder is taken from where that file
    // was really found and not from `ruta` as given.
    const QString carpeta = QFileInfo(LocalizarFichero(ruta)).absolutePath();
    const int detalle = f.BandaDetalle();
    for (const TObjetoFormato &o : f.Objetos) {
        if (o.Tipo < 0 || o.Tipo > 6)
            continue;
        report::Band *banda = BandaDe(r, f.Etiquetas, o.Banda);
        if (!banda)
            continue;
        const TEntradaCatalogo *entrada = nullptr;
        if (o.Tipo == 2 || o.Tipo == 5 || o.Tipo == 6) {
            entrada = BuscarEntrada(catalogo, o.Campo);
            // Field objects need a catalogue entry whose Linea flag agrees with the band. A line
            // field in the header is skipped, and so is a document field in the detail; an unknown
            // code is dropped silently.
            if (!entrada || entrada->Linea != (o.Banda == detalle))
                continue;
        }
        AnadirControlObjeto(*banda, o, entrada, grafico, carpeta, *informe);
    }
    // The detail's objects from left to right: the text printer composes each line in this
    // order.
    if (!f.Etiquetas)
        std::stable_sort(
            r.detail->controls.begin(), r.detail->controls.end(),
            [](const auto &a, const auto &b) { return a->geometry.left() < b->geometry.left(); });
    return informe;
}

// Asks the line callback for the next line and gives every line field of the detail its value.
bool PedirLinea(TInformeFormato &informe)
{
    // Request 0 goes out on the first call of a copy and request 1 afterwards, which is why
    // Iniciado is set only at the end. `sinMas` starts as true, so a callback that leaves it alone
    // ends the walk instead of looping forever. UltimoAlcanzado passes the answer on to the
    // footer.
    TQREventos &ev = QREventos();
    QString nada;
    bool sinMas = true;
    ev.ValorLinea(nullptr, ev.Iniciado ? 1 : 0, kLongitudValor, nada, QString(), sinMas);
    ev.UltimoAlcanzado = sinMas;
    if (!sinMas) {
        for (TQRDBCampo *c : informe.CamposLinea) {
            QString valor;
            bool ignorado = false;
            ev.ValorLinea(c, 2, kLongitudValor, valor, c->Campo, ignorado);
            c->FijarTexto(valor.left(kLongitudValor));
        }
    }
    ev.Iniciado = true;
    return !sinMas;
}

bool SiguienteRegistro(db::Table &datos)
{
    // Same contract as PedirLinea, but moving the data set's own cursor: first() on the first call
    // of a copy, next() later. Resetting Iniciado is therefore what makes another copy start from
    // the first record.
    TQREventos &ev = QREventos();
    if (!ev.Iniciado)
        datos.first();
    else
        datos.next();
    ev.Iniciado = true;
    ev.UltimoAlcanzado = datos.eof();
    return !datos.eof();
}

void LlenarCampos(TInformeFormato &informe)
{
    TQREventos &ev = QREventos();
    // Cleared before the early return, so the flag is reset even when the call gave no field
    // callback.
    ev.UltimoAlcanzado = false;
    if (!ev.ValorCampo)
        return;
    for (TCampoFormato *c : informe.Campos) {
        QString valor;
        ev.ValorCampo(c->Campo, valor, kLongitudValor);
        c->FijarTexto(valor.left(kLongitudValor));
    }
}

long RedondearMitadFuera(double v)
{
    // Halves go away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
    return long(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

void Avisar(const QString &texto) { MostrarError(texto); }

} // namespace

TQREventos &QREventos()
{
    // One object shared by all calls. ImprimirFormato overwrites its callbacks each time, so a
    // nested call would replace those of the outer one.
    static TQREventos eventos;
    return eventos;
}

QByteArray BytesEntradaCatalogo(const TEntradaCatalogo &e)
{
    // Layout: byte 0 is the description's length, 1 to 35 its text, 36 the code's length, 37 to 48
    // its text, 49 to 55 the flags; 1 + 35 + 1 + 12 + 7 = 56. Zero filling leaves the unused tail
    // of each text as zeros.
    QByteArray b(56, '\0');
    const QByteArray descripcion = text::fromUnicode(e.Descripcion.left(35));
    const QByteArray codigo = text::fromUnicode(e.Codigo.left(12));
    b[0] = char(descripcion.size());
    std::copy(descripcion.begin(), descripcion.end(), b.begin() + 1);
    b[36] = char(codigo.size());
    std::copy(codigo.begin(), codigo.end(), b.begin() + 37);
    // The order of the flags is part of the format and must match the array in
    // EntradaCatalogoDeBytes.
    const bool banderas[7] = {e.Linea,  e.Totales,    e.CodigoBarras, e.Numerico,
                              e.Dinero, e.OtraMoneda, e.Multilinea};
    for (int i = 0; i < 7; ++i)
        b[49 + i] = banderas[i] ? 1 : 0;
    return b;
}

TEntradaCatalogo EntradaCatalogoDeBytes(const QByteArray &b)
{
    TEntradaCatalogo e;
    if (b.size() < 56)
        return e;
    // The length byte is read as unsigned and capped at the field's size: a stored 200 reads 35
    // bytes, neither a negative count nor text running on into the code.
    e.Descripcion = text::toUnicode(b.mid(1, std::min(35, int(quint8(b[0])))));
    e.Codigo = text::toUnicode(b.mid(37, std::min(12, int(quint8(b[36])))));
    bool *banderas[7] = {&e.Linea,  &e.Totales,    &e.CodigoBarras, &e.Numerico,
                         &e.Dinero, &e.OtraMoneda, &e.Multilinea};
    for (int i = 0; i < 7; ++i)
        *banderas[i] = b[49 + i] != 0;
    return e;
}

// The band owns the new control, while the lists in `informe` hold plain pointers to it. A control
// removed from its band must therefore leave those lists too, or the next layout would use a
// dangling pointer.
report::Control *AnadirControlObjeto(report::Band &banda, const TObjetoFormato &o,
                                     const TEntradaCatalogo *entrada, bool grafico,
                                     const QString &carpeta, TInformeFormato &informe)
{
    // Checked before anything is added, so a refused object leaves both band and lists as they
    // were. The field kinds 2, 5 and 6 read `entrada` below without a further test.
    if (o.Tipo < 0 || o.Tipo > 6 || ((o.Tipo == 2 || o.Tipo == 5 || o.Tipo == 6) && !entrada))
        return nullptr;
    report::Control *control = nullptr;
    switch (o.Tipo) {
    case 0: {
        auto *c = banda.add<TQRLabelR>();
        LeerTexto(*c, o, grafico);
        c->Caption = o.Texto;
        c->Angulo = o.Angulo;
        control = c;
        break;
    }
    case 1: {
        auto *c = banda.add<TQRSysDataR>();
        LeerTexto(*c, o, grafico);
        c->Data = o.Sistema;
        c->Angulo = o.Angulo;
        control = c;
        break;
    }
    case 2: {
        TQRCampo *c = nullptr;
        // A money field goes into two lists: Dineros, through which ImprimirFormato sets its
        // currencies, and Campos, through which LlenarCampos sets its value.
        if (entrada->Dinero) {
            auto *d = banda.add<TQRDinero>();
            d->MostrarMoneda = o.MostrarMoneda;
            d->OtraMoneda = entrada->OtraMoneda;
            informe.Dineros.append(d);
            c = d;
        } else {
            c = banda.add<TQRCampo>();
        }
        LeerTexto(*c, o, grafico);
        c->Campo = o.Campo;
        c->Angulo = o.Angulo;
        informe.Campos.append(c);
        control = c;
        break;
    }
    case 3: {
        auto *c = banda.add<TQRImage>();
        const QString imagen = LocalizarFichero(o.Fichero, carpeta);
        // When the picture is not found the control is still added, with no picture loaded, and
        // keeps its place in the band.
        if (!imagen.isEmpty())
            c->Picture = QImageReader(imagen).read();
        control = c;
        break;
    }
    case 4: {
        auto *c = banda.add<TQRFigura>();
        c->Shape = o.TipoFigura;
        c->PenColor = ColorWindows(o.BordeColor);
        c->PenWidth = o.BordeGrosor;
        c->BrushColor = ColorWindows(o.RellenoColor);
        c->Filled = !o.SinRelleno;
        c->EsqRedondeadas = o.EsqRedondeadas;
        control = c;
        break;
    }
    case 5: {
        TQRDBCampo *c = nullptr;
        if (entrada->Dinero) {
            auto *d = banda.add<TQRDBDinero>();
            d->MostrarMoneda = o.MostrarMoneda;
            d->OtraMoneda = entrada->OtraMoneda;
            informe.Dineros.append(d);
            c = d;
        } else {
            c = banda.add<TQRDBCampo>();
        }
        LeerTexto(*c, o, grafico);
        c->FijarCampo(o.Campo);
        c->Angulo = o.Angulo;
        // Must follow LeerTexto, which sets AutoSize from the object: a multi-line field keeps its
        // given width and wraps within it, whatever the format says.
        if (entrada->Multilinea) {
            c->AutoSize = false;
            c->WordWrap = true;
            c->AutoStretch = true;
        }
        informe.CamposLinea.append(c);
        // Line controls are listed twice: CamposLinea gives them their values when a line callback
        // is used, and TextosDatos gives them the call's data set.
        informe.TextosDatos.append(c);
        control = c;
        break;
    }
    case 6: {
        // Here the catalogue entry, not the object's kind, decides between a bar code fed by each
        // line and one fed by the document's field callback.
        if (entrada->Linea) {
            auto *c = banda.add<TQRDBCodigoBarras>();
            c->FijarCampo(o.Campo);
            // Out-of-range kinds go to the nearest end, so 7 becomes 2 and -1 becomes 0, keeping
            // the cast within the three values used.
            c->TipoCodigo = TTipoCodigoBarras(std::clamp(o.TipoCodigo, 0, 2));
            informe.CamposLinea.append(c);
            informe.TextosDatos.append(c);
            control = c;
        } else {
            auto *c = banda.add<TQRCodigoBarras>();
            c->Campo = o.Campo;
            c->TipoCodigo = TTipoCodigoBarras(std::clamp(o.TipoCodigo, 0, 2));
            informe.Campos.append(c);
            control = c;
        }
        break;
    }
    }
    control->geometry = QRectF(o.PosX, o.PosY, o.TamX, o.TamY);
    return control;
}

void LiberarFormato(std::unique_ptr<TInformeFormato> &informe) { informe.reset(); }

// With a cached report and `recargar` false, `ruta`, `etiquetas` and `catalogo` are not looked at
// and `estado` is not refilled. The caller must therefore keep `estado` together with `informe`,
// and set `recargar` when the file or the catalogue changes.
TResultadoFormato
ImprimirFormato(quint8 modo, const QString &ruta, bool &recargar, const QString &documento,
                std::unique_ptr<TInformeFormato> &informe, TEstadoFormato &estado, bool etiquetas,
                const TValorCampo &valorCampo, const TValorLinea &valorLinea, db::Table *datos,
                TMoneda monedaDocumento, TMoneda monedaImpresion, const TCatalogo &catalogo,
                int copias, const QString &destinatario, const QString &asunto,
                const QString &cuerpo)
{
    TResultadoFormato resultado;
    TCursorEspera espera;
    if (recargar && informe)
        LiberarFormato(informe);
    if (!informe) {
        informe = CargarFormato(ruta, documento, estado, etiquetas, catalogo);
        recargar = false;
    }
    if (!informe)
        return resultado;
    // Set before the checks that may cancel the job, so a refused e-mail or a missing printer
    // still returns Cargado true, with no copies counted.
    resultado.Cargado = true;
    TInformeFormato &inf = *informe;
    report::Report &r = inf.Informe;

    if (modo == mfCorreo && (!estado.Grafico || r.setup.endless)) {
        MensajeHTML(
            QStringLiteral(
                "Se está intentando enviar por correo-e un documento cuyo formato está en "
                "<B>modo texto</B> o emplea <B>papel de rollo</B>, y esto no está "
                "permitido.<BR><BR>No obstante, recuerde que puede establecer "
                "correspondencias entre formatos impresos y formatos electrónicos, de forma que "
                "a éste que está empleando ahora puede hacerle corresponder un formato válido "
                "para remitir por correo-e.<BR><BR>Para ello, entre en la opción <B>Correo-e | "
                "Correspondencia entre formatos...</B>"),
            mtWarning, {mbOK}, QStringLiteral("MS Sans Serif"));
        return resultado;
    }

    // For example, -1 with a format set to 2 copies gives 2, and an explicit 3 gives 3. With 0 the
    // loop below does not run, so nothing is laid out.
    const int numCopias = modo == mfCorreo ? 1 : copias == -1 ? int(estado.Copias) : copias;

    // Done on every call, as a cached report may be printed next time with other currencies.
    for (TFormatoDinero *d : inf.Dineros) {
        d->MonedaDocumento = monedaDocumento;
        d->MonedaImpresion = monedaImpresion;
    }
    TQREventos &ev = QREventos();
    ev.ValorCampo = valorCampo;
    ev.ValorLinea = valorLinea;
    ev.SinDatos = datos == nullptr;
    // Also overwrites the pointer left by the previous call, with null when there is no data set
    // now.
    for (TQRDBText *t : inf.TextosDatos)
        t->DataSet = datos;

    if (!estado.Grafico) {
        // E-mail was refused above, so a layout-only request ends here: text formats produce no
        // pages for the caller.
        if (modo != mfImprimir)
            return resultado;
        if (!ImpresionTexto()) {
            Avisar(QStringLiteral("La impresión de formatos en modo texto no está disponible en "
                                  "este equipo.\r\rImpresión cancelada."));
            return resultado;
        }
        // Text output has its own rule for −1 (one copy): the text printer gets the argument.
        resultado.Copias = ImpresionTexto()(inf, estado, copias, valorLinea ? nullptr : datos);
        return resultado;
    }

    // The line callback takes precedence over the data set. The lambdas refer to this call's
    // report and data set and are kept in the cached report, so they have to be assigned anew each
    // time.
    if (valorLinea)
        r.needData = [&inf] { return PedirLinea(inf); };
    else if (datos)
        r.needData = [datos] { return SiguienteRegistro(*datos); };
    else
        r.needData = nullptr;
    r.beforePrint = [&inf] { LlenarCampos(inf); };
    if (r.pageFooter)
        r.pageFooter->beforePrint = [&r](const report::PrintContext &c) {
            // Class 2 means the lines have run out, 1 the first page and 4 a page in between. The
            // end is tested first, so the only page of a short document counts as 2. With a tag of
            // 5 (1 + 4), page 1 with lines to come gives 1 & 5 = 1 and returns false; the last
            // page gives 2 & 5 = 0 and returns true.
            const int clase = QREventos().UltimoAlcanzado ? 2 : c.pageNumber == 1 ? 1 : 4;
            return (clase & r.pageFooter->tag) == 0;
        };
    if (inf.Formato.Etiquetas)
        for (const auto &c : r.detail->controls)
            if (auto *texto = dynamic_cast<TQRLabel *>(c.get()))
                texto->WordWrap = true;

    // Taken before the first copy moves the cursor. It stays empty when there is no open data set,
    // and then nothing is restored at the end.
    std::optional<db::Bookmark> marca;
    if (datos && datos->isOpen())
        marca = datos->bookmark();

    inf.Impresion.jobTitle = TituloAplicacion + QStringLiteral(": ") + documento;
    // Matters just for real printing with something to print; mail and layout-only calls go on
    // without a printer.
    if (modo == mfImprimir && inf.Impresion.printer.isEmpty() && numCopias > 0) {
        Avisar(QStringLiteral("No hay ninguna impresora instalada en el sistema.\r\r"
                              "Impresión cancelada."));
        return resultado;
    }

    for (int copia = 0; copia < numCopias; ++copia) {
        // Both flags go back for each copy; otherwise the second one would ask for the line after
        // the last instead of the first.
        ev.Iniciado = false;
        ev.UltimoAlcanzado = false;
        r.now = Ahora();
        r.skipPositions = 0;
        if (inf.Formato.Etiquetas && estado.Preguntar) {
            const double alto =
                r.setup.paper.height() - r.setup.margins.top() - r.setup.margins.bottom();
            // Label rows on a sheet, rounded so that slightly inexact measures do not lose one:
            // paper 297 high with margins of 10 and 10 and labels of 40 gives 277 / 40 = 6.925, so
            // 7 rows. With a single position there is nothing to ask.
            const int filas = int(RedondearMitadFuera(alto / r.detail->height));
            if (r.setup.columns > 1 || filas > 1) {
                r.skipPositions = PreguntarPosicionEtiquetas(r.setup.columns, filas);
            }
        }
        r.prepare();
        // Counts layouts, not accepted jobs: if the second of three copies is refused, Copias is 2
        // and Trabajos holds one job.
        ++resultado.Copias;
        if (modo == mfImprimir) {
            QString error;
            const TSalidaImpresora salida =
                SalidaImpresora() ? SalidaImpresora() : TSalidaImpresora(report::printPages);
            const int trabajo = salida(r.pages(), inf.Impresion, &error);
            if (trabajo <= 0) {
                Avisar(QStringLiteral("No se ha podido imprimir en la impresora \"%1\":\r%2")
                           .arg(inf.Impresion.printer, error));
                break;
            }
            resultado.Trabajos.append(trabajo);
        } else if (modo == mfCorreo) {
            if (!r.pages().empty() && AbrirBandeja()) {
                // An opener may return null, and then the message is skipped silently.
                // CerrarDorizev comes after the last page because it completes the message.
                if (std::unique_ptr<TBandejaCorreo> bandeja = AbrirBandeja()()) {
                    const QByteArray id = bandeja->InsertarDorizev(destinatario, asunto, cuerpo);
                    int n = 1;
                    for (const report::Page &p : r.pages())
                        bandeja->InsertarMetafile(id, QStringLiteral("Página %1").arg(n++), p);
                    QString error;
                    if (!bandeja->CerrarDorizev(id, error))
                        Avisar(error);
                }
            }
        }
    }
    // The pages are kept just for mfGenerar, whose caller reads them from the report; otherwise
    // the cached report would hold on to them between calls.
    if (modo != mfGenerar)
        r.clearPages();
    // Checked again because the callbacks or the output may have closed the data set since the
    // bookmark was taken.
    if (marca && datos->isOpen()) {
        try {
            datos->gotoBookmark(*marca);
        } catch (const std::exception &) {
            // The record was deleted meanwhile: the cursor stays where the walk left it.
        }
    }
    return resultado;
}

TSalidaImpresora FijarSalidaImpresora(TSalidaImpresora salida)
{
    // Handing back the previous hook lets a caller put it back later. Installing an empty function
    // returns printing to report::printPages.
    return std::exchange(SalidaImpresora(), std::move(salida));
}

TAbrirBandeja FijarBandejaCorreo(TAbrirBandeja abrir)
{
    // An empty function means no outbox: mode 1 then still lays out the pages but queues nothing.
    return std::exchange(AbrirBandeja(), std::move(abrir));
}

TPreguntarPosicion FijarPreguntaPosicion(TPreguntarPosicion preguntar)
{
    return std::exchange(PreguntaPosicion(), std::move(preguntar));
}

int PreguntarPosicionEtiquetas(int columnas, int filas)
{
    const TPreguntarPosicion &preguntar = PreguntaPosicion();
    return preguntar ? preguntar(columnas, filas) : TVFilaCol::Preguntar(columnas, filas);
}

TImpresionTexto FijarImpresionTexto(TImpresionTexto imprimir)
{
    // With an empty function installed, printing a text format is refused with a message.
    return std::exchange(ImpresionTexto(), std::move(imprimir));
}
