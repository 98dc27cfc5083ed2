// TEdCli offscreen, opened by the customers window as the user opens it: the next code and a short
// code filled with zeros, a typed code that belongs to another customer, the fiscal twins, the tax
// identifier's check letter, the IBAN with "99" check digits, the BIC and the bank's name, the
// agent picked through its lookup button or typed, and every refusal of Aceptar.
#include "masters/edclientes.h"

#include "core/bancos.h"
#include "core/editbase.h"
#include "core/editnum.h"
#include "core/rapidos.h"
#include "masters/clientes.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/tabulacion_prueba.h"
#include "tests/core/ventana_prueba.h"
#include "tests/masters/maestros_prueba.h"
#include "tests/qt_printers.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

using namespace maestros;

namespace {

// Takes the addresses the desktop would open.
class Escritorio : public QObject {
    Q_OBJECT
public:
    Escritorio()
    {
        for (const char *esquema : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "Abrir");
    }
    ~Escritorio() override
    {
        for (const char *esquema : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    }
    QStringList abiertas;

public slots:
    void Abrir(const QUrl &url) { abiertas << url.toString(); }
};

const QString kCaixa = QStringLiteral("ES91 2100 0418 4502 0005 1332");
const QString kCaixa99 = QStringLiteral("ES99 2100 0418 4502 0005 1332");
const QString kSinBanco = QStringLiteral("ES88 9999 0001 4612 3456 7890"); // right, bank unlisted

class TEdCli : public Maestros {
protected:
    TEdCli()
    {
        ventana = Abrir<TVClientes>(QStringLiteral("Clientes1"));
        EXPECT_TRUE(ventana);
    }
    ::TEdCli *Editor() const { return ventana->EdCli; }
    // The user presses "Insertar" and does what the action does.
    void Insertar(std::function<void(::TEdCli &)> accion)
    {
        AlMostrarse(Editor(), std::move(accion));
        ventana->Insertar();
    }
    // The required fields of a customer, typed.
    static void Rellenar(::TEdCli &e, const QString &nombre)
    {
        Escribir(e.EditNOMBRE, nombre);
        Escribir(e.EditDIRECCION, QStringLiteral("Calle Mayor 1"));
        Escribir(e.EditCIUDAD, QStringLiteral("50001 Zaragoza"));
        Escribir(e.EditCIF, QStringLiteral("12345678"));
    }
    // A whole customer on file.
    static void Cliente(const char *codigo, const char *nombre, const char *nombreFiscal)
    {
        Registro(QStringLiteral("CLIENTE"), {{"CODIGO", QString::fromUtf8(codigo)},
                                             {"NOMBRE", QString::fromUtf8(nombre)},
                                             {"DIRECCION", QStringLiteral("Calle 1")},
                                             {"CIUDAD", QStringLiteral("Jaca")},
                                             {"CIF", QStringLiteral("B12345674")},
                                             {"NOMBREF", QString::fromUtf8(nombreFiscal)},
                                             {"DIRECCIONF", QStringLiteral("Calle 1")},
                                             {"CIUDADF", QStringLiteral("Jaca")}});
    }
    static QString Campo(::TEdCli &e, const char *campo)
    {
        return e.Tabla.fieldByName(QString::fromLatin1(campo)).asString();
    }

