// A small browse window and its editor over a test table of their own, for the tests of the
// browse-window base: PRUEBA (or the per-activity PRUEBA1..3) in the company folder, keyed by
// CODIGO (six digits), NOMBRE and FECHA, with an amount, an "S/F" flag and a circled-digit field.
#pragma once

#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/hintdbgrid.h"
#include "core/estado.h"
#include "core/numeracion.h"
#include "frame/editor.h"
#include "frame/tipofichero.h"
#include "platform/db/catalog.h"
#include "platform/db/layout.h"

#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// Builds the layout from the table name alone, so a per-activity table has the same seven fields
// and three tags as PRUEBA. Each tag bears the name of the field it sorts on; the editor selects
// the CODIGO tag by that name before numbering a new record.
inline db::TableLayout DisenoPrueba(const QString &nombre)
{
    using db::FieldType;
    return {nombre,
            {{QStringLiteral("CODIGO"), FieldType::Character, 6, 0},
             {QStringLiteral("NOMBRE"), FieldType::Character, 30, 0},
             {QStringLiteral("FECHA"), FieldType::Date, 8, 0},
             {QStringLiteral("IMPORTE"), FieldType::Numeric, 12, 2},
             {QStringLiteral("FACTURADO"), FieldType::Logical, 1, 0},
             {QStringLiteral("MARCA"), FieldType::Character, 1, 0},
             {QStringLiteral("EURO"), FieldType::Logical, 1, 0}},
            {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
             {QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")},
             {QStringLiteral("FECHA"), QStringLiteral("FECHA")}}};
}

struct TFilaPrueba {
    // Code and name suffice for a row: the date then stays a null QDate, which LlenarPrueba leaves
    // unwritten, and the amount is 0.
    TFilaPrueba(const QString &c, const QString &n, QDate f = {}, double i = 0)
            : codigo(c), nombre(n), fecha(f), importe(i)
    {
    }
    QString codigo, nombre;
    QDate fecha;
    double importe;
};

// Appends one record per row, in list order, to a table that must already exist in the folder.
// FACTURADO and MARCA are not set here.
inline void LlenarPrueba(const QString &carpeta, const QString &nombre,
                         const QList<TFilaPrueba> &filas)
{
    db::Table t;
    t.open(carpeta, nombre);
    for (const TFilaPrueba &f : filas) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(f.codigo);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(f.nombre);
        if (f.fecha.isValid())
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(f.fecha);
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(f.importe);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
}

// Editar brings Tabla to the record and copies its NOMBRE into the line edit; BtnAceptarClick
// copies it back before the base class finishes. In between, the typed text lives only in the
// widget.
class TVEdPrueba : public TVEditor {
    Q_OBJECT
public:
    TVEdPrueba(QWidget *propietario, const QString &tabla)
            : TVEditor(propietario, tabla, QStringLiteral("CODIGO"), false)
    {
        // Panel1 is the Qt parent, so it deletes the line edit; this class must not.
        Nombre = new QLineEdit(Panel1);
        Nombre->setObjectName(QStringLiteral("Nombre"));
        Nombre->setGeometry(10, 10, 200, 22);
    }
    QLineEdit *Nombre;

    bool Editar(bool nuevo, bool modal) override
    {
        if (nuevo && Pegado) {
            // The browse has appended and filled the record from the clipboard.
        } else if (nuevo) {
            Tabla.setIndexName(QStringLiteral("CODIGO"));
            // The code is worked out before the append, while the new record is not yet in the
            // table.
            const QString codigo = SiguienteCodigo(Tabla, false);
            Tabla.append();
            Tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
            Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        } else {
            // Tabla is separate from the browse's table, so it is first brought to the browse's
            // record; starting the edit earlier would act on whatever record Tabla stood on.
            Sincronizar(Fichero->TablaFichero());
            EditarConEspera(Tabla);
        }
        Nombre->setText(Tabla.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed());
        return TVEditor::Editar(nuevo, modal);
    }

protected:
    void BtnAceptarClick() override
    {
        // Moving the focus to the button makes the line edit finish its editing before its text is
        // read.
        BtnAceptar->setFocus();
        // True means the name was refused: clearing ModalResult and returning skips the base
        // class, and the field stays untouched.
        if (CampoObligatorio(Nombre, QStringLiteral("Nombre"))) {
            ModalResult = mrNone;
            return;
        }
        db::Field &f = Tabla.fieldByName(QStringLiteral("NOMBRE"));
        // The stored name is trimmed for the comparison, so "Ana" padded with blanks equals a
        // typed "Ana" and is not rewritten.
        if (Nombre->text() != f.asString().trimmed())
            f.setAsString(Nombre->text());
        TVEditor::BtnAceptarClick();
    }
};

// The browse: caption "Pruebas", Edit1 a code search on CODIGO, Edit2 a text search on NOMBRE.
class TVPruebas : public TFicheros {
    Q_OBJECT
public:
    // The table name (PRUEBA, or PRUEBA1 for a per-activity one).
    static inline QString NombreTabla = QStringLiteral("PRUEBA");

    // NombreTabla is read here, for the browse and its editor alike, so a test must set it before
    // creating the window. The table's folder, name and search fields are set before AbrirTabla.
    explicit TVPruebas(QWidget *propietario) : TFicheros(propietario)
    {
        setWindowTitle(QStringLiteral("Pruebas"));
        Tabla.setDatabaseName(DirDatos);
        Tabla.setTableName(NombreTabla);
        TextoBanda(2, QStringLiteral("Código"));
        CampoBusqueda1 = QStringLiteral("CODIGO");
        CampoBusqueda2 = QStringLiteral("NOMBRE");
        TipoBusqueda[0] = tbCodigo;
        Edit2->setCampoDrop(CampoBusqueda2);
        BotonesPrincipales = 0b000011;
        AbrirTabla();
        PopupMenu1->addSeparator();
        // The empty lambda makes this an option that does nothing when chosen.
        NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [] {});
        AsignarEditor(new TVEdPrueba(this, NombreTabla));
        CambiaFormStyle(TEstiloFichero::HijaMdi);
    }

protected:
    void DefinirColumnas() override
    {
        DefinirCampo(QStringLiteral("CODIGO"), QStringLiteral("Código"), 0);
        DefinirCampo(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 0);
        DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
        DefinirCampo(QStringLiteral("IMPORTE"), QStringLiteral("Importe"), 2);
        DefinirCampo(QStringLiteral("FACTURADO"), QStringLiteral("S/F"), 6);
        DefinirCampo(QStringLiteral("MARCA"), QStringLiteral("M"), 11);
        // The column is defined like the others, then hidden through the object DefinirCampo
        // returns.
        DefinirCampo(QStringLiteral("EURO"), QStringLiteral("Euro"), 0).Visible = false;
    }
};
