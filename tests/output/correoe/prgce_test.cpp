/*
 * Checks the window that asks for an e-mail address when the recipient of a document has none on
 * file. The tests go through the printers' service PedirDireccionDorizev, which
 * InstalarCorreoDocumentos sets up, and answer the window from a callback. They then compare the
 * address returned for this sending with what was stored in the customer or supplier record. The
 * fixture's documents match those records fully, just by name, or not at all, and this decides
 * whether storing is offered.
 */
#include "output/prgce.h"

#include "core/labelhtml.h"
#include "correoe_prueba.h"
#include "documents/correodocumentos.h"
#include "documents/servicioslineas.h"
#include "output/impresor.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/platform/mail/ventanas_prueba.h"
#include "tests/qt_printers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PrgCETest : public EmpresaCorreo {
protected:
    PrgCETest()
    {
        // The services are swapped before InstalarCorreoDocumentos adds its own, so the destructor
        // puts back those from before the test.
        anteriores_ = FijarServiciosImpresores({});
        InstalarCorreoDocumentos();
        Parte(u"CLIENTE"_qs, u"C1"_qs, u"Talleres Ruiz"_qs, u"B11111111"_qs, QString());
        // C2 and C3 share a name, and document 2 below carries that name with a CIF that belongs
        // to neither. Nothing tells which of the two is meant.
        Parte(u"CLIENTE"_qs, u"C2"_qs, u"Hermanos Gil"_qs, u"B22222222"_qs, QString());
        Parte(u"CLIENTE"_qs, u"C3"_qs, u"Hermanos Gil"_qs, u"B33333333"_qs, QString());
        Parte(u"PROVEEDO"_qs, u"P1"_qs, u"Suministros Norte"_qs, u"A44444444"_qs, QString());
        // Numbers are padded with spaces to six characters, and the tests ask for them in the same
        // form.
        Documento(u"INGRESO1"_qs, u"     1"_qs, u"Talleres Ruiz"_qs, u"B11111111"_qs);
        Documento(u"INGRESO1"_qs, u"     2"_qs, u"Hermanos Gil"_qs, u"B99999999"_qs);
        Documento(u"INGRESO1"_qs, u"     3"_qs, u"Cliente de paso"_qs, QString());
        Documento(u"PEDIDOS1"_qs, u"     1"_qs, u"Suministros Norte"_qs, u"A44444444"_qs);
    }
    ~PrgCETest() override { FijarServiciosImpresores(anteriores_); }

    static void Parte(const QString &tabla, const QString &codigo, const QString &nombre,
                      const QString &cif, const QString &correo)
    {
        Registro(tabla, {{"CODIGO", codigo},
                         {"NOMBRE", nombre},
                         {"NOMBREF", nombre},
                         {"CIF", cif},
                         {"DORIZEV", correo}});
    }
    static void Documento(const QString &tabla, const QString &numero, const QString &nombre,
                          const QString &cif)
    {
        Registro(tabla, {{"NUMERO", numero}, {"NOMBREF", nombre}, {"CIF", cif}});
    }
    // The address the printers' service asks for document `numero` of kind `tipo`, the dialog
    // answered by `responder`.
    static QString Pedir(int tipo, const QString &numero, std::function<void(TVPrgCE *)> responder)
    {
        // The watcher goes first, since the service call does not return until the window closes.
        // This is also why the callbacks may capture the tests' local variables by reference.
        AlAbrirse<TVPrgCE>(std::move(responder));
        return ServiciosImpresores().PedirDireccionDorizev(tipo, numero, QString());
    }
    static QMap<QString, QString> Direcciones(const QString &tabla)
    {
        QMap<QString, QString> m;
        for (const QJsonValue &v : dbfread::LeerTabla(DirDatos, tabla).filas)
            m.insert(v[u"CODIGO"_qs].toString(), v[u"DORIZEV"_qs].toString());
        return m;
    }

    TServiciosImpresores anteriores_;
};

// Types a blank address and then the real one, to check that Aceptar follows the text. The box is
// set from code, so it can be ticked even when the window hides it.
void Responder(TVPrgCE *d, const QString &direccion, bool guardar)
{
    EXPECT_FALSE(d->BtnAceptar->isEnabled());
    d->Edit1->setText(u"   "_qs);
    EXPECT_FALSE(d->BtnAceptar->isEnabled()) << "a blank address is none";
    d->Edit1->setText(direccion);
    EXPECT_TRUE(d->BtnAceptar->isEnabled());
    d->CheckBox1->setChecked(guardar);
    d->BtnAceptar->click();
}

} // namespace