    TVClientes *ventana = nullptr;
};

TEST_F(TEdCli, ANewCustomerGetsTheNextCodeAndAShortTypedCodeIsFilledWithZeros)
{
    pruebas::CapturaMensajes mensajes;
    QString propuesto, rellenado;
    Insertar([&](::TEdCli &e) {
        propuesto = e.EditCODIGO->text();
        Escribir(e.EditCODIGO, QStringLiteral("12"));
        rellenado = e.EditCODIGO->text();
        Rellenar(e, QStringLiteral("Ferretería Pérez"));
        e.BtnAceptar->click();
    });
    EXPECT_EQ(propuesto, QStringLiteral("000001"));
    EXPECT_EQ(rellenado, QStringLiteral("000012"));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CODIGO", "NOMBRE", "NOMBREF", "CIUDADF", "CIF",
                                                "TARIFA", "RECARGO", "RETIENE", "EXENTO"}),
              QStringList{QStringLiteral("000012|Ferretería Pérez|Ferretería Pérez|50001 "
                                         "Zaragoza|12345678-Z|1|False|False|False")});
    EXPECT_EQ(ventana->Tabla.fieldByName(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000012"))
        << "the browse moves to the new customer";

    // The next new one counts on from the last code.
    Insertar([&](::TEdCli &e) { propuesto = e.EditCODIGO->text(); });
    EXPECT_EQ(propuesto, QStringLiteral("000013"));
}

TEST_F(TEdCli, TypingTheCodeOfAnotherCustomerTurnsTheEditorIntoThatCustomersEditor)
{
    Cliente("000003", "Tres", "Tres SA");
    Cliente("000007", "Siete", "Siete SL");
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    ventana->ActualizaBotones();
    pruebas::CapturaMensajes mensajes;
    db::Table::State estado{};
    QString nombre, nombreFiscal, enBrowse;
    Insertar([&](::TEdCli &e) {
        EXPECT_EQ(e.EditCODIGO->text(), QStringLiteral("000008"));
        Escribir(e.EditCODIGO, QStringLiteral("7"));
        estado = e.Tabla.state();
        nombre = e.EditNOMBRE->text();
        nombreFiscal = e.EditNOMBREF->text();
        enBrowse = ventana->Tabla.fieldByName(QStringLiteral("CODIGO")).asString();
        Escribir(e.EditNOMBRE, QStringLiteral("Siete y medio"));
        e.BtnAceptar->click();
    });
    EXPECT_EQ(estado, db::Table::State::Edit);
    EXPECT_EQ(nombre, QStringLiteral("Siete"));
    EXPECT_EQ(nombreFiscal, QStringLiteral("Siete SL"));
    EXPECT_EQ(enBrowse, QStringLiteral("000007"));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CODIGO", "NOMBRE", "NOMBREF"}),
              (QStringList{QStringLiteral("000003|Tres|Tres SA"),
                           QStringLiteral("000007|Siete y medio|Siete SL")}))
        << "no new record, the existing one changed; its own fiscal name kept";
}

TEST_F(TEdCli, RetypingTheCustomersOwnCodeKeepsWhatWasChangedBefore)
{
    Cliente("000007", "Siete", "Siete SL");
    ventana->Tabla.refresh();
    ventana->Tabla.first();
    ventana->ActualizaBotones();
    AlMostrarse(Editor(), std::function<void(::TEdCli &)>([](::TEdCli &e) {
                    Escribir(e.EditNOMBRE, QStringLiteral("Siete nuevo"));
                    Escribir(e.EditCODIGO, QStringLiteral("7"));
                    EXPECT_EQ(e.EditNOMBRE->text(), QStringLiteral("Siete nuevo"));
                    e.BtnAceptar->click();
                }));
    pruebas::CapturaMensajes mensajes;
    ventana->Modificar();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CODIGO", "NOMBRE"}),
              QStringList{QStringLiteral("000007|Siete nuevo")});
}

