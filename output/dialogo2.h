// Unit Dialogo2: TVDialogo2, the base of every listing dialog, and TSaveHtmlDialog.
//
// A listing dialog collects its conditions and creates its listing (CrearListado, a TListado) for
// each output: "&Visualizar" (the default button) previews it, "&Imprimir" prints it on the
// station's printer for listings, "&Publicar" publishes it as an HTML page saved to a file or,
// when the e-mail library is present, sent by e-mail (its menu, the default item chosen by
// PublicarOpcionPorOmision). A successful output closes the dialog (accepted); a listing with
// nothing to show, a cancelled save or a failure leaves it open. "A&yuda" is visible and disabled.
#pragma once

#include "core/dialogo0.h"

#include <QFileDialog>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class TBitBtnMenu;
class TListado;

// The save dialog of listings' pages: "Guardar en fichero HTML", *.htm and *.html, extension
// "htm", asking before it overwrites a file.
class TSaveHtmlDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TSaveHtmlDialog(QWidget *parent = nullptr);
};

class TVDialogo2 : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVDialogo2(QWidget *parent = nullptr);

    // The listing of the dialog's conditions, made for one output and freed after it.
    virtual std::unique_ptr<TListado> CrearListado() = 0;

    // The one path of every output. publicar false: segundo previews, else prints. publicar true:
    // segundo e-mails the page, else saves it to a file chosen in a TSaveHtmlDialog proposed with
    // the listing's title as its name (TituloANombreFichero). Failures pass on.
    virtual void Listar(bool publicar, bool segundo);

    // Enables or disables the three output buttons together.
    void HabilitarBotones(bool habilitados);

    // The handlers of the buttons and of the two items of PopupPublicar: each shows its failure.
    void Visualizar();
    void Imprimir();
    void Enviarpordorizevlectrnico1Click();
    void GuardarenficheroHTML1Click();

    QWidget *Cuerpo; // the dialog's controls, above the buttons
    QPushButton *BtnImprimir;
    QPushButton *BtnVisualizar;
    TBitBtnMenu *BtnPublicar;
    QPushButton *BtnAyuda;
    QPushButton *BtnCerrar;
    QMenu *PopupPublicar;
    QAction *EnviarPorCorreo; // item 0 "Enviar por correo electrónico..."
    QAction *GuardarHTML; // item 1 "Guardar como fichero HTML..."

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void Salida(QPushButton *boton, bool publicar, bool segundo);
    bool conCorreo_ = false;
};
