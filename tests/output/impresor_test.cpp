#include "impresor_prueba.h"

#include "captura_mensajes.h"
#include "core/aplicacion.h"
#include "output/edprocs.h"
#include "output/imprtexto.h"
#include "platform/text/codepage.h"
#include "platform/text/inifile.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using impprueba::EmpresaImpresion;
using impprueba::kNumero;

// A text format for COM1 whose header prints each code in a block of 4 lines.
QString FormatoCampos(const QStringList &codigos, const QString &detalle = {})
{
    QString objetos;
    int n = 0;
    for (const QString &c : codigos) {
        objetos += QStringLiteral("[Objeto%1]\nBanda=0\nTipo=2\nCampo=%2\nPosX=0\nPosY=%3\n"
                                  "TamX=60\nTamY=4\n")
                       .arg(n + 1)
                       .arg(c)
                       .arg(4 * n);
        ++n;
    }
    objetos += detalle;
    return QStringLiteral(
               "[Documento]\nFormato=Formato\nEtiquetas=0\nTexto=1\nPuerto=COM1\n"
               "PapelAncho=80\nPapelAlto=%1\nSaltoPágina=0\nIlimitado=1\n[Banda0]\nAlto=%2\n"
               "[Banda1]\nAlto=1\n[Banda2]\nAlto=0\n%3")
        .arg(4 * n + 1)
        .arg(4 * n)
        .arg(objetos);
}

// The values of the codes as printed: the blocks of 4 lines of the header, trailing blank lines
// dropped.
QList<QStringList> Bloques(const QByteArray &bytes, int n)
{
    const QStringList lineas =
        text::toUnicode(bytes, text::CodePage::Cp850).split(QStringLiteral("\r\n"));
    QList<QStringList> bloques;
    for (int i = 0; i < n; ++i) {
        QStringList b = lineas.mid(4 * i, 4);
        for (QString &l : b)
            while (l.endsWith(u' '))
                l.chop(1);
        while (!b.isEmpty() && b.last().isEmpty())
            b.removeLast();
        bloques.append(b);
    }
    return bloques;
}

// Where the bytes after the first n lines start.
qsizetype TrasLineas(const QByteArray &bytes, int n)
{
    qsizetype p = 0;
    for (int i = 0; i < n && p >= 0; ++i) {
        p = bytes.indexOf("\r\n", p);
        if (p >= 0)
            p += 2;
    }
    return p < 0 ? bytes.size() : p;
}

struct CasoCampo {
    const char *codigo;
    QStringList valor;
    const char *por_que;
};

void ComprobarCampos(EmpresaImpresion &e, const QList<CasoCampo> &casos,
                     const std::function<void()> &imprimir, const QString &fichero)
{
    QStringList codigos;
    for (const CasoCampo &c : casos)
        codigos.append(QString::fromUtf8(c.codigo));
    e.Formato(fichero, FormatoCampos(codigos));
    imprimir();
    const QList<QStringList> bloques = Bloques(e.pty.Leer(), int(casos.size()));
    for (int i = 0; i < casos.size(); ++i)
        EXPECT_EQ(bloques.value(i), casos[i].valor) << casos[i].codigo << ": " << casos[i].por_que;
}

