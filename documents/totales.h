// Document totals and taxes: the arithmetic every document editor, conversion and credit note
// runs on its lines (sales documents, tickets, expenses and orders alike).
//
// Lines fall into at most three VAT groups, in the order their rates first appear. Each line adds
// R(price × quantity × (1 − line discount / 100)) to its group's base; each group's base takes the
// header discount (R((1 − discount / 100) × base)) and, with VAT-inclusive prices and a rate other
// than 0, has its VAT taken out (R(base / (1 + rate / 100))); then VAT = R(base × rate / 100) and,
// with the equivalence surcharge, surcharge = R(surcharge rate × base / 100). The withholding is
// R(percent × bases / 100), or of bases plus taxes when the company withholds on the total; the
// total is bases + taxes − withholding. R rounds the exact value to the currency (2 decimals in
// euros, none in pesetas) by RedondearImporte's rule (core/decimal.h), so no binary error of a
// product moves a half cent. A header stores the bases and rates, never the tax amounts;
// TotalDocumento (core/comun.h) gives the same total from them.
//
// A figure too large to compute with (beyond 24 integer digits) throws EQuantoria
// (TextoCifraExcesiva), and so does a VAT rate of -100 with VAT-inclusive prices (a division by
// zero); nothing else fails.
//
// A line with a fourth VAT rate stays out of the totals, the computation reports "Tres IVAS son
// el máximo por ..." and the document cannot be stored until the line is changed: storing it
// would leave that line out of the tax books.
//
// Window-free: the editors hand in the cell texts of their lines grid and show the results.
#pragma once

#include "core/basico.h"
#include "core/comun.h"

#include <QList>
#include <QString>

#include <array>

namespace db {
class Table;
}

// What a computation depends on besides the lines: the editor's controls and the company's choice.
struct TOpcionesTotales {
    TMoneda Moneda = moEuros; // the status bar's currency
    double Descuento = 0; // "Desc&uento": the header discount, percent
    bool IVAIncluido = false; // "I&VA incluido": line prices include VAT
    bool Recargo = false; // "Aco&gido al RE": equivalence surcharge
    bool Retiene = false; // "&Retiene"
    double Retencion = 0; // the withholding percent
    bool RetencionSobreTotal = false; // the company's TIPORET: withhold on bases plus taxes
    // The word of the kind in the fourth-rate message: "factura", "albaran", "presupuesto",
    // "pedido", "venta".
    QString NombreTipo = QStringLiteral("factura");
    // A counter-sale ticket: no surcharge and no withholding whatever the flags say; unused
    // groups show "0" only in the first of them; the total shows no currency name.
    bool Tique = false;
    // Tickets only ("Ajustar tiques"): the VAT of a VAT-inclusive group is its gross less its
    // base, so that base plus VAT give the gross exactly.
    bool AjustarTiques = false;
    // The VAT and surcharge rates stored in the document being computed again (IVAi, REi of its
    // header, RecargosDeCabecera): the surcharge of a VAT rate that the workstation's TiposIVA no
    // longer lists comes from here.
    QList<TTipoIVA> RecargosDocumento;
};

// The four cells of a line that count: empty or blank cells make it a comment line.
struct TLineaTotales {
    QString Cantidad, Precio, Descuento, IVA;
};

// One VAT group after the computation. Amounts are rounded to the currency.
struct TGrupoIVA {
    double Base = 0;
    double TipoIVA = 0; // percent
    double CuotaIVA = 0;
    double TipoRE = 0; // percent; 0 without surcharge
    double CuotaRE = 0;
    QString TextoTipoRE; // the surcharge rate as shown (RecargoDeIVA); "0" without surcharge
};

struct TTotalesDocumento {
    TMoneda Moneda = moEuros;
    QList<TGrupoIVA> Grupos; // 0 to 3 groups in the order their rates appeared
    double SumaBases = 0;
    double SumaIVA = 0;
    double SumaImpuestos = 0; // VAT and surcharge
    double Bruto = 0; // Σ R(price × quantity) of the lines in the totals
    double ImporteDescuento = 0; // gross less bases (and less the VAT with VAT-inclusive prices)
    bool Recargo = false; // the surcharge was applied
    bool Retiene = false;
    double Retencion = 0; // the percent applied; 0 without withholding
    double Retenido = 0;
    double Total = 0;
    // Indexes (into the lines given) of the lines left out for a fourth VAT rate.
    QList<int> LineasFueraDeTotales;
    QString NombreTipo;

    // False while a line is left out for a fourth VAT rate.
    bool Almacenable() const { return LineasFueraDeTotales.isEmpty(); }
    // "Tres IVAS son el máximo por " + kind word + "."; empty when every line counts.
    QString MensajeError() const;
    // Why the document cannot be stored; empty when it can.
    QString TextoNoAlmacenable() const;
};

// The lines of a lines grid, from its data rows and the program-wide column numbers ColCantidad,
// ColPrecio, ColDescuento and ColIVA.
QList<TLineaTotales> LineasDeFilas(const TFilasTexto &filas);

