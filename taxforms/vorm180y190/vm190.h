// Unit VM190: the wizard of forms 190 and 180 ("Modelo 190" / "Modelo 180").
//
// Six pages, five of them used by each form: the withholder's general data, the year and the
// agency delegation; the names of the withholder and of the recipients of the year (computed on
// entering the page when the year changed), with word shifts, additions and removals; the data
// page of form 180 or that of form 190, recipient by recipient; the operations (only the
// export); the folder of the file. Nothing typed is stored but the delegation, the telephone and
// the contact person, which go to the company's settings when page 1 is left.
#pragma once

#include "taxforms/common/paginasanual.h"
#include "taxforms/vorm180y190/cifras190.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeView;
class TDLLNum;

class TVM190 : public TAsistenteAnual {
    Q_OBJECT
public:
    // The pages of the book.
    enum { pgGenerales, pgNombres, pg180, pg190, pgOperaciones, pgArchivo };

    explicit TVM190(QWidget *parent = nullptr);
    ~TVM190() override;

    // Fills the state and page 1 from the company's record and settings; does not show the window
    // (the export calls exec()). Throws db::EngineError when the companies table cannot be read.
    void IniciarModelo(bool es190, const QString &raiz, const QString &empresa, int actividad,
                       int sueldos, int alquileres);

    const QList<TPerceptor> &Lista() const { return lista_; }
    bool Es190() const { return es190_; }

    void BtnSiguienteClick() override;
    void BtnAnteriorClick() override;
    void BtnIzqClick();
    void BtnDerClick();
    void BtnMasClick();
    void BtnMenosClick();
    void ComboPerceptorClick();
    void ComboClaveClick();
    void ComboSubclaveClick();
    // Writes the file into the folder of page 5; false after the error box.
    bool ExportarModelo();

    QLabel *Cabecera[6] = {};
    // Page 1.
    QLabel *LabelDeclarante = nullptr, *LabelCIF = nullptr, *LabelMoneda = nullptr;
    QLineEdit *EditEjercicio = nullptr, *EditDelegacion = nullptr, *EditAdministracion = nullptr;
    // Page 1's additional data and page 2's names are the frame's.
    // Page "3-190".
    QComboBox *ComboPerceptor = nullptr, *ComboProvincia = nullptr, *ComboClave = nullptr,
              *ComboSubclave = nullptr, *ComboSituacion = nullptr, *ComboDiscapacidad = nullptr,
              *ComboRelacion = nullptr, *ComboHijo[3] = {};
    QLabel *LabelSubclave = nullptr;
    QLineEdit *EditNIFPer = nullptr, *EditNIFRep = nullptr, *EditConyuge = nullptr;
    TDLLNum *EditDevengo = nullptr, *EditDinerarias = nullptr, *EditRetDinerarias = nullptr,
            *EditEspecie = nullptr, *EditEfectuados = nullptr, *EditRepercutidos = nullptr,
            *EditNacimiento = nullptr, *EditReducciones = nullptr, *EditGastos = nullptr,
            *EditPensiones = nullptr, *EditAnualidades = nullptr;
    TDLLNum *EditDescendientes[4] = {}, *EditDescDiscapacidad[6] = {}, *EditAscendientes[4] = {},
            *EditAscDiscapacidad[6] = {};
    QCheckBox *CheckCeuta = nullptr, *CheckProlongacion = nullptr, *CheckMovilidad = nullptr,
              *CheckVivienda = nullptr;
    QGroupBox *GroupAdicionales = nullptr;
    // Page "3-180".
    QComboBox *ComboPerceptor180 = nullptr, *ComboProvincia180 = nullptr, *ComboModalidad = nullptr;
    QLineEdit *EditNIFPer180 = nullptr, *EditNIFRep180 = nullptr;
    TDLLNum *EditDevengo180 = nullptr, *EditBase = nullptr, *EditPorcentaje = nullptr,
            *EditRetencion = nullptr;
    // Page 4.
    QCheckBox *CheckImp = nullptr, *CheckExp = nullptr;
    // Page 5.
    QTreeView *DirTree = nullptr;
    QLabel *LabelFichero = nullptr;

private:
    QWidget *CrearPagina1();
    QWidget *CrearPagina2();
    QWidget *CrearPagina180();
    QWidget *CrearPagina190();
    QWidget *CrearPagina4();
    QWidget *CrearPagina5();
    void Entrar(int pagina);
    void ValidaPaso1();
    void CheckImpExpClick();
    void DirTreeDirChange();
    void CalcularPerceptores();
    void AplicarNombres();
    void GuardarPerceptor(int indice);
    void MostrarPerceptor(int indice);
    void GuardarContacto();
    QComboBox *ComboActual() const { return es190_ ? ComboPerceptor : ComboPerceptor180; }
    int PaginaDatos() const { return es190_ ? pg190 : pg180; }
    int Ano() const;
    QString Carpeta() const;

    bool es190_ = true;
    QString raiz_, empresa_, ficheroIni_;
    QChar actividad_ = QLatin1Char('1');
    int sueldos_ = 10, alquileres_ = 10;
    QString nifRetenedor_, nombreRetenedor_;
    int anoCalculado_ = -1;
    int seleccionado_ = -1;
    bool mostrando_ = false;
    QList<TPerceptor> lista_;
};
