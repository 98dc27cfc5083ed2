// The calculator pressed key by key and compared with an evaluator of its own written here: a
// recursive-descent reading of the same keys (powers, then products and quotients, then sums and
// differences, equal priorities from left to right), so a fault in the calculator's precedence
// machine cannot hide behind the same fault in the expectation. Then the edges of typing, the
// display, the clipboard and the window run modally as a numeric field runs it.
#include "core/calculadora.h"

#include "tests/comun/aplicacion_widgets.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// ---- Pressing keys ----

// Presses the keys of a text of blank-separated tokens: numbers as typed ("2,5"), "+ - × ÷ ^",
// "%", "±", "(", ")", "=", "AC", "C", "Min", "MR", "M+", "M-", "E", "¬".
void Pulsar(TCalculadora &c, const QString &teclas)
{
    const QStringList tokens = teclas.split(u' ', Qt::SkipEmptyParts);
    for (const QString &t : tokens) {
        if (t == u"+")
            c.PulsaOperador(opSuma);
        else if (t == u"-")
            c.PulsaOperador(opResta);
        else if (t == u"×")
            c.PulsaOperador(opProducto);
        else if (t == u"÷")
            c.PulsaOperador(opCociente);
        else if (t == u"^")
            c.PulsaOperador(opPotencia);
        else if (t == u"%")
            c.PulsaPORCENTAJE();
        else if (t == u"±")
            c.PulsaSIGNO();
        else if (t == u"(")
            c.PulsaABRE();
        else if (t == u")")
            c.PulsaCIERRA();
        else if (t == u"=")
            c.PulsaRETURN();
        else if (t == u"AC")
            c.PulsaAC();
        else if (t == u"C")
            c.PulsaC();
        else if (t == u"Min")
            c.PulsaMIN();
        else if (t == u"MR")
            c.PulsaMR();
        else if (t == u"M+")
            c.PulsaMem(true);
        else if (t == u"M-")
            c.PulsaMem(false);
        else if (t == u"E")
            c.PulsaEuro();
        else if (t == u"¬")
            c.PulsaBor();
        else
            for (QChar ch : t) {
                if (ch == u',')
                    c.PulsaPunto();
                else
                    c.PulsaNumero(ch.digitValue());
            }
    }
}

// ---- The evaluator of the test ----

// Reads the same tokens as Pulsar: calculations each ending with "=", a calculation that starts
// with an operator going on from the last result, memory keys after "=" acting on the result,
// "MR" an operand, "±" after an operand changing its sign, "%" after an operand making it that
// percentage of the operand before the operator just before it, and an operator typed right
// after another replacing it. The value after the last "="; empty when that calculation fails
// (division by zero, a power of a base that is not positive).
class Evaluador {
public:
    explicit Evaluador(const QString &teclas)
    {
        // An operator typed right after another replaces it.
        for (const QString &t : teclas.split(u' ', Qt::SkipEmptyParts)) {
            if (EsOperador(t) && !t_.isEmpty() && EsOperador(t_.last()))
                t_.last() = t;
            else
                t_.append(t);
        }
    }

    std::optional<double> Valor()
    {
        std::optional<double> ultimo = 0.0;
        while (i_ < t_.size()) {
            if (EsOperador(Mira()))
                t_.insert(i_, QString::number(ultimo.value_or(0), 'g', 17));
            try {
                double v = Suma(std::nullopt);
                if (Toma() != u"=")
                    throw Fallo();
                ultimo = v;
            } catch (const Fallo &) {
                ultimo.reset();
                while (i_ < t_.size() && t_[i_ - 1] != u"=")
                    ++i_;
            }
            while (Mira() == u"Min" || Mira() == u"M+" || Mira() == u"M-") {
                const QString m = Toma();
                const double v = ultimo.value_or(0);
                memoria_ = m == u"Min" ? v : m == u"M+" ? memoria_ + v : memoria_ - v;
            }
        }
        return ultimo;
    }

private:
    struct Fallo {};

    static bool EsOperador(const QString &t)
    {
        return t == u"+" || t == u"-" || t == u"×" || t == u"÷" || t == u"^";
    }
    QString Mira() const { return i_ < t_.size() ? t_[i_] : QString(); }
    QString Toma() { return i_ < t_.size() ? t_[i_++] : QString(); }
    static bool EsDeNivel(const QString &op, int nivel)
    {
        if (nivel == 1)
            return op == u"+" || op == u"-";
        if (nivel == 2)
            return op == u"×" || op == u"÷";
        return op == u"^";
    }

