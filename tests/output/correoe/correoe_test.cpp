/*
 * Checks where a message goes when the program writes e-mail (the desktop's mailto handler, the
 * module's new-message hook, or nowhere), what registering the module installs, and how a listing
 * becomes an attachment in the outbox. The routes depend on settings and hooks shared by the whole
 * process, so the fixture saves the hooks it touches and puts them back. Sending a listing opens
 * modal windows that block the caller, so their answers are queued before the call.
 */
#include "output/correoe/correoe.h"

#include "core/empresaini.h"
#include "core/serviciosventanas.h"
#include "correoe_prueba.h"
#include "frame/lanzadores.h"
#include "output/correolistados.h"
#include "core/rapidos.h"
#include "output/dorizev.h"
#include "output/impresor.h"
#include "output/etiquetas/eticorn.h"
#include "platform/mail/outbox.h"
#include "platform/mail/windows.h"
#include "tests/platform/mail/ventanas_prueba.h"
#include "tests/qt_printers.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Takes the addresses the desktop would open.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by slot name, so "Abrir" has to match a slot of this class. While it is
    // set, mailto addresses are recorded here instead of opening a mail program.
    Escritorio() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "Abrir"); }
    ~Escritorio() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QStringList abiertas;

public slots:
    void Abrir(const QUrl &url) { abiertas << url.toString(); }
};

const QStringList kItems = {u"Administrador1"_qs, u"EnviarPendientes1"_qs, u"NuevoCorreo1"_qs,
                            u"ConCE1"_qs, u"Correspondencia1"_qs};

class CorreoETest : public EmpresaCorreo {
protected:
    // FijarNuevoDorizev returns the hook it replaces, so installing an empty one also saves the
    // old one for the destructor.
    CorreoETest() : listados_(CorreoListados()), nuevo_(FijarNuevoDorizev({})) {}
    ~CorreoETest() override
    {
        CorreoListados() = listados_;
        FijarNuevoDorizev(nuevo_);
    }
    GuardaLanzadores lanzadores_;
    TCorreoListados listados_;
    TNuevoDorizev nuevo_;
};

} // namespace

TEST_F(CorreoETest, EscribirDorizevUsesTheModuleOnlyWhenPresentAndChosen)
{
    struct Caso {
        bool modulo, propio, navegador;
        const char *via; // "mailto", "modulo" or "" (nothing)
    };
    // The user's choice counts when both the module and a browser are there. With the module but
    // no browser the module is used even if not chosen (true, false, false), and with neither
    // nothing is opened.
    const Caso casos[] = {
        {true, true, true, "modulo"},  {true, true, false, "modulo"},
        {true, false, true, "mailto"}, {true, false, false, "modulo"},
        {false, true, true, "mailto"}, {false, false, true, "mailto"},
        {false, true, false, ""},      {false, false, false, ""},
    };
    const QString ruta = RutaDorizev;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.modulo) + std::to_string(c.propio) +
                     std::to_string(c.navegador));
        Escritorio escritorio;
        QStringList nuevos;
        FijarNuevoDorizev([&](const QString &d) { nuevos << d; });
        RutaDorizev = c.modulo ? ruta : QString();
        UsarPropio = c.propio;
        ProgramaNavegador = c.navegador ? u"navegador.desktop"_qs : QString();
        EscribirDorizev(u"ana@cliente.es"_qs);
        const QString via = QString::fromLatin1(c.via);
        // Both recorders are compared in each case, so a message sent by two routes fails as well
        // as one sent by the wrong route.
        EXPECT_EQ(escritorio.abiertas,
                  via == u"mailto"_qs ? QStringList{u"mailto:ana@cliente.es"_qs} : QStringList());
        EXPECT_EQ(nuevos, via == u"modulo"_qs ? QStringList{u"ana@cliente.es"_qs} : QStringList());
    }
    RutaDorizev = ruta;
}

TEST_F(CorreoETest, WithoutTheModuleNothingIsRegisteredAndListingsSaveTheirPages)
{
    RutaDorizev.clear();
    // Emptied first, because a hook left by an earlier registration would make the check below
    // fail.
    EnlacesEmpresaIni().GuardarConfDorizev = nullptr;
    RegistrarCorreoE();
    for (const QString &item : kItems)
        EXPECT_FALSE(Lanzador(item)) << item.toStdString();
    EXPECT_FALSE(CorreoListadosPresente());
    EXPECT_FALSE(EnlacesEmpresaIni().GuardarConfDorizev);
    EXPECT_FALSE(EnviarHTMLPorDorizev(u"Listado"_qs, {u"<html></html>"_qs}));
}