TEST(TImpresorFAP, FieldCodesOfAStoredInvoice)
{
    EmpresaImpresion e;
    const QList<CasoCampo> casos = {
        {"F>NUMERO", {"A/2600001"}, "number with its series"},
        {"NUM", {"2600001"}, "number without series"},
        {"SER", {"A"}, "the series"},
        {"F>FECHA", {"14/03/2026"}, "a header date"},
        {"E>NOMBRE", {"Comercial Pruebas S.L."}, "the company"},
        {"E>CLAVE", {}, "the company's password hash never prints"},
        {"F>NOMBREF", {"Cliente Uno S.A."}, "the header's customer"},
        {"C>TELEFONO", {"912345678"}, "the customer's record, found by fiscal name"},
        {"P>TELEFONO", {}, "a supplier code in an invoice prints nothing"},
        {"D>NOMBREF", {}, "an order prefix in an invoice prints nothing"},
        {"BASE_DOC", {"100,00", "50,00"}, "bases 1 and 3 in order, 2 left out"},
        {"%IVA_DOC", {"21", "4"}, "rates as percentages"},
        {"IVA_DOC", {"21,00", "2,00"}, "VAT of each base"},
        {"%RE_DOC", {"5,2", "0,5"}, "surcharge rates"},
        {"RE_DOC", {"5,20", "0,25"}, "surcharge of each base"},
        {"TOTAL_DOC", {"178,45"}, "bases, VAT and surcharge"},
        {"TOTAL_PAG", {"163,45"}, "the total less the withholding"},
        {"SUBTOT", {"110,00"}, "price by quantity of the lines"},
        {"DTOTOT", {"-40,00"}, "subtotal less the bases"},
        {"FECH_PLAZ", {"14/04/2026", "14/05/2026"}, "instalments, the document's own row left out"},
        {"CONC_PLAZ", {"Plazo 1", "Plazo 2"}, "their concepts"},
        {"IMPO_PLAZ", {"100,00", "63,45"}, "their amounts"},
        {"NCO", {"ES9* 2100 0418 **** **** *332"}, "the IBAN masked"},
        {"CCC", {"2100 0418 45 0200051332"}, "the classic account of the IBAN"},
        {"CCCO", {"2100 0418 4* *******332"}, "the classic account masked"},
        {"COPDUP", {}, "the first copy of an original carries no mark"},
        {"ENT", {}, "a ticket code in an invoice prints nothing"},
    };
    ComprobarCampos(
        e, casos, [] { ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0); },
        QStringLiteral("factura.fmt"));
}

TEST(TImpresorFAP, TheCompanysPasswordHashNeverReachesAFormat)
{
    EmpresaImpresion e;
    // A code outside the catalogue never prints; and asked directly, while a document is
    // loaded, the field callback gives nothing for the company's password either.
    e.Formato(QStringLiteral("factura.fmt"),
              QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n[Banda0]\n"
                             "Alto=20\n[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n[Objeto1]\nBanda=0\n"
                             "Tipo=2\nCampo=E>CLAVE\nPosX=10\nPosY=5\nTamX=50\nTamY=6\n"));
    QMap<QString, QString> valores;
    TServiciosImpresores s;
    s.DorizevDestinatario = [](int, const QString &, QString &) {
        return QStringLiteral("cliente@example.com");
    };
    s.TextosCorreo = [&](int, const QString &, QString &, QString &) {
        for (const char *codigo : {"E>CLAVE", "E>clave", "E>NOMBRE"}) {
            QString valor = QStringLiteral("sin tocar");
            ImpresoresFAP(0)->ValorCampo(QString::fromLatin1(codigo), valor, 255);
            valores[QString::fromLatin1(codigo)] = valor;
        }
    };
    FijarServiciosImpresores(s);
    ImpresoresFAP(0)->Imprimir(meImprimirYCorreo, kNumero, moEuros, 1, 0);
    EXPECT_EQ(valores.value(QStringLiteral("E>CLAVE")), QString());
    EXPECT_EQ(valores.value(QStringLiteral("E>clave")), QString());
    EXPECT_EQ(valores.value(QStringLiteral("E>NOMBRE")), QStringLiteral("Comercial Pruebas S.L."));
    ASSERT_EQ(e.trabajos.size(), 1u);
    for (const QString &t : impprueba::TextosPagina(e.trabajos[0].front()))
        EXPECT_FALSE(t.contains(QStringLiteral("pbkdf2")));
}

TEST(TImpresorFAP, AnIbanWithoutSpacesIsNotMasked)
{
    EmpresaImpresion e;
    impprueba::Cambiar(QStringLiteral("INGRESO1.DBF"), kNumero,
                       {{QStringLiteral("CCC"), QStringLiteral("ES9121000418450200051332")}});
    ComprobarCampos(
        e,
        {{"NCO", {"ES9121000418450200051332"}, "unchanged"},
         {"CCC", {}, "no classic account of an IBAN that is not spaced"},
         {"CCCO", {}, "nor masked"}},
        [] { ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0); },
        QStringLiteral("factura.fmt"));
}

