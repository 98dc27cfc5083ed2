// TVClave offscreen: asking for a company's password (none, right, wrong, typed in lower case, an
// older CRC text replaced by a hash, Escape) and changing it (from none, refusing a wrong current
// password, a blank one after the question, one that the table cannot hold).
#include "frame/clave.h"

#include "core/crc.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class TVClave : public ::testing::Test {
protected:
    TVClave()
    {
        AplicacionDeWidgets();
        CrearTablaSiFalta(QString(), true, QString());
    }
    void Empresa(const QString &codigo, const QString &clave)
    {
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Empresa ") + codigo);
        t.fieldByName(QStringLiteral("CLAVE")).setAsString(clave);
        t.post();
    }
    QString Clave(const QString &codigo)
    {
        db::Table t;
        t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        EXPECT_TRUE(t.findKey({codigo}));
        return t.fieldByName(QStringLiteral("CLAVE")).asString().trimmed();
    }
    // What the user does once the dialog is up; `mostrado` tells whether it came up at all.
    void AlMostrarse(::TVClave &d, std::function<void(::TVClave &)> accion)
    {
        QTimer::singleShot(0, &d, [&d, accion, this] {
            mostrado = d.isVisible();
            if (mostrado)
                accion(d);
        });
    }
    bool mostrado = false;
    RaizDePrueba raiz_;
};

TEST_F(TVClave, PedirClaveAnswersAsTheUserTypes)
{
    const QString hash = TextoClave(QStringLiteral("SECRETO"));
    struct Caso {
        QString almacenado;
        const char *tecleado; // nullptr: Escape
        bool respuesta, mostrado;
        QStringList mensajes;
        const char *porque;
    } casos[] = {
        {QString(), "", true, false, {}, "no password: nothing is shown"},
        {hash, "SECRETO", true, true, {}, "the right password"},
        {hash, "secreto", true, true, {}, "typed in lower case, turned to upper case"},
        {hash, "SECRET", false, true, {QStringLiteral("La clave no es correcta.")}, "wrong"},
        {hash, nullptr, false, true, {}, "Escape"},
    };
    int n = 0;
    for (const auto &c : casos) {
        const QString codigo = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
        Empresa(codigo, c.almacenado);
        pruebas::CapturaMensajes mensajes;
        ::TVClave d;
        mostrado = false;
        AlMostrarse(d, [&c](::TVClave &d) {
            if (!c.tecleado) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return;
            }
            EXPECT_FALSE(d.Edit2->isVisible());
            EXPECT_FALSE(d.BotonAyuda->isEnabled());
            QTest::keyClicks(d.Edit1, QString::fromLatin1(c.tecleado));
            d.BitBtn1->click();
        });
        EXPECT_EQ(d.PedirClave(codigo), c.respuesta) << c.porque;
        EXPECT_EQ(mostrado, c.mostrado) << c.porque;
        EXPECT_EQ(mensajes.textos, c.mensajes) << c.porque;
        EXPECT_EQ(Clave(codigo), c.almacenado) << c.porque; // a hash is never rewritten
    }
}

TEST_F(TVClave, AnOlderCrcTextOpensOnceAndIsReplacedByAHash)
{
    Empresa(QStringLiteral("00001"), TextoCRC(QStringLiteral("VIEJA")));
    ::TVClave d;
    AlMostrarse(d, [](::TVClave &d) {
        QTest::keyClicks(d.Edit1, QStringLiteral("vieja"));
        d.BitBtn1->click();
    });
    ASSERT_TRUE(d.PedirClave(QStringLiteral("00001")));
    const QString nuevo = Clave(QStringLiteral("00001"));
    EXPECT_FALSE(EsTextoAntiguo(nuevo)) << nuevo.toStdString();
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("VIEJA"), nuevo));
    EXPECT_FALSE(ClaveCorrecta(QStringLiteral("OTRA"), nuevo));
}

