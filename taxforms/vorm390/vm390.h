// Unit VM390: the wizard of form 390 ("Modelo 390"), the annual VAT summary.
//
// Six pages over one TModelo390: the declarant's identification (with the activity chooser), the
// general-regime boxes (computed on entering the page when the year changed), the settlement by
// administrations with the results and the volume of operations, the pro-rata lines, the
// operations (only the export) and the folder of the XML file. Every amount box and label is a
// view of the model's value of the same name: typing sets the model, the model's chain updates
// the labels. Nothing typed outlives the window but the first name and the town, written to the
// company's settings when the first page is left.
#pragma once

#include "taxforms/vorm390/casillas390.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTreeView;
class TDLLNum;
class TVSelAct;

class TVM390 : public QDialog {
    Q_OBJECT
public:
    explicit TVM390(QWidget *parent = nullptr);
    ~TVM390() override;

    // The agency's form-390 folder ("cnae.txt", "epigrafe.tab"), ending in "/".
    static QString CarpetaFormulario390(const QString &dirAEAT);
    // Fills page 0 from the company's record and settings and the CNAE lists; false after an
    // error box (the company missing, "cnae.txt" unreadable): the wizard must not open.
    bool Iniciar(const QString &raiz, const QString &empresa, int actividad,
                 const QString &carpeta390);

    // Page operations (the buttons' handlers).
    void BtnSiguienteClick();
    void BtnAnteriorClick();
    void BitBtn1Click();
    void ButtonsClick(int fila);
    // Writes the file into the folder of page 5; false after the error box.
    bool Exportar();

    TModelo390 &Modelo() { return modelo_; }
    int AnoCalculado() const { return anoCalculado_; }
    QString FicheroIni() const { return ficheroIni_; }
    // The chooser, created on the first "?" (nullptr before).
    TVSelAct *Selector() const { return selector_.get(); }
    // Answer of the ticket question; replaceable by the tests.
    std::function<bool()> PreguntarTiques;

    QStackedWidget *Notebook1 = nullptr, *Notebook2 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Label9 = nullptr, *Label18 = nullptr;
    QPushButton *BtnSiguiente = nullptr, *BtnAnterior = nullptr, *BtnSalir = nullptr,
                *BitBtn1 = nullptr;
    QCheckBox *CheckRegExp = nullptr, *CheckOpMay = nullptr, *CheckImp = nullptr,
              *CheckExp = nullptr;
    QRadioButton *RadioAdmon[2] = {};
    QTreeView *DirTree = nullptr;
    // Every text box by name ("EditEjercicio", "EditAct3", "ProAct2"...), every amount box by
    // name, every computed label by name, the combos by name.
    QHash<QString, QLineEdit *> Textos;
    QHash<QString, TDLLNum *> Casillas;
    QHash<QString, QLabel *> Etiquetas;
    QHash<QString, QComboBox *> Combos;
    QLineEdit *Texto(const QString &n) const { return Textos.value(n); }
    TDLLNum *Casilla(const QString &n) const { return Casillas.value(n); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    QWidget *CrearPagina0();
    QWidget *CrearPagina1();
    QWidget *CrearPagina2();
    QWidget *CrearPagina3();
    QWidget *CrearPagina4();
    QWidget *CrearPagina5();
    QLineEdit *NuevoTexto(QWidget *padre, const QString &nombre, int longitud, int filtro);
    TDLLNum *NuevaCasilla(QWidget *padre, const QString &nombre, bool porcentaje = false);
    QLabel *NuevaEtiqueta(QWidget *padre, const QString &nombre);
    void Notebook1PageChanged();
    void CheckImpExpClick();
    void DirTreeDirChange();
    void Calcular();
    void Mostrar(const QString &nombre);
    void PasarTextosAlModelo();
    void GuardarNombre();
    QString Carpeta() const;

    TModelo390 modelo_;
    QString raiz_, empresa_, ficheroIni_, dirDatos_, carpeta390_;
    QChar digito_ = QLatin1Char('1');
    int anoCalculado_ = -1;
    bool mostrando_ = false;
    QString tecleando_;
    std::unique_ptr<TVSelAct> selector_;
};