    // A level of operators: its operands are the next level's, combined from left to right.
    // `izquierda` is the operand before the operator that precedes this one, for "%".
    double Nivel(int nivel, std::optional<double> izquierda)
    {
        double v = nivel == 3 ? Operando(izquierda) : Nivel(nivel + 1, izquierda);
        while (EsDeNivel(Mira(), nivel)) {
            const QString op = Toma();
            const double d = nivel == 3 ? Operando(v) : Nivel(nivel + 1, v);
            v = Aplicar(op, v, d);
        }
        return v;
    }
    double Suma(std::optional<double> izquierda) { return Nivel(1, izquierda); }

    double Operando(std::optional<double> izquierda)
    {
        const QString t = Toma();
        double v;
        if (t == u"(") {
            v = Suma(std::nullopt);
            if (Toma() != u")")
                throw Fallo();
        } else if (t == u"MR") {
            v = memoria_;
        } else {
            QString n = t;
            n.replace(u',', u'.');
            bool ok = false;
            v = n.toDouble(&ok);
            if (!ok)
                throw Fallo();
        }
        for (;;) {
            if (Mira() == u"±") {
                Toma();
                v = -v;
            } else if (Mira() == u"%") {
                Toma();
                if (izquierda)
                    v = *izquierda * v / 100;
            } else {
                break;
            }
        }
        return v;
    }

    static double Aplicar(const QString &op, double a, double b)
    {
        if (op == u"+")
            return a + b;
        if (op == u"-")
            return a - b;
        if (op == u"×")
            return a * b;
        if (op == u"÷") {
            if (b == 0)
                throw Fallo();
            return a / b;
        }
        if (a <= 0)
            throw Fallo();
        const double p = std::pow(a, b);
        if (!std::isfinite(p))
            throw Fallo();
        return p;
    }

    QStringList t_;
    qsizetype i_ = 0;
    double memoria_ = 0;
};

void ComprobarContraEvaluador(const QString &teclas)
{
    TCalculadora c;
    Pulsar(c, teclas);
    const std::optional<double> esperado = Evaluador(teclas).Valor();
    if (!esperado) {
        EXPECT_EQ(c.Pantalla(), u"- ERROR -  "_qs) << teclas.toStdString();
        EXPECT_EQ(c.Valor(), 0) << teclas.toStdString();
        return;
    }
    EXPECT_NEAR(c.Valor(), *esperado, 1e-9 * std::max(1.0, std::abs(*esperado)))
        << teclas.toStdString();
    EXPECT_NE(c.Pantalla(), u"- ERROR -  "_qs) << teclas.toStdString();
}

TEST(TCalculadora, EvaluatesLikeAnIndependentLeftToRightPrecedenceReading)
{
    const char *casos[] = {
        // Precedence, also where a bracket level starts with a product, quotient or power.
        "2 + 3 × 4 ^ 2 =",
        "2 × ( 3 + 4 ) =",
        "8 ÷ 4 ÷ 2 =",
        "8 ÷ 4 × 2 =",
        "2 ^ 3 × 2 =",
        "2 ^ 3 ^ 2 =",
        "2 ^ 3 ÷ 4 ^ 2 =",
        "10 - 4 - 3 =",
        "10 - 4 + 3 =",
        "100 ÷ ( 2 × 5 ) ÷ 2 =",
        "1 + 2 × 3 ^ 2 - 4 ÷ 2 =",
        "2 × 3 ^ 2 × 2 + 1 =",
        "( ( 1 + 2 ) × ( 3 + 4 ) ) ^ 2 =",
        "( 8 ÷ 4 ÷ 2 ) + ( 9 - 3 - 3 ) =",
        "( 2 + 3 ) × 4 =",
        "1,5 × 4 - 0,25 =",
        // Going on from a result.
        "2 + 3 = × 4 =",
        "7 ÷ 2 = ^ 2 =",
        // Percentages of the operand before the last operator.
        "200 + 10 % =",
        "200 - 10 % =",
        "2 × 3 + 10 % =",
        "2 + 3 × 10 % =",
        "2 ^ 3 × 10 % =",
        "50 % + 1 =",
        // Signs.
        "5 ± × 3 =",
        "2 - 3 ± =",
        "2 ± ^ 2 =",
        "( 1 - 3 ) × 2 ± =",
        // Memory.
        "7 = Min 3 + MR =",
        "2 × 3 = M+ 4 = M+ MR × 2 =",
        "10 = Min 4 = M- MR + 1 =",
        "6 = Min 1 + MR ± =",
        // A second operator replaces the first.
        "2 + × 3 =",
        "1 + 2 × - 3 =",
        "9 - 2 × + 3 =",
        // Failures, and the calculator going on after one.
        "5 ÷ 0 =",
        "5 ÷ ( 2 - 2 ) =",
        "0 ^ 2 =",
        "( 0 - 2 ) ^ 2 =",
        "2 ^ 0,5 =",
        "5 ÷ 0 = 2 + 2 =",
        "9 ^ 9 ^ 9 ^ 9 =",
    };
    for (const char *teclas : casos)
        ComprobarContraEvaluador(QString::fromUtf8(teclas));
}

