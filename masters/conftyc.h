// The sizes and colours an article exists in ("C&onfigurar" of the article editor's size and
// colour grid): the company's sizes and colours in two pairs of lists, those in use by the article
// and those available, with buttons, double clicks, Insert and Delete to move the selected entries
// between them. The dialog changes nothing by itself: after OK the editor applies the lists.
//
// Size entries are 4-character codes ("####" shown as "(Genérica)"); colour entries are a
// 7-character code followed by its name, as the company's list holds them, or a bare code for a
// colour no longer in that list. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include <QStringList>

class QGroupBox;
class QListWidget;
class QToolButton;

class TVConfTyC : public TVDialogo1 {
    Q_OBJECT
public:
    // Caption by the features in use; the available lists hold the company's sizes (ListaTallas)
    // and colours (ListaColores), each headed by its generic code; the group of a feature not in
    // use is hidden.
    explicit TVConfTyC(QWidget *parent = nullptr);

    // Puts an article's size in use (fitted to 4), out of the available ones.
    void AgregarTalla(const QString &talla);
    // Puts an article's colour in use: the company's entry of that code, or the bare code.
    void AgregarColor(const QString &codigo);

    // What is in use: sizes (4 characters) and colour codes (7 characters).
    QStringList TallasEnUso() const;
    QStringList ColoresEnUso() const;

    QGroupBox *GrupoTallas;
    QGroupBox *GrupoColores;
    QListWidget *ListBox1; // sizes "&En uso"
    QListWidget *ListBox2; // sizes "&Disponibles"
    QListWidget *ListBox3; // colours "En &uso"
    QListWidget *ListBox4; // colours "D&isponibles"
    QToolButton *SpeedButton1; // sizes available to in use
    QToolButton *SpeedButton2; // sizes in use to available
    QToolButton *SpeedButton3; // colours available to in use
    QToolButton *SpeedButton4; // colours in use to available

    // Moves every selected entry of one list box to the other.
    static void Mover(QListWidget *desde, QListWidget *hacia);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};

// The article editor's call: shows the dialog with the article's sizes and colour codes in use;
// on OK true with the lists the user left in use (only the features in use are touched).
bool ConfigurarTyC(QWidget *parent, QStringList &tallas, QStringList &colores);
