// TVImportar, "Importar datos": the four-page wizard that imports articles, customers or
// suppliers from a delimited text file (main menu item "Importar1").
//
// Pages: 1 the kind and the file; 2 the first lines of the file split into columns (or, for a
// file that is no list, the reason); 3 the assignment of source columns to destination fields,
// by button, double click or drag and drop from the sample line onto a destination row, each row
// showing its value for the sample line; 4 the mode (replace or keep stored records) and the run.
// The logic lives in masters/importacion.h and masters/importador.h; this window only wires it.
// The run counts are refreshed a few times a second; "Cancelar" during the run cancels it (the
// table stays as it was). When the file has bad lines they are listed and nothing is written. At
// the end the browse window of the kind is opened when one is registered (frame/lanzadores.h).
#pragma once

#include "core/dialogo0.h"
#include "masters/importacion.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TLabelHTML;
class THintStringGrid;

// The MIME type of a source column dragged from the sample grid (its number as text).
inline const QString MimeColumnaImportar = QStringLiteral("application/x-quantoria-columna");

class TVImportar : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVImportar(QWidget *parent = nullptr);

    // 0 articles, 1 customers, 2 suppliers, -1 none chosen.
    int TipoElegido() const;
    // The page shown, from 0.
    int Pagina() const;
    // Shows previewed line k in the sample grid and refreshes the destination values.
    void MostrarMuestra(int k);
    // Enables "Siguiente" on page 3 while every required row is assigned.
    void ComprobarAsignaciones();
    // Assigns the sample grid's current column to the destination grid's current row.
    void Asignar();
    // The destination row clicked on its caption: its initial assignment back when required,
    // cleared otherwise.
    void TituloPulsado(int fila);
    // The run (the "&Importar" button).
    void Importar();

    // The assignments, one per destination entry, and the separator found on page 1.
    const QStringList &Asignaciones() const { return asignaciones_; }
    QChar Separador() const { return separador_; }
    // The file chosen by "E&xaminar" (tests install their own); empty: cancelled.
    std::function<QString(QWidget *padre)> ElegirFichero;

    QStackedWidget *Paginas;
    QLabel *Titulo;
    QRadioButton *rb1, *rb2, *rb3;
    QLineEdit *Edit1;
    QPushButton *Button1;
    TLabelHTML *LabelHTML5;
    QGroupBox *GroupBox1;
    THintStringGrid *HintStringGrid1;
    TLabelHTML *LabelFormato; // the invalid-format text, in place of the preview
    THintStringGrid *HintStringGrid2, *HintStringGrid3;
    QPushButton *Button2, *Button3, *BtnAssign;
    TLabelHTML *LabelHTML2, *LabelHTML3, *LabelHTML6, *LabelHTML4;
    QRadioButton *RadioButton1, *RadioButton2;
    QLabel *Label6;
    QPlainTextEdit *ListaErrores; // the bad lines of a refused run
    QPushButton *BtnAnterior, *BtnSiguiente, *BtnAyuda, *BtnCancelar;

protected:
    void reject() override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void TipoPulsado();
    void HabilitarSiguiente();
    void Siguiente();
    void Anterior();
    void IrAPagina(int pagina);
    bool LeerFichero(QString *texto);
    void PrepararVistaPrevia();
    void RellenarDestino();
    void RefrescarDestino();
    void AsignarA(int fila, int columna);
    bool Avance(int pasada, int linea, int importados, int ignorados);
    void MostrarCuentas(int importados, int ignorados);
    void AbrirVentanaFichero();

    QStringList previas_; // the first lines of the file
    QList<QStringList> registros_; // the first lines split
    QList<TCampoDestino> campos_;
    QStringList asignaciones_;
    QChar separador_ = u';';
    bool formatoValido_ = false;
    int muestra_ = 0;
    int ultimoTipo_ = -1;
    QString ultimoFichero_;
    bool importando_ = false;
    bool cancelar_ = false;
    QElapsedTimer reloj_;
    QPoint inicioArrastre_;
    int columnaArrastre_ = -1;
};

// Registers the window as what the main menu's "Importar datos..." opens. Called once at start-up.
void RegistrarImportar();
