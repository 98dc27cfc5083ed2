// Unit VMods: the window of the quarterly forms (one page per form) with the company's boxes,
// the run of the agency's module, printing and the export for electronic filing.
#pragma once

#include "taxforms/zareroz/modelo130.h"
#include "taxforms/zareroz/modelo303.h"
#include "taxforms/zareroz/modelo340.h"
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

// The payment section shared by the pages of 111, 115 and 130: result and payment lists, the
// account, and the complementary declaration's boxes.
struct TSeccionPago {
    QComboBox *Res = nullptr, *Pago = nullptr;
    QLabel *LabelCCC = nullptr;
    QLineEdit *CCC = nullptr;
    QCheckBox *Comp = nullptr;
    QLabel *LabelJust = nullptr, *LabelDeduc = nullptr;
    QLineEdit *Just = nullptr;
    TDLLNum *Deduc = nullptr;
};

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

    // The record of the page written into the file (temporary name, renamed when complete);
    // `internet` holds the export dialog's texts (empty when printing).
    bool GrabarFichero(const QString &ruta, const TDatosInternet &internet = {});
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

    // Form 111: trimestre 1-4.
    void Preparar111(const QString &raiz, const QString &empresa, int ano, int trimestre,
                     int perceptoresTrabajo, double baseTrabajo, double retenidoTrabajo,
                     int perceptoresActividades, double baseActividades, double retenidoActividades,
                     const QString &impresora);
    TDatos111 Datos111() const;
    void Calc110Total();
    void Calc110Resultado();
    // Form 115: periodo 0-3 the quarters, 4-15 the months.
    void Preparar115(const QString &raiz, const QString &empresa, int ano, int periodo,
                     int perceptores, double base, double retenido, const QString &impresora);
    TDatos115 Datos115() const;
    void Calc115Resultado();
    // Form 130: trimestre 0-3; regimen 0 activities, 1 farming at 2 %, 2 farming at 1 %.
    void Preparar130(const QString &raiz, const QString &empresa, int ano, int trimestre,
                     int regimen, double ingresos, double gastos, double anteriores,
                     double retenciones, double negativos, double minoracion,
                     const QString &impresora);
    TDatos130 Datos130() const;
    void CalcAERend();
    void CalcAE();
    void CalcAA2();
    void CalcAA();
    void TLMinoracionChange();
    void Calc130Total();
    void Calc130Resultado();
    // The shared payment sections' handlers.
    void ComboPagoClick(TSeccionPago &s);
    void CheckCompClick(TSeccionPago &s);

    // Form 340: the headings in their order (ten texts), the payroll and social-security
    // headings 0-based (10 or any other value: none), the activity 1-3.
    void Preparar340(const QString &raiz, const QString &empresa, int actividad,
                     const QStringList &epigrafes, int sueldos, int seguridadSocial, bool igic,
                     const QString &impresora);
    TDatos340 Datos340(const TDatosInternet &i) const;
    void MarcarBienes340();
    void CheckFacEmiClick(QCheckBox *caja);
    void CheckBienesClick();
    void CheckSust340Click();
    // The records into the file (temporary name, renamed when complete), then the summary.
    bool Grabar340(const QString &ruta, const TDatosInternet &i);
    void MostrarResumen340(const TResumen340 &r);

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

    // Page 111: rows RTD ... DIM, boxes 1 (count), 2 (payments), 3 (withheld).
    TDLLNum *Casillas110[Filas111][3] = {};
    QLabel *Label110Total = nullptr, *LabelResultado110 = nullptr;
    TSeccionPago Pago110;
    // Page 115.
    TDLLNum *RIC1 = nullptr, *RIC2 = nullptr, *RIC3 = nullptr;
    QLabel *LabelResultado115 = nullptr;
    QLineEdit *EditFecha115 = nullptr;
    TSeccionPago Pago115;
    // Page 130.
    TDLLNum *AEIng = nullptr, *AEGas = nullptr, *AEPag = nullptr, *AEReten = nullptr,
            *AAIng = nullptr, *AARet = nullptr, *TLMinoracion = nullptr, *TLResNeg = nullptr,
            *TLAdqViv = nullptr;
    QLabel *LabelAERend = nullptr, *LabelAE20 = nullptr, *LabelAETotal = nullptr,
           *LabelPorc = nullptr, *LabelAA2 = nullptr, *LabelAATotal = nullptr,
           *LabelTLSuma = nullptr, *LabelTLDiferencia = nullptr, *LabelTotal130 = nullptr,
           *LabelResultado130 = nullptr;
    QLineEdit *EditFecha130 = nullptr, *EditLocalidad130 = nullptr;
    TSeccionPago Pago130;
    int Porcentaje130 = 2; // of farm income, shown by LabelPorc
    // Page 340.
    QCheckBox *CheckFacEmi = nullptr, *CheckFactRec = nullptr, *CheckTiques = nullptr,
              *CheckBienes = nullptr, *CheckSust340 = nullptr;
    QCheckBox *Epi[10] = {};
    QLabel *LabelSust340 = nullptr;
    QLineEdit *EditSust340 = nullptr;
    QString Carpeta340, Actividad340;
    bool Igic340 = false;