TEST(TImpresorFAP, CopyMarksOverCopiesInTextAndGraphicOutputAndNoneWhenEmailed)
{
    EmpresaImpresion e;
    TextoCopia = QStringLiteral("COPIA");
    TextoDuplicado = QStringLiteral("DUPLICADO");
    // Text: two copies of an original, then a duplicate.
    e.Formato(QStringLiteral("factura.fmt"), FormatoCampos({QStringLiteral("COPDUP")}));
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 2, 0);
    // Each copy: the 4 lines of the code, then the invoice's 2 lines.
    const QByteArray dos = e.pty.Leer();
    const qsizetype corte = TrasLineas(dos, 6);
    EXPECT_EQ(Bloques(dos.left(corte), 1).value(0), QStringList()) << "first copy";
    EXPECT_EQ(Bloques(dos.mid(corte), 1).value(0), QStringList{"COPIA"}) << "second copy";
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 2);
    EXPECT_EQ(Bloques(e.pty.Leer(), 1).value(0), QStringList{"DUPLICADO"});

    // Graphic: the same over two jobs.
    e.Formato(QStringLiteral("factura.fmt"),
              QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n[Banda0]\n"
                             "Alto=20\n[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n[Objeto1]\nBanda=0\n"
                             "Tipo=2\nCampo=COPDUP\nPosX=10\nPosY=5\nTamX=50\nTamY=6\n"));
    ImpresoresFAP(0)->ReiniciarFormato(false);
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 2, 0);
    ASSERT_EQ(e.trabajos.size(), 2u);
    EXPECT_FALSE(impprueba::TextosPagina(e.trabajos[0].front()).contains(QStringLiteral("COPIA")));
    EXPECT_TRUE(impprueba::TextosPagina(e.trabajos[1].front()).contains(QStringLiteral("COPIA")));

    // E-mailed: no mark, even for a copy.
    TServiciosImpresores s;
    s.DorizevDestinatario = [](int, const QString &, QString &nombre) {
        nombre = QStringLiteral("Cliente Uno S.A.");
        return QStringLiteral("cliente@example.com");
    };
    std::vector<report::Page> pdf;
    s.GuardarPDF = [&](const std::vector<report::Page> &p, const QString &numero, int indice) {
        EXPECT_EQ(numero, kNumero);
        EXPECT_EQ(indice, 0);
        pdf = p;
    };
    FijarServiciosImpresores(s);
    ImpresoresFAP(0)->Imprimir(meCorreo, kNumero, moEuros, 1, 1);
    // Exported to PDF after a copy was e-mailed and printed: no mark either.
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 1);
    ImpresoresFAP(0)->ExportarPDF(kNumero);
    ASSERT_FALSE(pdf.empty());
    EXPECT_FALSE(impprueba::TextosPagina(pdf.front()).contains(QStringLiteral("COPIA")));
    ASSERT_EQ(e.correos.size(), 1);
    EXPECT_EQ(e.correos[0].destinatario, QStringLiteral("cliente@example.com"));
    ASSERT_FALSE(e.correos[0].paginas.empty());
    EXPECT_FALSE(
        impprueba::TextosPagina(e.correos[0].paginas.front()).contains(QStringLiteral("COPIA")));
}

TEST(TImpresorFAP, AMissingDocumentGivesItsMessageAndPrintsNothing)
{
    EmpresaImpresion e;
    pruebas::CapturaMensajes mensajes;
    ImpresoresFAP(0)->Imprimir(meImprimir, QStringLiteral("A  9999999"), moEuros, 1, 0);
    EXPECT_EQ(
        mensajes.textos,
        QStringList{"El documento nº A/9999999 no está en el archivo.\r\rImposible imprimirlo."});
    EXPECT_TRUE(e.trabajos.empty());
}

// Comment lines as a document of their own: 84 characters, then 14.
void DocumentoDeComentarios()
{
    const QString numero = QStringLiteral("A  2600002");
    impprueba::Anadir(DirDatos, QStringLiteral("INGRESO1.DBF"),
                      {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("EURO"), true}});
    QStringList palabras;
    for (int i = 0; i < 17; ++i)
        palabras.append(QStringLiteral("abcd"));
    const QString conceptos[] = {palabras.join(u' '), QStringLiteral("fin de parrafo"), QString(),
                                 QStringLiteral("otro")};
    int n = 1;
    for (const QString &c : conceptos)
        impprueba::Anadir(
            DirDatos, QStringLiteral("CONTENI1.DBF"),
            {{QStringLiteral("RFALIN"), QStringLiteral("F") + numero +
                                            QStringLiteral("%1").arg(n++, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("CONCEPTO"), c},
             {QStringLiteral("COMENTARIO"), true},
             {QStringLiteral("EURO"), true}});
}

