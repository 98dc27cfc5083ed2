// Unit Principal: the transfer wizard, the one window of Vivoveroz.
//
// Six pages: an introduction, the generation of the old installation, its folder (checked by the
// files it must hold), the companies to transfer, what to do with codes in use and with errors,
// and the log of the run. The transfer runs on a worker thread (TTraspasador and its generation
// class), so the log repaints and "Cancelar" answers while a company is copied; the engine's
// questions and the boxes of a failed company come back to this window's thread. The log can be
// printed.
#pragma once

#include "platform/report/page.h"
#include "transfer/traspasador.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QThread;
class QTreeView;

// The pages of a printed log: one line of text per log line, in the log's font, on A4.
std::vector<report::Page> PaginasDelRegistro(const QStringList &lineas, const QFont &fuente);

class TVVivoveroz : public QDialog, public TAsistenteTraspaso {
    Q_OBJECT
public:
    explicit TVVivoveroz(QWidget *parent = nullptr);
    ~TVVivoveroz() override;

    // The controls by their names, for the program's own tests.
    QLabel *LabelPaso;
    QStackedWidget *PageControl1;
    QRadioButton *RB1_1, *RB1_2, *RB1_3;
    QTreeView *DirTree;
    QLabel *LabelDir, *Label2_1, *Label2_2;
    QListWidget *EmprOrigen;
    QLabel *Label3_1, *Label3_2;
    QRadioButton *Sobreescribir_, *NuevaEmpresa;
    QFrame *Panel2;
    QLabel *Label4_1;
    QRadioButton *RadioButton3, *RadioButton4;
    QPlainTextEdit *Memo;
    QPushButton *BtnImprimir, *BtnVivoveroz, *BtnAnterior, *BtnSiguiente, *BtnSalir;

    // The folder selected in the folder tree (the tree moves to it).
    void SeleccionarCarpeta(const QString &carpeta);
    QString CarpetaSeleccionada() const;
    int EmpresasMarcadas() const;
    bool Ocupado() const { return ocupado_; }
    // Prints the log on the printer of that name (the default one when empty); false with the
    // reason in *error when it could not.
    bool ImprimirRegistro(const QString &impresora, QString *error = nullptr);

    // TAsistenteTraspaso, called from the engine's thread.
    bool Sobreescribir() const override { return sobreescribir_; }
    void AgregarLinea(const QString &linea) override;
    void CambiarUltimaLinea(const QString &linea) override;
    bool AceptarDatosCorruptos(const QString &mensaje) override;
    void Avisar(const QString &mensaje) override;
    void CursorDeEspera(bool espera) override;

signals:
    // The run ended (after the log's last line).
    void TraspasoTerminado();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void BtnSiguienteClick(bool adelante);
    void RB1_1Click();
    void ListarEmpresas();
    void DirTreeDirChange();
    void EmprOrigenClickCheck();
    void BtnVivoverozClick();
    void BtnSalirClick();
    void BtnImprimirClick();
    void FinDelTraspaso();
    void Anadir(const QString &linea);
    void Cambiar(const QString &linea);

    QFileSystemModel *carpetas_;
    QString generacion_;
    QString carpetaOrigen_;
    QStringList mascara_;
    int ficherosEsperados_ = 0;
    std::atomic<bool> sobreescribir_{false};
    bool ocupado_ = false;
    bool cerrarSinPreguntar_ = false;
    QThread *hilo_ = nullptr;
};
