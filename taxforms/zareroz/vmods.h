// Unit VMods: the window of the quarterly forms (one page per form) with the company's boxes,
// the run of the agency's module, printing and the export for electronic filing.
#pragma once

#include "taxforms/zareroz/modelo303.h"
#include "treasury/modeloshacienda.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QCheckBox;
class QTableWidgetItem;
class TDLLNum;

// Pages of the window.
enum TPaginaModelo { pm111 = 0, pm115 = 1, pm130 = 2, pm303 = 3, pm340 = 4 };
// The code of a page's form in file names ("303").
QString CodigoModelo(int pagina);

class TVMods : public QDialog {
    Q_OBJECT
public:
    explicit TVMods(QWidget *owner = nullptr);

    // Fills the 303 page from the settlement's figures; the window is then ready to show.
    void Preparar303(const QString &raiz, const QString &empresa, int ano, int periodo,
                     const QnTablaModelo *devengado, const QnTablaModelo *recargo,
                     const QnTablaModelo *deducible, double compensar, double exportaciones,
                     const QString &impresora);

    // Company data into the common boxes; section "Zareroz" written back.
    void CargarDatosEmpresa(const QString &raiz, const QString &empresa, QLineEdit *cuenta);
    bool GuardarDatosEmpresa();
    void BitBtn1Click();

    // The record of the page written into the file (temporary name, renamed when complete).
    bool GrabarFichero(const QString &ruta);
    // Runs the agency's module on the file; *pdf gets the PDF it makes.
    bool EjecutarModuloAEAT(bool comprobar, const QString &entrada, QString *pdf = nullptr);
    bool Imprimir();
    bool Exportar();
    void BtnImprimirClick();
    void BtnExportarClick();

    // Form 303.
    TDatos303 Datos303() const;
    void Calc300Devengado();
    void Calc300Deducible();
    void Calc300Atribuible();
    void Calc300Total();

    int Pagina = pm303;
    int TipoResultado = 255;
    QString Impresora;

    QLineEdit *EditDelegacion, *EditCIF, *EditApellidos, *EditNombre, *EditEjercicio;
    QComboBox *ComboPeriodo;
    QPushButton *BitBtn1, *BtnImprimir, *BtnExportar, *Button3, *Button4;
    QStackedWidget *Notebook1;

    QTableWidget *StringGrid1, *StringGrid2, *StringGrid3, *StringGrid4, *StringGrid5;
    TDLLNum *EditDevIntBase, *EditDevIntCuota, *EditComp, *EditRegul, *EditProrrata,
        *EditAtribuible, *EditAComp, *EditEntregas, *EditExportaciones, *EditOpNoSuj, *EditDipFor;
    QLabel *LabelDevengado, *LabelDeducible, *LabelDiferencia, *LabelAtribuible, *LabelTotal;
    QComboBox *ComboRes300, *ComboPago300;
    QLabel *LabelCCC300;
    QLineEdit *EditCCC300, *EditFecha300, *EditLocalidad300;
    QCheckBox *CheckRegistro;

private:
    QWidget *CrearPagina303();
    void CeldaCambiada(QTableWidget *grid, QTableWidgetItem *item);
    void MostrarCuenta();
    bool calculando_ = false;
};

// The export dialog for electronic filing.
class TVDatInt : public QDialog {
    Q_OBJECT
public:
    explicit TVDatInt(QWidget *owner = nullptr);
    // Prepares and shows it; true when closed with OK (Ruta then holds the file's path).
    bool Ejecutar(int pagina, const QString &periodo, bool personaFisica, bool complementaria,
                  const QString &ano);
    // Prepares without showing (the dialog's state as Ejecutar leaves it before exec).
    void Preparar(int pagina, const QString &periodo, bool personaFisica, bool complementaria,
                  const QString &ano);
    void Valida();
    void Button1Click();
    // The folder selected in the tree (empty for the "Drives" root or none).
    QString Carpeta() const;
    void SeleccionarCarpeta(const QString &carpeta);

    QString Ruta;
    int Pagina = pm303;
    QWidget *Panel1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    class QTreeView *DirTree;
    class QFileSystemModel *Modelo;
    QPushButton *Button1, *Button2;
};
