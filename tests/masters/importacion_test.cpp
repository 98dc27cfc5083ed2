// The text side of the import without tables or windows: the file's encoding and lines, field
// splitting, the first-line check and the separator, the destination lists, assignments and the
// conversions of values.
#include "masters/importacion.h"

#include "core/estado.h"

#include <gtest/gtest.h>

namespace {

QString J(const QStringList &l) { return l.join(u'|'); }

} // namespace

TEST(SiguienteCampo, SplitsLinesAsASpreadsheetWritesThem)
{
    const struct {
        const char *linea;
        char sep;
        const char *campos; // joined by "|"
        const char *porque;
    } casos[] = {
        {"a,b,c", ',', "a|b|c", "plain fields"},
        {"a,b,", ',', "a|b", "a trailing separator gives no empty last field"},
        {"a,,c", ',', "a||c", "an empty field between separators is kept"},
        {",a", ',', "|a", "an empty first field is kept"},
        {"\"a,b\",c", ',', "a,b|c", "a separator inside quotes belongs to the field"},
        {"\"di \"\"hola\"\"\",x", ',', "di \"hola\"|x", "doubled quotes stand for one"},
        {"\"a\",\"b\"", ',', "a|b", "the separator after a closing quote is consumed"},
        {"\"\",b", ',', "|b", "an empty quoted field"},
        {"\"12\" x 3,b", ',', "12 x 3|b", "text after the closing quote stays in its field"},
        {"\"sin cierre,b", ',', "sin cierre,b", "an unclosed quote runs to the end of the line"},
        {"a\"b,c", ',', "a\"b|c", "a quote inside an unquoted field is text"},
        {"a\tb c\t\"d\te\"", '\t', "a|b c|d\te", "tabs"},
        {"a;b,c;d", ';', "a|b,c|d", "only the file's separator splits"},
        {"", ',', "", "an empty line has no field"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(J(DividirLinea(QString::fromUtf8(c.linea), QChar(c.sep))),
                  QString::fromUtf8(c.campos))
            << c.porque;
    }
}

TEST(SiguienteCampo, LeavesTheRestOfTheLineAfterTheField)
{
    QString texto = QStringLiteral("\"x\"\"y\";resto;z");
    QStringView linea(texto);
    EXPECT_EQ(SiguienteCampo(linea, u';'), u"x\"y"_qs);
    EXPECT_EQ(linea.toString(), u"resto;z"_qs);
}

TEST(DecodificarFichero, ReadsUtf8WholeOrElseWindows1252)
{
    const struct {
        QByteArray bytes;
        QString texto;
        const char *porque;
    } casos[] = {
        {QByteArray("Peña;Ávila"), QStringLiteral("Peña;Ávila"), "UTF-8"},
        {QByteArray("\xEF\xBB\xBFPe\xC3\xB1"
                    "a"),
         QStringLiteral("Peña"), "a BOM is dropped"},
        {QByteArray("Pe\xF1"
                    "a;\x80"),
         QStringLiteral("Peña;€"), "Windows-1252"},
        {QByteArray("Peña\nPe\xF1"
                    "a"),
         QStringLiteral("PeÃ±a\nPeña"),
         "one byte that is not UTF-8 makes the whole file Windows-1252"},
        {QByteArray("a\r\nb\n"), QStringLiteral("a\r\nb\n"), "line breaks are kept for the lines"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DecodificarFichero(c.bytes), c.texto) << c.porque;
}

TEST(TLectorLineas, EndsLinesInCrLfOrLfAndNumbersThem)
{
    const QString texto = QStringLiteral("uno\r\ndos\n\ntres\r\n");
    TLectorLineas lector(texto);
    QStringView linea;
    QStringList lineas;
    while (lector.Siguiente(linea))
        lineas.append(QString::number(lector.Numero()) + u':' + linea.toString());
    EXPECT_EQ(J(lineas), u"1:uno|2:dos|3:|4:tres"_qs);
    EXPECT_EQ(J(PrimerasLineas(u"a\nb\nc", 2)), u"a|b"_qs);
    EXPECT_EQ(J(PrimerasLineas(u"a\nb", 10)), u"a|b"_qs);
}

TEST(DetectarSeparador, ChoosesTheSeparatorEveryLineHolds)
{
    const QString cabecera = QStringLiteral("Codigo;Descripcion;Precio");
    const struct {
        QStringList lineas;
        std::optional<QChar> sep;
        const char *porque;
    } casos[] = {
        {{QStringLiteral("Codigo\tDescripcion, larga\tPrecio"), QStringLiteral("a,b")},
         QChar(u'\t'),
         "a tab in the first line wins"},
        {{QStringLiteral("Codigo,Descripcion;Precio"), QStringLiteral("a;b"),
          QStringLiteral("c;d")},
         QChar(u';'),
         "a comma in the first line only: semicolons"},
        {{cabecera, QStringLiteral("a;b"), QStringLiteral("c,d")},
         std::nullopt,
         "neither is in every line"},
        {{QStringLiteral("Codigo,Nombre;Precio,Pvp"), QStringLiteral("a,b;c")},
         QChar(u','),
         "both everywhere: commas when the first line has more"},
        {{QStringLiteral("Codigo,Nombre;Precio;Pvp"), QStringLiteral("a,b;c")},
         QChar(u';'),
         "both everywhere: semicolons otherwise"},
        {{QStringLiteral("Codigo,Nombre;Precio"), QStringLiteral("a,b;c")},
         QChar(u';'),
         "as many of each: semicolons"},
        {{QStringLiteral("Codig,1234")}, std::nullopt, "a first line of 10 characters"},
        {{QStringLiteral("Codig,12345")}, QChar(u','), "11 characters are enough"},
        {{QStringLiteral("\"#$%&/()=?¿!,ab")}, std::nullopt, "more symbols than letters"},
        {{QStringLiteral("ñññññ,abcde")},
         QChar(u','),
         "5 of 11 is half rounded down: accented letters do not count"},
        {{QStringLiteral("Codigo Nombre Precio")}, std::nullopt, "no separator at all"},
        {{}, std::nullopt, "an empty file"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DetectarSeparador(c.lineas), c.sep) << c.porque;
}

TEST(DetectarSeparador, LooksAtTenLinesAndTheFirst255CharactersOfEach)
{
    QStringList lineas(10, QStringLiteral("a;b"));
    lineas.prepend(QStringLiteral("Codigo;Nombre"));
    lineas.append(QStringLiteral("sin separador")); // the twelfth line is not looked at
    EXPECT_EQ(DetectarSeparador(lineas), QChar(u';'));
    lineas[9] = QString(255, u'x') + u';';
    EXPECT_EQ(DetectarSeparador(lineas), std::nullopt);
}

TEST(CamposDestino, PreparesCaptionsInitialsAndRequiredMarks)
{
    NombreIVA = QStringLiteral("IGIC");
    OpcionesDM.IvaIncluidoArticulos = true;
    const QList<TCampoDestino> articulos = CamposDestino(tiArticulos);
    ASSERT_EQ(articulos.size(), 19);
    const QList<TCampoDestino> clientes = CamposDestino(tiClientes);
    ASSERT_EQ(clientes.size(), 27);
    const QList<TCampoDestino> proveedores = CamposDestino(tiProveedores);
    ASSERT_EQ(proveedores.size(), 20);
    const struct {
        const TCampoDestino &c;
        const char *campo, *titulo, *inicial;
        bool requerido;
    } casos[] = {
        {articulos[0], "CODIGO", "Código", "", true},
        {articulos[2], "FAMILIA", "Familia", "", false},
        {articulos[12], "DESCUENTO", "Descuento", "0", true},
        {articulos[15], "IVAINCL", "IGIC incluido", "True", true},
        {articulos[16], "IVA", "IGIC", "21", true},
        {clientes[0], "NOMBRE", "Nombre", "", true},
        {clientes[3], "NOMBREF", "Nombre fiscal", "*0", true},
        {clientes[7], "TARIFA", "Tarifa", "1", true},
        {clientes[11], "EXENTO", "Exento de IGIC", "No", true},
        {clientes[14], "FAX", "Fax", "*12", false},
        {clientes[26], "LIBRE3", "Campo libre 3", "", false},
        {proveedores[9], "FAX", "Fax", "*7", false},
        {proveedores[13], "RETENCION", "Retención", "0", true},
        {proveedores[14], "EXENTO", "Factura IGIC", "No", true},
        {proveedores[19], "LIBRE3", "Campo libre 3", "", false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(c.c.Campo, QString::fromUtf8(c.campo));
        EXPECT_EQ(c.c.Titulo, QString::fromUtf8(c.titulo)) << c.campo;
        EXPECT_EQ(c.c.Inicial, QString::fromUtf8(c.inicial)) << c.campo;
        EXPECT_EQ(c.c.Requerido, c.requerido) << c.campo;
    }
    OpcionesDM.IvaIncluidoArticulos = false;
    EXPECT_EQ(CamposDestino(tiArticulos)[15].Inicial, u"False"_qs);
    EXPECT_TRUE(CamposDestino(tiNinguno).isEmpty());
}

TEST(TablaDestino, EachKindNamesItsTableItsKeyTagAndTheWordsOfTheLastPage)
{
    const struct {
        int tipo;
        const char *tabla, *etiqueta, *plural, *clave;
    } casos[] = {
        {tiArticulos, "articulo.dbf", "CODIGO", "artículos", "código"},
        {tiClientes, "cliente.dbf", "NOMBRE", "clientes", "nombre"},
        {tiProveedores, "proveedo.dbf", "NOMBRE", "proveedores", "nombre"},
        {tiNinguno, "", "", "", ""},
        {3, "", "", "", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(TablaDestino(c.tipo), QString::fromUtf8(c.tabla)) << c.tipo;
        EXPECT_EQ(EtiquetaDestino(c.tipo), QString::fromUtf8(c.etiqueta)) << c.tipo;
        EXPECT_EQ(PluralDestino(c.tipo), QString::fromUtf8(c.plural)) << c.tipo;
        EXPECT_EQ(NombreClaveDestino(c.tipo), QString::fromUtf8(c.clave)) << c.tipo;
    }
}

TEST(ValorAsignado, EvaluatesColumnsReferencesAndLiterals)
{
    const QStringList registro = {QStringLiteral("Ana"), QStringLiteral("Pérez"), QString(),
                                  QStringLiteral("Madrid")};
    const QStringList asignaciones = {
        QStringLiteral("=0+1"), // 0
        QStringLiteral("*0"), // 1
        QStringLiteral("=3"), // 2
        QStringLiteral("*2"), // 3
        QStringLiteral("=2+0"), // 4: the empty column first adds no blank
        QStringLiteral("=0+2+1"), // 5: an empty column in the middle
        QStringLiteral("=9"), // 6: a column the record lacks
        QStringLiteral("21"), // 7: a literal
        QStringLiteral("*7"), // 8
        QStringLiteral("*1"), // 9: one level only: "*0" taken as a literal
        QString(), // 10
        QStringLiteral("*10"), // 11
        QStringLiteral("=1+9+0"), // 12
    };
    const char *esperados[] = {"Ana Pérez",  "Ana Pérez", "Madrid",    "Madrid", "Ana",
                               "Ana  Pérez", "",          "21",        "21",     "*0",
                               "",           "",          "Pérez  Ana"};
    for (int i = 0; i < asignaciones.size(); ++i)
        EXPECT_EQ(ValorAsignado(asignaciones, i, registro), QString::fromUtf8(esperados[i]))
            << asignaciones[i].toStdString();
}

TEST(AsignarColumna, AppendsToColumnsAndReplacesAnythingElse)
{
    const struct {
        const char *antes;
        int col;
        const char *despues;
    } casos[] = {
        {"", 3, "=3"}, {"=3", 0, "=3+0"}, {"=3+0", 5, "=3+0+5"}, {"*0", 2, "=2"}, {"No", 1, "=1"}};
    for (const auto &c : casos)
        EXPECT_EQ(AsignarColumna(QString::fromUtf8(c.antes), c.col), QString::fromUtf8(c.despues));
}

TEST(ComprobarAsignaciones, WantsEveryRequiredEntryAssigned)
{
    const QList<TCampoDestino> campos = CamposDestino(tiProveedores);
    QStringList asignaciones;
    for (const TCampoDestino &c : campos)
        asignaciones.append(c.Inicial);
    EXPECT_FALSE(ComprobarAsignaciones(campos, asignaciones)) << "name, address and town empty";
    asignaciones[0] = asignaciones[1] = asignaciones[2] = QStringLiteral("=0");
    EXPECT_TRUE(ComprobarAsignaciones(campos, asignaciones));
    asignaciones[13].clear(); // RETENCION, required by its literal
    EXPECT_FALSE(ComprobarAsignaciones(campos, asignaciones));
    asignaciones[13] = QStringLiteral("0");
    asignaciones[9].clear(); // FAX, not required
    EXPECT_TRUE(ComprobarAsignaciones(campos, asignaciones));
}

TEST(ConservaExistentes, OnlyWhileALiteralInitialIsUnchanged)
{
    const QList<TCampoDestino> c = CamposDestino(tiClientes);
    EXPECT_TRUE(ConservaExistentes(c[7], u"1"_qs)); // TARIFA
    EXPECT_FALSE(ConservaExistentes(c[7], u"2"_qs));
    EXPECT_FALSE(ConservaExistentes(c[7], u"=4"_qs));
    EXPECT_FALSE(ConservaExistentes(c[3], u"*0"_qs)) << "a reference is no literal";
    EXPECT_FALSE(ConservaExistentes(c[1], u"=1"_qs));
}

TEST(ValorNumerico, ReadsSpanishAndEnglishNumbers)
{
    const struct {
        const char *valor;
        std::optional<double> numero;
        const char *porque;
    } casos[] = {
        {"12,50", 12.5, "decimal comma"},
        {"12.50", 12.5, "a single full stop is the decimal point"},
        {"1.234.567", 1234567.0, "several full stops are thousands separators"},
        {"1.234,50", 1234.5, "full stops before a comma are thousands separators"},
        {"1.234", 1.234, "a single full stop stays a decimal point"},
        {" -3,5 ", -3.5, "trimmed, negative"},
        {"12,50 €", 12.5, "a currency mark is dropped"},
        {"21%", 21.0, "a percent mark is dropped"},
        {"0", 0.0, "zero"},
        {"", std::nullopt, "empty"},
        {"abc", std::nullopt, "no digit"},
        {"-", std::nullopt, "a sign alone"},
        {"1,2,3", std::nullopt, "two commas"},
        {"5-", std::nullopt, "a trailing sign"},
    };
    for (const auto &c : casos) {
        const std::optional<double> n = ValorNumerico(QString::fromUtf8(c.valor));
        ASSERT_EQ(n.has_value(), c.numero.has_value()) << c.porque;
        if (n) {
            EXPECT_DOUBLE_EQ(*n, *c.numero) << c.porque;
        }
    }
}

TEST(ValorLogico, FalseOnlyForFNOrZero)
{
    const struct {
        const char *valor;
        bool logico;
    } casos[] = {{"No", false}, {"n", false}, {"False", false}, {"f", false},
                 {"0", false},  {"Sí", true}, {"S", true},      {"True", true},
                 {"1", true},   {"00", true}, {"x", true},      {" No", true}};
    for (const auto &c : casos)
        EXPECT_EQ(ValorLogico(QString::fromUtf8(c.valor)), c.logico) << c.valor;
}

TEST(IndiceIVA, FindsTheWorkstationRateOrNone)
{
    const struct {
        double tipo;
        std::optional<int> indice;
    } casos[] = {{0, 0}, {4, 1}, {10, 2}, {21, 3}, {7, std::nullopt}, {16, std::nullopt}};
    for (const auto &c : casos)
        EXPECT_EQ(IndiceIVA(c.tipo), c.indice) << c.tipo;
    TiposIVA[1].IVA = 7;
    EXPECT_EQ(IndiceIVA(7), 1);
}

TEST(CabeNumero, CountsSignDigitsAndDecimals)
{
    EXPECT_TRUE(CabeNumero(99.99, 5, 2));
    EXPECT_FALSE(CabeNumero(100, 5, 2));
    EXPECT_FALSE(CabeNumero(-10, 5, 2));
    EXPECT_TRUE(CabeNumero(9, 1, 0));
    EXPECT_FALSE(CabeNumero(10, 1, 0));
    EXPECT_FALSE(CabeNumero(99.996, 5, 2)) << "rounds up to 100,00";
}