TEST_F(TVClave, ModificarClaveFromNoPasswordOpensOnTheNewOneAndGivesItsHash)
{
    EmpresaCodigo = QStringLiteral("00001");
    ::TVClave d;
    bool soloNueva = false;
    AlMostrarse(d, [&](::TVClave &d) {
        soloNueva = !d.Edit1->isEnabled() && d.Edit2->isVisible();
        QTest::keyClicks(d.Edit2, QStringLiteral("nueva"));
        QTest::keyClicks(d.Edit3, QStringLiteral("nuev"));
        EXPECT_FALSE(d.BitBtn2->isEnabled()); // the two differ
        QTest::keyClicks(d.Edit3, QStringLiteral("a"));
        EXPECT_TRUE(d.BitBtn2->isEnabled());
        d.BitBtn2->click();
    });
    QString texto;
    ASSERT_TRUE(d.ModificarClave(texto, 100));
    EXPECT_TRUE(soloNueva);
    EXPECT_TRUE(ClaveCorrecta(QStringLiteral("NUEVA"), texto));
    EXPECT_FALSE(texto.contains(QStringLiteral("NUEVA")));
}

TEST_F(TVClave, ModificarClaveRefusesAWrongCurrentPasswordAndKeepsTheText)
{
    EmpresaCodigo = QStringLiteral("00001");
    QString texto = TextoClave(QStringLiteral("ACTUAL"));
    const QString antes = texto;
    pruebas::CapturaMensajes mensajes;
    ::TVClave d;
    AlMostrarse(d, [](::TVClave &d) {
        EXPECT_FALSE(d.Edit2->isVisible());
        QTest::keyClicks(d.Edit1, QStringLiteral("OTRA"));
        d.BitBtn1->click();
    });
    EXPECT_FALSE(d.ModificarClave(texto, 100));
    EXPECT_EQ(texto, antes);
    EXPECT_EQ(mensajes.textos, QStringList{::TVClave::TextoClaveIncorrecta});
}

TEST_F(TVClave, ABlankNewPasswordIsNoPasswordOnlyAfterTheQuestion)
{
    EmpresaCodigo = QStringLiteral("00001");
    QString texto = TextoClave(QStringLiteral("ACTUAL"));
    QList<TModalResult> respuestas{mrNo, mrYes};
    pruebas::CapturaMensajes mensajes(
        [&](const PeticionMensaje &) { return respuestas.takeFirst(); });
    ::TVClave d;
    AlMostrarse(d, [](::TVClave &d) {
        QTest::keyClicks(d.Edit1, QStringLiteral("actual"));
        d.BitBtn1->click();
        ASSERT_TRUE(d.Edit2->isVisible());
        QTest::keyClicks(d.Edit2, QStringLiteral("   "));
        QTest::keyClicks(d.Edit3, QStringLiteral("   "));
        d.BitBtn2->click(); // No: the dialog stays
        EXPECT_TRUE(d.isVisible());
        d.BitBtn2->click(); // Yes
    });
    ASSERT_TRUE(d.ModificarClave(texto, 100));
    EXPECT_EQ(texto, QString());
    EXPECT_EQ(mensajes.textos, (QStringList{::TVClave::TextoSinClave, ::TVClave::TextoSinClave}));
}

TEST_F(TVClave, ANewPasswordTheTableCannotHoldIsRefusedNeverCut)
{
    EmpresaCodigo = QStringLiteral("00001");
    QString texto = TextoCRC(QStringLiteral("VIEJA")); // an older table: CLAVE of 10
    const QString antes = texto;
    pruebas::CapturaMensajes mensajes;
    ::TVClave d;
    AlMostrarse(d, [](::TVClave &d) {
        QTest::keyClicks(d.Edit1, QStringLiteral("VIEJA"));
        d.BitBtn1->click();
        QTest::keyClicks(d.Edit2, QStringLiteral("NUEVA"));
        QTest::keyClicks(d.Edit3, QStringLiteral("NUEVA"));
        d.BitBtn2->click();
    });
    EXPECT_FALSE(d.ModificarClave(texto, 10));
    EXPECT_EQ(texto, antes);
    EXPECT_EQ(mensajes.textos, QStringList{::TVClave::TextoClaveNoCabe(10)});
}

} // namespace