private:
    QWidget *CrearPagina303();
    QWidget *CrearPagina111();
    QWidget *CrearPagina115();
    QWidget *CrearPagina130();
    QWidget *CrearPagina340();
    // The payment section of a page, its boxes named with the page's suffix.
    class QGridLayout *CrearSeccionPago(QWidget *pagina, TSeccionPago &s, const QString &sufijo,
                                        bool complementaria);
    // The kind of result shown: the lists refilled only when it changes.
    void PonerTipo(TSeccionPago &s, int tipo);
    // The common head of a page: page, caption, print button, delegation, periods.
    void PrepararPagina(int pagina, const QString &titulo, bool delegacion, bool meses, int ano,
                        int periodo);
    void Mostrar130();
    void CeldaCambiada(QTableWidget *grid, QTableWidgetItem *item);
    void MostrarCuenta();
    bool calculando_ = false;
};

// The summary of a form 340 file: records, base, quota and total per book.
class TRes340 : public QDialog {
    Q_OBJECT
public:
    TRes340(const TResumen340 &r, QWidget *owner = nullptr);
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
    // The texts of the boxes shown, for the record (after Ejecutar returned true).
    TDatosInternet Datos() const;
    // The folder selected in the tree (empty for the "Drives" top or none).
    QString Carpeta() const;
    void SeleccionarCarpeta(const QString &carpeta);

    QString Ruta;
    // Form 111: trimestre 1-4.
    void Preparar111(const QString &raiz, const QString &empresa, int ano, int trimestre,
                     int perceptoresTrabajo, double baseTrabajo, double retenidoTrabajo,
                     int perceptoresActividades, double baseActividades, double retenidoActividades,
                     const QString &impresora);
    TDatos111 Datos111() const;
    void Calc110Total();
    void Calc110Resultado();
    // Form 115: periodo 0-3 the quarters, 4-15 the months.
    void Preparar115(const QString &raiz, const QString &empresa, int ano, int periodo,
                     int perceptores, double base, double retenido, const QString &impresora);
    TDatos115 Datos115() const;
    void Calc115Resultado();
    // Form 130: trimestre 0-3; regimen 0 activities, 1 farming at 2 %, 2 farming at 1 %.
    void Preparar130(const QString &raiz, const QString &empresa, int ano, int trimestre,
                     int regimen, double ingresos, double gastos, double anteriores,
                     double retenciones, double negativos, double minoracion,
                     const QString &impresora);
    TDatos130 Datos130() const;
    void CalcAERend();
    void CalcAE();
    void CalcAA2();
    void CalcAA();
    void TLMinoracionChange();
    void Calc130Total();
    void Calc130Resultado();
    // The shared payment sections' handlers.
    void ComboPagoClick(TSeccionPago &s);
    void CheckCompClick(TSeccionPago &s);

    int Pagina = pm303;
    QWidget *Panel1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    class QTreeView *DirTree;
    class QFileSystemModel *Modelo;
    class QAbstractProxyModel *Vista; // the tree's names, its top shown as "Drives"
    QPushButton *Button1, *Button2;
};
