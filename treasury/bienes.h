// Unit Bienes: TVBienes, "Bienes de inversión", the browse window of the activity's capital goods.
//
// The window of BIENES + activity digit, found by start of use ("Fecha", with a calendar button)
// and by description ("Descripción", also the field dropped text goes to). Its editor is TEdBie
// (treasury/edbienes.h), made once with the window as its owner. The grid menu's "Libro de bienes
// de inversión...", main-toolbar button 0 and a row dropped on that button open the capital-goods
// book: they are offered while the main menu's "LibroBienes1" is enabled; a dropped row opens the
// book with the year of the good's start of use through LibroBienesConAno, which the book's unit
// fills (until then the drop runs the menu item). GUI thread only.
#pragma once

#include "frame/tipofichero.h"

#include <QPointer>

#include <functional>

class QAction;
class TEdBie;

class TVBienes : public TFicheros {
    Q_OBJECT
public:
    // Throws EFinPrograma as AbrirTabla does.
    explicit TVBienes(QWidget *propietario);

    TEdBie *EdBie; // the window's editor, owned by it
    QAction *Libro1;

    void MenuPopup() override;
    void Activada() override;
    // The buttons offered now: 0 while the book's menu item is enabled.
    quint8 BotonesDisponibles() const;
    // 0: the book's menu item; others nothing.
    void BotonPrincipal(int indice) override;
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    // A row dropped on button 0: the book on the year of the good's start of use.
    void SoltarEnBoton(const QMimeData *datos, int indice) override;

protected:
    void DefinirColumnas() override;
};

// The capital-goods book opened modally on a year, then recorded as the last option; filled by
// the book's unit. Empty until then.
std::function<void(int ano)> &LibroBienesConAno();

// The open window; nullptr when closed.
TVBienes *VentanaBienes();

// Registers the window: the main menu's "Bienes1" and its class by name.
void RegistrarBienes();
