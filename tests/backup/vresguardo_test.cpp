// The backup program's window driven as a user does, offscreen: its command line, its pages and
// folder rules, and whole runs to a folder and across removable disks (folders standing for the
// disks, each with a capacity), answering its questions.
#include "backup/vresguardo.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "contenido_prueba.h"
#include "core/errores.h"
#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

using namespace resguardo;

namespace {

using pruebas::Aleatorios;
using pruebas::Contenido;
using pruebas::Escribir;
using pruebas::Leer;

// Reads a company's name straight from the table, past the window, so the checks do not depend on
// the window's own lists. A code without a row gives an empty text.
QString Nombre(const QString &raiz, const QString &codigo)
{
    db::Table t;
    t.open(raiz, "EMPRESA", "CODIGO", db::Table::Access::ReadOnly);
    return t.findKey({codigo}) ? t.fieldByName("NOMBRE").asString() : QString();
}

// The run's final question: the last box but the one that offers to go back to Quantoria when the
// window, started by it, closes.
QString Final(const QStringList &textos)
{
    // Walks from the last box back; qsizetype is signed, so i can reach -1 and end the loop. If no
    // box qualifies the result is empty and the callers' startsWith checks fail.
    for (qsizetype i = textos.size() - 1; i >= 0; --i)
        if (!textos[i].startsWith(QStringLiteral("¿Desea regresar a ")))
            return textos[i];
    return {};
}

// Lays out a data root with three companies beside the other folders that matter: the maker's
// tree, a place for copies and six folders that act as disks. Tests change montado_ to swap the
// disk in the drive, and answer the window's boxes through CapturaMensajes.
class Ventana : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is built, so this comes first.
        AplicacionDeWidgets();
        ASSERT_TRUE(tmp_.isValid());
        raiz_ = tmp_.path() + "/Datos";
        ASSERT_TRUE(QDir().mkpath(raiz_ + "/00003"));
        ASSERT_TRUE(QDir().mkpath(raiz_ + "/00005"));
        ASSERT_TRUE(QDir().mkpath(raiz_ + "/00007"));
        ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/Verozera"));
        ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/copias"));
        db::createTable(raiz_, EstructuraEMPRESA());
        {
            // The inner block closes the table before a window or CargarEmpresas opens it by path.
            db::Table t;
            t.open(raiz_, "EMPRESA", "CODIGO");
            for (const char *codigo : {"00003", "00005", "00007"}) {
                t.append();
                t.fieldByName("CODIGO").setAsString(codigo);
                t.fieldByName("NOMBRE").setAsString(QStringLiteral("Empresa %1").arg(codigo));
                t.post();
            }
        }
        const QString e = raiz_ + "/00003";
        Escribir(e + "/Empresa.ini", "[Empresa]\nNombre=Peña\n");
        Escribir(e + "/VACIO.FMT", {});
        Escribir(e + "/BLOQUE.FMT", Aleatorios(4096, 1));
        Escribir(e + "/BLOQUE1.FMT", Aleatorios(4097, 2));
        // Together the files come to a little over 28193 bytes (4096 + 4097 + 20000 and the ini).
        // At 12000 bytes a disk, two disks hold 24000 and a third is needed; this file alone is
        // larger than one disk, so it has to be split.
        Escribir(e + "/GRANDE.DAT", Aleatorios(20000, 3));
        original_ = Leer(e);
        Escribir(raiz_ + "/00005/OTRA.DAT", "de la 00005");
        for (int i = 1; i <= 6; ++i)
            ASSERT_TRUE(QDir().mkpath(Disco(i)));
        montado_ = Disco(1);
    }

    // The folder that plays disk n. SetUp makes numbers 1 to 6.
    QString Disco(int n) const { return tmp_.path() + QStringLiteral("/discos/d%1").arg(n); }

    // The surroundings the window works in, with disks, capacity and program launching replaced.
    // The functions keep a pointer to the fixture, which outlives the windows because these are
    // local to the test bodies.
    Entorno MiEntorno()
    {
        Entorno e;
        e.raizDatos = raiz_;
        e.carpetaFabricante = tmp_.path() + "/Verozera";
        e.carpetaProgramas = tmp_.path();
        // Reads montado_ at the moment of the call, so assigning another folder to it while a box
        // is open is the same as changing the disk. An empty text means an empty drive.
        e.discos = [this] { return montado_.isEmpty() ? QStringList() : QStringList{montado_}; };
        e.capacidad = [](const QString &) { return qint64(12000); };
        // Notes the program's file name and starts nothing; true tells the window that the launch
        // worked.
        e.arrancar = [this](const QString &programa) {
            arrancados_.append(QFileInfo(programa).fileName());
            return true;
        };
        return e;
    }

    QStringList Empresas() { return CargarEmpresas(raiz_); }

    QTemporaryDir tmp_;
    QString raiz_;
    // The files of 00003 as SetUp left them, the measure for what a backup holds and a restore
    // brings back.
    Contenido original_;
    QString montado_;
    QStringList arrancados_;
};

} // namespace

