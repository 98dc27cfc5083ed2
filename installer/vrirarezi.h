// Unit Main: the installer's wizard TVRirarezi. It finds out what is installed, lets the user choose
// the installation root, the mode (server or workstation), the data folder or the server's, and
// the modules, shows a summary and runs the installation (installer/ejecucion.h) in three visible
// stages, with the wait window TVRest while a server's data are upgraded. The same program, started
// as "desinstalar" (the copy each installation leaves in the program folder), opens on the
// uninstall page and runs the uninstallation (installer/desinstalacion.h).
//
// Every system folder comes from the environment given (TEntornoRirarezi), so tests run the
// wizard in temporary folders. The run works on a thread of its own so the window stays painted;
// the wizard takes no input meanwhile and closes itself at the end.
#pragma once

#include "installer/deteccion.h"
#include "installer/instalacion.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TVRest;

// Where and from what the wizard installs.
struct TEntornoRirarezi {
    TDisposicion disposicion; // the installation's layout (per user, or system-wide as root)
    QString origen; // the folder of the install archives and "LICENCIA.TXT"
    QString programa; // the running program: a name holding "desinstalar" opens the uninstaller
    TVersionFichero version{0, 0, 0, 0}; // the installer's own version
    // The folders where network file systems (cifs, smb3, nfs, nfs4) are mounted, which a
    // workstation chooses the server's folder under.
    std::function<QStringList()> unidadesRed;
};

// The environment of the running program: the system-wide layout when run by the administrator,
// the user's otherwise; the archives beside the program; the suite's version; the mounts of
// /proc/self/mounts.
TEntornoRirarezi EntornoRirarezi();
// The mount points of network file systems in a mount table's text (/proc/self/mounts' layout).
QStringList UnidadesDeRed(const QByteArray &tablaMontajes);

class TVRirarezi : public QDialog {
    Q_OBJECT
public:
    explicit TVRirarezi(const TEntornoRirarezi &entorno, QWidget *parent = nullptr);
    ~TVRirarezi() override;

    // The start's checks (FormCreate): an installed version newer than the installer, or the
    // uninstaller started with nothing installed, show their error box and return false: the
    // program ends. True leaves the wizard on its entry page.
    bool Arrancar();

    // The installation found at the start.
    const TInstalacionDetectada &Detectada() const { return detectada_; }
    // "instalación", "reinstalación" or "desinstalación".
    const QString &Operacion() const { return operacion_; }
    // The caption of the page shown.
    QString PaginaActual() const;
    // An installation or an uninstallation ran to its end (or stopped for good): closing is not
    // questioned.
    bool Terminado() const { return terminado_; }
    // The run is going on.
    bool Ejecutando() const { return ejecutando_; }
    // What the last uninstallation could not remove.
    const QStringList &NoBorrados() const { return noBorrados_; }

    // The controls by their names, for the program's own tests.
    QStackedWidget *Notebook1;
    QLabel *Titulo1, *Label1_3, *Label1_4;
    QLabel *Label2_1, *Label2_2, *Label2_5;
    QPlainTextEdit *MemoLeame;
    QLabel *LabelL_2;
    QTimer *Timer1;
    QComboBox *ComboDir;
    QLabel *Label4_8;
    QTreeWidget *TreeView1;
    QRadioButton *CheckServidor, *CheckPuesto;
    QLabel *LabelR2_4;
    QLabel *Label5_1, *Label5_2;
    QTreeWidget *Tree;
    QLineEdit *EditCarpeta;
    QCheckBox *CheckPrograma, *CheckDorizev, *CheckHacienda, *CheckVivoveroz;
    QListWidget *CLBHacienda;
    QWidget *PanelT;
    QLabel *LPrograma, *LDorizev, *LHacienda, *LVivoveroz;
    QToolButton *Image1, *Image3, *Image4, *Image6;
    QLabel *Titulo8;
    QPlainTextEdit *Resumen;
    QPushButton *BtnRirarezi;
    QLabel *Titulo9, *Paso1, *Paso2, *Paso3, *Flecha, *ZipLabel;
    QProgressBar *Progreso;
    QPushButton *BtnDesinstalar;
    QWidget *PanelDesinst;
    QLabel *Label3_3, *Label4;
    QLabel *Etapa1, *Etapa2, *Etapa3, *Etapa4, *FlechaD;
    QPushButton *BtnAnterior, *BtnSiguiente, *BtnSalir;

    // The uninstall link of the reinstallation page (Label2_5Click).
    void Label2_5Click();
    // A tick of the licence page's timer: the acceptance line blinks, 800 ms shown, 200 hidden.
    void Timer1Timer();

signals:
    // The installation run ended (its last box answered), well or not.
    void EjecucionTerminada();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CrearPaginas();
    QWidget *Pagina(const QString &nombre);
    void MostrarPagina(const QString &nombre);
    void FijarOperacion(const QString &operacion);
    void BtnSiguienteClick();
    void BtnAnteriorClick();
    void BtnRirareziClick();
    void BtnDesinstalarClick();
    void ComboDirChange();
    void CheckServidorClick();
    void CheckProgramaClick(QCheckBox *emisor);
    void CLBHaciendaClickCheck();
    void TreeDirChange();
    void CarpetaChange();
    void Image1Click(int etiqueta);
    void LlenarTree();
    void ExpandirTree(QTreeWidgetItem *item);
    void CalcularTamanos();
    void PrepararResumen();
    void EmpezarEtapa(QLabel *etapa, QLabel *flecha, qint64 maximo);
    void TerminarEtapa(QLabel *etapa, QLabel *flecha);
    void FinEjecucion();
    std::array<bool, 5> ItemsHacienda() const;
    QString Raiz() const;

    TEntornoRirarezi entorno_;
    TInstalacionDetectada detectada_;
    QString operacion_;
    bool desinstalador_ = false;
    QChar modoElegido_ = u'S';
    QList<QPair<QString, bool>> historia_;
    QString carpetaServidor_; // a workstation's server folder, or a server's data root
    bool suprimirHacienda_ = false;
    bool terminado_ = false;
    bool ejecutando_ = false;
    QStringList noBorrados_;
    struct Ejecucion;
    std::unique_ptr<Ejecucion> ejecucion_;
    TVRest *rest_ = nullptr;
    QGridLayout *rejillaPasos_ = nullptr, *rejillaEtapas_ = nullptr;
    qint64 tamanoPrograma_ = 0, tamanoVivoveroz_ = 0, tamanoDorizev_ = 0;
    std::array<qint64, 15> tamanos_{};
};
