// The one window of Resguardo: a wizard that backs one company up to a folder or across removable
// disks, and restores such a set into the same company, another one or a new one.
//
// Pages: 0 the choice of operation; 1 and 2 the company to back up or restore; 3 and 4 the
// destination or the source folder; 5 and 6 the progress of a backup and of a restore. The runs
// themselves are the backup library's (backup/copia.h, backup/empresa.h): this window asks the
// questions, asks for the disks and shows the progress, processing the window's messages between
// blocks so that "Cancelar" answers.
//
// A removable disk is the root of a mounted removable medium; when the run needs a disk it asks
// for it and takes the one mounted where the user chose, else the only one mounted.
#pragma once

#include "backup/copia.h"
#include "backup/programa.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;

namespace resguardo {

// What the program takes from the machine, replaceable by tests.
struct Entorno {
    QString raizDatos; // the data root, holding EMPRESA.DBF and the company folders
    QString carpetaFabricante; // the maker's installation tree (empty: restricts nothing)
    bool modoRed = false; // a network edition: warn that nobody may use the product meanwhile
    QString carpetaProgramas; // where quantoria and vivoveroz lie (this program's own folder)
    // The mount points of the removable disks now; by default the system's.
    std::function<QStringList()> discos;
    // What a disk holds in bytes, for tests standing folders for disks; unset: until it is full.
    std::function<qint64(const QString &disco)> capacidad;
    // The disk is write-protected (mounted read-only, or refusing writes); by default the
    // system's answer.
    std::function<bool(const QString &disco)> protegido;
    // Starts a program of carpetaProgramas; false when it could not. By default a detached process.
    std::function<bool(const QString &programa)> arrancar;
};
// The machine's: the data root of the program INI (loaded already), the maker's tree and the
// edition from the registry store, this program's folder.
Entorno EntornoDelSistema();

// One line per company of EMPRESA.DBF in code order: "CODIGO - NOMBRE". EMPRESA.DBF missing is
// made from its template first. Throws EQuantoria with the message that ends the program.
QStringList CargarEmpresas(const QString &raizDatos);

class TVResguardo : public QDialog {
    Q_OBJECT
public:
    TVResguardo(Entorno entorno, const QStringList &empresas, const Orden &orden,
                QWidget *parent = nullptr);
    ~TVResguardo() override;

    // The controls by their names, for the program's own tests.
    QStackedWidget *Notebook1;
    QLabel *Label1, *Label2, *Label4, *Label5, *Label6, *Label8, *Label17, *Label19, *Label27,
        *Label29, *Label24, *Label31, *Label32;
    QRadioButton *HacerCS, *RestaurarCS;
    QListWidget *QueEmpresaHacer, *QueEmpresaRestaurar;
    QTreeView *ArbolHacer, *ArbolRestaurar;
    QPushButton *SpeedButton1, *BtnHacer, *BtnRestaurar;
    QLabel *LabelH1, *LabelH2, *LabelH3, *LabelH4, *LabelH5;
    QLabel *LabelR1, *LabelR2, *LabelR3, *LabelR4, *LabelR5;
    QProgressBar *ProcesoHacer, *ProcesoHacerTotal, *ProcesoRestaurar, *ProcesoRestaurarTotal;
    QPushButton *BtnCancelHacer, *BtnCancelRestaurar;
    QPushButton *BtnAnterior, *BtnSiguiente, *BtnCancelar;

    // The folder a tree selects (the tree moves to it) and the one it has selected.
    void SeleccionarCarpeta(QTreeView *arbol, const QString &carpeta);
    QString CarpetaSeleccionada(const QTreeView *arbol) const;
    // Creates the subfolder nombre of the folder selected in the page's tree and selects it; the
    // button "Crear nueva carpeta" asks the name and comes here.
    void CrearCarpeta(const QString &nombre);
    bool Trabajando() const { return trabajando_; }
    bool LlamadoDesdePrograma() const { return llamadoDesdePrograma_; }
    // The companies' lines as the lists show them.
    QStringList Empresas() const { return empresas_; }

    void BtnHacerClick();
    void BtnRestaurarClick();
    void Label6Click();
    void Refrescar1Click();

signals:
    // A run ended (after its final question was answered).
    void RunTerminado(bool exito);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void Mover(bool adelante);
    void Notebook1PageChanged();
    void AjustarSiguiente();
    void ArbolHacerDirChange();
    void ArbolRestaurarDirChange();
    void SpeedButton1Click();
    void LlenarListasEmpresas();
    bool AvisoRed(const QString &operacion);
    // The network warning, then the run's page with only its cancel button on; false when the
    // user stops at the warning.
    bool Empezar(const QString &operacion, QPushButton *cancelar, int pagina);
    bool EsDisquete(const QString &ruta) const;
    // Asks for disk n (any disk with an empty code; with a code, only the one holding that set's
    // disk n): its folder, or empty when the user gives up.
    QString PedirDisco(int disco, const QString &codigo, QLabel *etiquetaDisco);
    bool Progreso(qint64 posicion, qint64 tamano);
    bool PreguntaFinal(const QString &texto);
    void Terminar(bool exito, bool cambiada);
    void CancelarRun(const QString &pregunta);

    Entorno entorno_;
    QStringList empresas_;
    QFileSystemModel *carpetas_;
    bool trabajando_ = false;
    bool llamadoDesdePrograma_ = false;
    QString discoElegido_;
};

} // namespace resguardo