TEST_F(Ventana, TheCommandLineLeadsToTheCompanysFolderPageAndTheTablesMoveBetweenPages)
{
    {
        // Page numbers used throughout: 0 chooses backup or restore, 1 and 2 list the companies
        // for each, 3 and 4 choose the folder for each. A listed code on the command line skips
        // straight to page 3.
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00005"});
        EXPECT_EQ(w.Notebook1->currentIndex(), 3);
        EXPECT_EQ(w.QueEmpresaHacer->currentItem()->text(), "00005 - Empresa 00005");
        EXPECT_EQ(w.windowTitle(), "Copias de seguridad - [00005 - Empresa 00005]");
        EXPECT_FALSE(w.BtnSiguiente->isEnabled()) << "the last page of a backup";
        EXPECT_TRUE(w.LlamadoDesdePrograma());
        // Going back passes through the pages that were skipped, from 3 to 1 and then 0, so a user
        // who was sent to the wrong company can still change it.
        w.BtnAnterior->click();
        EXPECT_EQ(w.Notebook1->currentIndex(), 1);
        w.BtnAnterior->click();
        EXPECT_EQ(w.Notebook1->currentIndex(), 0);
        EXPECT_FALSE(w.BtnAnterior->isEnabled());
    }
    {
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Restaurar, "00009"});
        EXPECT_EQ(w.Notebook1->currentIndex(), 2) << "a code not listed waits on its list";
        // Three companies and the entry that creates a new one, which sits at row 0. This shifts
        // the companies by one: row 2, chosen below, is 00005.
        EXPECT_EQ(w.QueEmpresaRestaurar->count(), 4);
        EXPECT_EQ(w.QueEmpresaRestaurar->item(0)->text(),
                  "(Crear nueva empresa y restaurar sobre ella.)");
        EXPECT_FALSE(w.BtnSiguiente->isEnabled());
        w.QueEmpresaRestaurar->setCurrentRow(2);
        ASSERT_TRUE(w.BtnSiguiente->isEnabled());
        w.BtnSiguiente->click();
        EXPECT_EQ(w.Notebook1->currentIndex(), 4);
        EXPECT_TRUE(w.Label27->text().contains("<b>00005 - Empresa 00005</b>"));
        w.BtnAnterior->click();
        EXPECT_EQ(w.Notebook1->currentIndex(), 2);
    }
    {
        // Without an order the window opens on its first page, and nothing is preselected, so
        // going on stays blocked until one of the two options is clicked.
        TVResguardo w(MiEntorno(), Empresas(), {});
        EXPECT_EQ(w.Notebook1->currentIndex(), 0);
        EXPECT_FALSE(w.BtnSiguiente->isEnabled()) << "nothing chosen yet";
        EXPECT_FALSE(w.LlamadoDesdePrograma());
        w.RestaurarCS->click();
        EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    }
}

TEST_F(Ventana, ClosingAfterBeingStartedByQuantoriaOffersToGoBack)
{
    pruebas::CapturaMensajes cajas(mrYes);
    TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
    // Shown on purpose: isVisible would be false from the start otherwise, and the check after the
    // click would prove nothing.
    w.show();
    w.BtnCancelar->click();
    EXPECT_FALSE(w.isVisible());
    // A single box, since no run was under way and there is nothing else to confirm. The answer
    // Yes is what leads to the launch noted in arrancados_.
    ASSERT_EQ(cajas.textos.size(), 1);
    EXPECT_EQ(cajas.textos[0], "¿Desea regresar a Zidividir 5?");
    EXPECT_EQ(arrancados_, QStringList{"quantoria"});
}

TEST_F(Ventana, OnlyFoldersOutsideTheDataRootAndTheMakersTreeTakeOrGiveABackup)
{
    pruebas::CapturaMensajes cajas;
    TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
    struct Caso {
        QString carpeta;
        bool valida;
    };
    // The root folder is refused as well, although it is not inside the data root, because it
    // contains it. The last two are the plain folder and the mounted disk.
    const QList<Caso> casos = {{"/", false},
                               {raiz_, false},
                               {raiz_ + "/00003", false},
                               {tmp_.path() + "/Verozera", false},
                               {tmp_.path() + "/copias", true},
                               {Disco(1), true}};
    for (const Caso &c : casos) {
        w.SeleccionarCarpeta(w.ArbolHacer, c.carpeta);
        // Makes sure the tree really went to the folder; otherwise the button's state would belong
        // to the one selected before.
        ASSERT_EQ(w.CarpetaSeleccionada(w.ArbolHacer), c.carpeta);
        EXPECT_EQ(w.BtnHacer->isEnabled(), c.valida) << qPrintable(c.carpeta);
        // The window has not been shown, so isVisible would be false in every case. isVisibleTo
        // tells whether the label would appear if the window did.
        EXPECT_EQ(w.Label29->isVisibleTo(&w), c.valida) << qPrintable(c.carpeta);
    }
    // A new folder: a name with a forbidden sign is refused, a good one is made and selected.
    w.SeleccionarCarpeta(w.ArbolHacer, tmp_.path() + "/copias");
    w.CrearCarpeta("a:b");
    EXPECT_EQ(cajas.textos.value(0), "El nombre de carpeta especificado no es válido.");
    w.CrearCarpeta("lunes");
    EXPECT_EQ(w.CarpetaSeleccionada(w.ArbolHacer), tmp_.path() + "/copias/lunes");
    EXPECT_TRUE(w.BtnHacer->isEnabled());

    // A source needs exactly one last marker (or to be a removable disk).
    Escribir(tmp_.path() + "/copias/00003¬01", "[EMPRESA]\n");
    w.SeleccionarCarpeta(w.ArbolRestaurar, tmp_.path() + "/copias");
    EXPECT_TRUE(w.BtnRestaurar->isEnabled());
    Escribir(tmp_.path() + "/copias/00004¬01", "[EMPRESA]\n");
    // Selecting another folder and coming back makes the tree report a change of selection, so the
    // folder is looked at again with the second marker in it.
    w.SeleccionarCarpeta(w.ArbolRestaurar, tmp_.path() + "/copias/lunes");
    w.SeleccionarCarpeta(w.ArbolRestaurar, tmp_.path() + "/copias");
    EXPECT_FALSE(w.BtnRestaurar->isEnabled()) << "two sets";
    // The disk is empty and has no marker at all. It is accepted because it is the mounted one:
    // the set's disk may still have to be put in.
    w.SeleccionarCarpeta(w.ArbolRestaurar, Disco(1));
    EXPECT_TRUE(w.BtnRestaurar->isEnabled());
}

