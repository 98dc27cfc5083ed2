// TEdFAP's printing: its kind's document printer, the print after "I&mprimir" stored the
// document, the cash drawer after a store and the bank codes of its preview. The copies, the
// format and printer menu and the "Previsualizar" page are TVEditorFAPM's
// (documents/editorimprimir.cpp).
#include "documents/edfap.h"

#include "core/bancos.h"
#include "core/barraestado.h"

#include "output/confdorizev.h"
#include "output/impresor.h"

#include "platform/db/field.h"

TImpresorFAP *TEdFAP::Impresor() const { return ImpresoresFAP(TipoDocumento); }

TImpresorE *TEdFAP::ImpresorDocumento() const { return Impresor(); }

void TEdFAP::ImprimirAlmacenado(int copias)
{
    if (TImpresorFAP *i = Impresor())
        i->Imprimir(ModoEnvioDorizev(TipoDocumento, ecEditar),
                    Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
                    BarraDeEstado1->MonedaActual(), copias, 0);
}

void TEdFAP::AbrirCajonTrasAlmacenar()
{
    if (TImpresorFAP *i = Impresor())
        i->AbrirCajon();
}

bool TEdFAP::ValorDocumentoPropio(const QString &codigo, QString &valor)
{
    const QString iban = Tabla.fieldByName(QStringLiteral("CCC")).asString();
    if (codigo == QLatin1String("NCO")) {
        valor = iban;
        if (valor.size() == 29) {
            valor[3] = QLatin1Char('*');
            valor.replace(15, 11, QStringLiteral("**** **** *"));
        }
        return true;
    }
    if (codigo == QLatin1String("CCC") || codigo == QLatin1String("CCCO")) {
        valor = iban.size() == 29 ? CCCDeIBAN(iban) : QString();
        if (codigo == QLatin1String("CCCO") && !valor.isEmpty())
            valor.replace(11, 9, QStringLiteral("* *******"));
        return true;
    }
    return false;
}