TEST_F(TEdCli, TheContactButtonsWriteToTheAddressAndOpenTheSiteAsTyped)
{
    Escritorio escritorio;
    ProgramaNavegador = QStringLiteral("navegador.desktop");
    pruebas::CapturaMensajes mensajes;
    Insertar([&](::TEdCli &e) {
        e.RCorreo->click(); // nothing to write to
        e.RUrl->click();
        Escribir(e.EditDORIZEV, QStringLiteral("ana@example.com"));
        Entrar(e.EditDORIZEV);
        QTest::keyClick(e.EditDORIZEV, Qt::Key_Return, Qt::ControlModifier);
        Escribir(e.EditURL, QStringLiteral("www.example.com"));
        e.RUrl->click();
        Escribir(e.EditURL, QStringLiteral("https://banco.example.com/clientes"));
        Entrar(e.EditURL);
        QTest::keyClick(e.EditURL, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(escritorio.abiertas,
              (QStringList{QStringLiteral("mailto:ana@example.com"),
                           QStringLiteral("http://www.example.com"),
                           QStringLiteral("https://banco.example.com/clientes")}));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
}

TEST_F(TEdCli, TheFiscalFieldsFollowTheGeneralOnesUntilTheUserMakesThemDifferent)
{
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdCli &e) {
        Entrar(e.EditNOMBRE);
        Anadir(e.EditNOMBRE, QStringLiteral("Bar Pepe"));
        vistos << e.EditNOMBREF->text() << Campo(e, "NOMBREF");
        Salir(e.EditNOMBRE);
        Escribir(e.EditDIRECCION, QStringLiteral("Plaza 2"));
        Escribir(e.EditCIUDAD, QStringLiteral("Huesca"));
        vistos << Campo(e, "DIRECCIONF") << Campo(e, "CIUDADF");
        // A fiscal name of its own stops the following ...
        Escribir(e.EditNOMBREF, QStringLiteral("José Pérez Gil"));
        Escribir(e.EditNOMBRE, QStringLiteral("Bar Pepe II"));
        vistos << Campo(e, "NOMBREF");
        // ... and a twin equal again follows once its general edit is entered again.
        Escribir(e.EditCIUDADF, QStringLiteral("Huesca"));
        Escribir(e.EditCIUDAD, QStringLiteral("22001 Huesca"));
        vistos << Campo(e, "CIUDADF");
    });
    EXPECT_EQ(vistos,
              (QStringList{QStringLiteral("Bar Pepe"), QStringLiteral("Bar Pepe"),
                           QStringLiteral("Plaza 2"), QStringLiteral("Huesca"),
                           QStringLiteral("José Pérez Gil"), QStringLiteral("22001 Huesca")}));
}

TEST_F(TEdCli, TheTaxIdentifierIsTypedInCapitalsAndANumberGetsItsCheckLetter)
{
    struct Caso {
        const char *tecleado, *guardado;
    };
    const Caso casos[] = {
        {"12345678", "12345678-Z"},  {"12.345.678", "12.345.678-Z"},
        {"x1234567l", "X1234567L"}, // a foreigner's number keeps what was typed
        {"b12345674", "B12345674"}, // a firm's
        {"1234 5678", "12345678-Z"}, // blanks are refused as typed
        {"ñ12345678", "12345678-Z"},
    };
    QStringList guardados;
    Insertar([&](::TEdCli &e) {
        for (const Caso &c : casos) {
            Escribir(e.EditCIF, QString::fromUtf8(c.tecleado));
            guardados << Campo(e, "CIF");
        }
    });
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(guardados.value(qsizetype(i)), QString::fromUtf8(casos[i].guardado))
            << casos[i].tecleado;
}

TEST_F(TEdCli, AnIbanWithCheckDigits99IsOfferedItsRightDigitsAndFillsTheBicAndTheBank)
{
    pruebas::CapturaMensajes mensajes(mrYes);
    QStringList vistos;
    Insertar([&](::TEdCli &e) {
        Rellenar(e, QStringLiteral("Con banco"));
        e.PageControl1->setCurrentWidget(e.TabSheet2);
        Escribir(e.EditCCC, kCaixa99);
        vistos << Campo(e, "CCC") << Campo(e, "BIC") << e.EditBIC->text()
               << QString::number(!e.LabelBanco->text().isEmpty());
        e.BtnAceptar->click();
    });
    ASSERT_EQ(mensajes.textos.size(), 1) << "the question to correct the digits";
    EXPECT_EQ(vistos, (QStringList{kCaixa, QStringLiteral("CAIXESBBXXX"),
                                   QStringLiteral("CAIXESBBXXX"), QStringLiteral("1")}));
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CCC", "BIC"}),
              QStringList{kCaixa + QStringLiteral("|CAIXESBBXXX")});
}

TEST_F(TEdCli, AnIbanOfAnUnlistedBankLeavesTheBicBlankAndAcceptarWaitsForOne)
{
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdCli &e) {
        Rellenar(e, QStringLiteral("Banco raro"));
        Escribir(e.EditBIC, QStringLiteral("CAIXESBBXXX"));
        Escribir(e.EditCCC, kSinBanco); // replaces the BIC typed before
        vistos << Campo(e, "BIC");
        e.BtnAceptar->click();
        vistos << QString::number(e.isVisible());
        Escribir(e.EditBIC, QStringLiteral("abcdeszz")); // eight characters get "XXX"
        vistos << Campo(e, "BIC");
        e.BtnAceptar->click();
    });
    EXPECT_EQ(vistos, (QStringList{QString(), QStringLiteral("1"), QStringLiteral("ABCDESZZXXX")}));
    EXPECT_EQ(mensajes.textos, QStringList{TEdMaestro::TextoIBANyBIC});
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CCC", "BIC"}),
              QStringList{kSinBanco + QStringLiteral("|ABCDESZZXXX")});
}

