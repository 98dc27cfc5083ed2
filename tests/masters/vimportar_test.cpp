// The import wizard walked as a user walks it, offscreen: each kind, the assignments made by
// button, by double click and by drag and drop, both modes of the run, a file that is no list, a
// file with a bad line, and the browse window opened at the end.
#include "masters/vimportar.h"

#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/labelhtml.h"
#include "frame/lanzadores.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/masters/importacion_prueba.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace importacion;

namespace {

class VImportar : public ::testing::Test {
protected:
    VImportar()
    {
        AplicacionDeWidgets();
        CrearTablas();
    }

    QString Fichero(const QByteArray &bytes)
    {
        const QString ruta = raiz.raiz() + u"/origen.csv"_qs;
        Escribir(ruta, bytes);
        return ruta;
    }

    // Page 1 filled and "Siguiente" pressed.
    static void Elegir(TVImportar &v, QRadioButton *tipo, const QString &ruta)
    {
        EXPECT_FALSE(v.BtnSiguiente->isEnabled());
        tipo->click();
        EXPECT_FALSE(v.BtnSiguiente->isEnabled()) << "no file yet";
        v.Edit1->setText(ruta);
        ASSERT_TRUE(v.BtnSiguiente->isEnabled());
        v.BtnSiguiente->click();
    }

    // Selects the sample column and the destination row, then presses the assign button.
    static void PorBoton(TVImportar &v, int columna, int fila)
    {
        v.HintStringGrid2->setCol(columna);
        v.HintStringGrid3->setRow(fila);
        v.BtnAssign->click();
    }

    // Drops column `columna` of the sample onto destination row `fila`, as the mouse would.
    static void Arrastrar(TVImportar &v, int columna, int fila)
    {
        THintStringGrid *g = v.HintStringGrid3;
        g->scrollTo(g->model()->index(fila, 0));
        const QPointF punto = g->visualRect(g->model()->index(fila, 0)).center();
        QMimeData datos;
        datos.setData(MimeColumnaImportar, QByteArray::number(columna));
        QDragEnterEvent entrar(punto.toPoint(), Qt::CopyAction, &datos, Qt::LeftButton,
                               Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &entrar);
        ASSERT_TRUE(entrar.isAccepted());
        QDropEvent soltar(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &soltar);
        EXPECT_TRUE(soltar.isAccepted());
    }

    RaizDePrueba raiz;
    GuardaLanzadores lanzadores;
    pruebas::CapturaMensajes mensajes;
};

} // namespace

