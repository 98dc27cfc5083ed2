// Unit Opciones: TVOpciones, the "Opciones" dialog in which the user sets how Quantoria works.
//
// A tree on the left chooses a page on the right. The pages under "Quantoria" edit the options of
// this workstation (the program INI, written when the program ends); those under "Empresa
// activa" edit the options of the open company (Empresa.ini, written by the server) and its row
// of EMPRESA, and are shown only on the server (EsServidor) with a company open. While they are
// shown the company's row is in edit mode and locked, so another workstation that edits it waits
// until the dialog closes. Everything is loaded when the dialog is shown and stored only by
// Aceptar; any other way out leaves every option, the row and its password as they were.
//
// The last company page ("Tallas y Col / Trazabilidad", frame/paginatyc.h) switches sizes,
// colours and batches; a switch restructures the company's tables and closes the program.
//
// The e-mail page is not offered (its node is missing) and its options are not stored until the
// suite has its e-mail module. The main menu's "C&onfigurar Quantoria..." opens the dialog, one
// per use. Everything runs on the GUI thread.
#pragma once

#include "core/dialogo1.h"

#include "platform/db/table.h"

#include <QString>
#include <QStringList>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TPaginaTyC;
class THintStringGrid;

// ---- Rules of the dialog's controls ----

// What a key typed into the tax grid becomes: column 0 (tax names) takes letters A to Z, turned
// to upper case, while the cell holds at most 4 characters; columns 1 to 4 (rates) take digits
// and the decimal separator ",", a "." becoming ",". A null character: the key is dropped.
// Backspace, Enter and the control keys are not typed characters and always pass.
QChar TeclaImpuesto(int columna, const QString &celda, QChar tecla);

// The example shown under an instalment concept template: the template expanded with "1" and
// "ABC/1234567", cut to 30 characters. And under a header template: expanded with "1234" and
// "01/01/2002".
QString EjemploPlazo(const QString &plantilla);
QString EjemploCabecera(const QString &plantilla);

// The warning for a list whose items exceed the width they are stored with in the tables that use
// them: empty when none does; otherwise the text naming the list (its caption without "&"), the
// width and each long item cut to it, in double quotes.
QString AvisoListaLarga(const QString &titulo, int ancho, const QStringList &lineas);

// The lines of a list without the blank ones (CopiarListaSinBlancos).
QStringList CopiarListaSinBlancos(const QStringList &lineas);

// The receipts suffix as stored: left-padded with zeros to three characters.
QString NormalizarSufijo(const QString &texto);

// Where the tree's selection goes when it would move from node `desde` onto node `hacia` of the
// tree laid flat (esRaiz tells the roots): a page node is itself; a root reached from the node
// just below it gives the last page above it, one reached from the node just above it the first
// page below it; with no page that way the selection stays at `desde`.
int DestinoNodo(const QList<bool> &esRaiz, int desde, int hacia);

// The ports of the customer display and the cash drawer as the settings name them: COM1 to COM4
// and LPT1 to LPT4 (the port layer maps them to devices).
const QStringList &PuertosDispositivos();

// The captions and help contexts of the ten pages, in page order.
struct TPaginaOpciones {
    const char16_t *nodo;
    const char16_t *titulo;
    int ayuda;
};
extern const std::array<TPaginaOpciones, 10> PaginasOpciones;

class TVOpciones : public TVDialogo1 {
    Q_OBJECT
public:
    // FormCreate: every page and control built; the first page active.
    explicit TVOpciones(QWidget *parent = nullptr);
    ~TVOpciones() override;

    bool ConfigurarEmpresa = false; // the company pages are shown
    QString ClaveEmpresa; // the stored text of EMPRESA.CLAVE (its hash)
    bool ClaveCambiada = false; // the password was changed while the dialog is open

    // The notice shown on a workstation that is not the server, with a company open.
    static inline const QString TextoAvisoConfiguracion = QStringLiteral(
        "Los apartados relativos a la configuración de la empresa activa no se mostrarán. Para "
        "configurarlos deberá operar desde el servidor.");
    static inline const QString TextoNombreImpuestoNoValido =
        QStringLiteral("El nombre del impuesto no es válido y será ignorado.");
    static inline const QString TextoSalirSinClave = QStringLiteral(
        "Si ha realizado cambios en la <B>clave</B> de la empresa, deberá salir con el botón "
        "<B>Aceptar</B> para que éstos se guarden.<BR><BR>¿Desea salir de todos modos?");
    static inline const QString TextoSiempreVisible =
        QStringLiteral("Ha sido imposible hacer siempre visible la ventana ");

