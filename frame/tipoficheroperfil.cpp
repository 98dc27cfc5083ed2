// TFicheros: the layout kept in the program INI, the band menu, and following a change of company
// or activity.
#include "frame/tipofichero.h"

#include "frame/buscar.h"

#include "core/estado.h"
#include "core/fechas.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "frame/acerca.h"
#include "frame/barrabandas.h"
#include "frame/perfilfichero.h"
#include "platform/db/error.h"
#include "platform/text/inifile.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kPreguntaSerie = QStringLiteral(
    "La operación que se dispone a realizar <B>no es aconsejable</B>.<BR>Ocultar la serie puede "
    "<B>causar confusión al usuario</B>.<BR><BR>¿Desea ocultarla pese a todo?");

// Gives the key as text for CargarPerfil to search for later. A null date becomes empty, and other
// types lose their trailing spaces, so that "ABC  " is kept as "ABC".
QString ValorClave(const db::Field &f)
{
    if (f.type() == db::FieldType::Date)
        return f.isNull() ? QString() : FechaATexto(f.asDate());
    QString v = f.asString();
    while (v.endsWith(u' '))
        v.chop(1);
    return v;
}

} // namespace

TPerfilFichero TFicheros::PerfilActual() const
{
    TPerfilFichero perfil;
    perfil.SiempreVisible = SiempreVisible;
    perfil.Etiquetas = Etiquetas1->isChecked();
    perfil.Bandas = CoolBar1->Disposicion();
    // Only visible columns are saved, and their order in the list is the column order that
    // AplicarPerfil restores.
    for (const TCampoRejilla &c : campos_)
        if (c.Visible)
            perfil.Columnas.append({c.Campo, c.Ancho});
    // With no record or no search field UltimoRegistro stays empty, and CargarPerfil then leaves
    // the table where it is.
    if (!TablaVacia() && !CampoBusqueda1.isEmpty())
        if (const db::Field *f = Tabla.findField(CampoBusqueda1))
            perfil.UltimoRegistro = ValorClave(*f);
    return perfil;
}

void TFicheros::AplicarPerfil(const TPerfilFichero &perfil)
{
    SiempreVisible = perfil.SiempreVisible;

    // Columns: each saved field the table has and shows takes the next place, with its width.
    QList<TCampoRejilla> ordenados;
    for (const TColumnaPerfil &col : perfil.Columnas) {
        for (int i = 0; i < campos_.size(); ++i) {
            TCampoRejilla &c = campos_[i];
            if (c.Campo.compare(col.Campo, Qt::CaseInsensitive) != 0 || !c.Visible)
                continue;
            // A width of zero or less keeps the one the field has.
            if (col.Ancho > 0)
                c.Ancho = col.Ancho;
            ordenados.append(c);
            // Taking the field out keeps it from being placed twice if the profile repeats its
            // name. The break must follow, as the reference c no longer stands for this field.
            campos_.removeAt(i);
            break;
        }
    }
    // Fields the profile did not place follow in their former order: with A, B, C in the grid and
    // C, A saved, the result is C, A, B.
    campos_ = ordenados + campos_;
    AplicarCampos();

    // Etiquetas1Click flips the state, so it is called only when the saved value differs. An unset
    // value leaves the labels alone.
    if (perfil.Etiquetas && *perfil.Etiquetas != Etiquetas1->isChecked())
        Etiquetas1Click();
    CoolBar1->AplicarDisposicion(perfil.Bandas);
}

void TFicheros::CargarPerfil()
{
    MostrarEstadoArranque(QStringLiteral("...cargando perfil de usuario..."));
    // Set before the test for an INI file, because GuardarPerfil writes under this same section.
    SeccionPerfil = windowTitle();
    if (FicheroIni.isEmpty())
        return;
    const text::IniFile ini(FicheroIni);
    TPerfilFichero perfil;
    perfil.Etiquetas.reset();
    perfil.Bandas = CoolBar1->Disposicion();
    LeerPerfilFichero(ini, SeccionPerfil, Global, EmpresaCodigo, perfil);
    AplicarPerfil(perfil);

    // The record the window was on.
    QString valor = perfil.UltimoRegistro;
    if (valor.isEmpty() || !Tabla.isOpen() || CampoBusqueda1.isEmpty())
        return;
    const db::Field *campo = Tabla.findField(CampoBusqueda1);
    // The search goes through the current index, so it is tried only when that index is the one of
    // the search field.
    if (!campo || Tabla.indexName().compare(CampoBusqueda1, Qt::CaseInsensitive) != 0)
        return;
    const db::Bookmark antes = Tabla.bookmark();
    bool hallado = false;
    if (TipoBusqueda[0] == tbFecha) {
        const QString fecha = NormalizarFecha(valor, false).left(10);
        if (fecha.isEmpty())
            return;
        hallado = Tabla.findKey({TextoAFecha(fecha)});
    } else {
        // For document types 0 to 5, a ten-character number has its first three characters
        // replaced by the current series: with series B01, A010000017 is sought as B010000017.
        if (TipoDocumento >= 0 && TipoDocumento < 6 && valor.size() == 10)
            valor = SerieActual[size_t(TipoDocumento)] + valor.mid(3);
        Tabla.findNearest({valor});
        // findNearest may stop at a later key, so the record counts only if its key starts with
        // the value sought. Otherwise the table goes back to where it was.
        hallado = !Tabla.eof() && Tabla.fieldByName(CampoBusqueda1).asString().startsWith(valor);
        if (!hallado && antes.isValid())
            Tabla.gotoBookmark(antes);
    }
    (void)hallado;
}