TEST_F(VImportar, EachKindIsWalkedAssignedByButtonAndByDragAndImportedInBothModes)
{
    const struct {
        int tipo;
        const char *item;
        QByteArray fichero;
        QList<std::pair<int, int>> porBoton, porArrastre; // {column, row}
        std::pair<const char *, QString> existente; // key field, stored key
        QStringList campos;
        QStringList sustituidos, conservados;
    } casos[] = {
        {tiArticulos,
         "Articulos1",
         QByteArray("torn-1;Tornillo de acero;12.50;10\ntuerca;Tuerca de 6 mm;1.234,5;21\n"),
         {{0, 0}, {2, 5}},
         {{1, 1}, {3, 16}},
         {"CODIGO", QStringLiteral("TUERCA")},
         {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCIO"), QStringLiteral("COMPRA"),
          QStringLiteral("IVA")},
         {u"TORN-1|Tornillo de acero|12,5|2"_qs, u"TUERCA|Tuerca de 6 mm|1234,5|3"_qs},
         {u"TORN-1|Tornillo de acero|12,5|2"_qs, u"TUERCA|Vieja||"_qs}},
        {tiClientes,
         "Clientes1",
         QByteArray("Pe\xF1"
                    "a SL\t\"Mayor, 1\"\tLe\xF3n\nRu\xED"
                    "z\tSol 2\tSoria\n"),
         {{0, 0}, {1, 1}},
         {{2, 2}},
         {"NOMBRE", QStringLiteral("Ruíz")},
         {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"),
          QStringLiteral("NOMBREF"), QStringLiteral("CIUDADF")},
         {u"000041|Ruíz|Sol 2|Ruíz|Soria"_qs, u"000042|Peña SL|Mayor, 1|Peña SL|León"_qs},
         {u"000041|Ruíz|Vieja||"_qs, u"000042|Peña SL|Mayor, 1|Peña SL|León"_qs}},
        {tiProveedores,
         "Proveedores1",
         QByteArray("Hierros del Norte,Puerto 3,Bilbao\nMaderas Sur,Río 9,Sevilla\n"),
         {{1, 1}},
         {{0, 0}, {2, 2}},
         {"NOMBRE", QStringLiteral("Maderas Sur")},
         {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"),
          QStringLiteral("CIUDADF")},
         {u"000041|Maderas Sur|Río 9|Sevilla"_qs, u"000042|Hierros del Norte|Puerto 3|Bilbao"_qs},
         {u"000041|Maderas Sur|Vieja|"_qs, u"000042|Hierros del Norte|Puerto 3|Bilbao"_qs}},
    };
    for (const auto &c : casos) {
        for (bool sustituir : {true, false}) {
            SCOPED_TRACE(QStringLiteral("kind %1, %2")
                             .arg(c.tipo)
                             .arg(sustituir ? u"replace"_qs : u"keep"_qs)
                             .toStdString());
            const QString tabla = TablaDestino(c.tipo);
            {
                db::Table t;
                t.open(DirDatos, tabla);
                while (!t.isEmpty())
                    t.deleteRecord();
            }
            if (c.tipo == tiArticulos)
                Registro(tabla, {{c.existente.first, c.existente.second},
                                 {"DESCRIPCIO", QStringLiteral("Vieja")}});
            else
                Registro(tabla, {{"CODIGO", QStringLiteral("000041")},
                                 {c.existente.first, c.existente.second},
                                 {"DIRECCION", QStringLiteral("Vieja")}});
            int abiertas = 0;
            RegistrarAccion(QString::fromLatin1(c.item), [&](QAction *) { return ++abiertas; });

            TVImportar v;
            ASSERT_TRUE(MostrarActiva(&v));
            QRadioButton *tipo = c.tipo == tiArticulos  ? v.rb1
                                 : c.tipo == tiClientes ? v.rb2
                                                        : v.rb3;
            Elegir(v, tipo, Fichero(c.fichero));
            EXPECT_TRUE(v.LabelHTML5->isVisibleTo(v.Paginas->widget(0)))
                << "the table is not empty";
            ASSERT_EQ(v.Pagina(), 1);
            EXPECT_EQ(v.Titulo->text(), u"Examinar el contenido del fichero de origen"_qs);
            EXPECT_TRUE(v.GroupBox1->isVisible());
            EXPECT_EQ(v.HintStringGrid1->ColCount(), c.tipo == tiArticulos ? 4 : 3);
            v.BtnSiguiente->click();
            ASSERT_EQ(v.Pagina(), 2);
            EXPECT_FALSE(v.BtnSiguiente->isEnabled()) << "required rows unassigned";
            for (const auto &[columna, fila] : c.porBoton)
                PorBoton(v, columna, fila);
            for (const auto &[columna, fila] : c.porArrastre)
                Arrastrar(v, columna, fila);
            if (c.tipo == tiClientes) {
                EXPECT_EQ(v.HintStringGrid3->Cells(1, 0), u"\"Peña SL\""_qs)
                    << "the sample's value, decoded as stored";
                EXPECT_EQ(v.HintStringGrid3->Cells(1, 3), u"\"Peña SL\""_qs) << "*0";
                EXPECT_EQ(v.HintStringGrid3->Cells(1, 7),
                          u" NUEVOS: \"1\" · EXISTENTES: no se modifica"_qs);
                EXPECT_EQ(v.HintStringGrid3->Cells(1, 6), u" no se modifica"_qs);
                EXPECT_EQ(v.Separador(), u'\t');
            }
            ASSERT_TRUE(v.BtnSiguiente->isEnabled());
            v.BtnSiguiente->click();
            ASSERT_EQ(v.Pagina(), 3);
            EXPECT_EQ(v.BtnSiguiente->text(), u"&Importar"_qs);
            EXPECT_TRUE(v.LabelHTML6->Caption().contains(PluralDestino(c.tipo)));
            (sustituir ? v.RadioButton1 : v.RadioButton2)->click();
            v.BtnSiguiente->click();
            EXPECT_EQ(v.Label6->text(), u"Importación terminada"_qs);
            EXPECT_EQ(v.BtnCancelar->text(), u"Salir"_qs);
            EXPECT_EQ(v.LabelHTML4->Caption(),
                      sustituir
                          ? u"<B>2</B> registros importados"_qs
                          : u"<B>1</B> registros importados<BR><B>1</B> registros ignorados"_qs);
            EXPECT_EQ(abiertas, 1) << "the browse window of the kind";
            EXPECT_EQ(Filas(tabla, QStringLiteral("CODIGO"), c.campos),
                      sustituir ? c.sustituidos : c.conservados);
            EXPECT_EQ(ProblemasIndices(tabla), QStringList());
            EXPECT_EQ(mensajes.textos, QStringList());
        }
    }
}

TEST_F(VImportar, AFileThatIsNoListSaysWhyAndGoesNoFurther)
{
    TVImportar v;
    Elegir(v, v.rb2, Fichero("corto;a\nb;c\n"));
    ASSERT_EQ(v.Pagina(), 1);
    EXPECT_EQ(v.Titulo->text(), u"El formato del fichero origen no es válido"_qs);
    EXPECT_FALSE(v.GroupBox1->isVisibleTo(&v));
    EXPECT_TRUE(v.LabelFormato->isVisibleTo(&v));
    EXPECT_FALSE(v.BtnSiguiente->isEnabled());
    v.BtnAnterior->click();
    EXPECT_EQ(v.Pagina(), 0);
    EXPECT_EQ(v.BtnSiguiente->text(), u"&Siguiente >>>"_qs);
}