TEST_F(PrgCETest, AnAddressTypedWithTheBoxTickedIsStoredInTheCustomerAndFoundNextTime)
{
    QString texto;
    bool casilla = false;
    EXPECT_EQ(Pedir(0, u"     1"_qs,
                    [&](TVPrgCE *d) {
                        texto = d->LabelHTML1->Caption();
                        // Visibility has to be read while the window is open, as a closed window
                        // reports its children as not visible.
                        casilla = d->CheckBox1->isVisible();
                        EXPECT_EQ(d->CheckBox1->text(),
                                  u"&Guardar la dirección en la ficha del cliente"_qs);
                        d->show();
                        Guardar(d, u"tvprgce"_qs);
                        Responder(d, u"compras@talleresruiz.es"_qs, true);
                    }),
              u"compras@talleresruiz.es"_qs);
    EXPECT_EQ(texto, u"El cliente <B>Talleres Ruiz</B> carece de dirección de correo-e en su "
                     "ficha. Para remitirle ahora una copia del documento seleccionado, es "
                     "imprescindible que especifique una dirección válida:"_qs);
    EXPECT_TRUE(casilla);
    EXPECT_EQ(Direcciones(u"CLIENTE"_qs).value(u"C1"_qs), u"compras@talleresruiz.es"_qs);
    QString nombre;
    // Looking up the recipient of the same document now gives the stored address, so there is no
    // need to ask again.
    EXPECT_EQ(DorizevDestinatario(0, u"     1"_qs, nombre), u"compras@talleresruiz.es"_qs);
}

TEST_F(PrgCETest, WithoutTheBoxOrOnCancelNothingIsStored)
{
    // The typed address still serves for this sending, though the customer record stays empty.
    EXPECT_EQ(Pedir(0, u"     1"_qs,
                    [](TVPrgCE *d) { Responder(d, u"una.vez@talleresruiz.es"_qs, false); }),
              u"una.vez@talleresruiz.es"_qs);
    // Cancelling wins over a valid address and a ticked box: the result is empty and nothing is
    // stored.
    EXPECT_EQ(Pedir(0, u"     1"_qs,
                    [](TVPrgCE *d) {
                        d->Edit1->setText(u"no@vale.es"_qs);
                        d->CheckBox1->setChecked(true);
                        d->BtnCancelar->click();
                    }),
              QString());
    EXPECT_EQ(Direcciones(u"CLIENTE"_qs).value(u"C1"_qs), QString());
}

TEST_F(PrgCETest, ANameNotOnFileOrANamesakeNotPickedCannotTakeTheAddress)
{
    struct Caso {
        const char *numero, *razon;
    };
    // Document 3 names somebody who is in no record. Document 2 names two customers at once, so
    // the text says the address is missing, but no record can be chosen to receive it.
    for (const Caso &c : {Caso{"     3", "no consta en el archivo"},
                          Caso{"     2", "carece de dirección de correo-e en su ficha"}}) {
        SCOPED_TRACE(c.numero);
        QString texto;
        // Starts as true, so the check for a hidden box fails if the window never opens.
        bool casilla = true;
        EXPECT_EQ(Pedir(0, QString::fromLatin1(c.numero),
                        [&](TVPrgCE *d) {
                            texto = d->LabelHTML1->Caption();
                            casilla = d->CheckBox1->isVisible();
                            // The hidden box is ticked all the same. The address must be returned
                            // but not stored.
                            Responder(d, u"solo.hoy@cliente.es"_qs, true);
                        }),
                  u"solo.hoy@cliente.es"_qs);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.razon))) << texto.toStdString();
        EXPECT_FALSE(casilla);
    }
    // Neither namesake got the other's address.
    const auto d = Direcciones(u"CLIENTE"_qs);
    EXPECT_EQ(d.value(u"C2"_qs), QString());
    EXPECT_EQ(d.value(u"C3"_qs), QString());
}

TEST_F(PrgCETest, ASupplierOrdersAddressIsStoredInTheSuppliersFile)
{
    QString texto;
    // INGRESO1 also has a document 1, so it is the kind, 3 here and 0 for customers, that leads to
    // PEDIDOS1 and the supplier's record.
    EXPECT_EQ(Pedir(3, u"     1"_qs,
                    [&](TVPrgCE *d) {
                        texto = d->LabelHTML1->Caption();
                        EXPECT_EQ(d->CheckBox1->text(),
                                  u"&Guardar la dirección en la ficha del proveedor"_qs);
                        Responder(d, u"pedidos@suministrosnorte.es"_qs, true);
                    }),
              u"pedidos@suministrosnorte.es"_qs);
    EXPECT_TRUE(texto.startsWith(u"El proveedor <B>Suministros Norte</B>"_qs));
    EXPECT_EQ(Direcciones(u"PROVEEDO"_qs).value(u"P1"_qs), u"pedidos@suministrosnorte.es"_qs);
    QString nombre;
    EXPECT_EQ(DorizevDestinatario(3, u"     1"_qs, nombre), u"pedidos@suministrosnorte.es"_qs);
}
