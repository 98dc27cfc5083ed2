// Unit Ventanas: TVentana, the base of every dialog of the program.
//
// A TVentana re-points its tables to the open company and the current activity each time it is
// shown, before the dialog's own show handling (AlMostrar), so a dialog kept from an earlier
// company or activity works on the current one. The chain below it: TVDialogo0 (core/dialogo0.h),
// TVDialogo1 (core/dialogo1.h), TVDialogo3 (core/dialogo3.h). Each base lays out its parts with Qt
// layouts at the proportions of its design; a dialog is not resizable: at its first showing it
// takes the larger of its design size and what its contents need.
#pragma once

#include <QDialog>
#include <QList>

namespace db {
class Table;
}

// Points every table at DirDatos and a per-activity table at ActividadActual, in order: a table
// whose folder is not exactly DirDatos is closed and given it; a per-activity table of another
// activity is closed and renamed (CONTENI1.DBF becomes CONTENI2.DBF); a table that was open is
// opened again, a closed one stays closed. Throws what Table::open throws; the tables before the
// failing one are re-pointed.
void RepuntarTablas(const QList<db::Table *> &tablas);

class TVentana : public QDialog {
    Q_OBJECT
public:
    explicit TVentana(QWidget *parent = nullptr);

    // The form's tables (not owned), re-pointed at every showing in this order.
    void RegistrarTabla(db::Table *tabla);
    const QList<db::Table *> &Tablas() const { return tablas_; }

protected:
    // Re-points the tables (a failure is shown with MostrarFallo), then the dialog's AlMostrar. At
    // the first showing, captions with an accelerator get their control (CompletarAceleradores)
    // and the contents and the window grow to what they need (AjustarAContenido).
    // Descendants that need the show event call this first.
    void showEvent(QShowEvent *event) override;
    // The dialog's own show handling; its tables already point at the current company and
    // activity.
    virtual void AlMostrar() {}

    // The design size the dialog keeps at least; fixed at the first showing.
    void FijarTamanoDiseno(const QSize &tamano);

private:
    QList<db::Table *> tablas_;
    QSize diseno_;
    bool fijado_ = false;
    bool aceleradores_ = false;
};
