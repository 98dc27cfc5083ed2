/*
 * Joins a document grid to what surrounds it: the editor that writes its records, the clipboard,
 * where header and lines travel as two separate contents, and the main window's toolbar. The
 * constructor names the table, search fields and series but opens nothing; a descendant opens the
 * table and hands over its editor with AsignarEditorDoc, without which Pegar does nothing.
 * Services are looked up at each use, so one that is not installed just turns its action off.
 */
#include "documents/ficherosdoc.h"

#include "documents/editorfapm.h"
#include "documents/facturado.h"
#include "documents/servicioslineas.h"
#include "documents/tiposdocumento.h"
#include "documents/vdocumentos.h"

#include "core/controleshint.h"
#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "core/toolbuttonmenu.h"
#include "frame/qn.h"

#include "platform/db/table.h"

#include <QToolButton>

#include <memory>

TVFicherosDoc::TVFicherosDoc(QWidget *propietario, int tipo, const QString &parte)
        : TFicheros(propietario), Tipo(tipo)
{
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(FicheroDocumento(tipo));
    CampoBusqueda1 = QStringLiteral("NUMERO");
    CampoBusqueda2 = QStringLiteral("NOMBREF");
    TextoBanda(3, parte);
    Edit2->setCampoDrop(QStringLiteral("NOMBREF"));
    Global = false;
    ModoPegar = 0;
    UsarSeries(tipo);
}

void TVFicherosDoc::AsignarEditorDoc(TVEditorFAPM *editor)
{
    editorDoc_ = editor;
    AsignarEditor(editor);
    // The search dialog's look inside the lines and instalments of each document it tries.
    auto contenido = std::make_shared<TBuscarEnContenido>(::TipoDocumento(Tipo).Letra, true);
    // Copies of this lambda share one searcher, which lives until the last copy is gone.
    BusquedaExtra = [contenido](const QString &clave, const QString &texto, const QString &patron,
                                bool comodines) {
        return (*contenido)(clave, texto, patron, comodines);
    };
}

void TVFicherosDoc::ColumnaFacturado()
{
    DefinirCampo(QStringLiteral("FACTURADO"), QStringLiteral("S/F"), 6);
    QList<TCampoRejilla> &campos = Campos();
    for (qsizetype i = 0; i < campos.size(); ++i)
        if (campos[i].Campo.compare(QStringLiteral("FACTURADO"), Qt::CaseInsensitive) == 0) {
            // Moving keeps the order of the rest: found at index 5, FACTURADO goes to 0 and the
            // columns at 0 to 4 become 1 to 5.
            campos.move(i, 0);
            break;
        }
}

void TVFicherosDoc::ColumnasImpuestos()
{
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        DefinirCampo(QStringLiteral("BASE") + n, QStringLiteral("Base ") + n, 2);
        DefinirCampo(QStringLiteral("IVA") + n, NombreIVA + u' ' + n, 3);
        DefinirCampo(QStringLiteral("RE") + n, NombreRE + u' ' + n, 3);
    }
    DefinirCampo(QStringLiteral("EXENTO"), QStringLiteral("Exento ") + NombreIVA, 4);
    DefinirCampo(QStringLiteral("IVAINCL"), NombreIVA + QStringLiteral(" incluido"), 4);
    DefinirCampo(QStringLiteral("DESCUENTO"), QStringLiteral("Dto."), 3);
    DefinirCampo(QStringLiteral("RETENCION"), QStringLiteral("Retención"), 3);
    DefinirCampo(QStringLiteral("RETENIDO"), QStringLiteral("Retenido"), 2);
    DefinirCampo(QStringLiteral("PENDIENTE"), QStringLiteral("Pendiente"), 2);
    DefinirCampo(QStringLiteral("FECHAOPERA"), QStringLiteral("F. Operación"), 0);
}

QString TVFicherosDoc::NumeroActual()
{
    return Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
}

bool TVFicherosDoc::EuroActual() { return Tabla.fieldByName(QStringLiteral("EURO")).asBoolean(); }

QToolButton *TVFicherosDoc::BotonPrincipalDe(int indice)
{
    TVQN *principal = TVQN::VQN();
    return principal ? principal->BotonHerramientas(indice) : nullptr;
}

void TVFicherosDoc::MostrarFormatoPrincipal(const QString &formato)
{
    const QString entre = u'"' + formato + u'"';
    if (QToolButton *b = BotonPrincipalDe(1))
        b->setToolTip(formato.isEmpty() ? QStringLiteral("Imprimir")
                                        : QStringLiteral("Imprimir con ") + entre);
    if (QToolButton *b = BotonPrincipalDe(5))
        b->setToolTip(formato.isEmpty() ? QStringLiteral("Configurar")
                                        : QStringLiteral("Configurar ") + entre);
}

void TVFicherosDoc::MenuPrincipal(QMenu *menu)
{
    // The cast gives null both without a main window and for a button of another class, so either
    // case skips the menu.
    if (auto *b = qobject_cast<TToolButtonMenu *>(BotonPrincipalDe(5))) {
        b->setPopupMenu(menu);
        // Delayed keeps a plain click as the button's own action; the menu opens when the button
        // is held down.
        if (menu)
            b->setPopupMode(QToolButton::DelayedPopup);
    }
    if (!menu)
        MostrarFormatoPrincipal(QString());
}

bool TVFicherosDoc::AceptaFacturar(const QMimeData *datos)
{
    // The emptiness test has to come before FACTURADO is read below, which needs a current row.
    if (!ServiciosDocumentos().Facturar || !ArrastreDeRejilla(datos) || TablaVacia())
        return false;
    return !Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
}

void TVFicherosDoc::ListarParte()
{
    if (ServiciosDocumentos().Listado && !TablaVacia())
        ServiciosDocumentos().Listado(Tipo,
                                      Tabla.fieldByName(QStringLiteral("NOMBREF")).asString());
}

// ---- Operations ----

void TVFicherosDoc::ConmutarFacturado()
{
    if (TablaVacia())
        return;
    db::Table lineas;
    // The leading :: picks the free function of documents/facturado.h; inside this class the bare
    // name finds the method, which takes no arguments. The buttons are brought up to date on both
    // ways out, since a failed switch also reads the header again.
    try {
        ::ConmutarFacturado(Tabla, Tipo, lineas);
    } catch (...) {
        ActualizaBotones();
        throw;
    }
    ActualizaBotones();
}

void TVFicherosDoc::Copiar()
{
    if (TablaVacia())
        return;
    TFicheros::Copiar();
    // The lines are looked up by the kind's letter followed by NUMERO, the beginning of their
    // RFALIN key, so the current row must still be the one whose header was just copied.
    CopiarContenido(::TipoDocumento(Tipo).Letra + NumeroActual());
    ActualizaMenuEditar();
}

void TVFicherosDoc::Pegar(bool abrirEditor)
{
    if (!PuedePegar() || !editorDoc_)
        return;
    // Passing false keeps the base from opening the editor while its grid still lacks the pasted
    // lines.
    TFicheros::Pegar(false);
    // The new record is appended in the editor's table: its lines go to the editor's grid.
    PegarContenido(editorDoc_->GridCont);
    if (!abrirEditor)
        return;
    // Raised only while Editar runs and lowered on both ways out, so that a later edit is not
    // taken for a paste.
    editorDoc_->Pegado = true;
    try {
        editorDoc_->Editar(true, true);
    } catch (...) {
        editorDoc_->Pegado = false;
        throw;
    }
    editorDoc_->Pegado = false;
    ActualizaBotones();
}