TEST_F(TEdCli, ARefusedIbanKeepsTheFocusAndTabReachesEveryControlInBothDirections)
{
    pruebas::CapturaMensajes mensajes;
    QList<QWidget *> adelante, atras;
    bool enfocado = false, seleccionado = false;
    Insertar([&](::TEdCli &e) {
        adelante = RecorridoTab(e.EditCODIGO, true);
        atras = RecorridoTab(e.EditCODIGO, false);
        e.PageControl1->setCurrentWidget(e.TabSheet2);
        Entrar(e.EditCCC);
        Teclear(e.EditCCC, QStringLiteral("ES00 1234"));
        // Tab, as the user leaves it: after the refusal the keys land in the IBAN again.
        QTest::keyClick(e.EditCCC, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        enfocado = QApplication::focusWidget() == e.EditCCC;
        seleccionado = e.EditCCC->selectedText() == e.EditCCC->text();
        const QList<QWidget *> todos = {e.EditNOMBRE, e.EditCIF, e.EditDESCUENTO, e.BtnAceptar,
                                        e.BtnCancelar};
        for (QWidget *w : todos)
            EXPECT_TRUE(adelante.contains(w)) << w->objectName().toStdString();
    });
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("El IBAN debe especificarse con sus 24 caracteres.")});
    EXPECT_TRUE(enfocado);
    EXPECT_TRUE(seleccionado);
    ASSERT_FALSE(atras.isEmpty());
    atras.removeFirst();
    std::reverse(atras.begin(), atras.end());
    EXPECT_EQ(atras, adelante.mid(1));
}

TEST_F(TEdCli, AnAgentPickedThroughItsLookupButtonOrTypedBringsItsCommission)
{
    Registro(QStringLiteral("AGENTE"), {{"CODIGO", QStringLiteral("005")},
                                        {"NOMBRE", QStringLiteral("Ana Ruiz")},
                                        {"COMISION", 7.5}});
    Registro(QStringLiteral("AGENTE"), {{"CODIGO", QStringLiteral("012")},
                                        {"NOMBRE", QStringLiteral("Luis Gil")},
                                        {"COMISION", 3.0}});
    // The agents' picker as the lookups see it: a test window over AGENTE by code and name.
    auto agentes =
        TVentanaPrueba::Registrar(arAgentes, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdCli &e) {
        Rellenar(e, QStringLiteral("Con agente"));
        e.PageControl1->setCurrentWidget(e.TabSheet2);
        EXPECT_TRUE(e.RBase1->isEnabled());
        // Ctrl+Enter in the agent edit: the picker, where the user types "01" and chooses.
        QTimer::singleShot(0, &e, [&] {
            ASSERT_TRUE(*agentes);
            TVentanaPrueba &v = **agentes;
            QTest::keyClicks(v.Edit, QStringLiteral("01"));
            QTest::keyClick(v.Edit, Qt::Key_Return);
        });
        Entrar(e.EditAGENTE);
        QTest::keyClick(e.EditAGENTE, Qt::Key_Return, Qt::ControlModifier);
        vistos << Campo(e, "AGENTE") << Campo(e, "COMISION") << e.LabelAgente->text();
        // The commission may be changed afterwards ...
        Escribir(e.EditCOMISION, QStringLiteral("4"));
        vistos << Campo(e, "COMISION");
        // ... and typing an agent again replaces it; an agent not on file stays as typed.
        Escribir(e.EditAGENTE, QStringLiteral("5"));
        vistos << Campo(e, "AGENTE") << Campo(e, "COMISION") << e.LabelAgente->text();
        Escribir(e.EditAGENTE, QStringLiteral("9"));
        vistos << Campo(e, "AGENTE") << Campo(e, "COMISION") << e.LabelAgente->text();
        Escribir(e.EditAGENTE, QStringLiteral("5"));
        e.BtnAceptar->click();
    });
    ASSERT_TRUE(*agentes) << "the agents' picker was opened";
    EXPECT_EQ((*agentes)->bandas, QList<int>{1}) << "picked in the code band";
    // The lookup button's check fills a typed code with zeros, found or not.
    EXPECT_EQ(vistos,
              (QStringList{QStringLiteral("012"), QStringLiteral("3"), QStringLiteral("Luis Gil"),
                           QStringLiteral("4"), QStringLiteral("005"), QStringLiteral("7,5"),
                           QStringLiteral("Ana Ruiz"), QStringLiteral("009"), QStringLiteral("7,5"),
                           QString()}));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"AGENTE", "COMISION"}),
              QStringList{QStringLiteral("005|7,5")});

    // Opened again, the editor shows the agent's name.
    QString etiqueta;
    AlMostrarse(Editor(), std::function<void(::TEdCli &)>(
                              [&](::TEdCli &e) { etiqueta = e.LabelAgente->text(); }));
    ventana->Modificar();
    EXPECT_EQ(etiqueta, QStringLiteral("Ana Ruiz"));
}