    // The page shown and the tree's page nodes that exist (in tree order).
    int PaginaActual() const;
    QList<int> PaginasVisibles() const;
    // Selects the node of a page (the page then shows and the help context follows).
    void IrAPagina(int pagina);
    // The help context of the page shown.
    int ContextoAyuda() const { return contextoAyuda_; }

    // ---- Handlers, public for the tests as the user's actions ----
    // Stores everything in order and closes the dialog; a refusal keeps it open (see the .cpp).
    void BtnAceptarClick();
    void BtnClaveClick();
    void CheckBox20Click();
    void CheckBox22Click();
    void EditComandoExit();
    void EditSufijoExit();
    void CheckInformarClick();
    void EditDiasExit();
    void MemoExit(int lista);

    QTreeWidget *Tree1;
    QStackedWidget *PageControl1;
    std::array<QWidget *, 10> TabSheet{};
    db::Table Table1; // EMPRESA, the open company's row in edit mode while the dialog shows

    // Page 1
    THintStringGrid *IVAGrid; // 5 x 2: names and the four rates, tax then surcharge
    QComboBox *ComboIdioma;
    QCheckBox *CheckBox4, *CheckBox5, *CheckBox21, *CheckBox6, *CheckBox16; // paid by default
    QGroupBox *RadioGroup2;
    QButtonGroup *GrupoDetenerse; // 0 "el pri&mer campo", 1 "el primer &campo libre"
    QCheckBox *CheckPreguntar;
    // Page 2
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3; // hints
    QGroupBox *GroupVisibles;
    std::array<QCheckBox *, 12> CheckVisibles{}; // CheckBox11, 7, 8, 9, 10, 12, 13, 14, 15, 17..19
    QCheckBox *CheckLineas;
    QSpinBox *EditMargen;
    // Page 3
    QGroupBox *RadioGroup1;
    QButtonGroup *GrupoLector; // 0 "&Lento", 1 "&Normal", 2 "&Rápido"
    QCheckBox *CheckBox20;
    QComboBox *ComboBox1, *ComboBox3; // display port and format
    QCheckBox *CheckBox22, *CheckBox23, *CheckBox24, *CheckBox25; // drawer per document kind
    QComboBox *ComboBox2; // drawer port: COM1..LPT4 and the printers
    QLineEdit *EditComando;
    QCheckBox *CheckBox26;
    // Page 4 (not offered until the e-mail module exists)
    QGroupBox *RadioPublicar;
    QButtonGroup *GrupoPublicar;
    QCheckBox *CheckEnviarSalir, *CheckUsarPropio;
    // Page 5
    QLineEdit *EditSufijo;
    QCheckBox *CheckBorrarPla, *CheckModificarCompra, *CheckRotura;
    QGroupBox *RadioDto;
    QButtonGroup *GrupoDto; // 0 general, 1 in lines
    QPushButton *BtnClave;
    QCheckBox *CheckFormatos, *CheckAjustaTique;
    QLineEdit *EditCopia, *EditDuplicado;
    QCheckBox *Check3000, *CheckInformar;
    QSpinBox *EditDias; // with its up-down, 0..30
    QCheckBox *CheckWW;
    // Page 6
    std::array<QGroupBox *, 4> GroupListas{};
    std::array<QPlainTextEdit *, 4> Memo{}; // families, payment methods, routes, concepts
    // Page 7
    std::array<QLineEdit *, 10> DBEdit{};
    // Page 8 and 9
    std::array<QLineEdit *, 5> EditTextoPla{};
    std::array<QLabel *, 5> EjemploPla{};
    std::array<QLineEdit *, 3> EditTextoCab{};
    std::array<QLabel *, 3> EjemploCab{};
    // Page 10
    TPaginaTyC *PaginaTyC;

    // The widths of the four lists' items as stored: families, payment methods, routes, concepts.
    static constexpr std::array<int, 4> AnchosListas{14, 20, 20, 36};

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void done(int resultado) override;

private:
    void CrearPaginasPuesto();
    void CrearPaginasEmpresa();
    void FormShow();
    void CargarPuesto();
    void CargarEmpresa();
    void GuardarPuesto();
    void GuardarEmpresa();
    void Tree1Change(QTreeWidgetItem *actual, QTreeWidgetItem *anterior);
    bool FormKeyDown(QKeyEvent *tecla);
    void MostrarEstadoClave();
    void MarcarVentanasVisibles();
    void AplicarVentanasVisibles();
    void RedefinirColumnasFicheros();
    void SoltarEmpresa();

    int contextoAyuda_ = 595;
    bool mostrado_ = false;
    bool aceptando_ = false;
    bool cambiandoNodo_ = false;
};

// Registers the item "Opciones1" of the main menu to open TVOpciones, and lets the switch of
// sizes, colours and batches close this process's own cursors on the tables it holds.
void RegistrarOpciones();
