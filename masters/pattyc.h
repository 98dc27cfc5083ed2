// Saved combinations of sizes and colours (masters/combinacionestyc.h) as the article editor's
// size and colour grid uses them: "Guardar combinación..." stores the article's sizes and colours
// under a name, "Usar combinación..." and the button "Com&binaciones" apply a stored set.
//
// The dialog writes and deletes its keys in Empresa.ini at once; a failure to write is shown and
// the dialog stays open. Names are capitals, digits and Á Ç É Í Ñ Ó Ú Ü only, up to 20: other keys
// are refused with a beep, lower case is turned into capitals. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TVPatTyC : public TVDialogo1 {
    Q_OBJECT
public:
    // The stored names listed, the caption by the features in use, the focus on the name.
    explicit TVPatTyC(QWidget *parent = nullptr);

    // The lists being saved (before MostrarParaGuardar) or chosen (after Elegir).
    void AgregarTalla(const QString &talla) { Tallas.append(talla); }
    void AgregarColor(const QString &color) { Colores.append(color); }
    QStringList Tallas;
    QStringList Colores;
    // The stored value of the lists being saved: "((sizes),(colours))".
    QString TextoCombinacion() const;

    // Save mode, modal: "&Utilizar" hidden; "&Guardar" stores the lists under the name typed.
    // Returns the dialog's result.
    int MostrarParaGuardar();
    // Use mode, modal: the name edit and "&Guardar" hidden; true when a combination was chosen,
    // its sizes in Tallas and its colours in Colores.
    bool Elegir();

    QListWidget *ListBox1; // "&Combinaciones almacenadas:", sorted
    QLabel *LabelNombre;
    QLineEdit *Edit1; // "&Nombre:"
    QPushButton *BtnGuardar; // "&Guardar"
    QPushButton *BtnEliminar; // "&Eliminar"
    // BtnAceptar of the base reads "&Utilizar", BtnCancelar "Salir".

public slots:
    void Edit1Change();
    void BtnGuardarClick();
    void BtnEliminarClick();
    void BtnUtilizarClick();

private:
    void Recargar();
    QListWidgetItem *Item(const QString &nombre) const;
    bool guardando_ = false;
};

// The article editor's calls. Save: the article's sizes and colours under a name the user gives;
// true when stored. Use: true with the sizes and colours of the combination the user chose.
bool GuardarCombinacionTyC(QWidget *parent, const QStringList &tallas, const QStringList &colores);
bool UsarCombinacionTyC(QWidget *parent, QStringList &tallas, QStringList &colores);
