/*
 * Turns the model into the XML text of the form and passes the bytes on to be saved. TEscritor
 * appends elements to one string, and ContenidoXML390 walks the form from the identification to
 * the pro rata, reading boxes and labels by name. It adds up no totals itself, so the chains of
 * the model must have run before. Opening and closing are separate calls that nothing checks: an
 * Abrir needs its Cerrar, in reverse order. Blank texts and zero amounts are left out, though many
 * of the groups around them are written even when empty.
 */
#include "taxforms/vorm390/fichero390.h"

#include "core/basico.h"
#include "core/textos.h"
#include "platform/text/codepage.h"
#include "taxforms/common/registro.h"

namespace {

// Holds a reference to the model, which must therefore outlive the writer. Element names go in as
// given, without escaping, so they have to be valid XML names.
class TEscritor {
public:
    explicit TEscritor(const TModelo390 &m) : m_(m) {}

    void Abrir(const QString &n) { s_ += QLatin1Char('<') + n + QLatin1Char('>'); }
    void Cerrar(const QString &n) { s_ += QStringLiteral("</") + n + QLatin1Char('>'); }
    void Vacio(const QString &n) { s_ += QLatin1Char('<') + n + QStringLiteral(" />"); }
    void Texto(const QString &n, const QString &texto, int maximo = -1)
    {
        // A blank text writes no element at all, so callers can pass optional fields without
        // testing them.
        if (EnBlanco(texto))
            return;
        // Cut before escaping, so the limit counts the characters typed and an entity is never
        // split: "A&B" counts as 3 although it is written as "A&amp;B".
        const QString t = maximo < 0 ? texto : texto.left(maximo);
        QString e;
        for (const QChar c : t) {
            if (c == QLatin1Char('&'))
                e += QStringLiteral("&amp;");
            else if (c == QLatin1Char('<'))
                e += QStringLiteral("&lt;");
            else if (c == QLatin1Char('>'))
                e += QStringLiteral("&gt;");
            else
                e += c;
        }
        Abrir(n);
        s_ += e;
        Cerrar(n);
    }
    // Unlike Importe, this writes the element for 0 as well.
    void Entero(const QString &n, qint64 v)
    {
        Abrir(n);
        s_ += QString::number(v);
        Cerrar(n);
    }
    void Importe(const QString &n, double v)
    {
        // Rounding comes before the test, so 0.004 counts as zero and is omitted instead of
        // appearing as 0.00.
        v = RedondearImporte(moEuros, v);
        if (v == 0)
            return;
        Abrir(n);
        // Gives two decimals with a point and no grouping, whatever the user's locale: 1234.5 is
        // written as 1234.50.
        s_ += QString::asprintf("%.2f", v);
        Cerrar(n);
    }
    // A rate group: the base and the quota (its label's or its box's value).
    void Tipo(const QString &n, const QString &base, const QString &cuota)
    {
        // The element is written even if both amounts are zero and nothing goes inside it.
        Abrir(n);
        Importe(QStringLiteral("BI"), m_.Valor(base));
        Importe(QStringLiteral("Cuota"), m_.Valor(cuota));
        Cerrar(n);
    }
    // For pairs without a rate of their own: the fixed TipoX level takes the place of a rate
    // element such as Tipo21.
    void Grupo(const QString &n, const QString &base, const QString &cuota)
    {
        Abrir(n);
        Tipo(QStringLiteral("TipoX"), base, cuota);
        Cerrar(n);
    }
    // Same pair as Grupo, but under a Total level, which most of the deduction groups use.
    void Total(const QString &n, const QString &base, const QString &cuota)
    {
        Abrir(n);
        Abrir(QStringLiteral("Total"));
        Importe(QStringLiteral("BI"), m_.Valor(base));
        Importe(QStringLiteral("Cuota"), m_.Valor(cuota));
        Cerrar(QStringLiteral("Total"));
        Cerrar(n);
    }
    // The five ordinary rates of a group, in the order 4, 8, 10, 18, 21.
    void Tipos5(const QString &n, const QString &g)
    {
        // Boxes 3 and 4 are swapped because the model numbers 18 before 10: Tipo10 reads ROB4 and
        // ROC4, Tipo18 reads ROB3 and ROC3. A change to the model's rates has to be made in both
        // of these arrays too.
        static const int orden[5] = {1, 2, 4, 3, 5};
        static const char *nombres[5] = {"Tipo4", "Tipo8", "Tipo10", "Tipo18", "Tipo21"};
        Abrir(n);
        for (int i = 0; i < 5; ++i)
            Tipo(QLatin1String(nombres[i]), g + QStringLiteral("B%1").arg(orden[i]),
                 g + QStringLiteral("C%1").arg(orden[i]));
        Cerrar(n);
    }
    QString T(const QString &n) const { return m_.Texto(n); }
    double V(const QString &n) const { return m_.Valor(n); }
    const QString &Resultado() const { return s_; }

private:
    const TModelo390 &m_;
    QString s_;
};

} // namespace

