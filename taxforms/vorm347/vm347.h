// Unit VM347: the wizard of form 347 ("Modelo 347").
//
// Five pages: the declarant's general data and the year; the names of the declarant and of the
// parties of the year (computed on entering the page when the year changed), with word shifts,
// additions and removals; each party's data; the operations (only the export); the folder of the
// file. Nothing typed is stored but the contact telephone and person, which go to the company's
// settings when page 1 is left. The window works on its own copies: the party list lives and dies
// with it.
#pragma once

#include "taxforms/common/paginasanual.h"
#include "taxforms/vorm347/cifras347.h"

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

class TVM347 : public TAsistenteAnual {
    Q_OBJECT
public:
    explicit TVM347(QWidget *parent = nullptr);
    ~TVM347() override;

    // Fills the state and page 1 from the company's record and settings; does not show the window
    // (the export calls exec()). Throws db::EngineError when the companies table cannot be read.
    void IniciarModelo(const QString &raiz, const QString &empresa, int actividad, int sueldos,
                       int alquileres, int seguridadSocial);

    // State, for the tests and the export.
    const QList<TDeclarado> &Lista() const { return lista_; }
    int AnoCalculado() const { return anoCalculado_; }
    int Seleccionado() const { return seleccionado_; }
    QString NombreDeclarante() const { return nombreDeclarante_; }

    // Page operations (the buttons' handlers).
    void BtnSiguienteClick() override;
    void BtnAnteriorClick() override;
    void BtnIzqClick();
    void BtnDerClick();
    void BtnMasClick();
    void BtnMenosClick();
    void ComboDeclaradoClick();
    // Writes the file into the folder of page 5; false after the error box.
    bool ExportarModelo();

    QLabel *Cabecera[5] = {};
    // Page 1.
    QLabel *LabelDeclarante = nullptr, *LabelCIF = nullptr, *LabelMoneda = nullptr;
    QLineEdit *EditEjercicio = nullptr, *EditNIFRep = nullptr;
    // Page 1's additional data and page 2's names are the frame's.
    // Page 3.
    QComboBox *ComboDeclarado = nullptr, *ComboProvincia = nullptr, *ComboClave = nullptr;
    QLineEdit *EditNIF = nullptr, *EditNIFRepDeclarado = nullptr;
    TDLLNum *EditImporte = nullptr, *EditTrimestre[4] = {};
    QCheckBox *CheckSeguro = nullptr, *CheckLocal = nullptr;
    QGroupBox *GroupInmueble = nullptr;
    QComboBox *ComboSituacion = nullptr, *ComboVia = nullptr, *ComboProvInmueble = nullptr;
    QLineEdit *EditReferencia = nullptr, *EditVia = nullptr, *EditTipoNum = nullptr,
              *EditCalNum = nullptr, *EditBloque = nullptr, *EditPortal = nullptr,
              *EditEscalera = nullptr, *EditPiso = nullptr, *EditPuerta = nullptr,
              *EditComplemento = nullptr, *EditLocalidad = nullptr, *EditMunicipio = nullptr,
              *EditCodMunicipio = nullptr, *EditCodPostal = nullptr;
    TDLLNum *EditNumero = nullptr;
    // Page 4.
    QCheckBox *CheckImp = nullptr, *CheckExp = nullptr;
    // Page 5.
    QTreeView *DirTree = nullptr;
    QLabel *LabelFichero = nullptr;

private:
    QWidget *CrearPagina1();
    QWidget *CrearPagina2();
    QWidget *CrearPagina3();
    QWidget *CrearPagina4();
    QWidget *CrearPagina5();
    void Entrar(int pagina);
    void ValidaPaso1();
    void ValidaInmueble();
    void CheckImpExpClick();
    void DirTreeDirChange();
    void CalcularDeclarados();
    void AplicarNombres();
    void GuardarDeclarado(int indice);
    void MostrarDeclarado(int indice);
    void GuardarContacto();
    void EditImporte1TChange();
    int Ano() const;
    QString Carpeta() const;

    QString raiz_, empresa_, ficheroIni_;
    QChar actividad_ = QLatin1Char('1');
    int sueldos_ = 10, alquileres_ = 10, seguridadSocial_ = 10;
    QString nifDeclarante_, nombreDeclarante_, provinciaDeclarante_;
    int anoCalculado_ = -1;
    int seleccionado_ = -1;
    bool mostrando_ = false;
    QList<TDeclarado> lista_;
};
