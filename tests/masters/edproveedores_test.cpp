// TEdPro offscreen, opened by the suppliers window: the next code and the invoice-without-VAT box
// of a new supplier, a typed code that belongs to another supplier, the shared handling of the
// tax identifier and the fiscal twins, the expense heading kept as its index, the refusals.
#include "masters/edproveedores.h"

#include "core/epigrafes.h"
#include "masters/proveedores.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/masters/maestros_prueba.h"
#include "tests/qt_printers.h"

#include <QComboBox>
#include <QPushButton>

using namespace maestros;

namespace {

class TEdPro : public Maestros {
protected:
    TEdPro()
    {
        ventana = Abrir<TVProveedores>(QStringLiteral("Proveedores1"));
        EXPECT_TRUE(ventana);
    }
    void Insertar(std::function<void(::TEdPro &)> accion)
    {
        AlMostrarse(ventana->EdPro, std::move(accion));
        ventana->Insertar();
    }
    static void Rellenar(::TEdPro &e, const QString &nombre)
    {
        Escribir(e.EditNOMBRE, nombre);
        Escribir(e.EditDIRECCION, QStringLiteral("Polígono Norte 4"));
        Escribir(e.EditCIUDAD, QStringLiteral("50197 Zaragoza"));
        Escribir(e.EditCIF, QStringLiteral("00000000"));
    }
    static QString Campo(::TEdPro &e, const char *campo)
    {
        return e.Tabla.fieldByName(QString::fromLatin1(campo)).asString();
    }

    TVProveedores *ventana = nullptr;
};

TEST_F(TEdPro, ANewSupplierGetsTheNextCodeInvoicesWithVatAndItsFiscalDataFollow)
{
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdPro &e) {
        vistos << e.EditCODIGO->text() << QString::number(e.EditEXENTO->isChecked());
        Rellenar(e, QStringLiteral("Maderas Ebro"));
        e.BtnAceptar->click();
    });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("000001"), QStringLiteral("0")}));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'/').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("PROVEEDO"),
                    {"CODIGO", "NOMBREF", "DIRECCIONF", "CIUDADF", "CIF", "EXENTO"}),
              QStringList{QStringLiteral(
                  "000001|Maderas Ebro|Polígono Norte 4|50197 Zaragoza|00000000-T|False")});
}

TEST_F(TEdPro, TypingTheCodeOfAnotherSupplierEditsThatSupplier)
{
    Registro(QStringLiteral("PROVEEDO"),
             {{"CODIGO", QStringLiteral("000004")}, {"NOMBRE", QStringLiteral("Cuatro")}});
    QStringList vistos;
    Insertar([&](::TEdPro &e) {
        Escribir(e.EditCODIGO, QStringLiteral("4"));
        vistos << e.EditNOMBRE->text() << QString::number(int(e.Tabla.state()));
    });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Cuatro"),
                                   QString::number(int(db::Table::State::Edit))}));
    EXPECT_EQ(Filas(QStringLiteral("PROVEEDO"), {"CODIGO"}), QStringList{QStringLiteral("000004")});
}

TEST_F(TEdPro, TheExpenseHeadingShowsTheFirstForABlankOneAndStoresTheIndexChosen)
{
    ListaEpigrafes = EpigrafesPorOmision;
    ListaEpigrafes[2] = QStringLiteral("Alquileres del local");
    pruebas::CapturaMensajes mensajes;
    QStringList vistos;
    Insertar([&](::TEdPro &e) {
        vistos << QString::number(e.EditEPIGRAFE->count())
               << QString::number(e.EditEPIGRAFE->currentIndex()) << e.EditEPIGRAFE->itemText(2);
        Rellenar(e, QStringLiteral("Inmobiliaria"));
        e.PageControl1->setCurrentWidget(e.TabSheet2);
        Entrar(e.EditEPIGRAFE);
        QTest::keyClick(e.EditEPIGRAFE, Qt::Key_Down);
        QTest::keyClick(e.EditEPIGRAFE, Qt::Key_Down);
        vistos << Campo(e, "EPIGRAFE");
        e.BtnAceptar->click();
    });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("10"), QStringLiteral("0"),
                                   QStringLiteral("Alquileres del local"), QStringLiteral("2")}));
    EXPECT_EQ(Filas(QStringLiteral("PROVEEDO"), {"EPIGRAFE"}), QStringList{QStringLiteral("2")});

    // Opened again on that supplier, the heading shown is the stored one.
    int mostrado = -1;
    AlMostrarse(ventana->EdPro, std::function<void(::TEdPro &)>([&](::TEdPro &e) {
                    mostrado = e.EditEPIGRAFE->currentIndex();
                }));
    ventana->Modificar();
    EXPECT_EQ(mostrado, 2);
}

TEST_F(TEdPro, AcceptarRefusesABlankRequiredFieldAndChecksNoBankData)
{
    pruebas::CapturaMensajes mensajes;
    Insertar([&](::TEdPro &e) {
        Rellenar(e, QStringLiteral("Sin ciudad fiscal"));
        Escribir(e.EditCIUDADF, QString());
        e.BtnAceptar->click();
        EXPECT_TRUE(e.isVisible());
        Escribir(e.EditCIUDADF, QStringLiteral("Teruel"));
        e.BtnAceptar->click();
    });
    EXPECT_EQ(mensajes.textos,
              QStringList{::TVEditor::TextoCampoObligatorio(QStringLiteral("Ciudad fiscal"))});
    EXPECT_EQ(Filas(QStringLiteral("PROVEEDO"), {"CIUDAD", "CIUDADF"}),
              QStringList{QStringLiteral("50197 Zaragoza|Teruel")});
}

} // namespace
