#include "core/ventanas.h"

#include "core/aceleradores.h"
#include "core/ajustecontenido.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QScreen>
#include <QShowEvent>

void RepuntarTablas(const QList<db::Table *> &tablas)
{
    for (db::Table *t : tablas) {
        const bool abierta = t->isOpen();
        if (t->databaseName() != DirDatos) {
            t->close();
            t->setDatabaseName(DirDatos);
        }
        if (EsTablaDeActividad(t->tableName()) &&
            ActividadDeTabla(t->tableName()) != ActividadActual) {
            t->close();
            t->setTableName(TablaDeActividad(t->tableName(), ActividadActual));
        }
        if (abierta && !t->isOpen())
            t->open();
    }
}

TVentana::TVentana(QWidget *parent) : QDialog(parent)
{
    // The bound controls of every dialog show their failures the program's way.
    InstalarFallosDeControles();
}

void TVentana::RegistrarTabla(db::Table *tabla)
{
    if (tabla && !tablas_.contains(tabla))
        tablas_.append(tabla);
}

void TVentana::FijarTamanoDiseno(const QSize &tamano)
{
    diseno_ = tamano;
    resize(tamano);
}

void TVentana::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        try {
            RepuntarTablas(tablas_);
        } catch (...) {
            MostrarFallo();
        }
        if (!aceleradores_) {
            aceleradores_ = true;
            CompletarAceleradores(this);
            AjustarAContenido(this);
        }
        if (!fijado_ && diseno_.isValid()) {
            fijado_ = true;
            QSize contenido = size();
            if (layout()) {
                // What the layout would like, within the screen, and never less than it needs.
                contenido = sizeHint();
                if (QScreen *s = screen())
                    contenido = contenido.boundedTo(s->availableGeometry().size() - QSize(8, 38));
                contenido = contenido.expandedTo(minimumSizeHint());
            }
            setFixedSize(diseno_.expandedTo(contenido));
        }
    }
    QDialog::showEvent(event);
    if (!event->spontaneous())
        AlMostrar();
}
