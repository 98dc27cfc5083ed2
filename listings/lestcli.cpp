/*
 * Lists customers from one work table and, with the detail, each one's articles from a second
 * table ordered by name and code. SiguienteFila fills the customer's labels, places the detail
 * cursor at that name and moves the customers cursor on; SiguienteArticulo then hands out the
 * articles from there until it returns false. The sub-detail band calls it on paper and
 * SubdetalleHTML on the published page. Both use up the same cursor, so a customer's row must
 * always be filled before its articles are asked for.
 */
#include "listings/lestcli.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "documents/servicioslineas.h"
#include "listings/estcli.h"
#include "platform/db/field.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

#include <QFileInfo>

TLEstCli::TLEstCli()
{
    title = QStringLiteral("Estadística de clientes");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 100, 5), QStringLiteral("Cliente"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, QRectF(110, 0.5, 26, 5), QStringLiteral("Acumulado"), 1);
    QRLabel3 = Etiqueta(ColumnHeaderBand1, QRectF(140.5, 0.5, 24, 5), QStringLiteral("1.ª compra"));
    QRLabel4 = Etiqueta(ColumnHeaderBand1, QRectF(165, 0.5, 25, 5), QStringLiteral("Últ. compra"));
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4})
        l->Font.setBold(true);
    DetailBand1->height = 5.5;
    Raya = DetailBand1->add<TQRShape>();
    Raya->Shape = 3; // a horizontal line across the band's top
    Raya->geometry = QRectF(0, 0, 190, 0.3);
    CCliente = Etiqueta(DetailBand1, QRectF(0, 0.8, 110, 4.5));
    CAcumulado = Etiqueta(DetailBand1, QRectF(113.5, 0.8, 22.5, 4.5), {}, 1);
    CPri = Etiqueta(DetailBand1, QRectF(140.5, 0.8, 24, 4.5));
    CUlt = Etiqueta(DetailBand1, QRectF(165, 0.8, 25, 4.5));
    QRSubDetail1 = DetailBand1->addSubDetail(QStringLiteral("QRSubDetail1"));
    QRSubDetail1->height = 4.6;
    // SiguienteFila has already moved clientes_ past the customer being printed, so eof() here
    // means that no other follows and no empty page is started after the last. A customer without
    // articles also ends its page, as the first call already returns false.
    QRSubDetail1->needData = [this] {
        const bool hay = SiguienteArticulo();
        // One customer a page: after its last article, the next customer starts a new page.
        if (!hay && UnoPorHoja && Detallar && !Publicando() && clientes_ && !clientes_->eof())
            newColumn();
        return hay;
    };
    CCodigo = Etiqueta(QRSubDetail1, QRectF(10, 0.3, 32, 4));
    CConcepto = Etiqueta(QRSubDetail1, QRectF(43, 0.3, 93, 4));
    CCantidad = Etiqueta(QRSubDetail1, QRectF(138, 0.3, 18, 4), {}, 1);
    CImporte = Etiqueta(QRSubDetail1, QRectF(158, 0.3, 32, 4), {}, 1);
    PageFooterBand1->enabled = false;
}

QString TLEstCli::Condiciones() const
{
    QString t = Todos ? QStringLiteral("De ") + Resaltado(QStringLiteral("todos los clientes")) +
                            QStringLiteral(".")
                      : QStringLiteral("Desde ") + Citado(Desde) + QStringLiteral(" hasta ") +
                            Citado(Hasta) + QStringLiteral(".");
    return t + QStringLiteral("\nDesde el día ") + Citado(FechaATexto(FechaInicial)) +
           QStringLiteral(" hasta el ") + Citado(FechaATexto(FechaFinal)) + QStringLiteral(".");
}