TEST_F(CorreoETest, WithTheModuleTheFiveItemsTheListingsAndTheSettingsSaveAreInstalled)
{
    RegistrarCorreoE();
    for (const QString &item : kItems)
        EXPECT_TRUE(Lanzador(item)) << item.toStdString();
    EXPECT_TRUE(Lanzador(u"ConCE1"_qs).Dialogo);
    EXPECT_TRUE(CorreoListadosPresente());
    EXPECT_TRUE(EnlacesEmpresaIni().GuardarConfDorizev);
    EXPECT_TRUE(EnlacesPrincipal().EnviarCorreoAlSalir);
    EXPECT_TRUE(ServiciosImpresores().TextosCorreo);
    EXPECT_TRUE(ServiciosImpresores().PedirDireccionDorizev);
    // Registration filled the printers' services, which outlive this test, so they are emptied
    // again.
    FijarServiciosImpresores({});
}

TEST_F(CorreoETest, AListingGoesAsItsTitleDotHtmAndACancelledRecipientsListStillOpensTheMessage)
{
    mail::Prompts avisos;
    avisos.error = [](QWidget *, const QString &t) { ADD_FAILURE() << t.toStdString(); };
    avisos.inform = avisos.error;
    const mail::Prompts anteriores = mail::setPrompts(avisos);
    Cliente("000001", u"Gestoría Pérez"_qs, {}, {}, "", {}, u"gestoria@asesores.com"_qs);
    struct Caso {
        bool cancelar;
        QStringList para;
    };
    // Both rounds must leave a message. Cancelling the recipients window opens the message with
    // "Para" empty, and choosing the customer opens it with his address.
    for (const Caso &c : {Caso{true, {}}, Caso{false, {u"gestoria@asesores.com"_qs}}}) {
        SCOPED_TRACE(c.cancelar);
        // The timer fires inside the event loop of the recipients window, which
        // EnviarHTMLPorDorizev opens further down.
        QTimer::singleShot(0, [c] {
            auto *d = qobject_cast<TVDirCorE *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (c.cancelar) {
                d->BtnCancelar->click();
                return;
            }
            d->EditNombre->setText(u"Gestoría Pérez"_qs);
            emit d->RBase1->OnSelecciona();
            d->BtnSeleccionar->click();
            d->BtnEnviar->click();
        });
        // Starts as a value no round expects, so a message window that never opens cannot pass for
        // an empty "Para".
        QString para = u"x"_qs;
        AlAbrirse<mail::ComposeDialog>([&para](mail::ComposeDialog *d) {
            auto *destinatarios = d->findChild<QLineEdit *>(u"Para"_qs);
            para = destinatarios->text();
            // The user writes whom to when nobody was chosen.
            if (para.isEmpty())
                destinatarios->setText(u"contable@asesores.com"_qs);
            d->findChild<QLineEdit *>(u"Asunto"_qs)->setText(u"Libro de facturas"_qs);
            d->accept();
        });
        EXPECT_TRUE(EnviarHTMLPorDorizev(u"Libro de facturas emitidas"_qs,
                                         {u"<html><body>Página</body></html>"_qs}));
        EXPECT_EQ(para, c.para.join(u"; "_qs));
    }
    mail::Outbox bandeja(RutaDorizev);
    const QList<mail::OutboxEntry> pendientes = bandeja.list(false);
    ASSERT_EQ(pendientes.size(), 2);
    EXPECT_EQ(pendientes[0].to, QStringList{u"contable@asesores.com"_qs});
    EXPECT_EQ(pendientes[1].to, QStringList{u"gestoria@asesores.com"_qs});
    for (const mail::OutboxEntry &e : pendientes) {
        QString error;
        const auto m = bandeja.read(e.id, &error);
        ASSERT_TRUE(m) << error.toStdString();
        ASSERT_EQ(m->attachments.size(), 1);
        EXPECT_EQ(m->attachments[0].name, u"Libro de facturas emitidas.htm"_qs);
        // The byte E1 is "á" in a single-byte Western encoding. In UTF-8 it would be C3 A1, so
        // this also checks how the attached page is encoded.
        EXPECT_TRUE(m->attachments[0].data.contains("<html><body>P\xe1gina"));
    }
    mail::setPrompts(anteriores);
}

#include "correoe_test.moc"