TEST(TImpresorFAP, ConsecutiveCommentLinesFormOneParagraphOnlyWithTheOption)
{
    const QString abcd8 = QStringLiteral("abcd abcd abcd abcd abcd abcd abcd abcd");
    const struct {
        bool opcion;
        QStringList lineas;
    } casos[] = {
        {true, {abcd8, abcd8, "abcd fin de parrafo", "", "otro"}},
        {false, {abcd8, abcd8, "abcd", "fin de parrafo", "", "otro"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.opcion);
        EmpresaImpresion e;
        DocumentoDeComentarios();
        PermitirConcatenar = c.opcion;
        e.Formato(QStringLiteral("factura.fmt"),
                  QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nTexto=1\nPuerto=COM1\n"
                                 "PapelAncho=80\nPapelAlto=60\nSaltoPágina=0\nIlimitado=1\n"
                                 "[Banda0]\nAlto=0\n[Banda1]\nAlto=1\n[Banda2]\nAlto=0\n"
                                 "[Objeto1]\nBanda=1\nTipo=5\nCampo=CONCEPTO\nPosX=0\nPosY=0\n"
                                 "TamX=40\nTamY=1\n"));
        ImpresoresFAP(0)->Imprimir(meImprimir, QStringLiteral("A  2600002"), moEuros, 1, 0);
        QStringList lineas = QString::fromLatin1(e.pty.Leer()).split(QStringLiteral("\r\n"));
        for (QString &l : lineas)
            l = l.trimmed();
        while (!lineas.isEmpty() && lineas.last().isEmpty())
            lineas.removeLast();
        EXPECT_EQ(lineas, c.lineas);
    }
}

// ---- Send modes ----

struct CasoEnvio {
    quint8 modo;
    bool conDireccion;
    QString direccionPedida; // the address dialog's answer (empty: cancelled)
    int loteAntes; // batch answer before: 0 none, 1 yes to all, 2 no to all
    TModalResult respuesta; // to the question, when asked
    int impresos, enviados, preguntas, loteDespues;
    const char *por_que;
};

TEST(TImpresorFAP, TheSendModeDecidesBetweenPrintingAndEmailing)
{
    const CasoEnvio casos[] = {
        {0, true, {}, 0, mrNone, 1, 0, 0, 0, "print only"},
        {1, true, {}, 0, mrNone, 0, 1, 0, 0, "e-mail only"},
        {1, false, "otra@example.com", 0, mrNone, 0, 1, 0, 0, "e-mail to the address asked"},
        {1, false, {}, 0, mrNone, 0, 0, 0, 0, "the address dialog cancelled: nothing at all"},
        {2, true, {}, 0, mrNone, 1, 1, 0, 0, "print and e-mail"},
        {2, false, {}, 0, mrNone, 1, 0, 0, 0, "no address: print only, without asking"},
        {3, true, {}, 0, mrYes, 1, 1, 1, 0, "asked, yes"},
        {3, true, {}, 0, mrNo, 1, 0, 1, 0, "asked, no"},
        {3, true, {}, 1, mrNo, 1, 0, 1, 1, "mode 3 asks even after a yes to all"},
        {3, true, {}, 2, mrYes, 1, 1, 1, 2, "mode 3 asks even after a no to all"},
        {3, false, {}, 0, mrNone, 1, 0, 0, 0, "no address: print only, without asking"},
        {4, true, {}, 0, mrYesToAll, 1, 1, 1, 1, "yes to all answers for the batch"},
        {4, true, {}, 0, mrNoToAll, 1, 0, 1, 2, "no to all answers for the batch"},
        {4, true, {}, 0, mrYes, 1, 1, 1, 0, "yes answers for this document only"},
        {4, true, {}, 1, mrNone, 1, 1, 0, 1, "the batch said yes to all"},
        {4, true, {}, 2, mrNone, 1, 0, 0, 2, "the batch said no to all"},
    };
    for (const CasoEnvio &c : casos) {
        SCOPED_TRACE(c.por_que);
        EmpresaImpresion e;
        e.Formato(QStringLiteral("factura.fmt"),
                  QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n[Banda0]\n"
                                 "Alto=20\n[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n"));
        TServiciosImpresores s;
        s.DorizevDestinatario = [&c](int indice, const QString &, QString &nombre) {
            EXPECT_EQ(indice, 0);
            nombre = QStringLiteral("Cliente Uno S.A.");
            return c.conDireccion ? QStringLiteral("cliente@example.com") : QString();
        };
        int dialogos = 0;
        s.PedirDireccionDorizev = [&](int, const QString &, const QString &) {
            ++dialogos;
            return c.direccionPedida;
        };
        FijarServiciosImpresores(s);
        if (c.loteAntes != 0) {
            // A batch answered before, on a first document.
            pruebas::CapturaMensajes lote(c.loteAntes == 1 ? mrYesToAll : mrNoToAll);
            ReiniciarRespuestaLote();
            ImpresoresFAP(0)->Imprimir(mePreguntarLote, kNumero, moEuros, 1, 0);
            e.trabajos.clear();
            e.correos.clear();
        }
        pruebas::CapturaMensajes mensajes(c.respuesta);
        ImpresoresFAP(0)->Imprimir(c.modo, kNumero, moEuros, 1, 0);
        EXPECT_EQ(int(e.trabajos.size()), c.impresos);
        EXPECT_EQ(int(e.correos.size()), c.enviados);
        EXPECT_EQ(int(mensajes.peticiones.size()), c.preguntas);
        EXPECT_EQ(RespuestaLote(), c.loteDespues);
        EXPECT_EQ(dialogos, c.modo == 1 && !c.conDireccion ? 1 : 0);
        for (const PeticionMensaje &p : mensajes.peticiones) {
            EXPECT_EQ(p.texto, QStringLiteral("Además de imprimir el documento A/2600001 de "
                                              "Cliente Uno S.A., ¿desea enviar el "
                                              "correspondiente correo-e?"));
            const QList<TMsgDlgBtn> botones =
                c.modo == 4 ? QList<TMsgDlgBtn>{mbYesToAll, mbYes, mbNo, mbNoToAll}
                            : QList<TMsgDlgBtn>{mbYes, mbNo};
            EXPECT_EQ(p.botones, botones);
        }
        if (c.enviados == 1 && e.correos.size() == 1) {
            EXPECT_EQ(e.correos[0].destinatario,
                      c.conDireccion ? QStringLiteral("cliente@example.com") : c.direccionPedida);
        }
    }
}