TEST_F(VImportar, ClickingARowCaptionRestoresItsInitialWhenRequiredAndClearsItOtherwise)
{
    TVImportar v;
    ASSERT_TRUE(MostrarActiva(&v));
    Elegir(v, v.rb2, Fichero("Ana Pérez;Mayor 1;Madrid;600111222\nLuis;Sol;Soria;5\n"));
    v.BtnSiguiente->click();
    PorBoton(v, 0, 7); // TARIFA, required with "1"
    PorBoton(v, 3, 7); // concatenated
    PorBoton(v, 3, 12); // TELEFONO
    EXPECT_EQ(v.Asignaciones()[7], u"=0+3"_qs);
    EXPECT_EQ(v.HintStringGrid3->Cells(1, 14), u"\"600111222\""_qs) << "FAX follows TELEFONO";
    v.Button3->click();
    EXPECT_EQ(v.HintStringGrid3->Cells(1, 12), u"\"5\""_qs) << "the next previewed line";
    EXPECT_FALSE(v.Button3->isEnabled());
    EXPECT_TRUE(v.Button2->isEnabled());
    v.HintStringGrid3->verticalHeader()->sectionClicked(7);
    v.HintStringGrid3->verticalHeader()->sectionClicked(12);
    EXPECT_EQ(v.Asignaciones()[7], u"1"_qs);
    EXPECT_EQ(v.Asignaciones()[12], QString());
    // Double click on the sample assigns too.
    v.HintStringGrid3->setRow(0);
    v.HintStringGrid2->setCol(0);
    emit v.HintStringGrid2->doubleClicked(v.HintStringGrid2->currentIndex());
    EXPECT_EQ(v.Asignaciones()[0], u"=0"_qs);
}

TEST_F(VImportar, ABadLineIsListedAndNothingIsWrittenUntilTheFileIsFixed)
{
    const QString ruta = Fichero("Ana Pérez;Mayor 1;Madrid;21\nLuis;Sol;Soria;abc\n");
    TVImportar v;
    ASSERT_TRUE(MostrarActiva(&v));
    Elegir(v, v.rb2, ruta);
    v.BtnSiguiente->click();
    for (int i = 0; i < 3; ++i)
        PorBoton(v, i, i);
    PorBoton(v, 3, 8); // DESCUENTO
    v.BtnSiguiente->click();
    v.BtnSiguiente->click();
    EXPECT_TRUE(v.ListaErrores->isVisible());
    EXPECT_EQ(v.ListaErrores->toPlainText(), u"Línea 2, Descuento: «abc» no es un número"_qs);
    EXPECT_EQ(Filas(TablaDestino(tiClientes), QString(), {QStringLiteral("NOMBRE")}),
              QStringList());
    EXPECT_TRUE(v.BtnSiguiente->isEnabled()) << "the user may fix the file and import again";
    Escribir(ruta, "Ana Pérez;Mayor 1;Madrid;21\nLuis;Sol;Soria;5\n");
    v.BtnSiguiente->click();
    EXPECT_EQ(v.Label6->text(), u"Importación terminada"_qs);
    EXPECT_EQ(Filas(TablaDestino(tiClientes), QStringLiteral("CODIGO"),
                    {QStringLiteral("NOMBRE"), QStringLiteral("DESCUENTO")}),
              QStringList({u"Ana Pérez|21"_qs, u"Luis|5"_qs}));
}

TEST_F(VImportar, ArticlesCannotBeChosenWhileStockIsBrokenDown)
{
    UsarTallas = UsarTallasOColores = true;
    TVImportar tallas;
    EXPECT_FALSE(tallas.rb1->isEnabled());
    UsarTallas = UsarTallasOColores = false;
    UsarTrazabilidad = true;
    TVImportar lotes;
    EXPECT_FALSE(lotes.rb1->isEnabled());
    UsarTrazabilidad = false;
    TVImportar sin;
    EXPECT_TRUE(sin.rb1->isEnabled());
}

TEST_F(VImportar, CancelDuringTheRunLeavesTheTableEmptyAndTheWindowOpen)
{
    QByteArray fichero;
    for (int i = 1; i <= 40000; ++i)
        fichero += QStringLiteral("Cliente %1;Calle %1;Ciudad\n").arg(i).toUtf8();
    TVImportar v;
    ASSERT_TRUE(MostrarActiva(&v));
    Elegir(v, v.rb2, Fichero(fichero));
    v.BtnSiguiente->click();
    for (int i = 0; i < 3; ++i)
        PorBoton(v, i, i);
    v.BtnSiguiente->click();
    // The click reaches the window while the run processes its events.
    QTimer::singleShot(0, v.BtnCancelar, [&] { v.BtnCancelar->click(); });
    v.BtnSiguiente->click();
    EXPECT_TRUE(v.Label6->text().startsWith(u"Importación cancelada."_qs))
        << v.Label6->text().toStdString();
    EXPECT_TRUE(v.isVisible()) << "the window stays for another try";
    EXPECT_EQ(v.BtnCancelar->text(), u"Cancelar"_qs);
    EXPECT_EQ(Filas(TablaDestino(tiClientes), QString(), {QStringLiteral("NOMBRE")}),
              QStringList());
    EXPECT_EQ(ProblemasIndices(TablaDestino(tiClientes)), QStringList());
}