TEST(TCalculadora, AgreesWithTheIndependentReadingOnRandomExpressions)
{
    QRandomGenerator azar(20261213);
    const QString ops[] = {u"+"_qs, u"-"_qs, u"×"_qs, u"÷"_qs, u"^"_qs};
    std::function<QString(int)> expresion = [&](int profundidad) {
        QString e;
        const int operandos = 1 + int(azar.bounded(4));
        for (int k = 0; k < operandos; ++k) {
            if (k > 0) {
                // Powers only over small whole numbers, so the values stay finite.
                e += u' ' + ops[azar.bounded(4)] + u' ';
            }
            if (profundidad < 3 && azar.bounded(4) == 0)
                e += u"( "_qs + expresion(profundidad + 1) + u" )"_qs;
            else if (azar.bounded(5) == 0)
                e += QString::number(1 + azar.bounded(3)) + u" ^ "_qs +
                     QString::number(1 + azar.bounded(3));
            else
                e += QString::number(1 + azar.bounded(99));
        }
        return e;
    };
    for (int n = 0; n < 500; ++n)
        ComprobarContraEvaluador(expresion(0) + u" ="_qs);
}

TEST(TCalculadora, WholePowersCarryNoFloatNoise)
{
    struct Caso {
        const char *teclas;
        double exacto;
    } casos[] = {
        {"4 ^ 2 =", 16},     {"10 ^ 3 =", 1000},  {"2 ^ 10 =", 1024},
        {"3 ^ 2 × 5 =", 45}, {"1,5 ^ 2 =", 2.25},
    };
    for (const Caso &c : casos) {
        TCalculadora calc;
        Pulsar(calc, QString::fromUtf8(c.teclas));
        EXPECT_EQ(calc.Valor(), c.exacto) << c.teclas;
    }
}

TEST(TCalculadora, DisplayShowsWhatTheUserSees)
{
    struct Caso {
        const char *teclas;
        const char *pantalla;
        const char *operador;
    } casos[] = {
        {"", "0  ", ""},
        {"10 ÷ 4 =", "2,5  ", "="},
        {"1 ÷ 3 =", "0,33333  ", "="},
        {"1234567 =", "1.234.567  ", "="},
        {"2 ^ 0,5 =", "1,41421  ", "="},
        {"12", "12  ", ""},
        {"12 ,", "12,  ", ""},
        {"3 +", "3  ", "+"},
        {"2 + ×", "2  ", "×"},
        {"2 × 3 +", "6  ", "+"},
        {"( 2 + 3 )", "5  ", "1)]"},
        {"2 × ( ( 1 + 1 )", "2  ", "2)]"},
        {"5 ÷ 0 =", "- ERROR -  ", ""},
        {"E", "166,386  ", ""},
        {"123 ¬", "12  ", ""},
        {"5 ¬", "0  ", ""},
        {"5 ± ¬", "0  ", ""},
        {"7 Min AC MR ±", "-7  ", ""},
        {"(", "[( 1  ", ""},
    };
    for (const Caso &c : casos) {
        TCalculadora calc;
        Pulsar(calc, QString::fromUtf8(c.teclas));
        EXPECT_EQ(calc.Pantalla(), QString::fromUtf8(c.pantalla)) << c.teclas;
        EXPECT_EQ(calc.Operador(), QString::fromUtf8(c.operador)) << c.teclas;
    }
}

TEST(TCalculadora, TypingAndBracketsStopAtTheirLimits)
{
    // Eleven characters at most; a twelfth is refused.
    TCalculadora c;
    Pulsar(c, u"123456789012"_qs);
    EXPECT_EQ(c.Pantalla(), u"12345678901  "_qs);
    // So a number holds at most nine decimals.
    TCalculadora d;
    Pulsar(d, u"0,123456789 1"_qs);
    EXPECT_DOUBLE_EQ(d.Valor(), 0.123456789);
    // Five brackets open at most: the sixth is refused, and ")" with none open does nothing.
    TCalculadora b;
    Pulsar(b, u"( ( ( ( ( ("_qs);
    EXPECT_EQ(b.Nivel(), 6);
    Pulsar(b, u"1 + 1 ) ) ) ) ) ) ) ="_qs);
    EXPECT_EQ(b.Valor(), 2);
    EXPECT_EQ(b.Pantalla(), u"2  "_qs);
    // Never more than three entries waiting at a level.
    TCalculadora p;
    Pulsar(p, u"1 + 2 × 3 ^ 4 ^ 1 × 2 +"_qs);
    EXPECT_LE(p.Pendientes(), 3);
}