TEST_F(TEdCli, AcceptarRefusesEachBlankRequiredFieldInOrderWithItsCaption)
{
    pruebas::CapturaMensajes mensajes;
    const QList<std::pair<QString, QString>> orden = {
        {QStringLiteral("Código"), QStringLiteral("CODIGO")},
        {QStringLiteral("Nombre"), QStringLiteral("NOMBRE")},
        {QStringLiteral("Dirección"), QStringLiteral("DIRECCION")},
        {QStringLiteral("Ciudad"), QStringLiteral("CIUDAD")},
        {QStringLiteral("CIF"), QStringLiteral("CIF")},
        {QStringLiteral("Nombre fiscal"), QStringLiteral("NOMBREF")},
        {QStringLiteral("Dirección fiscal"), QStringLiteral("DIRECCIONF")},
        {QStringLiteral("Ciudad fiscal"), QStringLiteral("CIUDADF")},
    };
    QStringList enfocados;
    Insertar([&](::TEdCli &e) {
        e.Tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(QString());
        // Each click finds the first blank one; it is then filled and the next one is missing.
        for (const auto &[titulo, campo] : orden) {
            e.BtnAceptar->click();
            ASSERT_TRUE(e.isVisible()) << titulo.toStdString();
            const db::FieldLink *enlace =
                e.focusWidget() ? db::FieldLink::of(e.focusWidget()) : nullptr;
            enfocados << (enlace ? enlace->dataField() : QString());
            e.Tabla.fieldByName(campo).setAsString(campo == u"CODIGO" ? QStringLiteral("000001")
                                                                      : QStringLiteral("x"));
        }
        e.BtnAceptar->click();
        EXPECT_FALSE(e.isVisible());
    });
    QStringList esperados;
    for (const auto &o : orden)
        esperados << ::TVEditor::TextoCampoObligatorio(o.first);
    EXPECT_EQ(mensajes.textos, esperados);
    QStringList campos;
    for (const auto &o : orden)
        campos << o.second;
    EXPECT_EQ(enfocados, campos) << "the blank field's edit is focused, on its page";
    EXPECT_EQ(Filas(QStringLiteral("CLIENTE"), {"CODIGO"}), QStringList{QStringLiteral("000001")});
}

TEST_F(TEdCli, ShowingTheEditorNamesTheVatAndSurchargeAndOffersTheCompanysLists)
{
    NombreIVA = QStringLiteral("IGIC");
    NombreRE = QStringLiteral("RE canario");
    ListaRutas = {QStringLiteral("Norte"), QStringLiteral("Sur")};
    ListaFormasPago = {QStringLiteral("Contado"), QStringLiteral("Giro 30")};
    QStringList vistos;
    Insertar([&](::TEdCli &e) {
        vistos << e.EditRECARGO->text() << e.EditEXENTO->text()
               << QString::number(e.EditRUTA->count()) << e.EditFORMAPAGO->itemText(1)
               << QString::number(e.PageControl1->currentIndex());
        const QList<QRadioButton *> tarifas = e.EditTARIFA->Botones();
        vistos << QString::number(tarifas[0]->isChecked());
        tarifas[2]->click();
        vistos << Campo(e, "TARIFA");
    });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Aco&gido a RE canario"),
                                   QStringLiteral("E&xento de IGIC"), QStringLiteral("2"),
                                   QStringLiteral("Giro 30"), QStringLiteral("0"),
                                   QStringLiteral("1"), QStringLiteral("3")}));
}

} // namespace

#include "edclientes_test.moc"
