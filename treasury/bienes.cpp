/*
 * Shows the capital goods of the current activity in a browse window and ties its button 0, its
 * menu entry and its row drops to one main-menu action, the book. That action is looked up again
 * at each use, so its state at that moment decides what is offered or refused. One guarded pointer
 * tracks the open window, and registration passes that same pointer to the main menu's launcher
 * and to the class registry.
 */
#include "treasury/bienes.h"

#include "core/estado.h"
#include "core/controleshint.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "treasury/edbienes.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kLibro = QStringLiteral("LibroBienes1");

// A QPointer clears itself when the window is destroyed, so a closed window reads as nullptr. It
// is returned by reference because RegistrarBienes passes the variable itself on.
QPointer<TVBienes> &VBienes()
{
    static QPointer<TVBienes> ventana;
    return ventana;
}

// The book's menu item while it is enabled.
QAction *OpcionLibro()
{
    TVQN *principal = TVQN::VQN();
    QAction *a = principal ? principal->Opcion(kLibro) : nullptr;
    return a && a->isEnabled() ? a : nullptr;
}

} // namespace

std::function<void(int ano)> &LibroBienesConAno()
{
    static std::function<void(int)> libro;
    return libro;
}

TVBienes *VentanaBienes() { return VBienes().data(); }

TVBienes::TVBienes(QWidget *propietario) : TFicheros(propietario)
{
    setWindowTitle(QStringLiteral("Bienes de inversión"));
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(QStringLiteral("BIENES") + DigitoActividad + QStringLiteral(".DBF"));
    TextoBanda(2, QStringLiteral("Fecha"));
    TextoBanda(3, QStringLiteral("Descripción"));
    CampoBusqueda1 = QStringLiteral("FCOMIENZO");
    CampoBusqueda2 = QStringLiteral("DESCRIPCIO");
    // Types go by position: tbFecha belongs to CampoBusqueda1 and tbTexto to CampoBusqueda2.
    TipoBusqueda = {tbFecha, tbTexto};
    Edit2->setCampoDrop(QStringLiteral("DESCRIPCIO"));
    AgregarBotonFecha(2);
    AbrirTabla();
    PopupMenu1->addSeparator();
    Libro1 = NuevaOpcion(QStringLiteral("Libro de bienes de inversión..."), 0, nullptr,
                         [this] { BotonPrincipal(0); });
    EdBie = new TEdBie(this);
    AsignarEditor(EdBie);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVBienes::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("FACTURA"), QStringLiteral("Fra. procedencia"), 0);
    DefinirCampo(QStringLiteral("FCOMIENZO"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("DESCRIPCIO"), QStringLiteral("Descripción"), 0);
    DefinirCampo(QStringLiteral("BASE"), QStringLiteral("Valor compra"), 2);
    DefinirCampo(QStringLiteral("IVA"), QStringLiteral("IVA"), 3);
    DefinirCampo(QStringLiteral("FBAJA"), QStringLiteral("Fecha de baja"), 0);
    DefinirCampo(QStringLiteral("VENTA"), QStringLiteral("Valor venta"), 2);
    DefinirCampo(QStringLiteral("OTRO"), QStringLiteral("Otro motivo"), 0);
    DefinirCampo(QStringLiteral("VARPATRI"), QStringLiteral("Var. patrimonial"), 2);
    for (const char *oculto : {"MOTIVO", "LINEA", "EURO"})
        DefinirCampo(QString::fromLatin1(oculto), QString::fromLatin1(oculto), 0).Visible = false;
}

quint8 TVBienes::BotonesDisponibles() const { return OpcionLibro() ? quint8(1u) : quint8(0); }

void TVBienes::Activada()
{
    // Assigned before the base call, so TFicheros::Activada runs with the buttons already up to
    // date.
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
}

void TVBienes::MenuPopup()
{
    TFicheros::MenuPopup();
    Libro1->setEnabled(OpcionLibro() != nullptr);
}

void TVBienes::BotonPrincipal(int indice)
{
    if (indice != 0)
        return;
    if (QAction *a = OpcionLibro())
        a->trigger();
}

bool TVBienes::AceptaArrastre(const QMimeData *datos, int indice)
{
    return indice == 0 && OpcionLibro() && TFicheros::AceptaArrastre(datos, indice);
}

void TVBienes::SoltarEnBoton(const QMimeData *datos, int indice)
{
    // Tested again at the drop, since the menu item may have been disabled after the drag was
    // accepted.
    if (!AceptaArrastre(datos, indice))
        return;
    // The year comes from the table's current record, not from the dropped data: a good started on
    // 15/03/2004 opens the book on 2004. Without a valid date the plain menu action runs instead.
    const QDate comienzo = Tabla.fieldByName(QStringLiteral("FCOMIENZO")).asDate();
    if (LibroBienesConAno() && comienzo.isValid()) {
        LibroBienesConAno()(comienzo.year());
        return;
    }
    BotonPrincipal(0);
}

void RegistrarBienes()
{
    RegistrarAccion(QStringLiteral("Bienes1"),
                    [](QAction *) { return AbrirVentanaFichero(VBienes()) != nullptr; });
    RegistrarClaseFichero(VBienes());
}