bool TLEstCli::PrepararDatos()
{
    Raya->enabled = Detallar;
    AsignarParametros(Condiciones());
    // Cleared before the early return below, so that a failed preparation leaves no tables of an
    // earlier run: SiguienteFila and SiguienteArticulo take a null pointer as nothing to list.
    clientes_ = detalle_ = articulos_ = nullptr;
    prefijo_.clear();
    // The descriptions are kept for one run only, so a new preparation reads them from ARTICULO
    // again.
    descripciones_.clear();
    if (RutaClientes.isEmpty())
        return false;
    const QFileInfo c(RutaClientes);
    clientes_ = &AbrirTabla(c.absolutePath(), c.fileName(), QStringLiteral("CLIENTE"));
    // Without the detail detalle_ stays null, and that alone keeps SiguienteArticulo from touching
    // the other detail pointers.
    if (Detallar && !RutaDetalle.isEmpty()) {
        const QFileInfo d(RutaDetalle);
        detalle_ = &AbrirTabla(d.absolutePath(), d.fileName(), QStringLiteral("CLIART"));
        cliart_ = &detalle_->fieldByName(QStringLiteral("CLIART"));
        cantidad_ = &detalle_->fieldByName(QStringLiteral("CANTIDAD"));
        importe_ = &detalle_->fieldByName(QStringLiteral("IMPORTE"));
        articulos_ =
            &AbrirTabla(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
    }
    clientes_->first();
    return !clientes_->eof();
}

bool TLEstCli::SiguienteFila()
{
    if (!clientes_ || clientes_->eof())
        return false;
    const QString nombre = clientes_->fieldByName(QStringLiteral("CLIENTE")).asString();
    CCliente->Caption = nombre;
    CAcumulado->Caption =
        FormatoNumero(Moneda, clientes_->fieldByName(QStringLiteral("ACUMULADO")).asFloat());
    CPri->Caption = FechaATexto(clientes_->fieldByName(QStringLiteral("PRIMERA")).asDate());
    CUlt->Caption = FechaATexto(clientes_->fieldByName(QStringLiteral("ULTIMA")).asDate());
    if (detalle_) {
        // The key in CLIART starts with the name at a fixed width, so the name is padded with
        // blanks, or cut if longer, to match it: "ANA" becomes three letters and 37 blanks.
        prefijo_ = nombre.leftJustified(AnchoNombreCliente, u' ', true);
        // Lands on the first key not below the name. If the customer has no articles, that is
        // another name's row or the end, and SiguienteArticulo tells the difference.
        detalle_->findNearest({prefijo_});
    }
    // Moves on only after everything needed from this customer is copied; the sub-detail's page
    // change relies on the cursor being one ahead.
    clientes_->next();
    return true;
}

bool TLEstCli::SiguienteArticulo()
{
    // Fills the labels with the next matching row, if there is one. For "Lopez", with rows A1 of
    // "López", A2 of "Lopez" and A3 of "López", it passes over A1, returns A2, and on the next
    // call passes over A3 and stops at the first different name.
    if (!detalle_)
        return false;
    // Names that differ only in letter case or accents share the tag's first level: their rows
    // come mixed by code, so the walk passes over the other names' rows.
    for (; !detalle_->eof(); detalle_->next()) {
        // Padding makes sure that the name part is full width even if the key is shorter. The view
        // below points into clave, which must outlive it.
        const QString clave = cliart_->asString().leftJustified(AnchoNombreCliente, u' ');
        const QStringView nombre = QStringView(clave).left(AnchoNombreCliente);
        if (nombre != prefijo_) {
            // A name that differs even without regard to case and accents means that the group is
            // over. The cursor stays there, since the next customer's findNearest places it anew.
            if (db::compareTextPrimary(nombre.toString(), prefijo_) != 0)
                return false;
            continue;
        }
        const QString codigo = clave.mid(AnchoNombreCliente).trimmed();
        CCodigo->Caption = codigo;
        // Many customers buy the same articles: each description is looked up once a run.
        auto d = descripciones_.find(codigo);
        if (d == descripciones_.end())
            d = descripciones_.insert(codigo, DescripcionArticulo(*articulos_, codigo, 100));
        CConcepto->Caption = *d;
        CCantidad->Caption = FormatoCantidad(cantidad_->asFloat());
        CImporte->Caption = FormatoNumero(Moneda, importe_->asFloat());
        // Returning skips the loop's own next(), so without this step the same article would be
        // returned for ever.
        detalle_->next();
        return true;
    }
    return false;
}

QString TLEstCli::CabeceraHTML()
{
    return FormatoHTML(
               QStringLiteral("<TR><TH WIDTH=55%%>%s</TH><TH WIDTH=15%% ID=d>%s</TH>"
                              "<TH WIDTH=15%%>%s</TH><TH WIDTH=15%%>%s</TH></TR>\r\n"),
               {QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption}) +
           FilaEspacioHTML(4);
}

QString TLEstCli::DetalleHTML()
{
    QString s;
    // This row is the published counterpart of Raya, which is likewise shown only with the detail.
    if (Detallar)
        s = FilaRayaHTML(4) + QStringLiteral("\r\n");
    return s + FormatoHTML(QStringLiteral("<TR><TD>%s</TD><TD ID=d>%s</TD><TD>%s</TD><TD>%s</TD>"
                                          "</TR>"),
                           {CCliente->Caption, CAcumulado->Caption, CPri->Caption, CUlt->Caption});
}

// Uses up all the customer's articles in one call. The first is fetched before any markup is
// written, so a customer without articles gets no empty table; the loop tests at its end because
// the labels already hold that first article.
QString TLEstCli::SubdetalleHTML()
{
    if (!SiguienteArticulo())
        return {};
    // This text does not pass through FormatoHTML, so its percent sign is single, unlike the
    // doubled ones in the formats.
    QString s =
        FilaEspacioHTML(4) + QStringLiteral("\r\n<TR><TD COLSPAN=4 ID=d>\r\n<TABLE WIDTH=90%>");
    do {
        s += QStringLiteral("\r\n") +
             FormatoHTML(
                 QStringLiteral("<TR VALIGN=TOP><TD WIDTH=20%%>%s</TD><TD WIDTH=60%%>%s</TD>"
                                "<TD WIDTH=8%% ID=d>%s</TD><TD WIDTH=12%% ID=d>%s</TD></TR>"),
                 {CCodigo->Caption, CConcepto->Caption.left(50), CCantidad->Caption,
                  CImporte->Caption});
    } while (SiguienteArticulo());
    return s + QStringLiteral("\r\n</TABLE></TD></TR>\r\n") + FilaEspacioHTML(4);
}