// ---- Format choice ----

TEST(TImpresor, AChosenFormatIsUsedAtOnceAndReachesFormatosIniOnlyAtTheNextResetWithStore)
{
    EmpresaImpresion e;
    const QString otra = DirDatos + QStringLiteral("Otra.fmt");
    e.Formato(QStringLiteral("Otra.fmt"), FormatoCampos({QStringLiteral("F>NUMERO")}));
    TServiciosImpresores s;
    s.OpenFmtDialog = [&](const QString &carpeta, const QString &) {
        EXPECT_EQ(carpeta, DirDatos);
        return otra;
    };
    FijarServiciosImpresores(s);
    int avisos = 0;
    QObject::connect(&Aplicacion(), &TAplicacion::formatoCambiado, [&](int k) {
        EXPECT_EQ(k, 0);
        ++avisos;
    });
    ImpresoresFAP(0)->ElegirFormato();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(ImpresoresFAP(0)->NombreFormato(), QStringLiteral("Otra.fmt"));
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    EXPECT_EQ(Bloques(e.pty.Leer(), 1).value(0), QStringList{"A/2600001"}) << "used at once";
    const QString formatos = DirLocal + QStringLiteral("formatos.ini");
    EXPECT_TRUE(
        text::IniFile(formatos).readString(EmpresaCodigo, QStringLiteral("factura")).isEmpty());
    ReiniciarImpresores();
    EXPECT_EQ(text::IniFile(formatos).readString(EmpresaCodigo, QStringLiteral("factura")), otra);
    QObject::disconnect(&Aplicacion(), &TAplicacion::formatoCambiado, nullptr, nullptr);
}

// ---- Cash drawer ----