bool TFicheros::GuardarPerfil(const QString &empresa)
{
    // Having nothing to write counts as success; false is returned only after an error has been
    // shown.
    if (PerfilPendiente || FicheroIni.isEmpty())
        return true;
    text::IniFile ini(FicheroIni);
    if (!ini.errorString().isEmpty()) {
        MostrarError(ini.errorString());
        return false;
    }
    // The company comes as a parameter because CambioDeEmpresa saves under the one being left.
    EscribirPerfilFichero(ini, SeccionPerfil, Global, empresa, PerfilActual());
    if (!ini.updateFile()) {
        MostrarError(ini.errorString());
        return false;
    }
    return true;
}

void TFicheros::Etiquetas1Click()
{
    etiquetas_ = !etiquetas_;
    Etiquetas1->setChecked(etiquetas_);
    CoolBar1->setToolTip(etiquetas_ ? QString() : QStringLiteral("Operaciones"));
    const int banda = CoolBar1->PosicionDe(Operaciones);
    if (banda >= 0)
        CoolBar1->FijarTexto(banda, etiquetas_ ? QStringLiteral("Operaciones") : QString());
    Operaciones->setToolButtonStyle(etiquetas_ ? Qt::ToolButtonTextBesideIcon
                                               : Qt::ToolButtonIconOnly);
    for (QToolButton *b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5})
        b->setMinimumSize(etiquetas_ ? QSize(60, 36) : QSize(30, 25));
}

void TFicheros::QuitarBanda(const QString &nombre)
{
    const QList<TBanda> bandas = CoolBar1->Disposicion();
    const int p = BandaPorNombre(bandas, nombre);
    // A position past the end means that no band has that name.
    if (p >= bandas.size())
        return;
    const bool visible = CoolBar1->Visible(p);
    if (visible && CoolBar1->Texto(p).compare(QStringLiteral("serie"), Qt::CaseInsensitive) == 0 &&
        !ConfirmarHTML(kPreguntaSerie))
        return;
    // Suspended only after the question, so that a refusal cannot leave the bar suspended.
    CoolBar1->Suspender();
    if (!visible) {
        CoolBar1->FijarVisible(p, true);
        CoolBar1->FijarInicia(p, true);
    } else {
        CoolBar1->FijarVisible(p, false);
        // A hidden band passes its Inicia mark to the next one, if there is one. A band shown
        // again takes the mark itself.
        if (CoolBar1->Inicia(p) && p + 1 < CoolBar1->Cuenta())
            CoolBar1->FijarInicia(p + 1, true);
    }
    CoolBar1->Reanudar();
    EnfocarBusqueda();
}

// ---- Company and activity ----

void TFicheros::CambioDeEmpresa(const QString &anterior)
{
    // Saved first, while Tabla is still on the old company's record. CargarPerfil has to wait
    // until the tables have moved, since it looks for the last record in the new one.
    GuardarPerfil(anterior);
    ReubicarTablas(false);
    CargarPerfil();
    EnfocarBusqueda();
    if (const int edit = NumeroEdit(QApplication::focusWidget()))
        EntrarEdit(edit);
}

void TFicheros::ReubicarTablas(bool soloActividad)
{
    TVBuscar::OlvidarVentana(this); // its results belong to the tables left
    Tabla.close();
    Tabla.setDatabaseName(DirDatos);
    if (EsTablaDeActividad(Tabla.tableName()))
        Tabla.setTableName(TablaDeActividad(Tabla.tableName(), ActividadActual));
    IniciarTabla();
    if (!Editor)
        return;
    QList<db::Table *> tablas = Editor->Tablas();
    // The editor's main table must move too, whether or not Tablas() lists it; the test avoids
    // handling it twice.
    if (!tablas.contains(&Editor->Tabla))
        tablas.prepend(&Editor->Tabla);
    // Running backwards, a main table put in front is moved after the others.
    for (qsizetype i = tablas.size() - 1; i >= 0; --i) {
        db::Table *t = tablas[i];
        if (t->databaseName().isEmpty() || t->tableName().isEmpty())
            continue;
        const bool deActividad = EsTablaDeActividad(t->tableName());
        // When only the activity changes, the editor's other tables stay open where they are.
        if (soloActividad && !deActividad)
            continue;
        // Noted before closing, so that a table which was closed is not opened by the move.
        const bool abierta = t->isOpen();
        t->close();
        t->setDatabaseName(DirDatos);
        if (deActividad)
            t->setTableName(TablaDeActividad(t->tableName(), ActividadActual));
        if (abierta)
            t->open();
    }
}

void TFicheros::ReubicarActividad()
{
    if (!EsTablaDeActividad(Tabla.tableName()))
        return;
    Ejecutar([this] {
        // Same order as in CambioDeEmpresa, but the company stays, so its current code serves for
        // saving.
        GuardarPerfil(EmpresaCodigo);
        ReubicarTablas(true);
        CargarPerfil();
    });
}
