// Unit Editor: TVEditor, the base of every record editor (companies, masters, documents).
//
// An editor is made once by its browse window, which owns and drives it: insert, modify, the
// delete view and positioning. Between uses it is hidden and its table Tabla stays open on the
// browse's table file. Posts go through the network lock (GrabarConBloqueo, core/bloqueored.h), so
// a key another workstation stored meanwhile is renumbered by TEdTable and reported; edits and
// deletes wait for a record locked elsewhere (EditarConEspera, BorrarConEspera).
//
// Buttons: "Ac&eptar" and "Borrar" share one place (the delete view shows "Borrar" instead),
// "Ayuda" is visible and disabled (no help content exists), "Cancelar". The status bar carries the
// currency converter, switched by F5 while the record is being edited or inserted. The window's
// icon shows the view: a new record, a record being modified, a record about to be deleted.
//
// An editor is a dialog shown modally (exec) or, as a view that cannot be changed, shown and
// disabled. Everything runs on the GUI thread.
#pragma once

#include "core/edtable.h"
#include "core/mensajes.h"
#include "core/ventanas.h"

#include <QString>

class QFrame;
class QPushButton;
class TBarraDeEstado;

// What an editor asks of the browse window that drives it (the browse-window base implements it).
class TFicheroDeEditor {
public:
    virtual ~TFicheroDeEditor() = default;
    // The browse's table: the same file, in the same folder, as the editor's Tabla.
    virtual db::Table &TablaFichero() = 0;
    // Whether the browse's buttons "&Modificar" and "&Borrar" are enabled.
    virtual bool ModificarHabilitado() const = 0;
    virtual bool BorrarHabilitado() const = 0;
    // Enables the browse's buttons after its table moved or changed.
    virtual void ActualizaBotones() = 0;
    // Brings the browse window to the front and gives it the focus.
    virtual void Activar() = 0;
};

class TVEditor : public TVentana {
    Q_OBJECT
public:
    // The editor owned by the browse window propietario (may be null in tests). Its Tabla is
    // pointed at DirRed when global (the companies editor) or at DirDatos, a per-activity name at
    // the current activity, and opened on the index when tabla is not empty. Throws what
    // db::Table::open throws.
    TVEditor(QWidget *propietario, const QString &tabla, const QString &indice, bool global);
    ~TVEditor() override;

    // The browse that drives the editor (set by the browse when it links its editor).
    TFicheroDeEditor *Fichero = nullptr;
    const bool Global;

    TEdTable Tabla;
    // Set while the browse shows the editor on a record pasted from the clipboard (already appended
    // and filled in Tabla): Editar(true, ...) must not append another; an editor with lines of its
    // own (an article's break-down) takes them from the clipboard meanwhile.
    bool Pegado = false;

    // ---- The operations the browse calls ----

    // Shows the editor: modal, it succeeded when it closed with OK; not modal, it is shown
    // disabled and counts as succeeded. On success with Tabla on a record, the browse's table is
    // positioned on it; then the browse's buttons are updated and the browse activated.
    // Descendants first append a record (new) or put the browse's current one in edit mode, then
    // call this. Returns whether it succeeded.
    virtual bool Editar(bool nuevo, bool modal);
    void Insertar() { Editar(true, true); }
    // Editar (not new) when the browse's "&Modificar" is enabled; otherwise nothing.
    virtual void Modificar(bool modal);
    // The delete view, when the browse's "&Borrar" is enabled: every control but the buttons
    // disabled, "Borrar" in place of "Aceptar", Tabla on the browse's record, shown modally. The
    // view is undone afterwards, also on failure, and the browse refreshed.
    virtual void Borrar();
    // Deletes Tabla's record as the delete view's "Borrar" does, with whatever a descendant deletes
    // beside it (a document's lines and instalments, an article's break-down), without showing the
    // editor.
    void BorrarSinVista() { BtnBorrarClick(); }
    // Positions Tabla on the table's current record (the same file).
    virtual void Sincronizar(db::Table &tabla);

    // True (with the error box and the control focused on its tab page) when the control's text is
    // empty or only blanks.
    bool CampoObligatorio(QWidget *control, const QString &titulo);

    // The state icon for the view: 2 delete view, 0 inserting, 1 editing, -1 none.
    int IconoEstado() const;
    // Puts the state icon on the window (or the plain icon when no view applies).
    void DibujaEstado();

    // F5: toggles the currency when the bar has a converter the user may switch and Tabla is being
    // edited or inserted; true when the key was used.
    bool FormKeyDown(int tecla);

    // The modal result the button being handled will close the editor with; a handler sets mrNone
    // to keep the editor open.
    TModalResult ModalResult = mrNone;

    QFrame *Panel1; // the editor's controls go here (buttons at its right edge)
    QPushButton *BtnAceptar;
    QPushButton *BtnBorrar;
    QPushButton *BtnAyuda;
    QPushButton *BtnCancelar;
    TBarraDeEstado *BarraDeEstado1;

    // The texts of the editor's boxes.
    static QString TextoCampoObligatorio(const QString &titulo);
    static inline const QString TextoPreguntarCancelar =
        QStringLiteral("¿Está seguro de querer cancelar la edición?");
    // The warning before deleting a company (Global editors): the company's code and the folder
    // (DirRed followed by the code).
    static QString TextoBorrarEmpresa(const QString &codigo);

    // Closes the editor with the result (mrOk accepts), after cancelling Tabla's pending changes.
    void done(int resultado) override;
    void reject() override;

protected:
    // Handlers descendants extend and call.
    virtual void BtnAceptarClick();
    virtual void BtnBorrarClick();
    virtual void BtnCancelarClick();
    virtual void FormClose();

    void keyPressEvent(QKeyEvent *evento) override;
    // At the first showing, Tab and Shift+Tab go through every control in reading order, the
    // buttons at the right edge last (OrdenarTabulacion, core/ordentabulacion.h).
    void showEvent(QShowEvent *evento) override;

private:
    void Pulsado(QPushButton *boton);
    void VistaBorrado(bool borrado);

    bool vistaBorrado_ = false;
    bool tabulacionOrdenada_ = false;
    class Oyente;
    Oyente *oyente_;
};