QString NombreFichero390(int ano) { return QStringLiteral("Modelo 390 %1.xml").arg(ano); }

QByteArray ContenidoXML390(const TModelo390 &m, int ano)
{
    TEscritor w(m);
    // The root's name takes the year from ano, while both Ejercicio elements take it from the text
    // of EditEjercicio; they agree only if the caller keeps the two equal.
    const QString raiz = QStringLiteral("AEATIVA%1").arg(ano);
    const auto S = [](const char *t) { return QString::fromLatin1(t); };
    const qint64 ejercicio = TextoAEntero(m.Texto(S("EditEjercicio")));
    w.Abrir(raiz);

    w.Abrir(S("IdDoc"));
    w.Entero(S("CodModelo"), 390);
    w.Entero(S("Ejercicio"), ejercicio);
    w.Texto(S("IdentClienteEEDD"), S("VEROZERA"), 20);
    w.Cerrar(S("IdDoc"));

    w.Abrir(S("DatIdent"));
    // A blank first name marks a legal person, and EditApellidos then holds the company name, cut
    // at 37. Otherwise the same box holds the surnames and is cut at 15.
    if (EnBlanco(w.T(S("EditNombre")))) {
        w.Abrir(S("PersJuridica"));
        w.Abrir(S("IdentPersJuridica"));
        w.Texto(S("NIF"), w.T(S("EditCIF")));
        w.Texto(S("RazonSocial"), w.T(S("EditApellidos")), 37);
        w.Cerrar(S("IdentPersJuridica"));
        w.Cerrar(S("PersJuridica"));
    } else {
        w.Abrir(S("PersFisica"));
        w.Abrir(S("Ident"));
        w.Texto(S("NIF"), w.T(S("EditCIF")));
        w.Texto(S("Ape1"), w.T(S("EditApellidos")), 15);
        w.Texto(S("Nombre"), w.T(S("EditNombre")), 15);
        w.Cerrar(S("Ident"));
        w.Cerrar(S("PersFisica"));
    }
    w.Cerrar(S("DatIdent"));

    w.Abrir(S("Devengo"));
    w.Entero(S("Ejercicio"), ejercicio);
    w.Vacio(S("ConcursoUltPer_NO"));
    if (m.RegExp())
        w.Vacio(S("RegDevMensual"));
    w.Cerrar(S("Devengo"));

    w.Abrir(S("DatEstadisticos"));
    for (int n = 1; n <= 6; ++n) {
        const QString act = w.T(QStringLiteral("EditAct%1").arg(n));
        // The first activity is written even when blank, so Pral is present whatever was typed;
        // the other five appear only with a description, and a code typed without one is dropped.
        if (n > 1 && EnBlanco(act))
            continue;
        const QString g = n == 1 ? S("Pral") : S("Otras");
        w.Abrir(g);
        w.Texto(S("Descripcion"), act, 40);
        w.Entero(S("Clave"), TextoAEntero(w.T(QStringLiteral("EditC%1").arg(n))));
        w.Texto(S("Epigrafe"), w.T(QStringLiteral("EditIAE%1").arg(n)), 5);
        w.Cerrar(g);
    }
    if (m.OpMay)
        w.Vacio(S("OpTercerasPax"));
    // The NIF decides whether the group exists; a name in EditRazonDC alone writes nothing.
    if (!EnBlanco(w.T(S("EditNIFDC")))) {
        w.Abrir(S("Conjunta"));
        w.Texto(S("NIF"), w.T(S("EditNIFDC")));
        w.Texto(S("RazonSocial"), w.T(S("EditRazonDC")), 37);
        w.Cerrar(S("Conjunta"));
    }
    w.Cerrar(S("DatEstadisticos"));

    // EditNIF0 chooses the kind of representative: when it is filled, the three rows of the other
    // branch are not looked at, even if they hold data.
    if (!EnBlanco(w.T(S("EditNIF0")))) {
        w.Abrir(S("RepresentanteFisica"));
        w.Abrir(S("Ident"));
        w.Texto(S("NIF"), w.T(S("EditNIF0")));
        w.Texto(S("RazonSocial"), w.T(S("EditNomRep0")), 37);
        w.Cerrar(S("Ident"));
        w.Cerrar(S("RepresentanteFisica"));
    } else {
        for (int n = 1; n <= 3; ++n) {
            const QString nombre = w.T(QStringLiteral("EditNomRep%1").arg(n));
            if (EnBlanco(nombre))
                continue;
            w.Abrir(S("RepresentanteJuridica"));
            // Name and surname are joined before the cut, so the 36 characters cover both and a
            // long pair loses the end of the surname.
            w.Texto(S("Nombre"),
                    nombre + QLatin1Char(' ') + w.T(QStringLiteral("EditApeRep%1").arg(n)), 36);
            w.Texto(S("NIF"), w.T(QStringLiteral("EditNIF%1").arg(n)));
            w.Texto(S("FechaPoder"), w.T(QStringLiteral("EditPoder%1").arg(n)));
            w.Texto(S("Notaria"), w.T(QStringLiteral("EditNotaria%1").arg(n)), 12);
            w.Cerrar(S("RepresentanteJuridica"));
        }
    }

    w.Abrir(S("RegGeneral"));
    w.Abrir(S("BaseImponibleyCuota"));
    w.Tipos5(S("RegOrdinario"), S("RO"));
    w.Tipos5(S("RegBienesUsados"), S("RE"));
    // Written by hand because this group has two rates and Tipos5 would look for five.
    w.Abrir(S("RegAgViajes"));
    w.Tipo(S("Tipo18"), S("AVB1"), S("AVC1"));
    w.Tipo(S("Tipo21"), S("AVB2"), S("AVC2"));
    w.Cerrar(S("RegAgViajes"));
    w.Tipos5(S("AdqIntracomBienes"), S("AI"));
    w.Grupo(S("IVAdevengadoInversionSP"), S("ISB1"), S("ISC1"));
    w.Grupo(S("ModBasesyCuotas"), S("MBB1"), S("MBC1"));
    w.Grupo(S("ModBasesyCuotasConcursoAcreedores"), S("MQB1"), S("MQC1"));
    // LabelCuota1 excludes the equivalence surcharge; TotalCuotasIVA below takes LabelCuota2,
    // which adds it.
    w.Grupo(S("TotalBasesyCuotasIVA"), S("LabelBase1"), S("LabelCuota1"));
    w.Abrir(S("RecargoEquivalencia"));
    // The position matches the number of the RQB box, not ascending order: RQB6, at 1.75, comes
    // last.
    static const char *recargos[6] = {"Tipo05", "Tipo1", "Tipo14", "Tipo4", "Tipo52", "Tipo175"};
    for (int n = 1; n <= 6; ++n)
        w.Tipo(QLatin1String(recargos[n - 1]), QStringLiteral("RQB%1").arg(n),
               QStringLiteral("RQC%1").arg(n));
    w.Cerrar(S("RecargoEquivalencia"));
    // MRB1 and RXB1 are written but enter no total of the model; MRC1 and RXC1 do count, in
    // LabelCuota2.
    w.Grupo(S("ModRecargoEquivalencia"), S("MRB1"), S("MRC1"));
    w.Grupo(S("ModRecargoEquivalenciaConcursoAcreedores"), S("RXB1"), S("RXC1"));
    w.Importe(S("TotalCuotasIVA"), w.V(S("LabelCuota2")));
    w.Cerrar(S("BaseImponibleyCuota"));

    w.Abrir(S("Deducciones"));
    w.Total(S("OpInterioresBienesServiciosCorrientes"), S("BDB1"), S("BDC1"));
    w.Total(S("OpInterioresBienesInversion"), S("BDB2"), S("BDC2"));
    w.Total(S("ImportacionesBienesCorrientes"), S("BDB3"), S("BDC3"));
    w.Total(S("ImportacionesBienesInversion"), S("BDB4"), S("BDC4"));
    w.Total(S("AdqIntracomunitariasBienesCorrientes"), S("BDB5"), S("BDC5"));
    w.Total(S("AdqIntracomunitariasBienesInversion"), S("BDB6"), S("BDC6"));
    w.Grupo(S("ComRegAgricGanadPesca"), S("BDB7"), S("BDC7"));
    // These two have a quota and no base, yet LabelCuota3 includes them along with BDC1 to BDC7.
    w.Importe(S("RectifDeducciones"), w.V(S("BDC8")));
    w.Importe(S("RegularizInversiones"), w.V(S("BDC9")));
    w.Importe(S("SumDeducciones"), w.V(S("LabelCuota3")));
    w.Cerrar(S("Deducciones"));
    w.Importe(S("ResRegGeneral"), w.V(S("LabelRG")));
    w.Cerrar(S("RegGeneral"));

    // One of the two blocks is written, never both. LabelLiquidacion serves either, because the
    // model computes it with the compensation box of the chosen administration.
    if (m.Admon() == 0) {
        w.Abrir(S("LiqAnual"));
        w.Importe(S("SumResultados"), w.V(S("LabelRG")));
        w.Importe(S("CompCuotasEjercicioAnterior"), w.V(S("EditCompensacion1")));
        w.Importe(S("ResLiquidacion"), w.V(S("LabelLiquidacion")));
        w.Cerrar(S("LiqAnual"));
    } else {
        w.Abrir(S("Administraciones"));
        // The shares are percentages but go through Importe, so 50 is written as 50.00 and a
        // territory with 0 has no element.
        w.Importe(S("Comun"), w.V(S("LabelTerCom")));
        w.Importe(S("ArabaAlava"), w.V(S("EditAlava")));
        w.Importe(S("Gipuzkoa"), w.V(S("EditGuipuzcoa")));
        w.Importe(S("Bizkaia"), w.V(S("EditVizcaya")));
        w.Importe(S("Navarra"), w.V(S("EditNavarra")));
        w.Importe(S("SumResultados"), w.V(S("LabelRG")));
        w.Importe(S("ResTerrComun"), w.V(S("LabelResCom")));
        w.Importe(S("ComCuotasEjercicioAnteriorTerrComun"), w.V(S("EditCompensacion2")));
        w.Importe(S("ResLiqAnualTerrComun"), w.V(S("LabelLiquidacion")));
        w.Cerrar(S("Administraciones"));
    }

    w.Abrir(S("ResLiquidaciones"));
    w.Abrir(S("PerNoRegGrupos"));
    w.Importe(S("TotIngresosIVA"), w.V(S("EditTotIng")));
    // The amount goes in only with the flag that also writes RegDevMensual above, so a figure left
    // in EditRegExp after unticking it stays out.
    if (m.RegExp())
        w.Importe(S("TotDevIVA_SP_RegDevMensual"), w.V(S("EditRegExp")));
    w.Importe(S("ImporteACompensarUltimoPeriodo"), w.V(S("EditAComp")));
    w.Importe(S("ImporteADevolverUltimoPeriodo"), w.V(S("EditADev")));
    w.Cerrar(S("PerNoRegGrupos"));
    w.Cerrar(S("ResLiquidaciones"));

    w.Abrir(S("VolOperaciones"));
    // Position n - 1 names box VOn, so the order must follow the model's numbering. The last two,
    // which LabelTotVol subtracts, are written here with the sign their boxes hold.
    static const char *volumen[13] = {"OpRegGeneral",
                                      "EntregasIntracomunitariasExentas",
                                      "ExportacionesExentasConDrchoDeduccion",
                                      "OpExentasSinDrchoDeduccion",
                                      "OpNoSujetas",
                                      "EntregasBienesInstalacionOtrosEM",
                                      "OpRegSimplificado",
                                      "OpRegEspAgricPescGanad",
                                      "OpRegEspRecEquivalencia",
                                      "OpRegEspBienesUsados",
                                      "OpRegEspAgViajes",
                                      "EntregasBienesInmuebles",
                                      "EntregasBienesInversion"};
    for (int n = 1; n <= 13; ++n)
        w.Importe(QLatin1String(volumen[n - 1]), w.V(QStringLiteral("VO%1").arg(n)));
    w.Importe(S("TotalVolOp"), w.V(S("LabelTotVol")));
    w.Cerrar(S("VolOperaciones"));

    w.Abrir(S("OpEspecificas"));
    w.Importe(S("AdqIntracomunitariasExentas"), w.V(S("OE1")));
    w.Importe(S("OpSujetas"), w.V(S("OE2")));
    w.Importe(S("EntregasInteriores"), w.V(S("OE3")));
    w.Cerrar(S("OpEspecificas"));

    // A first pass looks for a row with an activity, so that no empty Prorratas group is written
    // when there is none.
    bool prorratas = false;
    for (int n = 1; n <= 9; ++n)
        prorratas = prorratas || !EnBlanco(w.T(QStringLiteral("ProAct%1").arg(n)));
    if (prorratas) {
        w.Abrir(S("Prorratas"));
        for (int n = 1; n <= 9; ++n) {
            const QString act = w.T(QStringLiteral("ProAct%1").arg(n));
            // The activity text decides here too: amounts in a row without it are not written.
            // Rows may have gaps, since each is tested on its own.
            if (EnBlanco(act))
                continue;
            w.Abrir(S("Pro"));
            w.Texto(S("Actividad"), act, 40);
            // Only the first three characters of the combo's text are kept, and a single one of
            // ProTipo below.
            w.Texto(S("CNAE"), w.T(QStringLiteral("ComboCNAE%1").arg(n)), 3);
            w.Importe(S("ImpOper"), w.V(QStringLiteral("ProO%1").arg(n)));
            w.Importe(S("ImpOperConDrchoDed"), w.V(QStringLiteral("ProD%1").arg(n)));
            w.Texto(S("Tipo"), w.T(QStringLiteral("ProTipo%1").arg(n)), 1);
            // A pro rata of 86 is written as 86.00, while one of 0 leaves the element out.
            w.Importe(S("Porc"), w.V(QStringLiteral("ProPorc%1").arg(n)));
            w.Cerrar(S("Pro"));
        }
        w.Cerrar(S("Prorratas"));
    }

    w.Cerrar(raiz);
    // Converted to bytes once, at the end, so the cuts and the escaping above work on whole
    // Unicode text.
    return text::fromUnicode(w.Resultado());
}

// The whole content is built in memory before the saving function is called; its result and its
// error text are passed back unchanged.
bool GrabarXML390(const QString &ruta, const TModelo390 &modelo, int ano, QString *error)
{
    return GrabarFicheroAEAT(ruta, ContenidoXML390(modelo, ano), error);
}
