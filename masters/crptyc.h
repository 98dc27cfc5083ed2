// The bar-code pattern wizard "Personalización de códigos de barras con tallas o colores
// incorporados": edits the company's list of patterns (core/formatoscb.h) in six steps:
// introduction, the list of patterns, the pattern text, the size mapping, the colour mapping and
// a test. It works on a copy (Formatos); only "&Guardar" on the last page replaces FormatosCB,
// which reaches Empresa.ini with the company settings. "Cancelar" or Escape discards the copy.
//
// The rules the pages enforce live in masters/reglascrptyc.h. Invalid mappings never reach the
// list: a blocking incidence disables both navigation buttons; a pattern text without A, or
// without T and C, keeps "&Siguiente >>>" disabled. GUI thread only.
#pragma once

#include "core/dialogo0.h"
#include "core/formatoscb.h"

class QComboBox;
class TComboColor;
class TRBase;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class TVCrpTYC : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVCrpTYC(QWidget *parent = nullptr);

    TFmtsCB Formatos; // the working copy
    bool Actualizando = false; // the test page's fields are being filled

    QStackedWidget *PageControl1; // pages 0..5, tabs hidden
    QPushButton *BtnAnterior, *BtnSiguiente, *BtnCancelar;
    QLabel *Titulo; // the page's title bar
    QLabel *TextoIntroduccion;
    QTableWidget *GridNombres;
    QPushButton *BtnNuevo, *BtnSubir, *BtnBajar, *BtnBorrar;
    QLineEdit *EditPatron;
    QTableWidget *GridTallas, *GridColores;
    QPushButton *BtnInsTalla, *BtnSuprTalla, *BtnInsColor, *BtnSuprColor;
    QLineEdit *EditCodigo;
    TRBase *RBase1; // the article lookup of EditCodigo
    QComboBox *ComboTalla;
    TComboColor *ComboColor;
    QLineEdit *EditCB;

    // Whether a page may be entered (the size and colour pages follow the pattern's segments).
    bool PaginaHabilitada(int pagina) const { return habilitada_[pagina]; }

public slots:
    void BtnSiguienteClick();
    void BtnAnteriorClick();
    void BtnNuevoClick();
    void BtnSubirClick();
    void BtnBajarClick();
    void BtnBorrarClick();
    void BtnInsTyCClick();
    void BtnSuprTyCClick();
    void EditPatronChange();
    void EditCodigoChange();
    void EditCodigoExit();
    void RBase1Selecciona();
    void EditCBChange();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void Entrar(int pagina);
    // Leaving the current page: false when it must stay.
    bool Salir(int pagina);
    void Ir(int pagina);
    void SeleccionNombres();
    void CerrarEditor(QTableWidget *grid);
    void MostrarCorrespondencia(QTableWidget *grid, const TCorrespondencia &filas);
    TCorrespondencia FilasDe(const QTableWidget *grid) const;
    void Incidencias(QTableWidget *grid);
    void LlenarCombos(const QString &articulo, bool reiniciar);
    bool habilitada_[6] = {true, true, true, true, true, true};
};

// Registers the wizard as the window of the main menu's item "CrpTYC1".
void RegistrarPersonalizarCB();