// The computation. Never shows anything; throws only as the top of this header says.
TTotalesDocumento CalcularTotales(const QList<TLineaTotales> &lineas,
                                  const TOpcionesTotales &opciones);

// The group of a VAT rate text (TextoAReal, exact equality with the rates already in use), 1 to 3,
// adding a group of base 0 when fewer than three are in use; 0 for a fourth rate.
int GrupoIVA(const QString &tipo, QList<TGrupoIVA> &grupos);

// The surcharge rate of a VAT rate as shown (FormatoCantidad): the first entry of TiposIVA with
// that VAT rate, else the first pair of `guardados` with it, else "0".
QString RecargoDeIVA(double tipoIVA, const QList<TTipoIVA> &guardados = {});

// The (IVAi, REi) pairs of the current record of a document header table whose rates are not
// both 0; none for a table without RE fields.
QList<TTipoIVA> RecargosDeCabecera(const db::Table &cabecera);

// The withholding percent of a withheld amount: RETENIDO / (BASE1 + BASE2 + BASE3) × 100 rounded
// to a whole number, half away from zero; 0 when nothing is withheld or the bases add up to 0.
// 11 on 300 gives 4.
double RetencionDeRetenido(double retenido, double sumaBases);

// ---- The totals block of an editor ----

// The texts of the totals labels: per group i the base (LabelBIi), VAT rate (LabelPIi), VAT
// (LabelIVAi), surcharge rate (LabelPRi) and surcharge (LabelREi); the withheld amount
// (LabelRet, shown only with withholding) and the total (LabelTotal).
struct TEtiquetasTotales {
    std::array<QString, 3> BI, PI, IVA, PR, RE;
    bool RetVisible = false;
    QString Ret;
    QString Total;
};

// Amounts with FormatoNumero of the currency, rates with FormatoCantidad, the total with
// FormatoImporte (FormatoNumero on a ticket). A group not in use shows "0" in group 1 and a blank
// in groups 2 and 3 (on a ticket: "0" in the first group not in use, blanks after it).
TEtiquetasTotales EtiquetasTotales(const TTotalesDocumento &totales, bool tique = false);

// The class the editors call: keeps the options and the last totals.
class TCalculoTotales {
public:
    TOpcionesTotales Opciones;

    // Computes the totals of the lines. While a line has a fourth VAT rate, shows the error
    // "Tres IVAS son el máximo por ..." (MostrarError) at every computation.
    const TTotalesDocumento &Calcula(const QList<TLineaTotales> &lineas);
    const TTotalesDocumento &Calcula(const TFilasTexto &filas)
    {
        return Calcula(LineasDeFilas(filas));
    }

    const TTotalesDocumento &Totales() const { return totales_; }
    TEtiquetasTotales Etiquetas() const { return EtiquetasTotales(totales_, Opciones.Tique); }

    // Writes the last totals into the header record being edited or inserted: BASEi, IVAi and
    // REi of the three groups (0 for a group not in use; REi is the rate as shown), RETENIDO and
    // RETENCION (both 0 without withholding), PENDIENTE := adeudado and EURO; fields the table
    // lacks are skipped. Throws EQuantoria (TextoNoAlmacenable) while a line has a fourth VAT
    // rate, and then writes nothing.
    void GuardarDatosContables(db::Table &cabecera, double adeudado) const;

private:
    TTotalesDocumento totales_;
};

// GuardarDatosContables of an expense without contents, whose bases, rates and withheld amount
// were typed into the header: RETENCION := RetencionDeRetenido(RETENIDO, BASE1 + BASE2 + BASE3),
// PENDIENTE := adeudado, EURO from the currency.
void GuardarDatosContablesSinContenido(db::Table &cabecera, double adeudado, TMoneda moneda);

// ---- An expense without contents ----

// What the user typed into an expense without contents: each group's base, VAT percent and
// surcharge percent, and the withheld amount.
struct TEntradaSinContenido {
    std::array<double, 3> Base{}, IVA{}, RE{};
    double Retenido = 0;
};

// Its totals: per group whose base is not 0, VAT = R(VAT percent × base / 100) and surcharge =
// R(surcharge percent × base / 100); total = Σ (base + VAT + surcharge) − withheld. Bases and the
// withheld amount count at their currency's decimals (R), as they are stored, so that the total,
// the instalments and the stored header agree to the cent. The labels: each group's VAT and
// surcharge amounts (FormatoNumero), "0" in group 1 and a blank in groups 2 and 3 for a base of 0;
// the total with FormatoImporte.
struct TTotalesSinContenido {
    std::array<double, 3> CuotaIVA{}, CuotaRE{};
    double Total = 0;
    std::array<QString, 3> IVA, RE;
    QString TextoTotal;
};
TTotalesSinContenido CalcularSinContenido(const TEntradaSinContenido &entrada, TMoneda moneda);
