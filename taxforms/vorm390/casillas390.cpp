/*
 * Keeps the form's figures in one table keyed by box name and works out again what depends on a
 * box when it is set. Fijar stores the value and picks the first link by the box's name; from
 * there the links call one another downwards, from the quota to LabelBase1 and LabelCuota1, then
 * LabelCuota2, LabelRG and LabelLiquidacion. Deductions join at LabelRG, while the volume total
 * and the pro-rata rows are short chains of their own. A link reads its inputs back from the
 * table, so a total must be stored before the next link runs.
 */
#include "taxforms/vorm390/casillas390.h"

#include "core/basico.h"

namespace {

// The rates of the rate labels, by label: the ordinary, used-goods and intra-Community groups
// share theirs (4, 8, 18, 10, 21), the travel agencies have two, the surcharge six.
constexpr double TiposOrdinarios[5] = {4, 8, 18, 10, 21};
// The position is the box number less one: AVB1 is 18 and AVB2 is 21. Reordering would change the
// quota computed, while the file writer would go on naming the boxes by the old rates.
constexpr double TiposAgencias[2] = {18, 21};
// RQB6 holds 1.75, out of ascending order; the writer's list of surcharge elements follows this
// same order, so the two must change together.
constexpr double TiposRecargo[6] = {0.5, 1, 1.4, 4, 5.2, 1.75};

// Reads the number after a name's prefix: "ProO3" from position 4 gives 3. A missing or malformed
// number gives 0, which TipoDe and ProO1Change reject because their rows start at 1.
int Numero(const QString &nombre, int desde)
{
    bool ok = false;
    const int n = nombre.mid(desde).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Both ends are included, so "ROB" from 1 to 5 gives ROB1 to ROB5; with hasta below desde the list
// is empty.
QStringList Casillas390(const QString &prefijo, int desde, int hasta)
{
    QStringList l;
    for (int i = desde; i <= hasta; ++i)
        l << prefijo + QString::number(i);
    return l;
}

TModelo390::TModelo390()
{
    // The common territory starts at 100 because no share has been taken from it yet. Cambiado is
    // still unset here, so nothing is reported.
    for (int n = 1; n <= 9; ++n)
        valores_[QStringLiteral("ProPorc%1").arg(n)] = 0;
    PonerEtiqueta(QStringLiteral("LabelTerCom"), 100);
}

double TModelo390::TipoDe(const QString &casillaBase)
{
    const QString g = casillaBase.left(2);
    const int n = Numero(casillaBase, 3);
    // The third letter must be B, so a quota such as ROC3 has no rate and CuotaDe cannot derive a
    // quota from a quota. ROB3 passes and gives 18.
    if (casillaBase.size() < 4 || casillaBase.at(2) != QLatin1Char('B'))
        return 0;
    if (g == QLatin1String("RO") || g == QLatin1String("RE") || g == QLatin1String("AI"))
        return n >= 1 && n <= 5 ? TiposOrdinarios[n - 1] : 0;
    if (g == QLatin1String("AV"))
        return n >= 1 && n <= 2 ? TiposAgencias[n - 1] : 0;
    if (g == QLatin1String("RQ"))
        return n >= 1 && n <= 6 ? TiposRecargo[n - 1] : 0;
    return 0;
}

QString TModelo390::CuotaDe(const QString &casillaBase)
{
    // No rate in the tables is 0, so 0 can stand for a box without a derived quota.
    if (TipoDe(casillaBase) == 0)
        return {};
    QString c = casillaBase;
    c[2] = QLatin1Char('C');
    return c;
}

const QStringList &TModelo390::CasillasCalculadas()
{
    // Rated bases are listed without their quotas, which Fijar derives; BDC1 and BDC2 are listed
    // because no rate links them to BDB1 and BDB2.
    static const QStringList l = Casillas390(QStringLiteral("ROB"), 1, 5) +
                                 Casillas390(QStringLiteral("RQB"), 1, 6) +
                                 QStringList{QStringLiteral("BDB1"),
                                             QStringLiteral("BDC1"),
                                             QStringLiteral("BDB2"),
                                             QStringLiteral("BDC2"),
                                             QStringLiteral("EditCompensacion1"),
                                             QStringLiteral("EditCompensacion2"),
                                             QStringLiteral("EditTotIng"),
                                             QStringLiteral("EditADev"),
                                             QStringLiteral("VO1"),
                                             QStringLiteral("VO3"),
                                             QStringLiteral("VO9")};
    return l;
}

void TModelo390::Poner(const QString &nombre, double valor)
{
    // Stored before it is reported, so a listener that reads the box back gets the new figure.
    // Labels further down the chain may still hold the old one at that moment.
    valores_[nombre] = valor;
    if (Cambiado)
        Cambiado(nombre);
}

// A label shows its value formatted; what it holds is what that text reads back.
void TModelo390::PonerEtiqueta(const QString &nombre, double valor)
{
    Poner(nombre, TextoAReal(FormatoNumero(
                      nombre == QLatin1String("LabelTerCom") ? moNinguna : moEuros, valor)));
}

QString TModelo390::TextoEtiqueta(const QString &nombre) const
{
    if (nombre == QLatin1String("LabelTerCom"))
        return FormatoNumero(moNinguna, Valor(nombre)) + QStringLiteral(" %");
    if (nombre.startsWith(QLatin1String("ProPorc")))
        return TextoPorcentaje(Numero(nombre, 7));
    return FormatoImporte(moEuros, Valor(nombre));
}

QString TModelo390::TextoPorcentaje(int fila) const
{
    return QString::number(qint64(Valor(QStringLiteral("ProPorc%1").arg(fila)))) +
           QStringLiteral(" %");
}

double TModelo390::Suma(const QStringList &nombres) const
{
    // Boxes never set add 0. Rounding the sum removes the binary residue that adding cents leaves.
    double s = 0;
    for (const QString &n : nombres)
        s += Valor(n);
    return RedondearImporte(moEuros, s);
}

void TModelo390::Fijar(const QString &nombre, double valor)
{
    Poner(nombre, valor);
    // A box that matches no branch is stored and reported, nothing more: BDB1, for one, feeds no
    // total. ISC1, MBC1 and MQC1 are quotas set directly, without a rate, so they enter at
    // CalculaCuota1 and leave LabelBase1 alone.
    const QString g = nombre.left(3);
    if (g == QLatin1String("ROB") || g == QLatin1String("REB") || g == QLatin1String("AVB") ||
        g == QLatin1String("AIB"))
        Base1Change(nombre);
    else if (nombre == QLatin1String("ISB1") || nombre == QLatin1String("MBB1") ||
             nombre == QLatin1String("MQB1"))
        CalculaBase1();
    else if (nombre == QLatin1String("ISC1") || nombre == QLatin1String("MBC1") ||
             nombre == QLatin1String("MQC1"))
        CalculaCuota1();
    else if (g == QLatin1String("RQB"))
        Base2Change(nombre);
    else if (nombre == QLatin1String("MRC1") || nombre == QLatin1String("RXC1"))
        CalculaCuota2();
    else if (g == QLatin1String("BDC"))
        CalculaCuota3();
    else if (nombre == QLatin1String("EditAlava") || nombre == QLatin1String("EditGuipuzcoa") ||
             nombre == QLatin1String("EditVizcaya") || nombre == QLatin1String("EditNavarra"))
        ChangeTerritorios();
    else if (nombre == QLatin1String("EditCompensacion1"))
        EditCompensacion1Change();
    else if (nombre == QLatin1String("EditCompensacion2"))
        EditCompensacion2Change();
    else if (nombre.startsWith(QLatin1String("VO")))
        VOChange();
    else if (nombre.startsWith(QLatin1String("ProO")) || nombre.startsWith(QLatin1String("ProD")))
        ProO1Change(Numero(nombre, 4));
}

void TModelo390::FijarRegExp(bool marcado)
{
    regExp_ = marcado;
    if (Cambiado)
        Cambiado(QStringLiteral("CheckRegExp"));
}

void TModelo390::FijarAdmon(int indice)
{
    // Any index but 1 counts as 0. The liquidation is then worked out again, because the two
    // choices subtract different compensation boxes.
    admon_ = indice == 1 ? 1 : 0;
    if (Cambiado)
        Cambiado(QStringLiteral("RadioAdmon"));
    RadioAdmonClick();
}

void TModelo390::Base1Change(const QString &base)
{
    // With 33.33 in ROB3, 33.33 * 18 / 100 = 5.9994 goes into ROC3 as 6.00. The quota must be
    // stored before CalculaCuota1 adds it up and carries the change on to the result.
    const QString cuota = CuotaDe(base);
    if (!cuota.isEmpty())
        PonerEtiqueta(cuota, RedondearImporte(moEuros, Valor(base) * TipoDe(base) / 100));
    CalculaBase1();
    CalculaCuota1();
}

// The surcharge base stays out of LabelBase1, so only the quota side is redone: 1000 in RQB5 gives
// 52 in RQC5, which LabelCuota2 then includes.
void TModelo390::Base2Change(const QString &base)
{
    const QString cuota = CuotaDe(base);
    if (!cuota.isEmpty())
        PonerEtiqueta(cuota, RedondearImporte(moEuros, Valor(base) * TipoDe(base) / 100));
    CalculaCuota2();
}

void TModelo390::CalculaBase1()
{
    static const QStringList l =
        Casillas390(QStringLiteral("ROB"), 1, 5) + Casillas390(QStringLiteral("REB"), 1, 5) +
        Casillas390(QStringLiteral("AVB"), 1, 2) + Casillas390(QStringLiteral("AIB"), 1, 5) +
        QStringList{QStringLiteral("ISB1"), QStringLiteral("MBB1"), QStringLiteral("MQB1")};
    PonerEtiqueta(QStringLiteral("LabelBase1"), Suma(l));
}

void TModelo390::CalculaCuota1()
{
    static const QStringList l =
        Casillas390(QStringLiteral("ROC"), 1, 5) + Casillas390(QStringLiteral("REC"), 1, 5) +
        Casillas390(QStringLiteral("AVC"), 1, 2) + Casillas390(QStringLiteral("AIC"), 1, 5) +
        QStringList{QStringLiteral("ISC1"), QStringLiteral("MBC1"), QStringLiteral("MQC1")};
    PonerEtiqueta(QStringLiteral("LabelCuota1"), Suma(l));
    CalculaCuota2();
}

void TModelo390::CalculaCuota2()
{
    // Starts from the stored LabelCuota1 instead of adding its boxes again, which is why
    // CalculaCuota1 sets that label before calling here.
    static const QStringList l = QStringList{QStringLiteral("LabelCuota1")} +
                                 Casillas390(QStringLiteral("RQC"), 1, 6) +
                                 QStringList{QStringLiteral("MRC1"), QStringLiteral("RXC1")};
    PonerEtiqueta(QStringLiteral("LabelCuota2"), Suma(l));
    Resultado();
}

void TModelo390::CalculaCuota3()
{
    PonerEtiqueta(QStringLiteral("LabelCuota3"), Suma(Casillas390(QStringLiteral("BDC"), 1, 9)));
    Resultado();
}

void TModelo390::Resultado()
{
    // Negative when the deductions exceed the VAT due: 180 less 230 leaves -50.
    PonerEtiqueta(QStringLiteral("LabelRG"),
                  Valor(QStringLiteral("LabelCuota2")) - Valor(QStringLiteral("LabelCuota3")));
    RadioAdmonClick();
}

void TModelo390::RadioAdmonClick()
{
    if (admon_ == 1)
        ChangeTerritorios();
    else
        EditCompensacion1Change();
}

// Each compensation box gives the liquidation only while its administration page is the one
// chosen: the box of the other page, set by the computation, must not overwrite the result.
void TModelo390::EditCompensacion1Change()
{
    if (admon_ != 0)
        return;
    PonerEtiqueta(QStringLiteral("LabelLiquidacion"),
                  Valor(QStringLiteral("LabelRG")) - Valor(QStringLiteral("EditCompensacion1")));
}

void TModelo390::ChangeTerritorios()
{
    // With 30 in EditAlava and 20 in EditNavarra, p is 50, and a LabelRG of 130 gives 65 in
    // LabelResCom. Setting a territory runs this under either choice of administration; the last
    // call leaves the liquidation alone unless several are chosen.
    const double p = 100 - Valor(QStringLiteral("EditAlava")) -
                     Valor(QStringLiteral("EditGuipuzcoa")) - Valor(QStringLiteral("EditVizcaya")) -
                     Valor(QStringLiteral("EditNavarra"));
    PonerEtiqueta(QStringLiteral("LabelTerCom"), p);
    PonerEtiqueta(QStringLiteral("LabelResCom"),
                  RedondearImporte(moEuros, Valor(QStringLiteral("LabelRG")) * p / 100));
    EditCompensacion2Change();
}

void TModelo390::EditCompensacion2Change()
{
    if (admon_ != 1)
        return;
    PonerEtiqueta(QStringLiteral("LabelLiquidacion"),
                  Valor(QStringLiteral("LabelResCom")) -
                      Valor(QStringLiteral("EditCompensacion2")));
}

void TModelo390::VOChange()
{
    // VO12 and VO13 are subtracted, not added: 1000 in VO1, 200 in VO3 and 300 in VO12 give 900.
    PonerEtiqueta(QStringLiteral("LabelTotVol"), Suma(Casillas390(QStringLiteral("VO"), 1, 11)) -
                                                     Valor(QStringLiteral("VO12")) -
                                                     Valor(QStringLiteral("VO13")));
}

void TModelo390::ProO1Change(int fila)
{
    if (fila < 1 || fila > 9)
        return;
    const double o = Valor(QStringLiteral("ProO%1").arg(fila));
    const double d = Valor(QStringLiteral("ProD%1").arg(fila));
    double p = 0;
    // Testing d first settles the empty row, and the second test leaves only cases where o is not
    // 0, so the division is defined. With o 700 and d 600, 85.71 becomes 86; with d 800 it is 100.
    if (d == 0)
        p = 0;
    else if (qAbs(d) > qAbs(o))
        p = 100;
    else
        p = double(RedondearEntero(d / o * 100));
    Poner(QStringLiteral("ProPorc%1").arg(fila), p);
}