TEST_F(Ventana, ABackupToAFolderRestoresAsANewCompanyAndTheListsAreReloaded)
{
    const QString destino = tmp_.path() + "/copias/semana";
    {
        pruebas::CapturaMensajes cajas(mrNo); // "¿... de otra empresa?": No, the window closes
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
        w.show();
        // Selects the parent first, because CrearCarpeta makes the new folder inside the selected
        // one and then selects it.
        w.SeleccionarCarpeta(w.ArbolHacer, tmp_.path() + "/copias");
        w.CrearCarpeta("semana");
        ASSERT_TRUE(w.BtnHacer->isEnabled());
        w.BtnHacer->click();
        ASSERT_GE(cajas.textos.size(), 1);
        EXPECT_EQ(cajas.textos[0], "Copia de seguridad realizada con éxito.\r\r¿Desea hacer una "
                                   "copia de seguridad de otra empresa?");
        EXPECT_EQ(cajas.peticiones[0].botones, (QList<TMsgDlgBtn>{mbNo, mbYes}));
        // No is the default button, so pressing Enter without reading does not start another
        // round.
        EXPECT_EQ(cajas.peticiones[0].porOmision, mbNo);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(LeerUltimaCarpeta(raiz_, "00003", {}), destino);
    Contenido copia = Leer(destino);
    ASSERT_TRUE(copia.count(QByteArray("00003¬01")));
    // With the marker taken out, the folder must hold the company's files under their own names
    // and with their own bytes. A set in a folder is one volume, hence ¬01.
    copia.erase(QByteArray("00003¬01"));
    EXPECT_EQ(copia, original_);

    pruebas::CapturaMensajes cajas([](const PeticionMensaje &p) {
        // Confirms which company the set belongs to and answers No to the rest, so the closing
        // question ends the run and no second one begins.
        return p.texto.startsWith("La copia de seguridad corresponde a:") ? mrYes : mrNo;
    });
    TVResguardo w(MiEntorno(), Empresas(), {});
    w.show();
    w.RestaurarCS->click();
    w.BtnSiguiente->click();
    w.QueEmpresaRestaurar->setCurrentRow(0);
    w.BtnSiguiente->click();
    w.SeleccionarCarpeta(w.ArbolRestaurar, destino);
    ASSERT_TRUE(w.BtnRestaurar->isEnabled());
    w.BtnRestaurar->click();
    // One box to confirm the set and one with the result. The window was opened without an order,
    // so no offer to go back follows.
    ASSERT_EQ(cajas.textos.size(), 2) << qPrintable(cajas.textos.join("\n--\n"));
    EXPECT_TRUE(cajas.textos[0].contains("\t(00003) Empresa 00003\r"));
    EXPECT_EQ(cajas.textos[1], "Copia de seguridad restaurada con éxito.\r\r¿Desea restaurar una "
                               "copia de seguridad de otra empresa?");
    EXPECT_EQ(Leer(raiz_ + "/00008"), original_);
    // The new row takes its name from the set's descriptor, which is why company 00008 is called
    // "Empresa 00003".
    EXPECT_EQ(Nombre(raiz_, "00008"), "Empresa 00003");
    EXPECT_TRUE(w.Empresas().contains("00008 - Empresa 00003"));
}

TEST_F(Ventana, ANonEmptyFolderIsAskedForAndACancelledBackupLeavesThePreviousOne)
{
    const QString destino = tmp_.path() + "/copias/semana";
    ASSERT_TRUE(QDir().mkpath(destino));
    Escribir(destino + "/carta.txt", "importante");
    {
        pruebas::CapturaMensajes cajas(mrNo);
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
        w.SeleccionarCarpeta(w.ArbolHacer, destino);
        w.BtnHacer->click();
        // Refused at the first question, the run reports that it did not finish, and then the
        // window, started with an order, offers to go back as it closes.
        ASSERT_EQ(cajas.textos.size(), 3);
        EXPECT_EQ(cajas.textos[2], "¿Desea regresar a Zidividir 5?");
        EXPECT_TRUE(cajas.textos[0].startsWith(
            QStringLiteral("La carpeta \"%1/\" no está vacía").arg(destino)));
        EXPECT_TRUE(cajas.textos[1].startsWith("Copia de seguridad no finalizada."));
        EXPECT_EQ(Leer(destino), (Contenido{{"carta.txt", "importante"}}));
    }
    // Cancelled from its own button while the first file is copied: nothing changes.
    pruebas::CapturaMensajes cajas([](const PeticionMensaje &p) {
        return p.texto.startsWith("¿Está seguro de querer abortar") ||
                       p.texto.contains("no está vacía")
                   ? mrYes
                   : mrNo;
    });
    TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
    w.SeleccionarCarpeta(w.ArbolHacer, destino);
    // click() does not return until the run is over, so the cancel has to come from inside it. A
    // timer of 0 fires the first time the run lets Qt handle events, when the copy has begun.
    QTimer::singleShot(0, &w, [&] {
        EXPECT_TRUE(w.Trabajando());
        // While a run goes on, the window's own cancel button is off and the run's button takes
        // its place; the check after the run sees it on again.
        EXPECT_FALSE(w.BtnCancelar->isEnabled());
        w.BtnCancelHacer->click();
    });
    w.BtnHacer->click();
    EXPECT_TRUE(cajas.textos.contains("¿Está seguro de querer abortar la copia de seguridad?"));
    EXPECT_TRUE(Final(cajas.textos).startsWith("Copia de seguridad no finalizada."));
    // The user had agreed to lose carta.txt, yet it is still there: the old contents may go only
    // once the new set is complete.
    EXPECT_EQ(Leer(destino), (Contenido{{"carta.txt", "importante"}}));
    EXPECT_FALSE(w.Trabajando());
    EXPECT_TRUE(w.BtnCancelar->isEnabled());

    // "Sí" to the final question: back to the backup's company page, ready to go on.
    pruebas::CapturaMensajes otra([](const PeticionMensaje &p) {
        // The question about the folder gets No here, so this run ends unfinished too, and Yes
        // then answers the offer that follows.
        return p.texto.startsWith("Copia de seguridad no finalizada.") ? mrYes : mrNo;
    });
    w.BtnHacer->click();
    EXPECT_EQ(w.Notebook1->currentIndex(), 1);
    EXPECT_TRUE(w.BtnSiguiente->isEnabled());
    EXPECT_TRUE(w.BtnAnterior->isEnabled());
}

TEST_F(Ventana, ABackupAcrossRemovableDisksRestoresWithDiskTwoPutInFirst)
{
    Escribir(Disco(2) + "/foto.jpg", "de otro"); // a disk holding something else: kept
    // The disk numbers in the order the window asks for them; a disk asked for twice would show up
    // twice.
    QList<int> pedidos;
    bool protegido = false;
    {
        pruebas::CapturaMensajes cajas([&](const PeticionMensaje &p) {
            if (p.texto.startsWith("Introduzca el disco nº ")) {
                // "Introduzca el disco nº " is 23 characters long, so the number starts at index
                // 23 and section takes what comes before the next space.
                const int n = p.texto.mid(23).section(' ', 0, 0).toInt();
                pedidos.append(n);
                montado_ = Disco(n);
                // The number has just been appended, so a count of 1 means the first request for
                // disk 3. Its protection lasts until the box about it is answered.
                protegido = n == 3 && pedidos.count(3) == 1; // disk 3 comes protected first
                return mrOk;
            }
            if (p.texto.contains("está protegido contra escritura")) {
                protegido = false;
                return mrOk;
            }
            return p.texto.contains("no está vacía") ? mrYes : mrNo;
        });
        Entorno e = MiEntorno();
        // Overrides one function of the surroundings; it reads the local flag by reference, so the
        // answers above take effect at the next look at the disk.
        e.protegido = [&](const QString &) { return protegido; };
        TVResguardo w(e, Empresas(), {Orden::Hacer, "00003"});
        w.SeleccionarCarpeta(w.ArbolHacer, Disco(1));
        ASSERT_TRUE(w.BtnHacer->isEnabled());
        w.BtnHacer->click();
        ASSERT_FALSE(cajas.textos.isEmpty());
        EXPECT_TRUE(Final(cajas.textos)
                        .startsWith("Copia de seguridad realizada con éxito.\r\rEs "
                                    "aconsejable proteger los 3 discos"))
            << qPrintable(cajas.textos.join("\n--\n"));
        // Disk 1 is asked for although it is already in the drive. Disk 3 appears once, since the
        // retry after the protection goes through its own box and not through a new request.
        EXPECT_EQ(pedidos, (QList<int>{1, 2, 3}));
        EXPECT_TRUE(cajas.textos.contains(
            QStringLiteral("El disco %1 está protegido contra escritura.\r\rDesprotégalo y pulse "
                           "\"Aceptar\" para reintentar, o pulse \"Cancelar\" para abortar la "
                           "operación.")
                .arg(Disco(3))));
        // Disk 2 holds foto.jpg, but a disk with something else on it is shared and not emptied,
        // so the question about deleting has no reason to appear.
        for (const QString &t : cajas.textos)
            EXPECT_FALSE(t.contains("no está vacía")) << "nothing of the user's is deleted";
    }
    EXPECT_TRUE(QFile::exists(Disco(1) + "/00003+01"));
    EXPECT_TRUE(QFile::exists(Disco(2) + "/00003+02"));
    EXPECT_TRUE(QFile::exists(Disco(3) + "/00003¬03"));
    EXPECT_EQ(Leer(Disco(2)).at("foto.jpg"), "de otro");

    // The company changes, then the set comes back onto it with disk 2 in the drive first.
    Escribir(raiz_ + "/00003/GRANDE.DAT", "cambiado");
    pedidos.clear();
    montado_ = Disco(2);
    QStringList textos;
    pruebas::CapturaMensajes cajas([&](const PeticionMensaje &p) {
        textos.append(p.texto);
        if (p.texto.startsWith("Introduzca el disco nº ")) {
            const int n = p.texto.mid(23).section(' ', 0, 0).toInt();
            pedidos.append(n);
            // The first request is for disk 1 and gets OK with disk 2 still inside. The window
            // must notice, name the disk it found and wait; the answer to that box is what puts
            // disk 1 in.
            if (pedidos.size() > 1) // the first time, disk 2 stays in
                montado_ = Disco(n);
            return mrOk;
        }
        if (p.texto.contains("contiene el disco nº 2 de la empresa 00003")) {
            montado_ = Disco(1);
            return mrOk;
        }
        if (p.texto.startsWith("La copia de seguridad se realizó el día"))
            return mrOk;
        return mrNo;
    });
    TVResguardo w(MiEntorno(), Empresas(), {Orden::Restaurar, "00003"});
    w.SeleccionarCarpeta(w.ArbolRestaurar, Disco(2));
    ASSERT_TRUE(w.BtnRestaurar->isEnabled());
    w.BtnRestaurar->click();
    EXPECT_EQ(Final(textos), "Copia de seguridad restaurada con éxito.\r\r¿Desea restaurar una "
                             "copia de seguridad de otra empresa?")
        << qPrintable(textos.join("\n--\n"));
    // The wrong disk did not cause a new numbered request, so the order is the same as in the
    // backup.
    EXPECT_EQ(pedidos, (QList<int>{1, 2, 3}));
    EXPECT_EQ(Leer(raiz_ + "/00003"), original_);
    EXPECT_EQ(Nombre(raiz_, "00003"), "Empresa 00003") << "the same company: its row unchanged";
}

TEST_F(Ventana, ARestoreOntoAnotherCompanyAsksAndAMissingDiskLeavesTheCompanyAsItWas)
{
    {
        // Makes a set on three disks first; the marker checked at the end proves that it really
        // spread over them, which the missing disk below depends on.
        pruebas::CapturaMensajes cajas([&](const PeticionMensaje &p) {
            if (p.texto.startsWith("Introduzca el disco nº ")) {
                montado_ = Disco(p.texto.mid(23).section(' ', 0, 0).toInt());
                return mrOk;
            }
            return mrNo;
        });
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
        w.SeleccionarCarpeta(w.ArbolHacer, Disco(1));
        w.BtnHacer->click();
        ASSERT_TRUE(QFile::exists(Disco(3) + "/00003¬03"));
    }
    const Contenido antes = Leer(raiz_ + "/00005");
    QStringList textos;
    int pedidos = 0;
    pruebas::CapturaMensajes cajas([&](const PeticionMensaje &p) {
        textos.append(p.texto);
        if (p.texto.startsWith("Introduzca el disco nº ")) {
            // Disk 3 never comes: the user gives up.
            const int n = p.texto.mid(23).section(' ', 0, 0).toInt();
            montado_ = Disco(n);
            // && stops at the first false part, so pedidos counts requests for disk 3 alone. The
            // first two are answered OK without the right disk and the third is cancelled: the
            // window has to keep asking and not give up or go on by itself.
            return n == 3 && ++pedidos > 2 ? mrCancel : mrOk;
        }
        // Agreeing to put 00003's set onto 00005 takes the run as far as reading disks 1 and 2, so
        // the cancel comes when part of the data is already there.
        if (p.texto.contains("contiene una copia de seguridad de la empresa 00003, no de la "
                             "empresa 00005"))
            return mrYes;
        if (p.texto.startsWith("La copia de seguridad corresponde a:"))
            return mrYes;
        return mrNo;
    });
    QFile::remove(Disco(3) + "/00003¬03"); // what stands in the drive as disk 3 is not it
    montado_ = Disco(1);
    TVResguardo w(MiEntorno(), Empresas(), {Orden::Restaurar, "00005"});
    w.SeleccionarCarpeta(w.ArbolRestaurar, Disco(1));
    w.BtnRestaurar->click();
    EXPECT_TRUE(Final(textos).startsWith("Copia de seguridad no finalizada."))
        << qPrintable(textos.join("\n--\n"));
    // Neither the files nor the row may show that disks 1 and 2 were read, and no working folder
    // may stay in the data root.
    EXPECT_EQ(Leer(raiz_ + "/00005"), antes);
    EXPECT_EQ(Nombre(raiz_, "00005"), "Empresa 00005");
    EXPECT_TRUE(QDir(raiz_).entryList({".resguardo-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(Ventana, CargarEmpresasMakesEmpresaFromItsTemplateAndNamesWhatStopsTheProgram)
{
    // Only the templates, as an installation leaves the data root.
    const QString raiz = tmp_.path() + "/Nueva";
    ASSERT_TRUE(QDir().mkpath(raiz));
    // Turns the fixture's real table into templates by renaming the extension: DBF becomes _BF and
    // the other file of the table _DX. The rows go along, which is how the list below can have
    // names.
    for (const QFileInfo &f : QDir(raiz_).entryInfoList({"EMPRESA.*"}, QDir::Files))
        ASSERT_TRUE(
            QFile::copy(f.filePath(),
                        raiz + (f.suffix().toUpper() == "DBF" ? "/EMPRESA._BF" : "/EMPRESA._DX")));
    EXPECT_EQ(CargarEmpresas(raiz), (QStringList{"00003 - Empresa 00003", "00005 - Empresa 00005",
                                                 "00007 - Empresa 00007"}));
    EXPECT_TRUE(QFile::exists(raiz + "/EMPRESA.DBF"));

    const QString vacia = tmp_.path() + "/Vacia";
    ASSERT_TRUE(QDir().mkpath(vacia));
    // Caught by hand and not with EXPECT_THROW because the text matters; ADD_FAILURE is reached
    // only if nothing is thrown.
    try {
        CargarEmpresas(vacia);
        ADD_FAILURE() << "no table and no template";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("No se pudo crear el fichero %1/EMPRESA.DBF.\r\rEl "
                                              "programa de Copias de Seguridad no puede "
                                              "continuar.")
                                   .arg(vacia));
    }
    // The file now exists, so the template is not needed and the failure moves to opening it. The
    // message ends with the cause in brackets, which is why its beginning alone is compared.
    Escribir(vacia + "/EMPRESA.DBF", "esto no es una tabla");
    try {
        CargarEmpresas(vacia);
        ADD_FAILURE() << "a damaged table";
    } catch (const EQuantoria &e) {
        EXPECT_TRUE(e.mensaje().startsWith(
            QStringLiteral("Ha habido problemas al abrir el fichero %1/EMPRESA.DBF (").arg(vacia)))
            << qPrintable(e.mensaje());
    }
}

namespace {

// The answer to every box of a backup or restore run of the window: a disk asked for is put in the
// drive and accepted, the date of a set is accepted, the question that would delete something is
// answered borrar, and every other question No.
pruebas::CapturaMensajes::Respuesta Responder(QString &montado, std::function<QString(int)> disco,
                                              bool borrar, QStringList *preguntas = nullptr)
{
    // The drive is held by reference and the rest by value, so the caller's montado and preguntas
    // must live as long as the answers are used.
    return [&montado, disco, borrar, preguntas](const PeticionMensaje &p) {
        if (p.texto.startsWith("Introduzca el disco nº ")) {
            montado = disco(p.texto.mid(23).section(' ', 0, 0).toInt());
            return mrOk;
        }
        if (p.texto.startsWith("La copia de seguridad se realizó el día"))
            return mrOk;
        // These words appear in the backup's question and in the restore's, so one test covers
        // both. A null preguntas means that the caller does not want the texts.
        if (p.texto.contains("se eliminarán")) {
            if (preguntas)
                preguntas->append(p.texto);
            return borrar ? mrYes : mrNo;
        }
        return mrNo;
    };
}

} // namespace

TEST_F(Ventana, ABackupAsksBeforeDeletingWhatItDidNotWriteAndNamesIt)
{
    const QString destino = tmp_.path() + "/copias/Documentos";
    // One whole backup in a window of its own, returning the text of the closing question, so a
    // test can repeat it with the other answer.
    const auto hacer = [&](bool borrar, QStringList *preguntas) {
        pruebas::CapturaMensajes cajas(Responder(
            montado_, [this](int n) { return Disco(n); }, borrar, preguntas));
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
        w.SeleccionarCarpeta(w.ArbolHacer, destino);
        EXPECT_TRUE(w.BtnHacer->isEnabled());
        w.BtnHacer->click();
        return Final(cajas.textos);
    };
    struct Caso {
        const char *por_que;
        std::function<void()> preparar;
        QString lista;
    };
    const Caso casos[] = {
        {"a folder holding only subfolders",
         [&] {
             // No plain files at the top level, a folder that a check of files alone would take
             // for empty.
             QDir().mkpath(destino + "/fotos");
             QDir().mkpath(destino + "/facturas/2024");
             Escribir(destino + "/fotos/playa.jpg", Aleatorios(3000, 9));
             Escribir(destino + "/facturas/2024/F-001.pdf", "%PDF-1.4");
         },
         "\tfacturas/\r\tfotos/"},
        {"an earlier set beside the user's own files",
         [&] {
             QDir().mkpath(destino);
             // Makes the earlier set through the window. The folder is still empty, so nothing is
             // asked and the answer false has no effect; the question later must list the two user
             // files and none of the set's.
             ASSERT_TRUE(hacer(false, nullptr).startsWith("Copia de seguridad realizada"));
             Escribir(destino + "/hoja.ods", "cuentas de casa");
             Escribir(destino + "/escaneo.pdf", "%PDF-1.4");
         },
         "\tescaneo.pdf\r\thoja.ods"},
    };
    for (const Caso &c : casos) {
        // Each case starts from nothing, because the one before ended with a set in the same
        // folder.
        QDir(destino).removeRecursively();
        c.preparar();
        // Reads the subfolders as well, which Leer does not; without them the loss of
        // fotos/playa.jpg would go unseen.
        const Contenido antes = pruebas::LeerArbol(destino);
        QStringList preguntas;
        EXPECT_TRUE(hacer(false, &preguntas).startsWith("Copia de seguridad no finalizada."))
            << c.por_que;
        // The list has one entry a line in order of name, and a subfolder appears once with a
        // slash: facturas/ stands for everything below it. Comparing the whole list also proves
        // that the question came exactly once.
        EXPECT_EQ(preguntas,
                  QStringList{QStringLiteral("La carpeta \"%1/\" no está vacía y puede contener "
                                             "ficheros importantes. Si continúa, estos ficheros se "
                                             "eliminarán:\r\r%2\r\r¿Desea seguir adelante con la "
                                             "copia de seguridad?")
                                  .arg(destino, c.lista)})
            << c.por_que;
        EXPECT_EQ(pruebas::LeerArbol(destino), antes) << c.por_que;

        // "Sí": the folder holds the set alone.
        preguntas.clear();
        EXPECT_TRUE(hacer(true, &preguntas).startsWith("Copia de seguridad realizada con éxito."))
            << c.por_que;
        EXPECT_EQ(preguntas.size(), 1) << c.por_que;
        Contenido ahora = pruebas::LeerArbol(destino);
        // erase returns how many entries it took out, so 1 shows that the marker was there. What
        // remains must be the company's files and nothing of the user's.
        EXPECT_EQ(ahora.erase(QByteArray("00003¬01")), 1u) << c.por_que;
        EXPECT_EQ(ahora, original_) << c.por_que;
    }
}

TEST_F(Ventana, ARemovableDiskKeepsTheUsersFilesAndLosesOnlyAnEarlierSet)
{
    // Answers No to a question about deleting, so a run that ends with success did not need to
    // ask.
    const auto hacer = [&](QStringList *preguntas) {
        pruebas::CapturaMensajes cajas(Responder(
            montado_, [this](int n) { return Disco(n); }, false, preguntas));
        // A run leaves its last disk in the drive, so disk 1 has to go back in before the next
        // one.
        montado_ = Disco(1);
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Hacer, "00003"});
        w.SeleccionarCarpeta(w.ArbolHacer, Disco(1));
        w.BtnHacer->click();
        return Final(cajas.textos);
    };
    QStringList preguntas;
    ASSERT_TRUE(hacer(&preguntas).startsWith("Copia de seguridad realizada con éxito."));
    ASSERT_TRUE(QFile::exists(Disco(3) + "/00003¬03"));

    // The user's own things on the disks beside the set; then the company changes and is backed
    // up onto the same disks.
    Escribir(Disco(1) + "/carta.odt", "querida tía");
    QDir().mkpath(Disco(2) + "/DCIM/100");
    Escribir(Disco(2) + "/DCIM/100/foto.jpg", Aleatorios(500, 4));
    Escribir(Disco(3) + "/notas.txt", "comprar pan");
    // Gathers the user's entries of the three disks, with the disk number in front to keep them
    // apart, and passes over the set's files, which are meant to change.
    const auto usuario = [&] {
        Contenido c;
        for (int n = 1; n <= 3; ++n)
            for (const auto &[ruta, bytes] : pruebas::LeerArbol(Disco(n)))
                if (ruta == "carta.odt" || ruta.startsWith("DCIM/") || ruta == "notas.txt")
                    c[QByteArray::number(n) + ":" + ruta] = bytes;
        return c;
    };
    const Contenido suyos = usuario();
    // Five entries from three files: the tree also lists the folders DCIM/ and DCIM/100/
    // themselves, so losing an empty folder would count too.
    ASSERT_EQ(suyos.size(), 5u);
    // 1000 bytes smaller than before and with other contents: the total of about 27200 still needs
    // three disks, so each earlier volume has to give way to a new one.
    Escribir(raiz_ + "/00003/GRANDE.DAT", Aleatorios(19000, 7));
    const Contenido nuevo = Leer(raiz_ + "/00003");
    EXPECT_TRUE(hacer(&preguntas).startsWith("Copia de seguridad realizada con éxito."));
    EXPECT_EQ(preguntas, QStringList()) << "nothing of the user's is deleted: nothing asked";
    EXPECT_EQ(usuario(), suyos);
    // Exactly one marker a disk: two would mean that the earlier set was left beside the new one,
    // and a restore could not tell which to read.
    for (int n = 1; n <= 3; ++n) {
        int marcadores = 0;
        for (const auto &[nombre, bytes] : Leer(Disco(n)))
            marcadores += LeerMarcador(nombre).has_value();
        EXPECT_EQ(marcadores, 1) << "disk " << n;
    }

    // The set comes back without the user's files.
    Escribir(raiz_ + "/00003/GRANDE.DAT", "cambiado");
    {
        pruebas::CapturaMensajes cajas(Responder(
            montado_, [this](int n) { return Disco(n); }, false));
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Restaurar, "00003"});
        montado_ = Disco(1);
        w.SeleccionarCarpeta(w.ArbolRestaurar, Disco(1));
        w.BtnRestaurar->click();
        EXPECT_TRUE(Final(cajas.textos).startsWith("Copia de seguridad restaurada con éxito."))
            << qPrintable(cajas.textos.join("\n--\n"));
    }
    // Compared with the state at the second backup, so neither the first set nor the user's files
    // on the disks got into the company.
    EXPECT_EQ(Leer(raiz_ + "/00003"), nuevo);

    // A file of the user's that a backup would write over: named and asked for.
    for (int n = 1; n <= 3; ++n) {
        // Empties the disks, earlier set included, so that Empresa.ini below can only be the
        // user's and not a file of a set.
        QDir(Disco(n)).removeRecursively();
        QDir().mkpath(Disco(n));
    }
    Escribir(Disco(1) + "/Empresa.ini", "[Mía]\n");
    // The name collides with a file of the company. Other files on a disk can stay beside the set,
    // but this one cannot, so the window has to ask, and No leaves it as it was.
    EXPECT_TRUE(hacer(&preguntas).startsWith("Copia de seguridad no finalizada."));
    EXPECT_EQ(preguntas,
              QStringList{QStringLiteral("La carpeta \"%1\" no está vacía y puede contener "
                                         "ficheros importantes. Si continúa, estos ficheros se "
                                         "eliminarán:\r\r\tEmpresa.ini\r\r¿Desea seguir adelante "
                                         "con la copia de seguridad?")
                              .arg(Disco(1))});
    EXPECT_EQ(Leer(Disco(1)), (Contenido{{"Empresa.ini", "[Mía]\n"}}));
}

