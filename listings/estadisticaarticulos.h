// Unit EstadisticaArticulos: TVEstArt, "Estadística de artículos", the entries and exits of one
// article or family charted over a period, stepped through the articles or families with
// "Ante&rior" and "Sig&uiente", and listed for a range (TLEstArt, listings/lestart.h).
//
// Opened from the main menu's "Consumo de &artículos..." ("EstArt1") and from the articles browse
// ("Estadística...", button 4, a row dropped on it) with "&Desde:" chosen and the article's code
// in both bounds. The chart of the first article or family of the range is computed while the
// user keeps working (TCalculoPasos, listings/dialogografico.h): an input change starts it
// again, "Agili&zar" finishes it at once. The listing's preparation also runs by steps, with a
// percentage in the status bar; Cancel (or a click on the bar) stops it and deletes its work
// table. A listing asked while the chart is being computed lets the chart finish first. The
// chart and the listing read the company's tables through cursors of their own.
// GUI thread only.
#pragma once

#include "listings/calculoestart.h"
#include "listings/dialogografico.h"

#include <memory>

class QComboBox;
class QMenu;
class QRadioButton;
class TBitBtnMenu;
class TLEstArt;
class TPasos;
class TRBase;
class TTablaTrabajo;

class TVEstArt : public TVDialogoGraf {
    Q_OBJECT
public:
    explicit TVEstArt(QWidget *parent = nullptr);
    ~TVEstArt() override;

    // ---- Components ----
    QGroupBox *RadioGroup1; // "Modo"
    QRadioButton *ModoArticulos, *ModoFamilias; // items 0 and 1
    QGroupBox *GroupArticulos;
    QRadioButton *RadioButton1, *RadioButton2;
    QLabel *Label1; // "&Hasta:"
    QLineEdit *Edit1, *Edit2;
    TRBase *RBase1, *RBase2;
    QLabel *Label4, *Label5; // the typed articles' descriptions
    QComboBox *ComboBox1, *ComboBox2; // families
    QComboBox *ComboTyC;
    QLabel *LabelDesglose;
    QPushButton *BtnVisualizar, *BitBtn3, *BtnAnterior, *BtnSiguiente;
    TBitBtnMenu *BtnPublicar;
    QMenu *PopupPublicar;
    QLabel *LabelE, *LabelCE, *LabelTE, *LabelUE;
    QLabel *LabelS, *LabelCS, *LabelTS, *LabelUS;
    QLabel *LabelB, *LabelCB, *LabelTB;

    // ---- State ----
    int Modo = 0; // of the chart being computed
    int UltimoModo = -1; // of the last completed chart; -1: compute whatever the inputs
    QString ClaveActual, UltimaClave; // the article code or folded family
    TTotalesEA Totales;

    // The browse's way in: "&Desde:" chosen, the code in both bounds (article mode).
    void PrepararArticulo(const QString &codigo);

    // 0 per article, 1 per family.
    int ModoElegido() const;
    // 1 entries, 2 exits, 4 balance, as ticked.
    int Contabilizar() const;
    // Checks the inputs, enables the buttons, and starts the chart again (or ends it).
    void Valida() override;
    // The chart's stepped computation (atender: the window answers between steps).
    void Calcular(bool atender);
    bool Calculando() const;
    int Paso() const;
    void BtnAgilizarClick() override;
    void BarraDeEstado1CambiaMoneda() override;
    void BtnSiguienteClick();
    void BtnAnteriorClick();
    void CheckBox1Click();

    // The listing: prepares the work table by steps, then (not publishing) prints, or previews
    // with segundo; publishing, e-mails the page with segundo, else saves it. Nothing while a
    // listing is being prepared.
    void Listar(bool publicar, bool segundo);
    bool Preparando() const;
    // Cancel: stops a listing being prepared (the dialog stays), else closes the dialog.
    void BitBtn3Click();
    // The report of the work table and the dialog's choices.
    std::unique_ptr<TLEstArt> CrearListado(db::Table &trabajo) const;

protected:
    void AlMostrar() override;
    void done(int resultado) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void PasoCalculo();
    void RadioGroup1Click();
    void HabilitarBotones(bool habilitados);
    void Salida(QPushButton *boton, bool publicar, bool segundo);
    void FinListado(bool completo);
    void EmitirListado();
    void MostrarTotales(bool final);
    TConsultaEA Consulta() const;
    bool LeerPeriodo(QDate &desde, QDate &hasta) const;
    void AbrirArticulos();
    void DescripcionTecleada(QLineEdit *edit, QLabel *etiqueta);

    TCalculoPasos calculo_;
    db::Table articulos_; // the chart's articles (Tabla1)
    std::unique_ptr<TRecorridoEA> recorrido_;
    QString descripcion_; // the charted article's
    QDate desde_, hasta_; // the charted period

    TPasos *pasosListado_;
    std::unique_ptr<TTablaTrabajo> trabajo_;
    std::unique_ptr<TPreparacionEA> preparacion_;
    TPreparacionEA::Opciones opcionesListado_;
    bool publicar_ = false, segundo_ = false;
    bool conCorreo_ = false;
    bool mostrado_ = false;
};

// Registers "EstArt1" with the main menu and the articles browse's "Estadística...".
void RegistrarEstadisticaArticulos();
