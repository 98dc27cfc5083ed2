// What the main window asks of its browse windows.
//
// The toolbar buttons, the clipboard commands, the mirror of the context menu, the printing with a
// stamp and the activity switch of the main window act on the active browse window (or on every
// open one) through these operations. The browse-window base implements them; the main window
// finds them on the widget of an MDI sub-window. Everything runs on the GUI thread.
#pragma once

class QMenu;
class QMimeData;

class TOperacionesFicheros {
public:
    virtual ~TOperacionesFicheros() = default;

    // The main toolbar's button of the index (0 "Listados" ... 5 "Configurar") was clicked.
    virtual void BotonPrincipal(int indice) = 0;
    // Whether a drag of these data may drop on the main toolbar's button of the index, and the
    // drop.
    virtual bool AceptaArrastre(const QMimeData *datos, int indice) = 0;
    virtual void SoltarEnBoton(const QMimeData *datos, int indice) = 0;

    // Whether the window offers copying its records and pasting records into it: the main
    // window's "&Cortar", "C&opiar" and "&Pegar" stay disabled for it otherwise.
    virtual bool PuedeCopiar() const = 0;
    virtual bool PuedePegar() const = 0;
    // Clipboard: copy the current record; delete it (without asking when preguntar is false);
    // paste the clipboard's records (opening the editor on them when abrirEditor).
    virtual void Copiar() = 0;
    virtual void Borrar(bool preguntar) = 0;
    virtual void Pegar(bool abrirEditor) = 0;
    // True when the window's table has no record to act on (at both its beginning and its end).
    virtual bool TablaVacia() const = 0;

    // The window's context menu (mirrored under "&Menú emergente"); nullptr when it has none.
    virtual QMenu *MenuContextual() const = 0;

    // The current activity changed: a window on a per-activity table saves its layout under the
    // company, points its tables at the new activity and loads the layout again. Others do nothing.
    virtual void ReubicarActividad() = 0;
};