TEST_F(Ventana, ARestoreAsksBeforeDeletingTheCompanysFilesTheSetLacksAndKeepsItsFolders)
{
    // The set is made with the engine directly, since the window's part in this test is the
    // restore.
    Copia copia;
    copia.carpetaEmpresa = raiz_ + "/00003";
    copia.codigo = "00003";
    copia.destino = tmp_.path() + "/copias/semana";
    ASSERT_TRUE(HacerCopiaEnCarpeta(copia).ok());
    // The two changes differ in kind: NUEVO.TXT is not in the set and would be lost, so it must be
    // named; BLOQUE.FMT is in the set and is simply replaced, so it must not be.
    Escribir(raiz_ + "/00003/NUEVO.TXT", "después de la copia");
    Escribir(raiz_ + "/00003/BLOQUE.FMT", "cambiado");
    QDir().mkpath(raiz_ + "/00003/Correo");
    Escribir(raiz_ + "/00003/Correo/factura.eml", "From: tienda");

    const auto restaurar = [&](bool borrar, QStringList *preguntas) {
        pruebas::CapturaMensajes cajas(Responder(
            montado_, [this](int n) { return Disco(n); }, borrar, preguntas));
        TVResguardo w(MiEntorno(), Empresas(), {Orden::Restaurar, "00003"});
        w.SeleccionarCarpeta(w.ArbolRestaurar, copia.destino);
        w.BtnRestaurar->click();
        return Final(cajas.textos);
    };
    const Contenido antes = pruebas::LeerArbol(raiz_ + "/00003");
    QStringList preguntas;
    EXPECT_TRUE(restaurar(false, &preguntas).startsWith("Copia de seguridad no finalizada."));
    EXPECT_EQ(preguntas,
              QStringList{QStringLiteral("La empresa 00003 tiene ficheros que no están en la "
                                         "copia de seguridad:\r\r\tNUEVO.TXT\r\rSi continúa, "
                                         "estos ficheros se eliminarán; las carpetas de la "
                                         "empresa se conservan.\r\r¿Desea seguir adelante con "
                                         "la restauración?")});
    // After No the whole tree is compared, the changed BLOQUE.FMT included: a refusal must come
    // before the first file is touched.
    EXPECT_EQ(pruebas::LeerArbol(raiz_ + "/00003"), antes);

    preguntas.clear();
    EXPECT_TRUE(restaurar(true, &preguntas).startsWith("Copia de seguridad restaurada con éxito."));
    EXPECT_EQ(preguntas.size(), 1);
    // Leer looks at the top level only, so Correo does not upset this comparison; the folder is
    // checked by itself in the next step.
    EXPECT_EQ(Leer(raiz_ + "/00003"), original_);
    EXPECT_EQ(pruebas::LeerArbol(raiz_ + "/00003/Correo"),
              (Contenido{{"factura.eml", "From: tienda"}}));
}
