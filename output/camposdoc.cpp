// The document field codes: what each code of a document format prints, for the five document
// printers (output/impresor.h), over the print tables of DM1.
#include "output/impresor.h"

#include "core/bancos.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/series.h"
#include "output/imprtexto.h"
#include "platform/db/table.h"

#include <algorithm>

namespace {

const QString kFinItem = QStringLiteral("\r\n");

QString Texto(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f ? f->displayText() : QString();
}

double Numero(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

TDM1 &DM() { return *DM1; }

// The line of the lines table belongs to the document being printed.
bool DelDocumento(const QString &clave)
{
    db::Table &c = DM().TablaCon;
    return c.isOpen() && !c.eof() &&
           c.fieldByName(QStringLiteral("RFALIN")).asString().left(11) == clave;
}

void IrAPrimeraLinea(const QString &clave)
{
    db::Table &c = DM().TablaCon;
    if (c.isOpen())
        c.findNearest({clave});
}

} // namespace

const TCatalogo &TImpresor::Catalogo()
{
    static const TCatalogo catalogo = [] {
        static const char *const entradas[81][2] = {
            {"E>NOMBRE", "Nombre empresa"},
            {"E>DIRECCION", "Dirección empresa"},
            {"E>CIUDAD", "C.P. y ciudad empresa"},
            {"E>CIF", "CIF/NIF empresa"},
            {"F>NUMERO", "Número y Serie"},
            {"F>FECHA", "Fecha documento"},
            {"CODIGO", "Código artículo"},
            {"CONCEPTO", "Descripción artículo"},
            {"TALLA", "Talla"},
            {"COLOR", "Color"},
            {"LOTE", "Lote"},
            {"CADUCIDAD", "Caducidad"},
            {"CANTIDAD", "Cantidad artículo"},
            {"PRECIO", "Precio unitario artículo"},
            {"DESCUENTO", "%Descuento artículo"},
            {"IVA", "%IVA artículo"},
            {"IMPORTE", "Importe artículo"},
            {"F>DESCUENTO", "%Dto. documento"},
            {"BASE_DOC", "Base(s) Imponible(s)"},
            {"%IVA_DOC", "%IVA(s) documento"},
            {"IVA_DOC", "Importe(s) IVA"},
            {"TOTAL_DOC", "Total documento"},
            {"TOTALODOC", "Total documento en la otra moneda"},
            {"F>FORMAPAGO", "Forma de pago"},
            {"SUBTOT", "Subtotal"},
            {"DTOTOT", "Dto. total"},
            {"F>NOMBREF", "Nombre fiscal cliente"},
            {"F>DIRECCIONF", "Dirección fiscal cliente"},
            {"F>CIUDADF", "C.P. y ciudad fiscal cliente"},
            {"F>CIF", "CIF/NIF cliente"},
            {"C>TELEFONO", "Teléfono cliente"},
            {"C>MOVIL", "Móvil cliente"},
            {"C>FAX", "Fax cliente"},
            {"C>LIBRE1", "Campo libre 1 cliente"},
            {"C>LIBRE2", "Campo libre 2 cliente"},
            {"C>LIBRE3", "Campo libre 3 cliente"},
            {"C>CODIGO", "Código cliente"},
            {"%RE_DOC", "%RE(s)"},
            {"RE_DOC", "Importe(s) RE"},
            {"F>RETENIDO", "Retenido"},
            {"F>RETENCION", "% Retención"},
            {"TOTAL_PAG", "Total a pagar"},
            {"F>CCC", "IBAN cliente"},
            {"F>DOMICILIA", "Domiciliación"},
            {"FECH_PLAZ", "Fecha(s) vencimiento(s)"},
            {"CONC_PLAZ", "Concepto(s) vencimiento(s)"},
            {"IMPO_PLAZ", "Importe(s) vencimiento(s)"},
            {"F>AGENTE", "Agente/Vendedor"},
            {"C>RUTA", "Ruta"},
            {"C>CONTACTO", "Persona de contacto"},
            {"C>NOMBRE", "Nombre postal cliente"},
            {"C>DIRECCION", "Dirección postal cliente"},
            {"C>CIUDAD", "C.P. y ciudad postal cliente"},
            {"D>NOMBREF", "Nombre proveedor"},
            {"P>DIRECCIONF", "Dirección proveedor"},
            {"P>CIUDADF", "C.P. y ciudad proveedor"},
            {"D>CIF", "CIF/NIF proveedor"},
            {"P>TELEFONO", "Teléfono proveedor"},
            {"P>MOVIL", "Móvil proveedor"},
            {"P>FAX", "Fax proveedor"},
            {"P>LIBRE1", "Campo libre 1 proveedor"},
            {"P>LIBRE2", "Campo libre 2 proveedor"},
            {"P>LIBRE3", "Campo libre 3 proveedor"},
            {"P>CODIGO", "Código proveedor"},
            {"E>CCC", "IBAN empresa"},
            {"P>CONTACTO", "Persona de contacto"},
            {"P>NOMBRE", "Nombre postal proveedor"},
            {"P>DIRECCION", "Dirección postal proveedor"},
            {"P>CIUDAD", "C.P. y ciudad postal proveedor"},
            {"RFAPROV", "Referencia proveedor"},
            {"COPDUP", "Copia/Duplicado"},
            {"NUM", "Número"},
            {"SER", "Serie"},
            {"ENT", "Entrega"},
            {"CAM", "Cambio"},
            {"NCO", "IBAN oculto cliente"},
            {"F>FECHAOPERA", "Fecha operación"},
            {"F>BIC", "BIC cliente"},
            {"E>BIC", "BIC empresa"},
            {"CCC", "CCC cliente"},
            {"CCCO", "CCC oculto cliente"},
        };
        auto en = [](int i, std::initializer_list<std::pair<int, int>> tramos) {
            for (const auto &[a, b] : tramos)
                if (i >= a && i <= b)
                    return true;
            return false;
        };
        TCatalogo c;
        for (int i = 0; i < 81; ++i) {
            TEntradaCatalogo e;
            e.Codigo = QString::fromUtf8(entradas[i][0]);
            e.Descripcion = QString::fromUtf8(entradas[i][1]);
            e.Linea = en(i, {{6, 16}, {69, 69}});
            e.Totales = en(i, {{17, 25}, {37, 46}, {73, 75}, {77, 77}, {79, 80}});
            e.Numerico = en(i, {{12, 22}, {24, 25}, {37, 41}, {46, 46}, {73, 74}});
            e.Dinero = en(i, {{13, 13},
                              {16, 16},
                              {18, 18},
                              {20, 22},
                              {24, 25},
                              {38, 39},
                              {41, 41},
                              {46, 46},
                              {73, 74}});
            e.OtraMoneda = i == 22;
            e.Multilinea = i == 7;
            c.append(e);
        }
        return c;
    }();
    return catalogo;
}

// ---- Tax summaries ----

void TImpresor::ResumenImpuestos()
{
    Grupos.clear();
    Total = 0;
    const db::Table &d = DM().TablaDoc;
    for (int i = 1; i <= 3; ++i) {
        const double base = Numero(d, QStringLiteral("BASE%1").arg(i));
        if (base == 0)
            continue;
        TGrupoImpuesto g;
        g.Base = base;
        g.TipoIVA = Numero(d, QStringLiteral("IVA%1").arg(i));
        g.IVA = RedondearImporte(MonedaDocumento, g.TipoIVA / 100 * base);
        g.TipoRE = Numero(d, QStringLiteral("RE%1").arg(i));
        g.RE = RedondearImporte(MonedaDocumento, g.TipoRE / 100 * base);
        Grupos.append(g);
        Total += g.Base + g.IVA + g.RE;
    }
}

void TImpresorM::ResumenImpuestos()
{
    Grupos.clear();
    Total = 0;
    const db::Table &d = DM().TablaDoc;
    const db::Field *incl = d.findField(QStringLiteral("IVAINCL"));
    const bool ajustar = incl && incl->asBoolean() && AjustarTiques;
    if (ajustar)
        SubtotalLineas(); // gathers the VAT-included amount of each rate
    for (int i = 1; i <= 3; ++i) {
        const double base = Numero(d, QStringLiteral("BASE%1").arg(i));
        if (base == 0)
            continue;
        TGrupoImpuesto g;
        g.Base = base;
        g.TipoIVA = Numero(d, QStringLiteral("IVA%1").arg(i));
        if (ajustar) {
            double incluido = base;
            for (const auto &[tipo, importe] : TiposIncluidos)
                if (ImportesIguales(tipo, g.TipoIVA))
                    incluido = importe;
            g.IVA = incluido - base;
        } else {
            g.IVA = RedondearImporte(MonedaDocumento, g.TipoIVA / 100 * base);
        }
        Grupos.append(g);
        Total += g.Base + g.IVA;
    }
}

// ---- Line subtotal ----

double TImpresor::SubtotalLineas()
{
    if (subtotalConocido_)
        return subtotal_;
    db::Table &c = DM().TablaCon;
    subtotal_ = 0;
    if (c.isOpen()) {
        const db::Bookmark marca = c.bookmark();
        try {
            for (IrAPrimeraLinea(ClaveDocumento); DelDocumento(ClaveDocumento); c.next())
                subtotal_ +=
                    RedondearImporte(MonedaDocumento, Numero(c, QStringLiteral("PRECIO")) *
                                                          Numero(c, QStringLiteral("CANTIDAD")));
        } catch (...) {
            if (marca.isValid())
                c.gotoBookmark(marca);
            throw;
        }
        if (marca.isValid())
            c.gotoBookmark(marca);
    }
    subtotalConocido_ = true;
    return subtotal_;
}

double TImpresorM::SubtotalLineas()
{
    if (subtotalConocido_)
        return subtotal_;
    const db::Table &d = DM().TablaDoc;
    const db::Field *incl = d.findField(QStringLiteral("IVAINCL"));
    const bool ajustar = incl && incl->asBoolean() && AjustarTiques;
    if (ajustar)
        TiposIncluidos.clear();
    db::Table &c = DM().TablaCon;
    subtotal_ = 0;
    if (c.isOpen()) {
        const db::Bookmark marca = c.bookmark();
        struct Vuelta {
            db::Table &c;
            db::Bookmark m;
            ~Vuelta()
            {
                if (m.isValid())
                    c.gotoBookmark(m);
            }
        } vuelta{c, marca};
        for (IrAPrimeraLinea(ClaveDocumento); DelDocumento(ClaveDocumento); c.next()) {
            const double precio = Numero(c, QStringLiteral("PRECIO"));
            const double cantidad = Numero(c, QStringLiteral("CANTIDAD"));
            subtotal_ += RedondearImporte(MonedaDocumento, precio * cantidad);
            if (!ajustar)
                continue;
            const double tipo = Numero(c, QStringLiteral("IVA"));
            const double importe = RedondearImporte(
                MonedaDocumento,
                (1 - Numero(c, QStringLiteral("DESCUENTO")) / 100) * precio * cantidad);
            auto it = std::find_if(TiposIncluidos.begin(), TiposIncluidos.end(),
                                   [tipo](const auto &p) { return p.first == tipo; });
            if (it != TiposIncluidos.end())
                it->second += importe;
            else if (TiposIncluidos.size() < 3)
                TiposIncluidos.append({tipo, importe});
        }
    }
    if (ajustar) {
        const double dto = Numero(d, QStringLiteral("DESCUENTO"));
        for (auto &p : TiposIncluidos)
            p.second = RedondearImporte(MonedaDocumento, (1 - dto / 100) * p.second);
    }
    subtotalConocido_ = true;
    return subtotal_;
}

// ---- Field values ----

QString TImpresor::ValorPrefijo(const QString &codigo, const QString &prefijos)
{
    const QChar p = codigo[0].toUpper();
    if (!prefijos.contains(p))
        return {};
    TDM1 &dm = DM();
    db::Table *t = nullptr;
    switch (p.unicode()) {
    case 'C':
    case 'P':
        t = &dm.TablaCP;
        break;
    case 'E':
        t = &dm.TablaEmp;
        break;
    default:
        t = &dm.TablaDoc;
    }
    const QString campo = codigo.mid(2);
    // The company's access password is stored as a hash: no format prints it.
    if (p == QLatin1Char('E') && campo.compare(QLatin1String("CLAVE"), Qt::CaseInsensitive) == 0)
        return {};
    if (!t->isOpen() || t->eof())
        return {};
    return Texto(*t, campo);
}

namespace {

// The lists of a tax summary and the totals shared by the four printers.
bool ValorComun(TImpresor &imp, const QString &codigo, QString &valor, bool conRE)
{
    const TMoneda m = imp.MonedaDocumento;
    auto lista = [&](auto valorDe, TMoneda moneda) {
        valor.clear();
        for (const TGrupoImpuesto &g : imp.Grupos)
            valor += FormatoNumero(moneda, valorDe(g)) + kFinItem;
        return true;
    };
    if (codigo == QLatin1String("BASE_DOC"))
        return lista([](const TGrupoImpuesto &g) { return g.Base; }, m);
    if (codigo == QLatin1String("%IVA_DOC"))
        return lista([](const TGrupoImpuesto &g) { return g.TipoIVA; }, moNinguna);
    if (codigo == QLatin1String("IVA_DOC"))
        return lista([](const TGrupoImpuesto &g) { return g.IVA; }, m);
    if (conRE && codigo == QLatin1String("%RE_DOC"))
        return lista([](const TGrupoImpuesto &g) { return g.TipoRE; }, moNinguna);
    if (conRE && codigo == QLatin1String("RE_DOC"))
        return lista([](const TGrupoImpuesto &g) { return g.RE; }, m);
    if (codigo == QLatin1String("SUBTOT")) {
        valor = FormatoNumero(m, imp.SubtotalLineas());
        return true;
    }
    if (codigo == QLatin1String("NUM")) {
        valor = QuitarSerie(DM().TablaDoc.fieldByName(QStringLiteral("NUMERO")).asString());
        return true;
    }
    if (codigo == QLatin1String("SER")) {
        valor = NombreSerie(DM().TablaDoc.fieldByName(QStringLiteral("NUMERO")).asString().left(3));
        return true;
    }
    return false;
}

bool ValorPlazos(const TImpresor &imp, const QString &codigo, QString &valor)
{
    int columna = codigo == QLatin1String("FECH_PLAZ")   ? 0
                  : codigo == QLatin1String("CONC_PLAZ") ? 1
                  : codigo == QLatin1String("IMPO_PLAZ") ? 2
                                                         : -1;
    if (columna < 0)
        return false;
    valor.clear();
    db::Table &p = DM().TablaPla;
    if (!p.isOpen())
        return true;
    const QString clave = imp.ClaveDocumento.trimmed();
    for (p.findNearest({clave});
         !p.eof() && p.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed() == clave;
         p.next()) {
        if (p.fieldByName(QStringLiteral("TIPO")).asString().trimmed() == QLatin1String("1"))
            continue;
        if (columna == 0)
            valor += Texto(p, QStringLiteral("FECHA")) + kFinItem;
        else if (columna == 1)
            valor += p.fieldByName(QStringLiteral("CONCEPTO")).asString().trimmed() + kFinItem;
        else
            valor +=
                FormatoNumero(imp.MonedaDocumento, Numero(p, QStringLiteral("IMPORTE"))) + kFinItem;
    }
    return true;
}

// "DTOTOT": the subtotal of the lines less the bases, or less the total when the prices include
// VAT and conIVAIncluido.
QString ValorDescuentoTotal(TImpresor &imp, bool conIVAIncluido)
{
    double bases = 0;
    for (const TGrupoImpuesto &g : imp.Grupos)
        bases += g.Base;
    const db::Field *incl =
        conIVAIncluido ? DM().TablaDoc.findField(QStringLiteral("IVAINCL")) : nullptr;
    return FormatoNumero(imp.MonedaDocumento,
                         imp.SubtotalLineas() - (incl && incl->asBoolean() ? imp.Total : bases));
}

QString TextoCopiaDe(int tipoCopia, int pasadas, bool enviando, bool texto)
{
    if (enviando)
        return {};
    if (tipoCopia == 1)
        return TextoCopia;
    if (tipoCopia == 2)
        return TextoDuplicado;
    // The first copy: fields are filled before the lines start in a page format, after the
    // first line was asked for in a text one.
    return pasadas > (texto ? 1 : 0) ? TextoCopia : QString();
}

// The account numbers of the header, masked or not.
bool ValorCuentas(const QString &codigo, QString &valor)
{
    const QString iban = DM().TablaDoc.findField(QStringLiteral("CCC"))
                             ? DM().TablaDoc.fieldByName(QStringLiteral("CCC")).asString()
                             : QString();
    if (codigo == QLatin1String("NCO")) {
        valor = iban;
        if (valor.size() == 29) {
            valor[3] = QLatin1Char('*');
            valor.replace(15, 11, QStringLiteral("**** **** *"));
        }
        return true;
    }
    if (codigo == QLatin1String("CCC") || codigo == QLatin1String("CCCO")) {
        valor = CCCDeIBAN(iban);
        if (codigo == QLatin1String("CCCO") && !valor.isEmpty())
            valor.replace(11, 9, QStringLiteral("* *******"));
        return true;
    }
    return false;
}

} // namespace

bool TImpresorE::ValorCampoDocumento(const QString &codigo, QString &valor, const QString &prefijos,
                                     bool conIVAIncluido)
{
    const db::Table &d = DM().TablaDoc;
    if (codigo == QLatin1String("F>NUMERO"))
        valor = NumeroConSerie(d.fieldByName(QStringLiteral("NUMERO")).asString());
    else if (codigo.contains(QLatin1Char('>')) && prefijos.contains(codigo[0]))
        valor = ValorPrefijo(codigo, prefijos);
    else if (ValorComun(*this, codigo, valor, true) || ValorPlazos(*this, codigo, valor)) {
    } else if (codigo == QLatin1String("TOTAL_DOC"))
        valor = FormatoNumero(MonedaDocumento, Total);
    else if (codigo == QLatin1String("TOTAL_PAG") || codigo == QLatin1String("TOTALODOC"))
        valor = FormatoNumero(MonedaDocumento, Total - Numero(d, QStringLiteral("RETENIDO")));
    else if (codigo == QLatin1String("DTOTOT"))
        valor = ValorDescuentoTotal(*this, conIVAIncluido);
    else
        return false;
    return true;
}

void TImpresorFAP::ValorCampo(const QString &codigo, QString &valor, int longitudMaxima)
{
    valor.clear();
    if (ValorCampoDocumento(codigo, valor, QStringLiteral("CEF"), true)) {
    } else if (codigo == QLatin1String("COPDUP"))
        valor = TextoCopiaDe(TipoCopia, Pasadas, EnviandoCorreo, !estado_.Grafico);
    else
        ValorCuentas(codigo, valor);
    valor = valor.left(longitudMaxima);
}

void TImpresorD::ValorCampo(const QString &codigo, QString &valor, int longitudMaxima)
{
    valor.clear();
    // An order's whole discount is always taken against its bases.
    ValorCampoDocumento(codigo, valor, QStringLiteral("DEFP"), false);
    valor = valor.left(longitudMaxima);
}

void TImpresorM::ValorCampo(const QString &codigo, QString &valor, int longitudMaxima)
{
    valor.clear();
    const db::Table &d = DM().TablaDoc;
    if (codigo == QLatin1String("F>NUMERO"))
        valor = NumeroConSerie(d.fieldByName(QStringLiteral("NUMERO")).asString());
    else if (codigo.contains(QLatin1Char('>')) && QStringLiteral("EF").contains(codigo[0]))
        valor = ValorPrefijo(codigo, QStringLiteral("EF"));
    else if (ValorComun(*this, codigo, valor, false)) {
    } else if (codigo == QLatin1String("TOTAL_DOC") || codigo == QLatin1String("TOTALODOC"))
        valor = FormatoNumero(MonedaDocumento, Total);
    else if (codigo == QLatin1String("DTOTOT"))
        valor = ValorDescuentoTotal(*this, true);
    else if (codigo == QLatin1String("COPDUP"))
        valor = TextoCopiaDe(TipoCopia, Pasadas, EnviandoCorreo, !estado_.Grafico);
    else if (codigo == QLatin1String("ENT"))
        valor = FormatoNumero(MonedaDocumento, Entregado == 0 ? Total : Entregado);
    else if (codigo == QLatin1String("CAM"))
        valor = FormatoNumero(MonedaDocumento, Cambio);
    valor = valor.left(longitudMaxima);
}

// ---- Lines ----

void TImpresor::ValorLinea(TQRLabel *objeto, int peticion, int longitudMaxima, QString &valor,
                           const QString &codigo, bool &sinMasLineas)
{
    db::Table &c = DM().TablaCon;
    if (peticion == 0) {
        ++Pasadas;
        IrAPrimeraLinea(ClaveDocumento);
        continuacion_ = false;
    }
    const bool pasado = !DelDocumento(ClaveDocumento);
    if (peticion == 1 && !continuacion_ && !pasado)
        c.next();
    sinMasLineas = arrastre_.isEmpty() ? !DelDocumento(ClaveDocumento) : false;
    if (peticion != 2) {
        // A band that only carries a description's last line: its other fields stay empty
        // whichever comes first, the description or they.
        bandaArrastre_ = continuacion_;
        return;
    }
    const bool enLinea = DelDocumento(ClaveDocumento);
    auto *ajuste = dynamic_cast<TAjusteTexto *>(objeto);
    if (codigo == QLatin1String("RFAPROV")) {
        valor.clear();
        db::Table &a = DM().TablaEntSal;
        if (!enLinea || bandaArrastre_ || !articulos_ || !a.isOpen())
            return;
        const QString articulo = c.fieldByName(QStringLiteral("CODIGO")).asString();
        if (!articulo.trimmed().isEmpty() && a.findKey({articulo}))
            valor = Texto(a, QStringLiteral("RFAPROV")).left(longitudMaxima);
        return;
    }
    if (!PermitirConcatenar || !objeto) {
        valor = enLinea ? Texto(c, codigo).left(longitudMaxima) : QString();
        if (ajuste)
            ajuste->FijarTexto(valor);
        return;
    }
    if (codigo != QLatin1String("CONCEPTO")) {
        valor = !enLinea || bandaArrastre_ ? QString() : Texto(c, codigo);
        return;
    }
    if (continuacion_ || !enLinea) {
        valor = arrastre_;
        if (ajuste)
            ajuste->FijarTexto(valor);
        arrastre_.clear();
        continuacion_ = false;
        return;
    }
    const QString concepto = c.fieldByName(QStringLiteral("CONCEPTO")).asString().trimmed();
    valor = arrastre_ + concepto;
    if (concepto.isEmpty() && !arrastre_.isEmpty()) {
        // An empty line ends the paragraph.
        if (ajuste) {
            ajuste->FijarTexto(valor);
            ajuste->Lineas.append(QStringLiteral(" "));
        } else {
            valor += QStringLiteral("\r");
        }
        arrastre_.clear();
        return;
    }
    QStringList lineas =
        ajuste ? AjustarTexto(valor, ajuste->AnchoCaracteres) : objeto->Lineas(valor);
    const db::Field *comentario = c.findField(QStringLiteral("COMENTARIO"));
    const bool esComentario = comentario && comentario->asBoolean();
    if (lineas.size() < 2 || (esComentario && concepto.size() <= 80)) {
        arrastre_.clear();
        if (ajuste)
            ajuste->FijarTexto(valor);
        return;
    }
    arrastre_ = lineas.takeLast() + QLatin1Char(' ');
    continuacion_ = !esComentario;
    if (ajuste) {
        ajuste->FijarTexto(valor);
        ajuste->Lineas = lineas;
    } else {
        valor = lineas.join(QLatin1Char(' '));
    }
}