TEST(TImpresor, TheCashDrawerOpensOnItsPortWithItsCommand)
{
    EmpresaImpresion e;
    QByteArray comando;
    ASSERT_TRUE(LeerComando(QStringLiteral("27+'p'+0+'<'+240"), comando, 255));
    EXPECT_EQ(comando, QByteArray("\x1bp\x00<\xf0", 5));
    OpcionesDM.ComandoCajon = comando;
    const struct {
        int tipo;
        bool usar;
        const char *puerto;
        QByteArray esperado;
        const char *mensaje;
    } casos[] = {
        {3, true, "LPT1", comando, ""},
        {0, true, "LPT1", comando, ""},
        {3, false, "LPT1", QByteArray(), ""},
        {3, true, "LPT3", QByteArray(),
         "Ha sido imposible abrir el cajón portamonedas.\r\rNo se puede abrir el puerto LPT3"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.puerto);
        OpcionesDM.UsarCajon = {};
        OpcionesDM.UsarCajon[size_t(c.tipo)] = c.usar;
        OpcionesDM.PuertoCajon = QString::fromLatin1(c.puerto);
        pruebas::CapturaMensajes mensajes;
        TImpresor *impresor = c.tipo == 3 ? static_cast<TImpresor *>(ImpresorM())
                                          : static_cast<TImpresor *>(ImpresoresFAP(c.tipo));
        pruebas::TablaPuertosDePrueba tabla;
        tabla.Asignar(QStringLiteral("LPT3"), QStringLiteral("/nonexistent/lp7"));
        impresor->AbrirCajon();
        EXPECT_EQ(e.pty.Leer(), c.esperado);
        if (*c.mensaje) {
            ASSERT_EQ(mensajes.textos.size(), 1);
            EXPECT_TRUE(mensajes.textos[0].startsWith(QString::fromUtf8(c.mensaje)))
                << qPrintable(mensajes.textos[0]);
        } else {
            EXPECT_TRUE(mensajes.textos.isEmpty());
        }
    }
}

} // namespace

namespace {

// A whole invoice in text mode, byte for byte: the format and the bytes it gives are kept in
// tests/output/golden. QUANTORIA_REGENERAR=1 writes the bytes anew (to be read before keeping).
TEST(TImpresorFAP, AWholeInvoiceInTextModeMatchesItsGoldenFile)
{
    EmpresaImpresion e;
    const QString carpeta = QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/output/golden/");
    ASSERT_TRUE(QFile::copy(carpeta + QStringLiteral("factura_texto.fmt"),
                            DirDatos + QStringLiteral("factura.fmt")));
    TextoCopia = QStringLiteral("COPIA");
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 2, 0);
    const QByteArray impreso = e.pty.Leer();
    QFile golden(carpeta + QStringLiteral("factura_texto.prn"));
    if (qEnvironmentVariableIsSet("QUANTORIA_REGENERAR")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(impreso);
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(impreso, golden.readAll());
}

} // namespace

namespace {

// A ticket of 3 units at 0,99 VAT included (21 %): its stored base is 2,45.
void TiqueConIvaIncluido()
{
    const QString numero = QStringLiteral("   2600005");
    impprueba::Anadir(DirDatos, QStringLiteral("MOSTRAD1.DBF"),
                      {{QStringLiteral("NUMERO"), numero},
                       {QStringLiteral("IVAINCL"), true},
                       {QStringLiteral("BASE1"), 2.45},
                       {QStringLiteral("IVA1"), 21.0},
                       {QStringLiteral("EURO"), true}});
    impprueba::Anadir(DirDatos, QStringLiteral("CONTENI1.DBF"),
                      {{QStringLiteral("RFALIN"), QStringLiteral("M") + numero + "0001"},
                       {QStringLiteral("CODIGO"), QStringLiteral("ART1")},
                       {QStringLiteral("CANTIDAD"), 3.0},
                       {QStringLiteral("PRECIO"), 0.99},
                       {QStringLiteral("IVA"), 21.0},
                       {QStringLiteral("EURO"), true}});
}

TEST(TImpresorM, TicketCodesWithTheVatIncludedAdjustedOrNot)
{
    const struct {
        bool ajustar;
        double entregado, cambio;
        QList<CasoCampo> casos;
    } tablas[] = {
        {true,
         5,
         2.03,
         {{"BASE_DOC", {"2,45"}, "the stored base"},
          {"IVA_DOC", {"0,52"}, "adjusted: base and VAT make the lines' 2,97"},
          {"TOTAL_DOC", {"2,97"}, ""},
          {"TOTALODOC", {"(494)"}, "tickets: the total too, in the other currency"},
          {"TOTAL_PAG", {}, "tickets have no amount to pay"},
          {"%RE_DOC", {}, "nor surcharge"},
          {"SUBTOT", {"2,97"}, ""},
          {"ENT", {"5,00"}, "the amount tendered"},
          {"CAM", {"2,03"}, "the change"},
          {"NUM", {"2600005"}, ""},
          {"SER", {"General"}, "the blank series"},
          {"F>NUMERO", {"2600005"}, ""}}},
        {false,
         0,
         0,
         {{"IVA_DOC", {"0,51"}, "not adjusted: the rate on the base"},
          {"TOTAL_DOC", {"2,96"}, ""},
          {"ENT", {"2,96"}, "nothing tendered: the total"}}},
    };
    for (const auto &t : tablas) {
        SCOPED_TRACE(t.ajustar);
        EmpresaImpresion e;
        TiqueConIvaIncluido();
        AjustarTiques = t.ajustar;
        ComprobarCampos(
            e, t.casos,
            [&] {
                ImpresorM()->Imprimir(QStringLiteral("   2600005"), moEuros, 1, 0, t.entregado,
                                      t.cambio);
            },
            QStringLiteral("Tique.fmt"));
    }
}

} // namespace

