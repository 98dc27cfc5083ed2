// Unit VAEB: TVAEB, "Creación de un fichero para presentar en su banco o caja", where the user
// confirms one remittance run of the receipts window: the file's format, the company data that go
// into it, the date, and the folder and name of the file.
//
// The caller hands it a DatosRemesa filled from the company (Poner) and reads the confirmed one
// back (Datos); nothing typed here is stored, except the F6 switch of "TID en recibos", a company
// setting. The folder tree shows the folders under the user's documents folder, each level read
// when it is first opened.
#pragma once

#include "core/dialogo0.h"
#include "treasury/remesa.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TRFecha;

class TVAEB : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVAEB(QWidget *parent = nullptr);

    // Fills the dialog: presenter, ordering party, NIF, suffix, IBAN, the hidden province code
    // string (the first nine characters of "CP y Población") and the BIC.
    void Poner(const DatosRemesa &datos, const QString &bic);
    // The confirmed values: format, texts, IBAN, date, folder + name, province code string.
    DatosRemesa Datos() const;
    QString BIC() const;

    // The folder the file goes to, chosen in the tree.
    QString Carpeta() const;
    void setCarpeta(const QString &carpeta);

    // "Crear el &fichero" is enabled exactly when every datum is there (Valida).
    void Valida();
    // "Crear el &fichero": the checks of the confirmation; closes the dialog accepted, cancelled
    // (Cuaderno 58 without a province) or leaves it open.
    void BitBtn1Click();
    // F6: the question that switches "TID en recibos"; true when the key was F6.
    bool TeclaF6(int tecla);

    QRadioButton *RadioFormato[3];
    QLineEdit *Edit1; // "&Presentador"
    QLineEdit *Edit2; // "&Ordenante"
    QLineEdit *Edit3; // "C&IF"
    QLineEdit *Edit4; // "&Sufijo"
    QLineEdit *MaskEdit1; // "I&BAN"
    QLineEdit *MaskEdit2; // "BI&C"
    QLabel *LabelBanco;
    QLabel *LabelFecha;
    QLineEdit *EditFecha;
    TRFecha *RFecha;
    QTreeWidget *DirTree;
    QLineEdit *Edit5; // "&Nombre"
    QPushButton *BitBtn1; // "Crear el &fichero"
    QPushButton *BitBtn2; // "Cancelar"

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void AlMostrar() override;

private:
    void MaskEdit1Exit();
    void MaskEdit2Exit();
    void Edit4Exit();
    void RadioGroup1Click();

    // The folders under a tree item, read when it is first expanded.
    void LlenarCarpeta(QTreeWidgetItem *item);
    QTreeWidgetItem *ItemDe(const QString &carpeta);

    QButtonGroup *grupo_;
    QString codigoProvincia_;
    QString cpPoblacion_;
};
