// The statement listing: each page opens with the balance carried to it, an empty period has
// nothing to list, and the published page equals its golden file.
#include "treasury/lextractos.h"

#include "core/basico.h"
#include "core/estado.h"
#include "output/paginahtml.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/output/listado_prueba.h"
#include "treasury/cuentas.h"

#include "platform/db/table.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed moment for the listings, so that their output does not change with the clock.
const QDateTime kMomento(QDate(2026, 2, 14), QTime(9, 30));

// Adds n movements to the Caja account, three a day from 1 December 2025. Every fourth one,
// starting with the first, is a charge of -3.33; the others are 10.25 times i % 7, so some, such
// as number 7, are zero. The account must already exist.
void Movimientos(int n)
{
    db::Table t;
    t.open(DirDatos, FicheroCuenta(QStringLiteral("Caja")));
    for (int i = 0; i < n; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2025, 12, 1).addDays(i / 3));
        t.fieldByName(QStringLiteral("CONCEPTO"))
            .setAsString(i % 4 ? QStringLiteral("Recibo %1").arg(i) : QStringLiteral("Comisiones"));
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(i % 4 ? 10.25 * (i % 7) : -3.33);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
}

// Builds account statements over a small generated account and examines them in three ways: as
// laid-out pages, as a refusal when the period is empty, and as published bytes. The fixture
// prepares the application, the main object, the company name and the Caja account, and each test
// adds its own number of movements before it creates the listing. The print moment is set before
// any output is made.
class Extracto : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        principal_ = std::make_unique<lprueba::Principal>();
        // The name holds accents and an ampersand, characters that need care in a published page.
        EmpresaNombre = QStringLiteral("Comercial Ñandú & Hijos");
        CrearCuenta(QStringLiteral("Caja"));
    }
    // Constructed before SetUp runs and destroyed after principal_, which is declared below it.
    // principal_ is a pointer so that its object can be created after the AplicacionDeWidgets
    // call.
    RaizDePrueba raiz_;
    std::unique_ptr<lprueba::Principal> principal_;
};

TEST_F(Extracto, EveryPageOpensWithTheBalanceCarriedToIt)
{
    // With three movements a day, the first twelve fall before 5 December and add up to 256.51, so
    // the period does not start from an untouched account.
    Movimientos(300);
    TLExtracto l(FicheroCuenta(QStringLiteral("Caja")), QDate(2025, 12, 5), QDate(2026, 12, 31),
                 false, moEuros);
    l.now = kMomento;
    ASSERT_TRUE(l.Preparar());
    l.prepare();
    // At least three pages, so that one in the middle both receives a balance and hands one on.
    ASSERT_GE(l.pages().size(), 3u);
    // The balance printed on the last row of a page is the one the next page carries.
    QString ultimoSaldo = FormatoNumero(moEuros, l.SaldoAnterior());
    // ultimoSaldo passes from one turn to the next: it is compared with the page's opening line
    // first and then replaced by the page's closing balance. Swapping the two steps would compare
    // a page with itself.
    for (size_t p = 0; p < l.pages().size(); ++p) {
        QList<QPair<double, QString>> textos; // by height, to find the rows
        QString arrastrado;
        QStringList filaSaldos;
        for (const auto &item : l.pages()[p].items)
            if (const auto *t = std::get_if<report::TextItem>(&item)) {
                const QString texto = t->lines.join(u' ');
                textos.append({t->rect.top(), texto});
            }
        // The label and its figure are separate texts, paired by lying within 0.5 of the same
        // height. If the label is missing, arrastrado stays empty and the check fails.
        for (int i = 0; i < textos.size(); ++i)
            if (textos[i].second == u"Saldo anterior .....")
                for (const auto &o : textos)
                    if (qAbs(o.first - textos[i].first) < 0.5 && o.second != textos[i].second)
                        arrastrado = o.second;
        EXPECT_EQ(arrastrado, ultimoSaldo) << "page " << p + 1;
        // The rightmost figure of the page's lowest row: its running balance.
        double bajo = -1, derecha = -1;
        // A text counts as a figure when its first line has a comma. Any such text printed below
        // the last row would be taken for the balance.
        for (const auto &item : l.pages()[p].items)
            if (const auto *t = std::get_if<report::TextItem>(&item))
                if (t->rect.top() > bajo - 0.01 && !t->lines.isEmpty() &&
                    t->lines[0].contains(u',')) {
                    // A lower row wins whatever its right edge; within the same row only a figure
                    // further to the right replaces the one held.
                    if (t->rect.top() > bajo + 0.01 || t->rect.right() > derecha) {
                        bajo = t->rect.top();
                        derecha = t->rect.right();
                        ultimoSaldo = t->lines.join(u' ');
                    }
                }
    }
}

TEST_F(Extracto, AnEmptyPeriodHasNothingToList)
{
    // Six movements cover 1 and 2 December 2025, well before the period asked for.
    Movimientos(6);
    pruebas::CapturaMensajes mensajes;
    TLExtracto l(FicheroCuenta(QStringLiteral("Caja")), QDate(2027, 1, 1), QDate(2027, 1, 31),
                 false, moEuros);
    EXPECT_FALSE(l.Ejecutar(true));
    // Comparing the whole list also proves that the message appears just once.
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("No hay registros que cumplan las condiciones "
                                         "especificadas.")});
}

// QUANTORIA_REGENERAR=1 writes the golden bytes anew (to be read before keeping).
TEST_F(Extracto, ThePublishedPageEqualsItsGoldenFile)
{
    // Nine movements fill 1 to 3 December, so the period lists the last six and leaves three,
    // adding up to 27.42, before it.
    Movimientos(9);
    TLExtracto l(FicheroCuenta(QStringLiteral("Caja")), QDate(2025, 12, 2), QDate(2025, 12, 3),
                 true, moEuros);
    l.now = kMomento;
    QStringList lineas;
    ASSERT_TRUE(l.Publicar(lineas));
    const QByteArray bytes = BytesPaginaHTML(lineas);
    const QString golden =
        QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/treasury/golden/extracto.htm");
    // The inner file closes at the end of this block, so its bytes are on disk before the same
    // path is opened for reading below.
    if (qEnvironmentVariableIsSet("QUANTORIA_REGENERAR")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A comparison of bytes, so a change of encoding or line ending fails too.
    EXPECT_EQ(bytes, f.readAll());
}

} // namespace