namespace {

TEST(TImpresorD, OrderCodesTheSupplierReferenceAndTheOrdersEmailIndex)
{
    EmpresaImpresion e;
    const QString numero = QStringLiteral("   2600009");
    impprueba::Anadir(DirDatos, QStringLiteral("PEDIDOS1.DBF"),
                      {{QStringLiteral("NUMERO"), numero},
                       {QStringLiteral("NOMBREF"), QStringLiteral("Proveedor Siete S.L.")},
                       {QStringLiteral("BASE1"), 10.0},
                       {QStringLiteral("IVA1"), 21.0},
                       {QStringLiteral("IVAINCL"), true},
                       {QStringLiteral("EURO"), true}});
    {
        db::Table a;
        a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(a.findKey({QStringLiteral("ART1")}));
        a.edit();
        a.fieldByName(QStringLiteral("RFAPROV")).setAsString(QStringLiteral("REF-77"));
        a.post();
    }
    impprueba::Anadir(DirDatos, QStringLiteral("CONTENI1.DBF"),
                      {{QStringLiteral("RFALIN"), QStringLiteral("D") + numero + "0001"},
                       {QStringLiteral("CODIGO"), QStringLiteral("ART1")},
                       {QStringLiteral("CANTIDAD"), 1.0},
                       {QStringLiteral("PRECIO"), 10.0},
                       {QStringLiteral("EURO"), true}});
    const QStringList codigos = {QStringLiteral("D>NOMBREF"),  QStringLiteral("P>TELEFONO"),
                                 QStringLiteral("C>TELEFONO"), QStringLiteral("E>BIC"),
                                 QStringLiteral("TOTAL_DOC"),  QStringLiteral("COPDUP"),
                                 QStringLiteral("DTOTOT")};
    e.Formato(QStringLiteral("Pedido.fmt"),
              FormatoCampos(codigos, QStringLiteral("[Objeto8]\nBanda=1\nTipo=5\nCampo=RFAPROV\n"
                                                    "PosX=0\nPosY=0\nTamX=20\nTamY=1\n")));
    ImpresorD()->Imprimir(meImprimir, numero, moEuros, 1);
    const QByteArray bytes = e.pty.Leer();
    // An order's whole discount is taken against its bases even when its prices include VAT.
    EXPECT_EQ(Bloques(bytes, 7), (QList<QStringList>{{"Proveedor Siete S.L."},
                                                     {"934567890"},
                                                     {},
                                                     {"BSCHESMMXXX"},
                                                     {"12,10"},
                                                     {},
                                                     {"0,00"}}));
    EXPECT_TRUE(bytes.mid(TrasLineas(bytes, 28)).startsWith("REF-77")) << bytes.toStdString();

    pruebas::CapturaMensajes mensajes;
    ImpresorD()->Imprimir(meImprimir, QStringLiteral("   2600099"), moEuros, 1);
    EXPECT_EQ(mensajes.textos,
              QStringList{"El pedido nº 2600099 no está en el archivo.\r\rImposible imprimirlo."});

    TServiciosImpresores s;
    int indice = -1;
    s.DorizevDestinatario = [&](int i, const QString &, QString &) {
        indice = i;
        return QStringLiteral("proveedor@example.com");
    };
    FijarServiciosImpresores(s);
    e.Formato(QStringLiteral("Pedido.fmt"),
              QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n[Banda0]\n"
                             "Alto=20\n[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n"));
    ImpresorD()->ReiniciarFormato(false);
    ImpresorD()->Imprimir(meCorreo, numero, moEuros, 1);
    EXPECT_EQ(indice, 3) << "orders e-mail with index 3, not their printer kind 4";
    EXPECT_EQ(e.correos.size(), 1);
}

} // namespace