TEST(TCalculadora, AStartingValueIsReplacedByADigitAndContinuedByAnOperator)
{
    struct Caso {
        const char *teclas;
        double valor;
    } casos[] = {
        {"7", 7}, {"+ 5 =", 130}, {"% ", 125}, {"=", 125}, {",", 0},
    };
    for (const Caso &k : casos) {
        TCalculadora c;
        c.Empezar(125);
        Pulsar(c, QString::fromUtf8(k.teclas));
        EXPECT_EQ(c.Valor(), k.valor) << k.teclas;
    }
}

TEST(TCalculadora, MemoryIndicatorAndClipboard)
{
    TCalculadora c;
    Pulsar(c, u"5 Min"_qs);
    EXPECT_TRUE(c.MemoriaEncendida());
    Pulsar(c, u"AC 5 M-"_qs);
    EXPECT_FALSE(c.MemoriaEncendida());
    Pulsar(c, u"1 ÷ 3 ="_qs);
    EXPECT_EQ(c.TextoPortapapeles(), u"0,333333333333333"_qs); // the whole value, not the shown
    EXPECT_FALSE(c.Pegar(u"doce"_qs));
    EXPECT_EQ(c.Valor(), 1.0 / 3);
    EXPECT_TRUE(c.Pegar(u" 1234,5 "_qs));
    EXPECT_EQ(c.Valor(), 1234.5);
    EXPECT_EQ(c.Pantalla(), u"1.234,5  "_qs);
}

// ---- The window ----

class VCalculadora : public ::testing::Test {
protected:
    VCalculadora() { AplicacionDeWidgets(); }

    // Runs the calculator on `valor`; once it is up, the keys are sent to it.
    static bool Correr(double &valor, std::function<void(TVCalculadora &)> teclas)
    {
        TVCalculadora v;
        QTimer::singleShot(0, &v, [&] {
            EsperarHasta([&] { return v.isVisible(); });
            teclas(v);
            if (v.isVisible())
                v.reject(); // a test that forgot to close it ends here
        });
        return v.Calcular(valor);
    }
};

TEST_F(VCalculadora, ResultGoesBackOnlyWhenConfirmed)
{
    double valor = 125;
    EXPECT_TRUE(Correr(valor, [](TVCalculadora &v) {
        QTest::keyClicks(&v, u"+5"_qs);
        QTest::keyClick(&v, Qt::Key_Return, Qt::ControlModifier);
    }));
    EXPECT_EQ(valor, 130);

    valor = 125;
    EXPECT_TRUE(Correr(valor, [](TVCalculadora &v) {
        QTest::keyClick(&v, '7');
        v.BitBtn1->click();
    }));
    EXPECT_EQ(valor, 7);

    valor = 125;
    EXPECT_FALSE(Correr(valor, [](TVCalculadora &v) {
        QTest::keyClicks(&v, u"*3"_qs);
        QTest::keyClick(&v, Qt::Key_Return);
        EXPECT_EQ(v.PantallaPanel->text(), u"375  "_qs);
        QTest::keyClick(&v, Qt::Key_Escape);
    }));
    EXPECT_EQ(valor, 125);
}

TEST_F(VCalculadora, KeysAndButtonsDriveTheMachine)
{
    double valor = 0;
    Correr(valor, [](TVCalculadora &v) {
        QTest::keyClicks(&v, u"2p3p2"_qs); // P is the power key, upper-cased
        QTest::keyClick(&v, Qt::Key_Return);
        EXPECT_EQ(v.PantallaPanel->text(), u"64  "_qs);
        EXPECT_EQ(v.LabelOp->text(), u"="_qs);
        QTest::keyClicks(&v, u"1/3"_qs);
        QTest::keyClick(&v, Qt::Key_Return);
        QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), u"0,333333333333333"_qs);
        QTest::keyClick(&v, 'e');
        EXPECT_EQ(v.PantallaPanel->text(), u"166,386  "_qs);
        v.findChild<QPushButton *>(u"ButtonAC"_qs)->click();
        v.findChild<QPushButton *>(u"Button9"_qs)->click();
        v.findChild<QPushButton *>(u"ButtonDIV"_qs)->click();
        v.findChild<QPushButton *>(u"Button0"_qs)->click();
        v.findChild<QPushButton *>(u"ButtonRET"_qs)->click();
        EXPECT_EQ(v.PantallaPanel->text(), u"- ERROR -  "_qs);
        QTest::keyClick(&v, 'q'); // refused with a beep, nothing changes
        EXPECT_EQ(v.PantallaPanel->text(), u"- ERROR -  "_qs);
        QTest::keyClick(&v, Qt::Key_Escape);
    });
}

} // namespace
